#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Files.h"
#include "foundation/Ref.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Widget.h"
#include "plugin/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar of any preset kind (the whole state, the kit, the randomizer): a name field that
// opens the preset menu, arrows that step through the kind's presets, the menu itself and the save
// dialog. Every load, init and step is one named undo step; a failure (a preset that does not load,
// a file that cannot be written, a folder that cannot be shown) is told to the user in a Notice
// and records nothing. The preset must outlive its controls. Message thread only.

namespace Kelvra::GUI::PresetControls
{
/** The preset's name, following it within one shared-timer tick: a centred label filling the
    field that lets clicks through (the product sets its font, colour and height on `label`). */
class Name : public juce::Component
{
public:
    /** The name must outlive the field. */
    explicit Name (const juce::String& presetName);

    void resized() override;

    DynamicLabel label;

private:
    JUCE_DECLARE_NON_COPYABLE (Name)
};

/** The name of a preset with an invisible push button over it; a click opens the menu that
    createPopup builds. */
class Button : public Widget
{
public:
    explicit Button (Presets::Base& presetToShow);

    void resized() override;

    /** The menu a click shows: createPresetPopup for the preset; products add their own entries. */
    virtual juce::PopupMenu createPopup();

    Presets::Base& preset;
    Name name;
    Buttons::Transparent button;

private:
    JUCE_DECLARE_NON_COPYABLE (Button)
};

/** An arrow that acts on the press: a hit area and its image display, whose images (set by the
    product) take `imageScale` of the arrow's width and height, centred. */
class ArrowButtonBase : public Widget
{
public:
    ArrowButtonBase (Presets::Base& presetToStep, const CallbackFunc& action);

    void resized() override;

    Presets::Base& preset;
    Buttons::TransparentToggle toggle;
    Buttons::ImageToggleDisplay display { toggle };
    float imageScale = 0.3f;

private:
    JUCE_DECLARE_NON_COPYABLE (ArrowButtonBase)
};

/** Loads the next preset of the kind's list (the first after the last) as the step "Next
    Preset". An empty list loads nothing and records nothing. */
class NextButton : public ArrowButtonBase
{
public:
    explicit NextButton (Presets::Base& presetToStep);
};

/** Loads the previous preset of the kind's list (the last before the first) as the step "Prev
    Preset". An empty list loads nothing and records nothing. */
class PrevButton : public ArrowButtonBase
{
public:
    explicit PrevButton (Presets::Base& presetToStep);
};

/** The preset menu of a kind, in this order: "Init Preset"; the disabled title "Factory:" and the
    factory folder's tree (the developer folder's when it exists); the disabled title "User:" and
    the user folder's tree; "Save Preset"; "Show Preset Dir". Separators lie between the groups.
    `component` is where the undo steps are recorded and failures are told; it may be gone by the
    time an entry is chosen (then nothing is recorded, and failures go to the log). The menu shows
    the folders as they are now. */
juce::PopupMenu createPresetPopup (Presets::Base& preset, Ref<juce::Component> component);

/** Adds a folder tree of preset files to `menu`: at every level first each sub-folder as a
    submenu named after it (an empty folder gives an empty submenu), then each file with the kind's
    extension (exactly) as an entry named after the file without its extension, which loads it as
    the step "Load Preset". */
void createPresetSubmenu (juce::PopupMenu& menu, Presets::Base& preset, const Files::Tree& tree, Ref<juce::Component> component);

/** Loads a preset file as the step "Load Preset". A file that does not load changes nothing,
    records nothing and tells the user why ("Error whilst loading"). Answers whether it loaded. */
bool loadPresetFile (Presets::Base& preset, const juce::File& file, Ref<juce::Component> component);

/** Loads the kind's first-use state (when it is one of this kind), names the preset "Init" and
    records the step "Load Init". */
void loadInitialState (Presets::Base& preset, Ref<juce::Component> component);

/** Shows the kind's user folder through the replaceable folder opener (Links::openFolder); a
    failure is told to the user ("Error whilst opening"). */
void showPresetFolder (Presets::Base& preset, Ref<juce::Component> component);

/** Opens the file browser (Helpers::launchFileBrowser) titled "Save Preset" at the kind's user
    folder with the pattern "*.json"; the chosen file gets the kind's extension and the preset is
    saved to it under the file's name (which the preset then takes, and its list shows). A failed
    write is told to the user ("Error whilst saving") near `component`; cancelling does nothing. */
void savePresetDialog (Presets::Base& preset, Ref<juce::Component> component = nullptr);
} // namespace Kelvra::GUI::PresetControls
