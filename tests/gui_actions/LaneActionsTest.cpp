/*
 * Runs the lane edits of LaneHelpers on a sequencer state and checks both what became of the lanes
 * and which named undo steps were recorded. The edits are posted rather than done at once: a test
 * calls the helper with the host's anchor, lets the edit run with Testing::settle(), and then
 * looks at the lanes and at host.steps(). For shifting and reversing, the note number tells which
 * step is which, so a step that moved can be told from one that stayed. An edit that would change
 * nothing must leave no undo step.
 */
#include "ActionRig.h"

#include "gui/editor/LaneHelpers.h"

#include <cmath>
#include <functional>
#include <memory>

using namespace Kelvra;
using namespace Kelvra::Sequencer;
using namespace Kelvra::Sequencer::Modifiers;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Audio::Plugins::Taktiva::State;
using Names = std::vector<juce::String>;

namespace
{
/** A step seen by the tests: its note (which step it was made as), start and length. */
struct Step
{
    int note;
    double start, length;

    bool operator== (const Step& other) const
    {
        // Starts and lengths are fractions such as 1/3, which may differ in the last bits when
        // worked out another way, hence the tolerance; the note must match exactly.
        return note == other.note && std::abs (start - other.start) < 1.0e-12 && std::abs (length - other.length) < 1.0e-12;
    }
};

// GoogleTest finds this by the type of its argument and prints readable steps when a comparison
// fails.
std::ostream& operator<< (std::ostream& out, const Step& s) { return out << "{" << s.note << ", " << s.start << ", " << s.length << "}"; }

/** Gives the pulse gate 1 and the steps given, every other one switched on. */
void fill (StepPulseSequencer& pulse, const std::vector<Step>& steps)
{
    pulse.gate = 1.0;
    pulse.steps.clear();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        TimedEvent<NoteEvent> step;
        step.time = { steps[i].start, steps[i].length };
        step.event.noteNum = steps[i].note;
        step.enabled = i % 2 == 0;
        pulse.steps.push_back (step);
    }
}

// Leaves out the enabled flag, so comparisons made through this say nothing about which steps are
// switched on.
std::vector<Step> stepsOf (const StepPulseSequencer& pulse)
{
    std::vector<Step> result;
    for (const auto& s : pulse.steps)
        result.push_back ({ s.event.noteNum, s.time.start, s.time.length });
    return result;
}

// The layout expected after a shift or reverse: n steps of length 1/n, back to back. Notes { 3, 0,
// 1, 2 } give starts 0, 0.25, 0.5 and 0.75, each 0.25 long. With no notes the loop never runs, so
// nothing is divided by zero.
std::vector<Step> evenly (const std::vector<int>& notes)
{
    std::vector<Step> result;
    const auto n = (double) notes.size();
    for (size_t i = 0; i < notes.size(); ++i)
        result.push_back ({ notes[i], (double) i / n, 1.0 / n });
    return result;
}

class LaneActions : public Testing::Test
{
protected:
    EventsContainer& pattern() { return state.sequencer.patterns.patterns[0]->container; }

    State state;
};
} // namespace

