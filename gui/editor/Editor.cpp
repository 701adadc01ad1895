/*
 * Stacks the background, the main view and the update prompt, and joins them to the plugin state,
 * the process-wide image map and the window's keys. The constructor loads the scheme before it
 * builds the main view, whose widgets look their services up through this component. Changes of
 * parent then move the key handler from window to window, and the destructor takes these links
 * apart in a set order.
 */
#include "gui/editor/Editor.h"

#include "foundation/Singleton.h"
#include "foundation/UpdateCheck.h"
#include "gui/editor/DrumPointer.h"
#include "gui/editor/LinkNotices.h"
#include "gui/editor/LinksManager.h"
#include "gui/editor/Main.h"
#include "gui/editor/OutOfDate.h"
#include "gui/editor/PopupLnf.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
Editor::Editor (Audio::Plugins::Taktiva::State& stateToUse)
    : state (stateToUse),
      keyHandler (*this, state.keys),
      keyBindings (state.keys),
      scaleListner (state.screen->scaleChanged,
                    CallbackFunc { [this] { Singleton::get<ImageMap::Map>().setScale (state.screen->scale); } },
                    false)
{
    setWantsKeyboardFocus (true);

    versionListener = std::make_unique<Events::Listener> (Singleton::get<Versions::Server>().broadcaster,
                                                          CallbackFunc { [this] { OutOfDate::refresh (popupHolder); } },
                                                          true);

    background.setBufferedToImage (true);
    AssetScheme::loadFiles (getScheme());

    // Later children lie on top, so the prompt covers the main view. The holders join the editor
    // before Main is put in, which gives Main a complete chain of parents from the start.
    addAndMakeVisible (background);
    addAndMakeVisible (mainHolder);
    addAndMakeVisible (popupHolder);
    mainHolder.setComponentID ("Main");
    popupHolder.setComponentID ("UpdatePrompt");

    initDrumPointers (*this);
    showLinkFailuresIn (*this);
    mainHolder.setComp (std::make_unique<Main> (state));
    // The scale listener reacts to later changes; this call passes on the scale already in force.
    Singleton::get<ImageMap::Map>().setScale (state.screen->scale);

    keyBindings.add (juce::KeyPress::F1Key, CallbackFunc { [] { Singleton::get<LinksManager>().openManual(); } }, {});
    keyBindings.add (juce::KeyPress::F2Key, CallbackFunc { [this] { state.screen->size = state.screen->getDefaultSize(); } }, {});
}

Editor::~Editor()
{
    // The window can outlive the editor and keeps a plain pointer to keyHandler, so that pointer
    // has to go before the member does.
    if (auto* window = keyWindow.getComponent())
        window->removeKeyListener (&keyHandler);

    // The version callback refreshes popupHolder, so its listener goes before the holder is
    // emptied. The main view is removed here, while this object is still a complete Editor: left
    // to member destruction, mainHolder would outlast keyHandler, keyBindings and scaleListner,
    // which are declared after it.
    versionListener.reset();
    popupHolder.setComp (nullptr);
    keyBindings.clearBindings();
    mainHolder.setComp (nullptr);
}

void Editor::triggerUpdate()
{
    state.sequencer.requestUpdate();
    state.kit.content.broadcaster.broadcast();
}

juce::LookAndFeel& Editor::getPopupLookAndFeel()
{
    return Singleton::get<PopupLnf>();
}

juce::Component* Editor::createValueLabel (const Parameters::Connector& connector)
{
    auto* label = new ToolTips::ValueLabelWithBackground (connector);
    label->setInterceptsMouseClicks (false, false);
    label->value.heightFraction = 0.021f;
    return label;
}

void Editor::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto area = getLocalBounds().toFloat();
    Utils::setBounds (background, area);
    Utils::setBounds (mainHolder, area);
    // The prompt takes the middle 30 % each way, as 0.35 + 0.3 + 0.35 = 1: an editor of 1000 by
    // 600 puts it at 350, 210 with a size of 300 by 180.
    Utils::setBounds (popupHolder, { 0.35f * area.getWidth(), 0.35f * area.getHeight(), 0.3f * area.getWidth(), 0.3f * area.getHeight() });
}

void Editor::visibilityChanged()
{
    takeFocus();
}

void Editor::parentHierarchyChanged()
{
    listenToWindowKeys();
    // Either becoming visible or gaining a parent can be the event that first puts the editor on
    // screen, so both handlers try for the focus.
    takeFocus();
}

void Editor::listenToWindowKeys()
{
    auto* window = getTopLevelComponent();

    // Without a parent the editor is its own top-level component, which counts as having no
    // window.
    if (window == this)
        window = nullptr;

    if (window == keyWindow.getComponent())
        return;

    // The safe pointer is null if the old window has been destroyed, and then there is nothing to
    // detach from.
    if (auto* previous = keyWindow.getComponent())
        previous->removeKeyListener (&keyHandler);

    keyWindow = window;

    if (window != nullptr)
        window->addKeyListener (&keyHandler);
}

void Editor::takeFocus()
{
    // Focus can be taken only while on screen. The true also counts focus held by a child, so a
    // text field being typed in keeps it.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

Main& Editor::getMain() const
{
    // Valid from the end of the constructor until the destructor empties mainHolder; the result is
    // dereferenced without a null check.
    return *dynamic_cast<Main*> (mainHolder.getComp());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
