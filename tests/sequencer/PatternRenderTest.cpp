/*
 * Compares the program's renders of whole patterns with a slow, plain reference built here.
 * `makeCases` supplies the patterns, `renderPlainly` works out the expected records from single
 * pulse renders, and `expectSameRecords` compares them exactly with what the container, the fitter
 * and a `PlaybackSlot` produce. The first test reuses one slot across the cases, so leftovers of
 * an earlier render would show. The second follows the slot's stamp through repeated renders,
 * edits, a swing change, a copy and a move.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class PatternRender : public Testing::Test
{
};

/** A render worked out the plain way, one step of the pattern model after another: each lane's
    pulses rendered into records of their own and chained, sorted, repeated until the pattern ends
    (no repetition once the notes so far fill the pattern's note limit, then cut at it), the lanes
    put one after another (`lanes`), sorted by start keeping the order of equal starts with the
    fitter's mark after the marks that start with it (`fitted`), then every start and end swung
    with swingWarp (`swung`). */
struct Reference
{
    // `lanes` is what rendering the container should give, `fitted` what the fitter should give,
    // and `swung` what a slot playing the fitter should hold.
    RenderedEvents lanes, fitted, swung;
};

/** Every start and end of `record` swung with swingWarp. */
RenderedEvents swung (RenderedEvents record, double swingAmount, double swingPeriod)
{
    // Generic because notes and marks are lists of different entry types that share a `time`.
    const auto swing = [&] (auto& list) {
        for (auto& entry : list)
        {
            const auto start = swingWarp (swingAmount, swingPeriod, entry.time.start);
            // The end is warped as a point of its own, so the length becomes the distance between
            // the two warped points. Both must be computed before `time` is overwritten, as the
            // end is read from the old start. The length is held at 0.0 or more.
            const auto end = swingWarp (swingAmount, swingPeriod, entry.time.start + entry.time.length);
            entry.time = { start, std::max (0.0, end - start) };
        }
    };

    swing (record.events);
    swing (record.playHeads);
    return record;
}