TEST_F (LaneActions, ShiftAndReverseTurnEveryPulseAndLayItOutEvenly)
{
    using Action = std::function<void (TimedSteps&, juce::Component&)>;

    struct Case
    {
        const char* what;
        std::vector<Step> before;
        Action action;
        std::vector<Step> after;
        const char* step; // nullptr: no step
    };

    const auto right = [] (auto& lane, auto& anchor) { LaneHelpers::shiftLane (lane, anchor, 1); };
    const auto left = [] (auto& lane, auto& anchor) { LaneHelpers::shiftLane (lane, anchor, -1); };
    const auto mirror = [] (auto& lane, auto& anchor) { LaneHelpers::reverseLane (lane, anchor); };
    // The length 0.1 is not the even 0.25, so a shift that lays the steps out shows in the lengths
    // too, and a shift by no places shows by keeping 0.1.
    const std::vector<Step> four { { 0, 0.0, 0.1 }, { 1, 0.25, 0.1 }, { 2, 0.5, 0.1 }, { 3, 0.75, 0.1 } };

    // Five places among four steps come to one, as 5 mod 4 = 1. A lone step has nowhere to go, yet
    // one at 0.3 is still moved to 0 and stretched to length 1, which counts as a change; one
    // already there gives no undo step.
    const Case cases[] = {
        { "right by one", four, right, evenly ({ 3, 0, 1, 2 }), "Shift Lane" },
        { "left by one", four, left, evenly ({ 1, 2, 3, 0 }), "Shift Lane" },
        { "right by five of four", four, [] (auto& l, auto& a) { LaneHelpers::shiftLane (l, a, 5); }, evenly ({ 3, 0, 1, 2 }), "Shift Lane" },
        { "one step, out of place", { { 0, 0.3, 0.1 } }, right, evenly ({ 0 }), "Shift Lane" },
        { "one step, in place", evenly ({ 0 }), right, evenly ({ 0 }), nullptr },
        { "by no places", four, [] (auto& l, auto& a) { LaneHelpers::shiftLane (l, a, 0); }, four, nullptr },
        { "no steps", {}, right, {}, nullptr },
        { "reverse", { { 0, 0.0, 0.1 }, { 1, 0.4, 0.1 }, { 2, 0.7, 0.1 } }, mirror, evenly ({ 2, 1, 0 }), "Reverse Lane" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new state for each case, so that neither lanes nor undo steps carry over from the case
        // before.
        State fresh;
        auto& lane = *fresh.sequencer.patterns.patterns[0]->container.lanes[1];
        for (auto& pulse : lane.pulses)
            fill (*pulse, c.before);

        Testing::ActionHost host (fresh);
        c.action (lane, host.anchor);
        Testing::settle();

        for (const auto& pulse : lane.pulses)
            EXPECT_EQ (stepsOf (*pulse), c.after);
        EXPECT_EQ (host.steps(), c.step != nullptr ? Names { c.step } : Names {});
    }
}

TEST_F (LaneActions, RandomizeDrawsEveryPulseFromTheSettings)
{
    auto& lane = *pattern().lanes[0];
    StepRandomize settings;
    // Nothing is left to chance: steps always trigger, and the slice count, the note and the
    // velocity have one possible value each. The exact results below depend on that; note choice 3
    // comes out as note number 39, which is 36 higher.
    settings.triggerChance = 1.0f;
    settings.possibleSlices = { 3 };
    settings.possibleNotes = { 3 };
    settings.velocityRange = { 0.5f, 0.5f };
    Testing::ActionHost host (state);

    LaneHelpers::randomizeLane (settings, lane, host.anchor);
    Testing::settle();

    for (const auto& pulse : lane.pulses)
    {
        ASSERT_EQ (pulse->steps.size(), 3u);
        for (const auto& step : pulse->steps)
        {
            EXPECT_TRUE (step.enabled);
            EXPECT_EQ (step.event.noteNum, 39);
            EXPECT_EQ (step.event.velocity, 0.5f);
        }
    }

    EXPECT_TRUE (pattern().lanes[1]->pulses[0]->steps.size() == 1u) << "other lanes are left alone";
    EXPECT_EQ (host.steps(), (Names { "Randomize Lane" }));
}

TEST_F (LaneActions, LanesAreAddedUpToSixteenAndRemovedDownToOne)
{
    auto& p = pattern();
    // One 4/4 bar and one 3/4 bar make 4 + 3 = 7 pulses of length 1, the count a new lane must
    // have.
    p.time.bars = { Bar {}, Bar { 3, 4 } };
    for (auto& lane : p.lanes)
        lane->setBars (p.time.bars);
    auto* third = p.lanes[2].get();
    Testing::ActionHost host (state);

    // Both edits wait in the queue together. The first puts a lane after index 2, the second, with
    // -1, puts one on top; the third lane thus goes from index 2 to 3 and the first new one ends
    // at 4.
    LaneHelpers::addLane (p, 2, host.anchor);
    LaneHelpers::addLane (p, -1, host.anchor);
    Testing::settle();
    ASSERT_EQ (p.lanes.size(), 5u);
    EXPECT_EQ (p.lanes[3].get(), third);
    ASSERT_EQ (p.lanes[4]->pulses.size(), 7u) << "a lane fitted to 4/4 and 3/4 after the third";
    for (const auto& pulse : p.lanes[4]->pulses)
        EXPECT_EQ (pulse->duration.getLength(), 1.0);
    EXPECT_EQ (p.lanes[0]->pulses.size(), 7u) << "and one on top";

    // Filled directly on the pattern, without the helper, so these lanes add no "Add Lane" to the
    // steps checked at the end.
    while (p.lanes.size() < 16)
        p.insertLane (0);
    LaneHelpers::addLane (p, 0, host.anchor);
    Testing::settle();
    EXPECT_EQ (p.lanes.size(), 16u);

    // Down to two lanes; removing the first leaves the second as lane 0.
    p.lanes.erase (p.lanes.begin(), p.lanes.begin() + 14);
    auto* survivor = p.lanes[1].get();
    LaneHelpers::removeLane (p, 0, host.anchor);
    Testing::settle();
    ASSERT_EQ (p.lanes.size(), 1u);
    EXPECT_EQ (p.lanes[0].get(), survivor);

    LaneHelpers::removeLane (p, 0, host.anchor);
    Testing::settle();
    EXPECT_EQ (p.lanes.size(), 1u);
    EXPECT_EQ (host.steps(), (Names { "Add Lane", "Add Lane", "Remove Lane" }));
}

TEST_F (LaneActions, AnEditQueuedForALaneRemovedMeanwhileDoesNothing)
{
    auto& p = pattern();
    // This reference is good only until settle() runs the removal, so the helpers are called with
    // it before that.
    auto& doomed = *p.lanes[1];
    Testing::ActionHost host (state);

    LaneHelpers::removeLane (p, 1, host.anchor);
    LaneHelpers::shiftLane (doomed, host.anchor, 1);
    LaneHelpers::reverseLane (doomed, host.anchor);
    // Acting on whatever lane has index 1 by then would remove a second one and leave one lane
    // instead of two.
    LaneHelpers::removeLane (p, 1, host.anchor); // the same lane once more
    Testing::settle();

    EXPECT_EQ (p.lanes.size(), 2u);
    EXPECT_EQ (host.steps(), (Names { "Remove Lane" }));

    // Randomizer settings gone before the edit runs: the lane is left as it was.
    auto settings = std::make_unique<StepRandomize>();
    settings->triggerChance = 1.0f;
    const auto before = stepsOf (*p.lanes[0]->pulses[0]);
    LaneHelpers::randomizeLane (*settings, *p.lanes[0], host.anchor);
    // Destroyed after the edit was posted and before settle() runs it, so the edit has to notice
    // that its settings are gone.
    settings.reset();
    Testing::settle();

    EXPECT_EQ (stepsOf (*p.lanes[0]->pulses[0]), before);
    EXPECT_EQ (host.steps(), (Names { "Remove Lane" }));
}
