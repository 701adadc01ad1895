/*
 * Connects the preset bar's controls to loading, saving and stepping of a preset. Clicks on the
 * name build a menu from the folder trees, and its entries call the free functions below; the
 * arrows go straight to stepPreset. Loads, inits and steps change the preset first and then record
 * an undo step, while failures end in a Notice. Menu entries and the save dialog's callback can
 * run long after the call that made them, so they hold weak references to the preset and the
 * component and check the preset before using it.
 */
#include "gui/kit/PresetControls.h"

#include "foundation/JsonReflector.h"
#include "foundation/Links.h"
#include "gui/kit/DropDownMenu.h"
#include "gui/kit/FileBrowser.h"
#include "gui/kit/Notice.h"
#include "plugin/Layout.h"
#include "plugin/Undo.h"

namespace Kelvra::GUI::PresetControls
{
namespace
{
    using WeakPreset = juce::WeakReference<Presets::Base>;
    using WeakComponent = juce::Component::SafePointer<juce::Component>;

    /** Why a preset file did not load, in words for the user. */
    juce::String describeLoadFailure (const Presets::Base& preset, const juce::File& file)
    {
        const auto quoted = "\"" + file.getFileName() + "\"";

        // The failed load gives no reason, so the file is examined again here. The order matters:
        // each test relies on the ones before it, from the file's existence through its extension
        // and its JSON to the preset's own validation.
        if (! file.existsAsFile())
            return quoted + " no longer exists.";

        if (Presets::Detail::extensionOf (file) != preset.getFileExtension())
            return quoted + " is not a preset file.";

        const auto document = Json::loadFromFile (file);

        if (document.is_null())
            return quoted + " cannot be read: it is not a valid preset document.";

        const auto error = preset.getValidationError (document);

        // The two texts compared here must match what getValidationError returns; a text changed
        // there would fall through to the general message below.
        if (error == "Invalid Version")
            return quoted + " was saved in a format this version no longer loads (Invalid Version).";

        if (error == "Invalid Product")
            return quoted + " is a preset of another kind (Invalid Product).";

        if (error.isNotEmpty())
            return quoted + " is not a complete preset (" + error + ").";

        // Reached when the checks above find nothing wrong although the load failed, for instance
        // because the file changed in between.
        return quoted + " could not be loaded.";
    }

    /** Steps through the kind's list from an arrow and records the step. */
    void stepPreset (ArrowButtonBase& arrow, int delta, const juce::String& stepName)
    {
        // Without this return an empty list would still leave an undo step for a step that loaded
        // nothing.
        if (arrow.preset.getPresetList().entries.empty())
            return;

        Presets::Param (arrow.preset).step (delta);
        Undo::storeAction (arrow, stepName);
    }

    /** A disabled title entry. */
    void addTitle (juce::PopupMenu& menu, const juce::String& text)
    {
        juce::PopupMenu::Item title (text);
        title.setEnabled (false);
        menu.addItem (std::move (title));
    }
} // namespace

//==============================================================================
Name::Name (const juce::String& presetName) : label (presetName)
{
    label.justification = juce::Justification::centred;
    label.heightFraction = 0.4f;
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void Name::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (label, getLocalBounds().toFloat());
}

//==============================================================================
Button::Button (Presets::Base& presetToShow) : preset (presetToShow), name (presetToShow.name)
{
    // The menu is built at the click, not in advance, so it lists the folders as they are then,
    // and the virtual call reaches a product's override of createPopup.
    button.onClick = [this] { DropDownMenu::show (this, createPopup(), {}); };
    addAndMakeVisible (name);
    // Added after the name, so it lies in front of it and receives the clicks.
    addAndMakeVisible (button);
}

void Button::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    Utils::setBounds (name, getLocalBounds().toFloat());
    Utils::setBounds (button, getLocalBounds().toFloat());
}

juce::PopupMenu Button::createPopup() { return createPresetPopup (preset, this); }

//==============================================================================
ArrowButtonBase::ArrowButtonBase (Presets::Base& presetToStep, const CallbackFunc& action)
    : preset (presetToStep),
      toggle (action)
{
    toggle.triggerOnMouseDown = true;
    addAndMakeVisible (display);
    addAndMakeVisible (toggle);
}

void ArrowButtonBase::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (w <= 0.0f || h <= 0.0f)
        return;

    // The hit area takes the whole arrow, so a press beside the smaller image counts too.
    Utils::setBounds (toggle, { 0.0f, 0.0f, w, h });

    // The offset centres the image: an arrow of 40 by 20 with a scale of 0.3 gives an image of 12
    // by 6 at (14, 7). A scale of 0 or less leaves the display's bounds as they were.
    if (imageScale > 0.0f)
        Utils::setBounds (display, { w * (0.5f - imageScale / 2.0f), h * (0.5f - imageScale / 2.0f), w * imageScale, h * imageScale });
}

NextButton::NextButton (Presets::Base& presetToStep)
    : ArrowButtonBase (presetToStep, [this] { stepPreset (*this, 1, "Next Preset"); })
{
}