// Rendering a single pulse is the one step taken from the program; chaining, sorting, channels,
// repetition, cutting and swing are redone here. Results are compared with ==, so the order of the
// floating-point additions matters as well as their sum.
Reference renderPlainly (const LoopFitter& fitter, double swingAmount, double swingPeriod)
{
    const auto& pattern = fitter.container;
    const auto length = pattern.time.getLength();
    // Muted lanes count here too: a lane that is soloed and muted is silent itself and still
    // silences the lanes without solo.
    const auto anySoloed = std::any_of (pattern.lanes.begin(), pattern.lanes.end(), [] (const auto& lane) { return lane->solo; });
    const auto byStart = [] (const auto& a, const auto& b) { return a.time.start < b.time.start; };
    Reference result;
    auto& all = result.lanes;

    for (size_t i = 0; i < pattern.lanes.size(); ++i)
    {
        const auto& lane = *pattern.lanes[i];

        // A skipped lane still uses up its index, which keeps the channels of later lanes
        // unchanged.
        if ((anySoloed && ! lane.solo) || lane.mute)
            continue;

        RenderedEvents once;
        double laneLength = 0.0;

        for (const auto& pulse : lane.pulses)
        {
            RenderedEvents own;
            pulse->render (own);
            // `laneLength` holds the sum of the pulses before this one, which is where this pulse
            // starts. It may grow only after the shift: pulses of 1.0 and 0.5 start at 0.0 and 1.0
            // and leave 1.5 for the next.
            own.shift (laneLength);
            once.append (own);
            laneLength += own.range.length;
        }

        // Needed because steps may be stored out of order or reach past their pulse. The sort is
        // stable, so notes with equal starts stay in pulse order, then step order.
        std::stable_sort (once.events.begin(), once.events.end(), byStart);
        std::stable_sort (once.playHeads.begin(), once.playHeads.end(), byStart);

        for (auto& note : once.events)
            note.event.channel = i > 0 ? (int) i : lane.channel;

        // A lane without pulses takes its length from its own duration. A lane without notes
        // leaves the loop below only by moving past the pattern's end, so a case has to give such
        // a lane a positive length.
        if (laneLength == 0.0)
            laneLength = lane.duration.getLength();

        // The sizes are unsigned, so the comparison keeps the subtraction from wrapping round.
        // With no room left, not even the first repetition runs, and the lane adds neither notes
        // nor marks.
        const auto room = all.events.size() < EventsContainer::maxRenderedNotes ? EventsContainer::maxRenderedNotes - all.events.size() : 0;
        RenderedEvents repeated;
        size_t repetitions = 0;

        // The limit is tested before a repetition and counts whole ones: with 10 notes in a pass
        // and room for 25, passes begin at 0, 10 and 20 notes, and the 30 are cut to 25 below.
        // `at` grows by addition, since multiplying could round differently.
        for (double at = 0.0; at < length && repetitions * once.events.size() < room; ++repetitions)
        {
            // Entries are copied by value, so `once` keeps its original starts for the next
            // repetition. A start exactly on the pattern's end is dropped, while a note that
            // starts earlier keeps its full length.
            for (auto copy : once.events)
                if ((copy.time.start += at) < length)
                    repeated.events.push_back (copy);

            for (auto copy : once.playHeads)
                if ((copy.time.start += at) < length)
                    repeated.playHeads.push_back (copy);

            at += laneLength;
        }

        all.append (repeated);
        // Only notes are cut to the limit; the marks of the repetitions that ran all stay. Taking
        // the smaller size keeps `resize` from adding blank notes.
        all.events.resize (std::min (all.events.size(), EventsContainer::maxRenderedNotes));
    }

    all.range = { 0.0, length };
    // A copy, so that `lanes` stays in lane order while `fitted` is sorted. The range has to be
    // set before this for both to have it.
    result.fitted = all;
    auto& fitted = result.fitted;
    std::stable_sort (fitted.events.begin(), fitted.events.end(), byStart);
    // Appended last and sorted stably, so it lands behind the other marks that start at 0.0.
    fitted.playHeads.push_back ({ { 0.0, length }, fitter.playHead, true });
    std::stable_sort (fitted.playHeads.begin(), fitted.playHeads.end(), byStart);

    result.swung = swung (fitted, swingAmount, swingPeriod);
    return result;
}
/** Every field of both records, entry by entry; marks must point at the same records unless
    `samePlayHeads` is false. */
void expectSameRecords (const RenderedEvents& actual, const RenderedEvents& expected, bool samePlayHeads = true)
{
    // The sizes are asserted before the loops index both lists. A failed assertion leaves this
    // function only, so the calling test goes on with its next comparison.
    EXPECT_EQ (actual.range.start, expected.range.start);
    EXPECT_EQ (actual.range.length, expected.range.length);
    ASSERT_EQ (actual.events.size(), expected.events.size());
    ASSERT_EQ (actual.playHeads.size(), expected.playHeads.size());
    EXPECT_TRUE (actual.cueMarks.empty());

    for (size_t i = 0; i < actual.events.size(); ++i)
    {
        const auto &a = actual.events[i], &e = expected.events[i];
        // All fields sit in one assertion, so a wrong render reports its first differing note and
        // stops, instead of one failure for each field of thousands of notes. Times are compared
        // exactly, with no tolerance.
        ASSERT_TRUE (a.time.start == e.time.start && a.time.length == e.time.length && a.enabled == e.enabled
                     && a.event.noteNum == e.event.noteNum && a.event.velocity == e.event.velocity
                     && a.event.channel == e.event.channel && a.event.chance == e.event.chance
                     && a.event.velocityMin == e.event.velocityMin && a.event.velocityMax == e.event.velocityMax)
            << "note " << i << " of " << actual.events.size() << ": start " << a.time.start << " / " << e.time.start
            << ", length " << a.time.length << " / " << e.time.length << ", note " << a.event.noteNum << " / " << e.event.noteNum
            << ", channel " << a.event.channel << " / " << e.event.channel;
    }

    for (size_t i = 0; i < actual.playHeads.size(); ++i)
    {
        const auto &a = actual.playHeads[i], &e = expected.playHeads[i];
        // Even when the marks may point at other records, as with a clone, each must point at
        // something and be enabled.
        ASSERT_TRUE (a.time.start == e.time.start && a.time.length == e.time.length && (a.event == e.event || ! samePlayHeads)
                     && a.event != nullptr && a.enabled)
            << "mark " << i << " of " << actual.playHeads.size() << ": start " << a.time.start << " / " << e.time.start;
    }
}

