/*
 * Exercises the editing operations on steps, pulses, lanes and bars. Tests name the pulses by
 * index or mark a step with a note number, perform one edit, and then read names, lengths and
 * broadcasts to see what was kept, moved or newly made. Edits with an index or count out of range
 * are expected to leave the data alone and announce nothing. Where a whole pattern must stay as it
 * was, its JSON before and after is compared.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "sequencer/BarClipboard.h"

#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class PatternEditing : public Testing::Test
{
};

/** Counts the broadcasts of one broadcaster. */
struct Counter
{
    // The callback holds the address of this object, so a Counter must stay where it was built.
    // The count is declared before the listener and is therefore set before a broadcast can
    // arrive.
    explicit Counter (Events::Broadcaster& b) : listener (b, [this] { ++count; }, false) {}

    int count = 0;
    Events::Listener listener;
};

/** Names every pulse of the lane after its index, so moves can be followed. */
void nameByIndex (TimedSteps& lane)
{
    for (size_t i = 0; i < lane.pulses.size(); ++i)
        lane.pulses[i]->name = juce::String ((int) i);
}

std::vector<juce::String> namesOf (const Pulses& pulses)
{
    std::vector<juce::String> names;

    for (const auto& pulse : pulses)
        names.push_back (pulse->name);

    return names;
}

std::vector<double> pulseLengthsOf (const Pulses& pulses)
{
    std::vector<double> lengths;

    for (const auto& pulse : pulses)
        lengths.push_back (pulse->duration.getLength());

    return lengths;
}

Pulses pulsesOfLengths (const std::vector<double>& lengths)
{
    Pulses pulses;

    for (auto length : lengths)
    {
        auto& pulse = appendNew (pulses);
        pulse.duration.duration = length;
        // Without fixed mode the pulse would take its length from its bars and ignore the duration
        // set above.
        pulse.duration.mode = Duration::fixedMode;
    }

    return pulses;
}

