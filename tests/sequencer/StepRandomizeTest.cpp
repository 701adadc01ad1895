/*
 * Calls StepRandomize::randomize on small pulses and checks which step fields it rewrites and
 * which it leaves alone. Most tests lay out a pulse, take settings with their switches off, turn
 * on what they need, then compare the pulse afterwards. The random draws are pinned by extreme
 * settings, such as a chance of 0 or 1, a velocity range of no width or a list with one usable
 * entry. The settings object also carries state: lastStepOn passes from one randomize call to the
 * next, so the order of calls matters.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include "sequencer/StepRandomize.h"

#include <vector>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class StepRandomizer : public Testing::Test
{
};

/** Settings that change nothing until a test switches something on. */
struct NothingSwitchedOn : StepRandomize
{
    NothingSwitchedOn()
    {
        noteOnOff = false;
        slice = false;
        noteNumbers = false;
        velocity = false;
    }
};

// Returns one entry per step, so comparing the result checks the step count as well as which steps
// are on.
std::vector<bool> enabledOf (const StepPulseSequencer& pulse)
{
    std::vector<bool> enabled;

    for (const auto& step : pulse.steps)
        enabled.push_back (step.enabled);

    return enabled;
}

TEST_F (StepRandomizer, SlicingAloneOnlyChangesTheStepCount)
{
    const struct
    {
        Vector<int32_t> possibleSlices;
        // Expected states after slicing. The pulse starts as on, off, so { 3 } adds a third step
        // that is off, and a list with no usable count keeps the two.
        std::vector<bool> enabled;
    } cases[] = {
        { { 3 }, { true, false, false } },
        { {}, { true, false } },
        // A negative count (only a hand-edited preset holds one) leaves the pulse as it was.
        { { -2 }, { true, false } },
        // Counts no pulse can take are never drawn: only the 3 is.
        { { 0, 43, 3, 1000, -1 }, { true, false, false } },
        { { 0, 43 }, { true, false } },
    };

    for (const auto& c : cases)
    {
        StepPulseSequencer pulse;
        layOutSteps (pulse, 2, { 0 });
        // Must follow layOutSteps, which replaces the steps. The 44 shows that the first step
        // keeps its event when the count changes.
        pulse.steps[0].event.noteNum = 44;
        NothingSwitchedOn settings;
        settings.slice = true;
        settings.possibleSlices = c.possibleSlices;
        int notified = 0;
        Events::Listener listener (pulse.broadcaster, [&] { ++notified; }, false);

        settings.randomize (pulse);

        EXPECT_EQ (enabledOf (pulse), c.enabled) << c.possibleSlices.size();
        EXPECT_EQ (pulse.steps[0].event.noteNum, 44);
        // Evenly spread steps put the last start one step length before the end: 2/3 for three
        // steps, 1/2 for two.
        EXPECT_DOUBLE_EQ (pulse.steps.back().time.start, 1.0 - 1.0 / (double) pulse.steps.size());
        // Holds for the cases that keep two steps as well, so listeners hear of a randomize that
        // changed nothing.
        EXPECT_GE (notified, 1);
    }
}

TEST_F (StepRandomizer, TriggerChanceAndSpacingDecideWhichStepsAreOnAcrossPulses)
{
    const struct
    {
        float chance;
        float spacing;
        // State of the step taken to come before the first one; spacing needs it to treat the
        // first step like the others.
        bool lastStepOn;
        // At spacing 0.5 the previous step makes no difference here: chance 0 leaves all steps off
        // even after an on step, and chance 1 turns all on.
        std::vector<bool> first, second;
    } cases[] = {
        { 0.0f, 0.5f, true, { false, false, false }, { false, false, false } },
        { 1.0f, 0.5f, false, { true, true, true }, { true, true, true } },
        // Spacing 0: a step after a step switched on is always on, whatever the chance.
        { 0.0f, 0.0f, true, { true, true, true }, { true, true, true } },
        { 0.0f, 0.0f, false, { false, false, false }, { false, false, false } },
        // Spacing 1: a step after a step switched on is never on; the spacing continues into the
        // next pulse.
        { 1.0f, 1.0f, false, { true, false, true }, { false, true, false } },
        { 1.0f, 1.0f, true, { false, true, false }, { true, false, true } },
    };

    for (const auto& c : cases)
    {
        NothingSwitchedOn settings;
        settings.noteOnOff = true;
        settings.triggerChance = c.chance;
        settings.spacing = c.spacing;
        settings.lastStepOn = c.lastStepOn;

        StepPulseSequencer first, second;
        // The two pulses start with a mix of on and off steps, so the cases cover switching steps
        // off as well as on.
        layOutSteps (first, 3, { 1 });
        layOutSteps (second, 3, { 0, 2 });

        settings.randomize (first);
        // Must use the same settings right after the first pulse. With chance 1 and spacing 1 from
        // off, the first pulse becomes on, off, on, so the second starts after an on step and
        // becomes off, on, off.
        settings.randomize (second);

        const auto label = juce::String (c.chance) + " / " + juce::String (c.spacing) + (c.lastStepOn ? " after on" : "");
        EXPECT_EQ (enabledOf (first), c.first) << label;
        EXPECT_EQ (enabledOf (second), c.second) << label;
        EXPECT_EQ (settings.lastStepOn, c.second.back()) << label;
    }
}