StepPulseSequencer& addPulse (TimedSteps& lane, double length, int numSteps)
{
    auto& pulse = appendNew (lane.pulses);
    pulse.duration.duration = length;
    pulse.duration.mode = Duration::fixedMode;
    pulse.setNumSteps (numSteps);
    return pulse;
}

/** Switches steps on by a rule of lane, pulse and step, and gives each its own note and velocity. */
void fillSteps (LoopFitter& pattern, const std::function<bool (size_t lane, size_t pulse, size_t step)>& on)
{
    // Writes only to steps that already exist, so lanes, pulses and slices must be in place before
    // the call.
    for (size_t l = 0; l < pattern.container.lanes.size(); ++l)
    {
        auto& pulses = pattern.container.lanes[l]->pulses;

        for (size_t p = 0; p < pulses.size(); ++p)
        {
            for (size_t s = 0; s < pulses[p]->steps.size(); ++s)
            {
                auto& step = pulses[p]->steps[s];
                step.enabled = on (l, p, s);
                // Notes run from 36 to 75 and differ between neighbouring steps, so swapped
                // entries show up. Lane 1, pulse 2, step 3 gets note 36 + 6 = 42 and velocity (14
                // + 9 + 1) % 11 = 2 tenths, 0.2.
                step.event.noteNum = 36 + (int) ((l + p + s) % 40);
                step.event.velocity = (float) ((p * 7 + s * 3 + l) % 11) / 10.0f;
                step.event.chance = s % 3 == 0 ? 1.0f : 0.5f;
                step.event.velocityMin = -0.1f * (float) (s % 2);
            }
        }
    }
}

/** `count` lanes built from `bars`, each pulse sliced into `slices (lane, pulse)` steps. */
std::unique_ptr<LoopFitter> makeSliced (const Bars& bars, int count, const std::function<int (size_t, size_t)>& slices)
{
    auto pattern = makePattern (bars, count);

    for (size_t l = 0; l < pattern->container.lanes.size(); ++l)
    {
        auto& pulses = pattern->container.lanes[l]->pulses;

        // `p` counts through the whole lane and does not start again at each bar.
        for (size_t p = 0; p < pulses.size(); ++p)
            pulses[p]->setNumSteps (slices (l, p));
    }

    return pattern;
}

// `make` builds the pattern when its case is reached, so the large ones do not all exist at once.
// Entries that name no swing get 0.6 and 0.5.
struct Case
{
    std::string name;
    std::function<std::unique_ptr<LoopFitter>()> make;
    double swingAmount = 0.6, swingPeriod = 0.5;
};

