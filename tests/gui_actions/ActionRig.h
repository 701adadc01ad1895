#pragma once

#include "support/TestSupport.h"

#include "gui/kit/AssetScheme.h"
#include "gui/kit/Popup.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "processor/State.h"

#include <memory>
#include <vector>

namespace Kelvra::Testing
{
/** What an action's anchor finds above it in the editor: the undo holder with a history over the
    state, the update container (which asks the state for a re-render, as the editor does), the
    pop-up container that menus open in and the interface schemes. The anchor is `anchor`. */
struct ActionHost : juce::Component, Undo::Holder, GUI::UpdateContainer, GUI::PopupContainer, GUI::AssetScheme::Holder
{
    explicit ActionHost (Audio::Plugins::Taktiva::State& stateToUse) : state (stateToUse), undo (stateToUse)
    {
        GUI::AssetScheme::loadFiles (scheme);
        setSize (400, 300);
        anchor.setBounds (10, 10, 100, 50);
        addAndMakeVisible (anchor);
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }

    void triggerUpdate() override
    {
        ++updates;

        if (renders)
            state.sequencer.requestUpdate();
    }

    /** The names of the steps recorded after "Init". */
    std::vector<juce::String> steps() const
    {
        std::vector<juce::String> names;
        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name);
        return names;
    }

    Audio::Plugins::Taktiva::State& state;
    Undo::Manager undo;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::Component anchor;
    int updates = 0;
    /** Whether an update renders the slots again on the next tick, as the editor's does. */
    bool renders = true;
};

/** Message thread: runs everything posted until now (the actions' edits among it). */
inline void settle()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    ASSERT_TRUE (pumpUntil ([&done] { return done; }));
}
} // namespace Kelvra::Testing