TEST_F (StepRandomizer, OnlyFillEmptySkipsStepsThatAreOnWithoutDrawingForThem)
{
    NothingSwitchedOn settings;
    settings.onlyFillEmpty = true;
    settings.noteOnOff = true;
    settings.noteNumbers = true;
    settings.velocity = true;
    settings.triggerChance = 1.0f;
    settings.spacing = 1.0f;
    settings.possibleNotes = { 5 };
    // Equal ends leave a single velocity to draw, which makes the exact comparison below possible.
    settings.velocityRange = { 0.3f, 0.3f };

    // The step that is on is skipped, so the step after it follows the last switched step
    // (off), not the skipped one: with spacing 1 it would otherwise stay off.
    StepPulseSequencer pulse;
    layOutSteps (pulse, 3, { 1 });
    pulse.steps[1].event.noteNum = 50;
    pulse.steps[1].event.velocity = 0.9f;
    // Starting after an on step makes spacing 1 keep step 0 off. That off state is what step 2
    // then follows, and chance 1 switches it on.
    settings.lastStepOn = true;

    settings.randomize (pulse);

    EXPECT_EQ (enabledOf (pulse), (std::vector<bool> { false, true, true }));
    EXPECT_EQ (pulse.steps[1].event.noteNum, 50);
    EXPECT_EQ (pulse.steps[1].event.velocity, 0.9f);
    // Pad numbers count from note 36, so pad 5 becomes note 41.
    EXPECT_EQ (pulse.steps[2].event.noteNum, 41);
    EXPECT_EQ (pulse.steps[2].event.velocity, 0.3f);
    // It was true at the start too, but step 0 set it to off in between, so this value comes from
    // step 2.
    EXPECT_TRUE (settings.lastStepOn);
}

TEST_F (StepRandomizer, NotesComeFromThePossiblePadsAndVelocitiesFromTheRange)
{
    NothingSwitchedOn settings;
    settings.noteNumbers = true;
    settings.velocity = true;
    settings.possibleNotes = { 0, 3 };
    settings.velocityRange = { 0.2f, 0.2f };

    StepPulseSequencer pulse;
    // Just two of the sixteen steps are on, yet the loop below expects new notes and velocities on
    // all of them: with onlyFillEmpty left alone, being on or off does not matter.
    layOutSteps (pulse, 16, { 2, 5 });

    for (auto& step : pulse.steps)
    {
        // Distinct values in fields that randomize must not touch, so that an overwrite would
        // show.
        step.event.chance = 0.5f;
        step.event.velocityMin = 0.1f;
        step.event.velocityMax = 0.4f;
        step.event.channel = 7;
    }

    const auto before = pulse.steps;
    settings.randomize (pulse);

    for (size_t i = 0; i < pulse.steps.size(); ++i)
    {
        const auto& step = pulse.steps[i];
        // Pads 0 and 3 give 36 + 0 and 36 + 3. Either may be drawn, so the test accepts both.
        EXPECT_TRUE (step.event.noteNum == 36 || step.event.noteNum == 39) << step.event.noteNum;
        EXPECT_EQ (step.event.velocity, 0.2f);
        EXPECT_EQ (step.enabled, before[i].enabled);
        EXPECT_EQ (step.time.start, before[i].time.start);
        EXPECT_EQ (step.time.length, before[i].time.length);
        EXPECT_EQ (step.event.chance, 0.5f);
        EXPECT_EQ (step.event.velocityMin, 0.1f);
        EXPECT_EQ (step.event.velocityMax, 0.4f);
        EXPECT_EQ (step.event.channel, 7);
    }

    // A pad outside the kit (only a hand-edited preset holds one) keeps the step's note.
    const auto drawn = pulse.steps;
    // One pad below 0 and one above 15. Added to 36 they would give notes 35 and 52, but the steps
    // must keep the 36 or 39 drawn before.
    settings.possibleNotes = { -1, 16 };
    settings.randomize (pulse);

    for (size_t i = 0; i < pulse.steps.size(); ++i)
        EXPECT_EQ (pulse.steps[i].event.noteNum, drawn[i].event.noteNum);
}

TEST_F (StepRandomizer, ContinuityParameterShowsTheSpacingAsAPercentAroundTheNeutralMiddle)
{
    StepRandomize settings;
    // The parameter works on the settings object itself: the loop changes settings.spacing
    // directly and expects the text to follow, and setText below writes back to it.
    auto spacing = StepRandomize::createContinuityParam (settings);

    const struct
    {
        // The text is (spacing - 0.5) * 200, so 0.75 shows 50%. Typing -50% runs it backwards: -50
        // / 200 + 0.5 = 0.25.
        float spacing;
        const char* text;
    } cases[] = { { 0.5f, "0%" }, { 0.0f, "-100%" }, { 1.0f, "100%" }, { 0.75f, "50%" } };

    for (const auto& c : cases)
    {
        settings.spacing = c.spacing;
        EXPECT_EQ (spacing.getText(), c.text);
    }

    spacing.setText ("-50%");
    EXPECT_FLOAT_EQ (settings.spacing, 0.25f);
    EXPECT_EQ (spacing.getDefaultValue(), 0.5f);
}
} // namespace