std::vector<Case> makeCases()
{
    // The lambdas below outlive this function, so those that use `every` capture it by value.
    const auto every = [] (size_t, size_t, size_t) { return true; };

    return {
        { "16 full lanes of 4/4", [=] {
             auto pattern = makeSliced (Bars (4, Bar {}), 16, [] (size_t, size_t) { return 4; });
             fillSteps (*pattern, every);
             return pattern;
         } },
        { "mixed signatures, 1 to 42 slices, scattered steps, strong swing on sixteenths", [] {
             // The remainder keeps the count between 1 and 42: pulse 2 of lane 1 gets (5 + 14) %
             // 42 + 1 = 20 slices.
             auto pattern = makeSliced ({ { 4, 4 }, { 3, 4 }, { 7, 8 }, { 6, 16 }, { 5, 2 } }, 6, [] (size_t l, size_t p) { return (int) ((l * 5 + p * 7) % 42) + 1; });
             fillSteps (*pattern, [] (size_t l, size_t p, size_t s) { return (l + 2 * p + 3 * s) % 4 != 1; });
             return pattern;
         },
          0.75, 0.25 },
        { "no swing, swing the other way, and triplet lengths", [] {
             auto pattern = makeSliced ({ { 12, 8 }, { 4, 4 } }, 3, [] (size_t, size_t p) { return p % 2 == 0 ? 3 : 6; });
             fillSteps (*pattern, [] (size_t l, size_t, size_t s) { return (s + l) % 2 == 0; });
             return pattern;
         },
          0.3, 1.0 / 3.0 },
        { "muted lanes, and soloed lanes of which one is muted", [=] {
             auto pattern = makeSliced (Bars (2, Bar {}), 6, [] (size_t l, size_t) { return (int) l + 1; });
             fillSteps (*pattern, every);
             auto& lanes = pattern->container.lanes;
             // Lanes 2 and 5 are the only ones heard: lane 3 is soloed but muted, and the others
             // have no solo.
             lanes[1]->mute = true;
             lanes[2]->solo = true;
             lanes[3]->solo = lanes[3]->mute = true;
             lanes[5]->solo = true;
             return pattern;
         } },
        { "lanes shorter and longer than the pattern, without pulses, with empty pulses", [=] {
             auto pattern = makeSliced ({ { 4, 4 }, { 4, 4 } }, 2, [] (size_t, size_t) { return 2; });
             auto& lanes = pattern->container.lanes;
             lanes.push_back (std::make_unique<TimedSteps>());
             addPulse (*lanes.back(), 1.0, 4);
             addPulse (*lanes.back(), 0.5, 3);
             addPulse (*lanes.back(), 1.25, 0);
             lanes.push_back (std::make_unique<TimedSteps>());
             // With no pulses, this duration is the lane's only source of length. The lane is
             // expected to add neither notes nor marks.
             lanes.back()->duration.duration = 3.0;
             lanes.back()->duration.mode = Duration::fixedMode;
             lanes.push_back (std::make_unique<TimedSteps>());

             // Eleven pulses of 1.0 in a pattern of 8.0: the last three start at or after the end
             // and must vanish, marks included.
             for (int i = 0; i < 11; ++i)
                 addPulse (*lanes.back(), 1.0, 2);

             fillSteps (*pattern, every);
             return pattern;
         } },
        { "steps out of order and at their pulse's end", [=] {
             auto pattern = makeSliced ({ { 3, 4 } }, 4, [] (size_t, size_t) { return 5; });
             fillSteps (*pattern, every);

             for (auto& lane : pattern->container.lanes)
             {
                 for (auto& pulse : lane->pulses)
                 {
                     // The steps now run backwards, and the first in the list starts at 1.0, where
                     // the next pulse begins. That calls for a real sort with ties; in the last
                     // pulse the same step falls on the pattern's end, 3.0, and is dropped.
                     std::reverse (pulse->steps.begin(), pulse->steps.end());
                     pulse->steps.front().time = { 1.0, 0.1 };
                 }
             }

             return pattern;
         } },
        { "lanes in step with steps sharing their start and a pulse sliced otherwise", [=] {
             auto pattern = makeSliced (Bars (2, Bar {}), 4, [] (size_t l, size_t p) { return l == 3 && p == 5 ? 3 : 4; });
             fillSteps (*pattern, every);
             auto& lanes = pattern->container.lanes;
             // Steps 1 and 2 of this pulse now start together in lanes 1 and 2 but not in lanes 0
             // and 3, so both the ties and the differences between lanes must survive the merge.
             lanes[1]->pulses[3]->steps[2].time.start = lanes[1]->pulses[3]->steps[1].time.start;
             lanes[2]->pulses[3]->steps[2].time.start = lanes[2]->pulses[3]->steps[1].time.start;
             return pattern;
         } },
        { "lanes in step but for a step at its pulse's end", [=] {
             auto pattern = makeSliced (Bars (1, Bar {}), 3, [] (size_t, size_t) { return 2; });
             fillSteps (*pattern, every);
             // This step now starts with the first step of pulse 2 and must come before it, being
             // from the earlier pulse.
             pattern->container.lanes[2]->pulses[1]->steps[1].time.start = 1.0;
             return pattern;
         } },
        { "a pattern without bars", [=] {
             auto pattern = makeSliced (Bars (1, Bar {}), 2, [] (size_t, size_t) { return 4; });
             fillSteps (*pattern, every);
             // Cleared after the lanes are built, so there are pulses to play but no length to
             // play them in.
             pattern->container.time.bars.clear();
             return pattern;
         } },
        { "lanes over the note limit: repetitions stop, the list is cut, later lanes give nothing", [] {
             auto pattern = makePattern (Bars (64, Bar {}), 0);
             auto& lanes = pattern->container.lanes;

             for (int l = 0; l < 3; ++l)
             {
                 lanes.push_back (std::make_unique<TimedSteps>());
                 addPulse (*lanes.back(), 0.25, StepPulseSequencer::maxSteps);
             }

             // Comes after the three lanes that use up the limit, so its notes and marks are
             // expected to be missing.
             lanes.push_back (makeLane (pattern->container.time.bars));
             fillSteps (*pattern, [] (size_t, size_t, size_t) { return true; });
             return pattern;
         } },
        { "one lane alone over the note limit", [] {
             // 64 bars of 32 pulses make 2048 pulses of `maxSteps` notes, so a single pass goes
             // over the limit and the cut alone bounds the list.
             auto pattern = makeSliced (Bars (64, Bar { 32, 16 }), 1, [] (size_t, size_t) { return StepPulseSequencer::maxSteps; });
             fillSteps (*pattern, [] (size_t, size_t, size_t) { return true; });
             return pattern;
         } },
    };
}
} // namespace

