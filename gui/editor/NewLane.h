#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"
#include "processor/State.h"

// The new-lane button at the top left of the pattern area. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A plus button ("NewLaneBack.svg", brighter under the mouse and while pressed) whose click runs
    the action its owner gives, as a rule addLaneOnTop. */
class NewLane : public Widget
{
public:
    explicit NewLane (const CallbackFunc& onClick);

    /** A button that adds a lane on top of the current pattern of `patterns`. */
    explicit NewLane (Audio::Plugins::Taktiva::Patterns& patterns);

    /** "Add Lane": a fresh lane on top of the current pattern (the last one when the current
        index lies beyond the list); nothing once it has 16 lanes. */
    static void addLaneOnTop (Audio::Plugins::Taktiva::Patterns& patterns, Ref<juce::Component> anchor);

    /** The same on the state's pattern list. */
    static void addLaneOnTop (Audio::Plugins::Taktiva::State& state, Ref<juce::Component> anchor);

    /** The button on "NewLanePlus". */
    void resized() override;

    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (NewLane)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
