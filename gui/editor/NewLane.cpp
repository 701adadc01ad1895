/*
 * Puts a plus button on the pattern area and turns its click into a new lane. The state overload
 * hands its pattern list to the other static function, which picks the pattern and leaves the
 * insertion to LaneHelpers.
 */
#include "gui/editor/NewLane.h"

#include "gui/editor/LaneHelpers.h"

#include <algorithm>

namespace Kelvra::GUI::Plugins::Taktiva
{
NewLane::NewLane (const CallbackFunc& onClick) : toggle (onClick)
{
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("NewLaneBack.svg", "NewLaneBack.svg",
                                                                "NewLaneBackHover.svg", "NewLaneBackHover.svg",
                                                                "NewLaneBackPressed.svg", "NewLaneBackPressed.svg"));
    addAndMakeVisible (toggle);
}

NewLane::NewLane (Audio::Plugins::Taktiva::Patterns& patterns)
    : NewLane (CallbackFunc {})
{
    // The delegated constructor got an empty callback, replaced here. The lambda holds a
    // reference, so the patterns must outlive the button.
    toggle.toggle.onClick = [this, &patterns] { addLaneOnTop (patterns, this); };
}

void NewLane::addLaneOnTop (Audio::Plugins::Taktiva::Patterns& patterns, Ref<juce::Component> anchor)
{
    const auto count = patterns.getNumPatterns();
    // With 4 patterns and slot 6 this gives 3; an empty list gives -1, which the check below turns
    // into no action.
    const auto current = std::min (count - 1, patterns.live->currentSlot.get());

    if (current < 0 || patterns.patterns[(size_t) current] == nullptr)
        return;

    LaneHelpers::addLane (patterns.patterns[(size_t) current]->container, -1, anchor);
}

void NewLane::addLaneOnTop (Audio::Plugins::Taktiva::State& state, Ref<juce::Component> anchor)
{
    addLaneOnTop (state.sequencer.patterns, anchor);
}

void NewLane::resized()
{
    placeChild (toggle, "NewLanePlus");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