TEST_F (PatternRender, PatternsAndSlotsRenderAsThePatternModelSaysWhateverTheSlotHeldBefore)
{
    // One slot renders every pattern in turn, so each render lands on the lists of the one before
    // (larger or smaller). The slot plays the pattern through a reference, as the state's slots do.
    PlaybackSlot slot;
    slot.playing = true;

    for (const auto& entry : makeCases())
    {
        SCOPED_TRACE (entry.name);
        const auto pattern = entry.make();
        const auto expected = renderPlainly (*pattern, entry.swingAmount, entry.swingPeriod);

        expectSameRecords (renderOf (*pattern), expected.fitted);
        expectSameRecords (renderOf (pattern->container), expected.lanes);

        // The slot gets a bare pointer while `pattern` lives for one pass of the loop, so the
        // reference must be replaced before the slot renders again.
        slot.clip.mod.reset (new ModRef (pattern.get()));
        renderWithSwing (slot, entry.swingAmount, entry.swingPeriod);
        expectSameRecords (slot.rendered, expected.swung);
        EXPECT_EQ (slot.length, pattern->container.time.getLength());

        // Again over its own render, and with the pattern held by the slot itself.
        renderWithSwing (slot, entry.swingAmount, entry.swingPeriod);
        // Swing has to start from the unswung pattern each time; warping the slot's previous
        // result would move the notes twice.
        expectSameRecords (slot.rendered, expected.swung);

        PlaybackSlot owning;
        owning.playing = true;
        owning.clip.mod.reset (pattern->clone());
        renderWithSwing (owning, entry.swingAmount, entry.swingPeriod);
        // The clone's pulses have play heads of their own, so the marks are compared by time and
        // not by what they point at.
        expectSameRecords (owning.rendered, expected.swung, false);

        // A slot over the lanes themselves (as the MIDI export renders) swings them in lane order;
        // a window onto the pattern cuts the sorted render before the swing.
        PlaybackSlot lanes;
        lanes.playing = true;
        lanes.clip.mod.reset (new ModRef (&pattern->container));
        renderWithSwing (lanes, entry.swingAmount, entry.swingPeriod);
        expectSameRecords (lanes.rendered, swung (expected.lanes, entry.swingAmount, entry.swingPeriod));

        // The window covers 1.0 to 3.5. The render is cut, moved back by 1.0 and only then swung,
        // so a note at 1.25 is warped as 0.25. The length is set to 2.5 outright, which is
        // expected even of the pattern without bars.
        slot.clip.time = { 1.0, 2.5 };
        renderWithSwing (slot, entry.swingAmount, entry.swingPeriod);
        auto window = expected.fitted;
        window.clipTo (slot.clip.time);
        window.shift (-1.0);
        window.range.length = 2.5;
        expectSameRecords (slot.rendered, swung (window, entry.swingAmount, entry.swingPeriod));
        // Without this the next pattern would be rendered through the window too.
        slot.clip.time = {};
    }
}

