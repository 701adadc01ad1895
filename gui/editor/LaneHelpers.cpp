/*
 * Turns each lane command into a posted edit whose boolean result says whether anything changed.
 * The commands that alter steps go through postForLane, which finds the lane again when the edit
 * runs, and then editPulses, which applies a small function to the pulses and compares the lane
 * before and after. Adding and removing lanes post directly on the pattern and work out their
 * result from its lane list.
 */
#include "gui/editor/LaneHelpers.h"

#include "foundation/JsonReflector.h"
#include "gui/editor/EditStep.h"

#include <algorithm>

namespace Kelvra::GUI::Plugins::Taktiva::LaneHelpers
{
namespace
{
    using Sequencer::Modifiers::StepPulseSequencer;

    /** The lane as it saves itself: what a lane edit is compared by. */
    nlohmann::json describeLane (TimedSteps& lane)
    {
        // Comparing the saved form means that a change counts only if reflect() writes it; a field
        // that is left out of saving would not make an edit count.
        Json::Saver saver ({}, "");
        lane.reflect (saver);
        nlohmann::json value;
        saver.write (value);
        return value;
    }

    /** Runs `edit` on every pulse of the lane, then notifies the lane; answers whether the lane
        changed. */
    template <typename Edit>
    bool editPulses (TimedSteps& lane, Edit&& edit)
    {
        // Taken before the first pulse is touched, since the edits work in place and leave no
        // other trace of the old state.
        const auto before = describeLane (lane);

        for (auto& pulse : lane.pulses)
            if (pulse != nullptr)
                edit (*pulse);

        // Sent even when the comparison below finds no difference, so listeners must cope with a
        // notification that brings nothing new.
        lane.broadcaster.broadcast();
        return describeLane (lane) != before;
    }

    void postForLane (TimedSteps& lane, Ref<juce::Component> anchor, const juce::String& name,
                      std::function<bool (TimedSteps&)> body)
    {
        // The edit outlives this call, so it holds the lane through Watched rather than by
        // reference and asks for it again when it runs.
        performEdit (anchor, name, [watched = Watched<TimedSteps> (lane), body = std::move (body)] {
            auto* alive = watched.get();
            return alive != nullptr && body (*alive);
        });
    }

    // Finds a lane by identity, not by content; -1 stands for a null lane as well as for one that
    // is no longer in the pattern.
    int indexOf (const EventsContainer& pattern, const TimedSteps* lane)
    {
        if (lane == nullptr)
            return -1;

        for (size_t i = 0; i < pattern.lanes.size(); ++i)
            if (pattern.lanes[i].get() == lane)
                return (int) i;

        return -1;
    }
} // namespace

void shiftLane (TimedSteps& lane, Ref<juce::Component> anchor, int places)
{
    postForLane (lane, anchor, "Shift Lane", [places] (TimedSteps& target) {
        return editPulses (target, [places] (StepPulseSequencer& pulse) {
            auto& steps = pulse.steps;

            // The empty check also protects the remainder below from a division by zero. The
            // remainder keeps its sign: with 16 steps, 19 places become 3 and -19 become -3.
            if (steps.empty() || places == 0)
                return;

            // Any number of places turns the pulse round as often as it holds steps.
            Sequencer::Modifiers::rotateSteps (steps.data(), steps.data() + steps.size(), places % (int) steps.size());
            // Comes after the rotation because the steps took their old positions along with them;
            // listeners are told last, when order and layout agree again.
            pulse.layoutSteps();
            pulse.broadcaster.broadcast();
        });
    });
}

void splitLane (TimedSteps& lane, Ref<juce::Component> anchor, int count)
{
    if (count < 1 || count > StepPulseSequencer::maxSteps)
        return;

    postForLane (lane, anchor, "Split Lane", [count] (TimedSteps& target) {
        return editPulses (target, [count] (StepPulseSequencer& pulse) { pulse.setNumSteps (count); });
    });
}

void clearLane (TimedSteps& lane, Ref<juce::Component> anchor)
{
    postForLane (lane, anchor, "Clear Lane", [] (TimedSteps& target) {
        return editPulses (target, [] (StepPulseSequencer& pulse) {
            // Only the enabled flag is written, so the number of steps and their other settings
            // survive a clear.
            for (auto& step : pulse.steps)
                step.enabled = false;
        });
    });
}

void reverseLane (TimedSteps& lane, Ref<juce::Component> anchor)
{
    postForLane (lane, anchor, "Reverse Lane", [] (TimedSteps& target) {
        return editPulses (target, [] (StepPulseSequencer& pulse) {
            std::reverse (pulse.steps.begin(), pulse.steps.end());
            pulse.layoutSteps();
            pulse.broadcaster.broadcast();
        });
    });
}

void randomizeLane (StepRandomize& settings, TimedSteps& lane, Ref<juce::Component> anchor)
{
    // The settings are used where they live: they carry the spacing from one call to the next.
    postForLane (lane, anchor, "Randomize Lane", [watched = Watched<StepRandomize> (settings)] (TimedSteps& target) {
        // The settings and the lane can go away independently, so each has its own check. The raw
        // pointer is used only within this one run of the edit.
        auto* alive = watched.get();
        return alive != nullptr && editPulses (target, [alive] (StepPulseSequencer& pulse) { alive->randomize (pulse); });
    });
}

void addLane (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    if ((int) pattern.lanes.size() >= pattern.maxLanes)
        return;

    performEdit (anchor, "Add Lane", [watched = Watched<EventsContainer> (pattern), index] {
        auto* alive = watched.get();

        if (alive == nullptr)
            return false;

        // The lane count decides the result, so an insertion that adds nothing is reported as no
        // change. An index of -1 inserts at 0, the top.
        const auto count = alive->lanes.size();
        alive->insertLane (index + 1);
        return alive->lanes.size() != count;
    });
}

void removeLane (EventsContainer& pattern, int index, Ref<juce::Component> anchor)
{
    if (pattern.lanes.size() < 2 || index < 0 || index >= (int) pattern.lanes.size() || pattern.lanes[(size_t) index] == nullptr)
        return;

    // The lane itself is remembered, not its index, because the list may shift before the edit
    // runs: if lane 0 goes first, a lane picked at 3 is found at 2.
    performEdit (anchor, "Remove Lane", [watched = Watched<EventsContainer> (pattern), lane = Watched<TimedSteps> (*pattern.lanes[(size_t) index])] {
        auto* alive = watched.get();
        const auto now = alive != nullptr ? indexOf (*alive, lane.get()) : -1;

        // The count is tested again because another removal may have run since the check above;
        // the last lane has to stay.
        if (now < 0 || alive->lanes.size() < 2)
            return false;

        alive->lanes.erase (alive->lanes.begin() + now);
        alive->broadcaster.broadcast();
        return true;
    });
}
} // namespace Kelvra::GUI::Plugins::Taktiva::LaneHelpers
