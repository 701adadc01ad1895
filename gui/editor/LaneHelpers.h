#pragma once

#include "foundation/Ref.h"
#include "sequencer/Lanes.h"
#include "sequencer/StepRandomize.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The edits of whole lanes, as the lane boxes of the pattern module and the new-lane button use
// them. Each edit is one named undo step of its own, run once the current mouse event has been
// handled (callers never wrap it in a step of theirs); an edit that would change nothing records
// nothing. The posted edit does nothing once its lane or pattern was destroyed. Message thread
// only.

namespace Kelvra::GUI::Plugins::Taktiva::LaneHelpers
{
using Sequencer::Modifiers::EventsContainer;
using Sequencer::Modifiers::StepRandomize;
using Sequencer::Modifiers::TimedSteps;

/** "Shift Lane": rotates the steps of every pulse by `places` (positive: later, the last ones
    wrapping to the front; negative: earlier) and lays them out evenly again. */
void shiftLane (TimedSteps& lane, Ref<juce::Component> anchor, int places);

/** "Split Lane": gives every pulse `count` steps (1 to 42), laid out evenly; a count outside
    that range changes nothing. */
void splitLane (TimedSteps& lane, Ref<juce::Component> anchor, int count);

/** "Clear Lane": switches every step of every pulse off. */
void clearLane (TimedSteps& lane, Ref<juce::Component> anchor);

/** "Reverse Lane": reverses the steps of every pulse and lays them out evenly again. */
void reverseLane (TimedSteps& lane, Ref<juce::Component> anchor);

/** "Randomize Lane": randomizes every pulse of the lane, in order, with `settings` (the
    randomizer's own, held until the edit runs; nothing once they are gone). */
void randomizeLane (StepRandomize& settings, TimedSteps& lane, Ref<juce::Component> anchor);

/** "Add Lane": a fresh lane, fitted to the bars, right after lane `index` (-1: on top);
    nothing once the pattern has its 16 lanes. */
void addLane (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** "Remove Lane": removes lane `index`; nothing while it is the only lane. */
void removeLane (EventsContainer& pattern, int index, Ref<juce::Component> anchor);
} // namespace Kelvra::GUI::Plugins::Taktiva::LaneHelpers