TEST_F (PatternRender, ASlotKeepsItsStampWhileItsRenderingComesOutTheSameAndGetsANewOneWhenItChanges)
{
    auto pattern = makeSliced (Bars (2, Bar {}), 4, [] (size_t, size_t) { return 4; });
    // The edits below rely on this rule. Step 0 of pulse 2 in lane 1 has the sum 3 and starts
    // switched off, so switching it on is a change; step 3 of pulse 7 in lane 3 has 13 and starts
    // switched on.
    fillSteps (*pattern, [] (size_t l, size_t p, size_t s) { return (l + p + s) % 3 != 0; });

    PlaybackSlot slot;
    slot.playing = true;
    slot.clip.mod.reset (new ModRef (pattern.get()));
    EXPECT_EQ (slot.stamp.value, 0u); // a slot made by hand names no rendering

    renderWithSwing (slot, 0.6, 0.5);
    const auto first = slot.stamp;
    EXPECT_NE (first.value, 0u);

    // The same rendering again: the stamp and every list entry stay (no list is written).
    const auto* events = slot.rendered.events.data();
    renderWithSwing (slot, 0.6, 0.5);
    EXPECT_TRUE (slot.stamp.sameRendering (first));
    EXPECT_EQ (slot.rendered.events.data(), events);

    // Each change of what renders gives a stamp no rendering had before, and the rendering of the
    // pattern model.
    const std::vector<std::pair<std::string, std::function<void()>>> edits {
        { "a step switched on", [&] { pattern->container.lanes[1]->pulses[2]->steps[0].enabled = true; } },
        { "a step's velocity", [&] { pattern->container.lanes[3]->pulses[7]->steps[1].event.velocity = 0.25f; } },
        { "a step's length", [&] { pattern->container.lanes[0]->pulses[0]->steps[1].time.length = 0.125; } },
        { "a lane muted", [&] { pattern->container.lanes[2]->mute = true; } },
        { "the last step switched off", [&] { pattern->container.lanes[3]->pulses[7]->steps[3].enabled = false; } },
    };
    std::vector<std::uint64_t> seen { first.value };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        // The edits add up on one pattern, so the reference has to be worked out anew in each
        // pass.
        edit();
        renderWithSwing (slot, 0.6, 0.5);
        // Compared with all earlier stamps and not just the last, so a value may not come back
        // after a few changes.
        EXPECT_EQ (std::count (seen.begin(), seen.end(), slot.stamp.value), 0);
        seen.push_back (slot.stamp.value);
        expectSameRecords (slot.rendered, renderPlainly (*pattern, 0.6, 0.5).swung);
    }

    // The pattern is untouched here, so the new stamp can come only from the swing amount.
    renderWithSwing (slot, 0.62, 0.5);
    EXPECT_EQ (std::count (seen.begin(), seen.end(), slot.stamp.value), 0); // a new swing moves every note
    seen.push_back (slot.stamp.value);

    // A copy takes the stamp with the rendering; a slot moved from is left naming none.
    auto copy = slot;
    EXPECT_TRUE (copy.stamp.sameRendering (slot.stamp));
    const auto moved = std::move (copy);
    EXPECT_TRUE (moved.stamp.sameRendering (slot.stamp));
    EXPECT_EQ (copy.stamp.value, 0u);
}