// Gives a snapshot to compare by value; it covers what the pattern's reflection writes, so a field
// left out of the reflection would not be noticed.
nlohmann::json jsonOf (LoopFitter& pattern)
{
    Json::Saver saver ({}, "");
    pattern.reflectNamed (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

TEST_F (PatternEditing, SettingTheStepCountKeepsTheFirstStepsAndLaysAllOutEvenly)
{
    // Step i of n starts at i / n of the pulse, so three steps start at 0, 1/3 and 2/3. Steps are
    // added and removed at the back, and a count of 0 is valid and is announced like any other.
    const struct
    {
        int stepsBefore;
        int n;
        std::vector<bool> enabled;
        std::vector<double> starts;
        int notifications;
    } cases[] = {
        { 1, 3, { true, false, false }, { 0.0, 1.0 / 3.0, 2.0 / 3.0 }, 1 },
        { 4, 1, { true }, { 0.0 }, 1 },
        { 4, 0, {}, {}, 1 },
        // A negative count is outside any pulse: nothing changes and nothing is announced.
        { 2, -1, { true, false }, { 0.0, 0.5 }, 0 },
    };

    for (const auto& c : cases)
    {
        StepPulseSequencer pulse;
        layOutSteps (pulse, c.stepsBefore, { 0 });
        // Marks the first step, to tell a kept step from a new one with the default note 36.
        pulse.steps[0].event.noteNum = 40;
        Counter notified (pulse.broadcaster);

        pulse.setNumSteps (c.n);

        std::vector<bool> enabled;

        for (const auto& step : pulse.steps)
            enabled.push_back (step.enabled);

        EXPECT_EQ (enabled, c.enabled) << c.n;
        EXPECT_EQ (startsOf (pulse.steps), c.starts) << c.n;
        EXPECT_EQ (notified.count, c.notifications) << c.n;

        // A refused count leaves the old steps, so the lengths computed from n below do not apply.
        if (c.n < 0)
            continue;

        for (size_t i = 0; i < pulse.steps.size(); ++i)
        {
            const auto& step = pulse.steps[i];
            // A step fills 98 percent of its share: with three steps it lasts about 0.327 and ends
            // shortly before the next start at 0.333.
            EXPECT_DOUBLE_EQ (step.time.length, 0.98 / c.n);
            EXPECT_EQ (step.event.noteNum, i == 0 ? 40 : 36) << "kept payload or default note";
            EXPECT_FLOAT_EQ (step.event.velocity, 0.8f);
            EXPECT_EQ (step.event.channel, 1);
            EXPECT_FLOAT_EQ (step.event.chance, 1.0f);
        }
    }
}

TEST_F (PatternEditing, RotatingStepsMovesWholeRecordsAndRefusesMorePlacesThanSteps)
{
    // A positive n moves steps towards the back, and those leaving the end return at the front. A
    // full turn of 4 or -4 is accepted although the order ends up the same, whereas 0 and anything
    // beyond the number of steps return false and move nothing.
    const struct
    {
        int n;
        std::vector<int> notes;
        bool result;
    } cases[] = {
        { 1, { 3, 0, 1, 2 }, true },
        { -1, { 1, 2, 3, 0 }, true },
        { 0, { 0, 1, 2, 3 }, false },
        { 4, { 0, 1, 2, 3 }, true },
        { -4, { 0, 1, 2, 3 }, true },
        { 5, { 0, 1, 2, 3 }, false },
        { -5, { 0, 1, 2, 3 }, false },
    };

    for (const auto& c : cases)
    {
        StepPulseSequencer pulse;
        layOutSteps (pulse, 4, { 0 });

        for (int i = 0; i < 4; ++i)
            pulse.steps[(size_t) i].event.noteNum = i;

        // The storage address is compared at the end, so rotation has to work in place and
        // pointers to the list stay valid.
        const auto* first = pulse.steps.data();
        EXPECT_EQ (rotateSteps (pulse.steps.data(), pulse.steps.data() + 4, c.n), c.result) << c.n;

        std::vector<int> notes;

        for (const auto& step : pulse.steps)
            notes.push_back (step.event.noteNum);

        EXPECT_EQ (notes, c.notes) << c.n;

        // Times and flags travel with their step.
        for (const auto& step : pulse.steps)
        {
            // Since the start moves along with the record, a rotated list is no longer sorted by
            // time: after n = 1 the first record starts at 0.75.
            EXPECT_DOUBLE_EQ (step.time.start, step.event.noteNum / 4.0) << c.n;
            EXPECT_EQ (step.enabled, step.event.noteNum == 0) << c.n;
        }

        EXPECT_EQ (pulse.steps.data(), first);
    }
}

TEST_F (PatternEditing, SettingBarsGivesOneFixedPulsePerCountKeepingThoseInFront)
{
    TimedSteps lane;
    // More pulses than the bars need, so that the surplus has to be removed from the back.
    lane.pulses.resize (20);
    nameByIndex (lane);
    Counter notified (lane.broadcaster);

    // 4/4 gives four pulses of 1 beat and 7/8 seven of 0.5, together 11. The 9 left over go, and
    // the whole change is announced once.
    lane.setBars ({ { 4, 4 }, { 7, 8 } });

    EXPECT_EQ (pulseLengthsOf (lane.pulses), (std::vector<double> { 1, 1, 1, 1, .5, .5, .5, .5, .5, .5, .5 }));
    EXPECT_EQ (namesOf (lane.pulses), (std::vector<juce::String> { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }));

    for (const auto& pulse : lane.pulses)
        EXPECT_EQ (pulse->duration.mode, Duration::fixedMode);

    EXPECT_EQ (notified.count, 1);

    // Starting from no pulses, the same call has to create them.
    TimedSteps empty;
    empty.setBars ({ { 3, 4 } });
    EXPECT_EQ (pulseLengthsOf (empty.pulses), (std::vector<double> { 1, 1, 1 }));
}

TEST_F (PatternEditing, IndexRangeHoldsThePulsesStartingInsideTheRange)
{
    // The pulses start at 0, 1, 2, 3, 4, 4.5 and so on up to 7, and the list ends at 7.5.
    const auto pulses = pulsesOfLengths ({ 1, 1, 1, 1, .5, .5, .5, .5, .5, .5, .5 });

    // The last index is inclusive and the end of the range is not: 3.5 + 1 finds pulse 4 at 4.0
    // but not the one at 4.5. A range in which no pulse starts gives the list size twice, here 11
    // and 11, so callers must compare with the size before using the index.
    const struct
    {
        TimeRange range;
        Pulses::IndexRange expected;
    } cases[] = {
        { { 4, 3.5 }, { 4, 10 } },
        { { 11, 1 }, { 11, 11 } },
        { { 0, 4 }, { 0, 3 } },
        { { 3.5, 1 }, { 4, 4 } },
        { { 0.5, 0.5 }, { 11, 11 } },
        { { 4, -1 }, { 11, 11 } },
        { { -10, 100 }, { 0, 10 } },
    };

    for (const auto& c : cases)
    {
        const auto found = pulses.getIndexRange (c.range);
        EXPECT_EQ (found.first, c.expected.first) << c.range.start << " + " << c.range.length;
        EXPECT_EQ (found.last, c.expected.last) << c.range.start << " + " << c.range.length;
    }

    // For an empty list, 0 and 0 is that same answer for nothing found, not the first pulse.
    EXPECT_EQ (Pulses {}.getIndexRange ({ 0, 4 }), (Pulses::IndexRange { 0, 0 }));
}

TEST_F (PatternEditing, ErasingDeletesOnlyARangeInsideTheList)
{
    // Here the end is exclusive, unlike in an index range: 8 to 11 deletes pulses 8, 9 and 10. An
    // end past the list is not shortened to fit; 8 to 12 deletes nothing.
    const struct
    {
        int a, b;
        size_t remaining;
    } cases[] = {
        { 8, 11, 8 },
        { 8, 12, 11 },
        { 0, 0, 11 },
        { 0, 11, 0 },
        { -1, 3, 11 },
        { 5, 3, 11 },
    };

    for (const auto& c : cases)
    {
        auto pulses = pulsesOfLengths (std::vector<double> (11, 1.0));
        pulses.erase (c.a, c.b);
        EXPECT_EQ (pulses.size(), c.remaining) << c.a << ".." << c.b;
    }
}

TEST_F (PatternEditing, CopiedPulsesPasteInFrontOfThePulseStartingTheRange)
{
    TimedSteps lane;
    lane.setBars ({ { 4, 4 }, { 4, 4 } });
    nameByIndex (lane);

    // The range starts at beat 1 and lasts 3 beats, so it takes the pulses starting at 1, 2 and 3.
    auto copies = lane.pulses.copyRange ({ 1, 3 });
    ASSERT_EQ (namesOf (copies), (std::vector<juce::String> { "1", "2", "3" }));

    for (size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_NE (copies[i].get(), lane.pulses[i + 1].get());
        // A copy can be pasted into the same lane as its source, so it needs a play head of its
        // own; a shared one would mark two pulses at once.
        EXPECT_NE (copies[i]->playHead, lane.pulses[i + 1]->playHead);
    }

    // The pulse starting at beat 4 has index 4, so the copies go in before it and the later pulses
    // move back by three.
    lane.pulses.pasteAt (copies, { 4, 4 });
    EXPECT_EQ (namesOf (lane.pulses), (std::vector<juce::String> { "0", "1", "2", "3", "1", "2", "3", "4", "5", "6", "7" }));
    EXPECT_NE (lane.pulses[4].get(), copies[0].get()) << "pasting inserts copies, the list stays the caller's";

    // A range no pulse starts in copies nothing; pasting nothing changes nothing; pasting where
    // no pulse starts appends.
    EXPECT_TRUE (lane.pulses.copyRange ({ 0.5, 0.25 }).empty());
    lane.pulses.pasteAt ({}, { 0, 4 });
    EXPECT_EQ (lane.pulses.size(), 11u);
    // No pulse starts at 100, so the index found is the list size, and inserting there appends: 11
    // + 3 = 14.
    lane.pulses.pasteAt (copies, { 100, 4 });
    EXPECT_EQ (namesOf (lane.pulses).back(), "3");
    EXPECT_EQ (lane.pulses.size(), 14u);
}

TEST_F (PatternEditing, InsertingABarCopiesItsSignatureAndInsertsItsPulsesInEveryLane)
{
    // A new bar copies the bar at the index and goes in behind it; -1 puts a 4/4 bar in front.
    // Pulses without a name are the new ones. For 2/4 and 3/8 with index 0, the two new pulses
    // follow the first bar's two, and the 3/8 pulses keep their names and lengths.
    const struct
    {
        Bars bars;
        int index;
        Bars expectedBars;
        std::vector<juce::String> names;
        std::vector<double> lengths;
    } cases[] = {
        { { { 3, 4 } }, 0, { { 3, 4 }, { 3, 4 } }, { "0", "1", "2", "", "", "" }, { 1, 1, 1, 1, 1, 1 } },
        { { { 3, 4 } }, -1, { { 4, 4 }, { 3, 4 } }, { "", "", "", "", "0", "1", "2" }, { 1, 1, 1, 1, 1, 1, 1 } },
        { { { 2, 4 }, { 3, 8 } },
          0,
          { { 2, 4 }, { 2, 4 }, { 3, 8 } },
          { "0", "1", "", "", "2", "3", "4" },
          { 1, 1, 1, 1, .5, .5, .5 } },
        { { { 2, 4 }, { 3, 8 } },
          1,
          { { 2, 4 }, { 3, 8 }, { 3, 8 } },
          { "0", "1", "2", "3", "4", "", "", "" },
          { 1, 1, .5, .5, .5, .5, .5, .5 } },
    };

    for (const auto& c : cases)
    {
        auto pattern = makePattern (c.bars, 2);
        auto& container = pattern->container;
        Counter barsNotified (container.time.barsChanged);
        Counter patternNotified (container.broadcaster);
        std::vector<std::unique_ptr<Counter>> laneNotified;

        for (auto& lane : container.lanes)
        {
            nameByIndex (*lane);
            // Held by pointer because a Counter must not move when the vector grows.
            laneNotified.push_back (std::make_unique<Counter> (lane->broadcaster));
        }

        container.insertBar (c.index);

        EXPECT_EQ (container.time.bars, c.expectedBars) << c.index;

        for (size_t i = 0; i < container.lanes.size(); ++i)
        {
            const auto& pulses = container.lanes[i]->pulses;
            EXPECT_EQ (namesOf (pulses), c.names) << c.index;
            EXPECT_EQ (pulseLengthsOf (pulses), c.lengths) << c.index;
            // A lane announces the edit once, however many pulses it gained.
            EXPECT_EQ (laneNotified[i]->count, 1);
        }

        EXPECT_EQ (barsNotified.count, 1);
        EXPECT_EQ (patternNotified.count, 1);
        // The rendered range has to follow the bars; in the first case it grows from 3 to 6 beats.
        EXPECT_EQ (renderOf (*pattern).range.length, container.time.getLength());
    }
}

TEST_F (PatternEditing, BarAndLaneIndicesOutsideThePatternChangeNothing)
{
    auto pattern = makePattern ({ { 4, 4 }, { 7, 8 } }, 2);
    auto& container = pattern->container;
    const auto before = jsonOf (*pattern);
    Counter barsNotified (container.time.barsChanged);
    Counter patternNotified (container.broadcaster);

    // With two bars, -1 to 1 are valid here, so -2 and 2 are the nearest values outside.
    for (auto index : { -2, 2, 100 })
        container.insertBar (index);

    // With two lanes, 0 to 2 are valid because 2 appends; -1 has no meaning for lanes.
    for (auto index : { -1, 3, 100 })
        container.insertLane (index);

    auto& clipboard = Singleton::get<BarClipboard>();
    // The clipboard is one shared object that other tests write to as well, so it gets a known bar
    // first; 5/4 does not occur in the pattern, and a copy would show.
    clipboard.bar = { { "num", 5 }, { "denum", 4 } };

    // Copying needs a bar that exists, so -1 is refused here although insertBar accepts it.
    for (auto index : { -1, 2 })
        container.copyBar (index);

    EXPECT_EQ (jsonOf (*pattern), before);
    EXPECT_EQ (barsNotified.count, 0);
    EXPECT_EQ (patternNotified.count, 0);
    EXPECT_EQ (clipboard.bar["num"], 5) << "the clipboard keeps the last bar copied";
}

TEST_F (PatternEditing, InsertedLaneIsBuiltFromTheBarsUpToTheLaneLimit)
{
    auto pattern = makePattern ({ { 4, 4 }, { 7, 8 } }, 2);
    auto& container = pattern->container;
    container.lanes[0]->name = "first";
    container.lanes[1]->name = "second";
    Counter patternNotified (container.broadcaster);

    // The new lane takes index 1 and pushes the second lane to 2. Its pulses are laid out from the
    // pattern's bars, 4 + 7 of them, and not copied from a neighbour.
    container.insertLane (1);

    ASSERT_EQ (container.lanes.size(), 3u);
    EXPECT_EQ (container.lanes[0]->name, "first");
    EXPECT_EQ (container.lanes[2]->name, "second");
    const auto& lane = *container.lanes[1];
    EXPECT_EQ (pulseLengthsOf (lane.pulses), (std::vector<double> { 1, 1, 1, 1, .5, .5, .5, .5, .5, .5, .5 }));
    EXPECT_FALSE (lane.mute);
    EXPECT_FALSE (lane.solo);
    EXPECT_EQ (lane.channel, 1);
    EXPECT_EQ (lane.duration.duration, 4.0);
    EXPECT_EQ (lane.duration.mode, 0);
    EXPECT_EQ (patternNotified.count, 1);

    container.insertLane (3);
    EXPECT_EQ (container.lanes.size(), 4u) << "an index just past the last lane appends";

    // Sixteen lanes is the limit: a further one is refused without a broadcast.
    auto full = makePattern ({ { 4, 4 } }, 16);
    Counter fullNotified (full->container.broadcaster);
    full->container.insertLane (0);
    EXPECT_EQ (full->container.lanes.size(), 16u);
    EXPECT_EQ (fullNotified.count, 0);
}

TEST_F (PatternEditing, CopyingABarPutsItsSignatureAndEveryLanesPulsesOnTheClipboard)
{
    auto pattern = makePattern ({ { 4, 4 }, { 7, 8 } }, 2);
    auto& container = pattern->container;
    // Bar 0 takes pulses 0 to 3, so pulse 5 is the second pulse of bar 1 and must come back at
    // index 1 after loading.
    container.lanes[1]->pulses[5]->steps[0].event.noteNum = 50;
    const auto before = jsonOf (*pattern);

    auto& clipboard = Singleton::get<BarClipboard>();
    // Leaves five old lanes on the clipboard, so the copy has to replace the list and not just
    // overwrite its first two entries.
    clipboard.lanes.assign (5, nlohmann::json::array());

    container.copyBar (1);

    EXPECT_EQ (clipboard.bar, (nlohmann::json { { "num", 7 }, { "denum", 8 } }));
    ASSERT_EQ (clipboard.lanes.size(), 2u);

    for (const auto& lane : clipboard.lanes)
        EXPECT_EQ (lane.size(), 7u);

    EXPECT_EQ (jsonOf (*pattern), before);

    // What the clipboard holds loads back as the pulses that were copied.
    Pulses pasted;
    // Reads the second lane, the one with the changed note, into an empty list, as a paste needs
    // no link to the source pattern.
    Json::Loader loader ({}, clipboard.lanes[1]);
    ChildContainerSerializer { "Step", pasted, false, reflectNamedModifier }.reflect (loader);

    ASSERT_EQ (pasted.size(), 7u);
    EXPECT_EQ (pulseLengthsOf (pasted), std::vector<double> (7, 0.5));
    EXPECT_EQ (pasted[1]->steps[0].event.noteNum, 50);
    EXPECT_TRUE (pasted[1]->steps[0].enabled);
}
} // namespace