PrevButton::PrevButton (Presets::Base& presetToStep)
    : ArrowButtonBase (presetToStep, [this] { stepPreset (*this, -1, "Prev Preset"); })
{
}

//==============================================================================
juce::PopupMenu createPresetPopup (Presets::Base& preset, Ref<juce::Component> component)
{
    // Captured by the entries in place of plain references: an entry whose preset is gone does
    // nothing, and one whose component is gone passes null on.
    const WeakPreset weak (&preset);
    const WeakComponent near (component.get());
    juce::PopupMenu menu;

    DropDownMenu::addItem (menu, "Init Preset", [weak, near] {
        if (auto* p = weak.get())
            loadInitialState (*p, near.getComponent());
    });
    menu.addSeparator();

    addTitle (menu, "Factory:");
    createPresetSubmenu (menu, preset, preset.getFactoryTree(), component);
    menu.addSeparator();

    addTitle (menu, "User:");
    createPresetSubmenu (menu, preset, Presets::getListTree (preset, preset.getUserFolder()), component);
    menu.addSeparator();

    DropDownMenu::addItem (menu, "Save Preset", [weak, near] {
        if (auto* p = weak.get())
            savePresetDialog (*p, near.getComponent());
    });
    DropDownMenu::addItem (menu, "Show Preset Dir", [weak, near] {
        if (auto* p = weak.get())
            showPresetFolder (*p, near.getComponent());
    });

    return menu;
}

void createPresetSubmenu (juce::PopupMenu& menu, Presets::Base& preset, const Files::Tree& tree, Ref<juce::Component> component)
{
    // The first of two passes over the same children, which puts sub-folders ahead of files. A
    // tree with the preset file Lead and a folder Bass holding Deep gives a submenu Bass with the
    // entry Deep, followed by the entry Lead. The recursion ends at folders without sub-folders.
    for (const auto& child : tree.children)
    {
        if (! child.file.isDirectory())
            continue;

        juce::PopupMenu folder;
        createPresetSubmenu (folder, preset, child, component);
        menu.addSubMenu (child.file.getFileName(), folder);
    }

    const WeakPreset weak (&preset);
    const WeakComponent near (component.get());

    for (const auto& child : tree.children)
    {
        const auto& file = child.file;

        // The same extension test as in describeLoadFailure, so files it would reject for their
        // extension do not get an entry.
        if (file.isDirectory() || Presets::Detail::extensionOf (file) != preset.getFileExtension())
            continue;

        // The file is captured by value, because the tree it comes from may be gone when the entry
        // is chosen.
        DropDownMenu::addItem (menu, file.getFileNameWithoutExtension(), [weak, near, file] {
            if (auto* p = weak.get())
                loadPresetFile (*p, file, near.getComponent());
        });
    }
}

bool loadPresetFile (Presets::Base& preset, const juce::File& file, Ref<juce::Component> component)
{
    // A null document means that the load failed. The early return keeps the failure out of the
    // undo steps; a null component sends the message to the log through Notice::show.
    if (preset.load (file).is_null())
    {
        Notice::show (component, "Error whilst loading", describeLoadFailure (preset, file));
        return false;
    }

    Undo::storeAction (component, "Load Preset");
    return true;
}

void loadInitialState (Presets::Base& preset, Ref<juce::Component> component)
{
    const auto& document = preset.getInitializer();

    // The validation decides about the load alone: the name and the undo step below follow in
    // either case.
    if (preset.validate (document))
        preset.loadFromJson (document, {});

    // Set after the load, so that a name the load may have set does not replace it, and before the
    // step is recorded.
    preset.name = "Init";
    Undo::storeAction (component, "Load Init");
}

void showPresetFolder (Presets::Base& preset, Ref<juce::Component> component)
{
    const auto result = Links::openFolder (preset.getUserFolder());

    if (result.failed())
        Notice::show (component, "Error whilst opening", result.getErrorMessage());
}

void savePresetDialog (Presets::Base& preset, Ref<juce::Component> component)
{
    const WeakPreset weak (&preset);
    const WeakComponent near (component.get());
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::warnAboutOverwriting;

    // The two flags after the callback's title and folder matter less than the callback itself: it
    // may run once the preset or the component is gone, hence the weak captures.
    Helpers::launchFileBrowser (
        [weak, near] (const juce::File& chosen) {
            auto* p = weak.get();

            if (p == nullptr)
                return;

            // Replaces the extension the user typed or picked, so a chosen "Pad.json" keeps the
            // name Pad and takes the kind's own extension. The failure message names this final
            // file, not the chosen one.
            const auto target = chosen.withFileExtension (p->getFileExtension());

            if (! p->save (target))
                Notice::show (near.getComponent(),
                              "Error whilst saving",
                              "The preset could not be written to \"" + target.getFullPathName() + "\".");
        },
        flags,
        "Save Preset",
        preset.getUserFolder(),
        "*.json",
        true);
}
} // namespace Kelvra::GUI::PresetControls
