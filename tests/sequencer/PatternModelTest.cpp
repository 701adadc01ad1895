/*
 * Checks the pattern model by rendering small hand-built patterns and comparing note starts,
 * lengths, channels and play head marks with written-out numbers. A pulse turns its enabled steps
 * into notes scaled to its length, a lane chains its pulses, the container repeats the heard lanes
 * until the pattern ends, and the fitter sorts the result and adds its own mark. Bar edits take
 * another path: the bar list is written first, then `onBarChange` makes the lanes rebuild their
 * pulses. Each test builds its own objects, so the tests can run in any order.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class PatternModel : public Testing::Test
{
};

// The lane owns the new pulse; the returned reference is for laying out its steps. The mode has to
// be fixed for `length` to count, since a pulse made on its own otherwise lasts 4.0.
StepPulseSequencer& addPulse (TimedSteps& lane, double length)
{
    auto& pulse = appendNew (lane.pulses);
    pulse.duration.duration = length;
    pulse.duration.mode = Duration::fixedMode;
    return pulse;
}

// Step i of four starts at i/4 of the pulse, and a step fills 0.98 of its slot: steps 1 and 3
// start at 0.25 and 0.75 and last 0.98 * 0.25 = 0.245. Disabled steps leave no entry behind, so
// step 3 is found at index 1 of the output.
TEST_F (PatternModel, PulseOfFourStepsRendersItsEnabledStepsScaledToItsLength)
{
    StepPulseSequencer pulse;
    pulse.duration.mode = Duration::fixedMode;
    layOutSteps (pulse, 4, { 1, 3 });
    pulse.steps[3].event.noteNum = 40;

    const auto out = renderOf (pulse);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 0.25, 0.75 }));
    EXPECT_EQ (lengthsOf (out.events), (std::vector<double> { 0.245, 0.245 }));
    EXPECT_EQ (out.events[1].event.noteNum, 40);
    EXPECT_EQ (out.range.start, 0.0);
    EXPECT_EQ (out.range.length, 1.0);
    ASSERT_EQ (out.playHeads.size(), 1u);
    EXPECT_EQ (out.playHeads[0].event, pulse.playHead);
    EXPECT_EQ (out.playHeads[0].time.length, 1.0);
}

// The mark depends on steps being there, not on their being enabled: three disabled steps give one
// mark and no notes, while an empty step list gives neither.
TEST_F (PatternModel, PulseMarksItsSpanOnlyWhenItHasSteps)
{
    StepPulseSequencer silent;
    layOutSteps (silent, 3, {});
    const auto withSteps = renderOf (silent);
    EXPECT_TRUE (withSteps.events.empty());
    EXPECT_EQ (withSteps.playHeads.size(), 1u);

    silent.steps.clear();
    EXPECT_TRUE (renderOf (silent).playHeads.empty());
}

TEST_F (PatternModel, PulseLastsItsBarsOnItsOwnAndOneCountInsideALane)
{
    const StepPulseSequencer alone;
    EXPECT_EQ (alone.duration.getLength(), 4.0);
    ASSERT_EQ (alone.steps.size(), 1u);
    EXPECT_FALSE (alone.steps[0].enabled);
    EXPECT_EQ (alone.steps[0].time.length, 0.98);

    const auto lane = makeLane ({ { 4, 4 } });
    EXPECT_EQ (lane->pulses[0]->duration.getLength(), 1.0);
}

// The extra step sits in pulse 0, which starts at 0 and lasts 1, so its 2.5 stays 2.5 in the lane.
// It was rendered with the first pulse yet must come out between the notes at 2 and 3, which only
// holds if the lane sorts after chaining.
TEST_F (PatternModel, LaneOfFourPulsesChainsThemSortedInItsChannel)
{
    auto lane = makeLane ({ { 4, 4 } });
    lane->channel = 5;
    // A step outside 0..1 lands outside its pulse and is sorted in among the others.
    lane->pulses[0]->steps.push_back ({ { 2.5, 0.25 }, {}, true });

    const auto out = renderOf (*lane);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 0.0, 1.0, 2.0, 2.5, 3.0 }));
    EXPECT_EQ (channelsOf (out), (std::vector<int> (5, 5)));
    EXPECT_EQ (startsOf (out.playHeads), (std::vector<double> { 0.0, 1.0, 2.0, 3.0 }));
    EXPECT_EQ (out.range.start, 0.0);
    EXPECT_EQ (out.range.length, 4.0);
}

// The 7/8 lane has pulses adding up to 3.5, but once muted it reports 4.0: the length then comes
// from the lane's own duration and not from its pulses. The lane without pulses shows the same
// with a fixed duration of 2.5.
TEST_F (PatternModel, MutedOrEmptyLaneRendersOnlyTheLengthOfItsDuration)
{
    auto muted = makeLane ({ { 7, 8 } });
    muted->mute = true;

    TimedSteps empty;
    empty.duration.duration = 2.5;
    empty.duration.mode = Duration::fixedMode;

    for (const auto* lane : { muted.get(), &empty })
    {
        const auto out = renderOf (*lane);
        EXPECT_TRUE (out.events.empty());
        EXPECT_TRUE (out.playHeads.empty());
        EXPECT_EQ (out.range.length, lane == &empty ? 2.5 : 4.0);
    }
}

// 4/4 and 3/4 give seven pulses of 1.0 and 7/8 gives seven of 0.5, so a lane has 14 pulses and the
// pattern lasts 4 + 3 + 3.5 = 10.5.
TEST_F (PatternModel, PatternOfThreeSignaturesPlaysEveryPulseOfEveryLaneSorted)
{
    const Bars bars { { 4, 4 }, { 3, 4 }, { 7, 8 } };
    const auto pattern = makePattern (bars, 3);

    const auto out = renderOf (*pattern);

    std::vector<double> pulseStarts { 0, 1, 2, 3, 4, 5, 6, 7, 7.5, 8, 8.5, 9, 9.5, 10 };
    std::vector<double> expected;

    // The three lanes have identical pulses, so each start appears three times in a row once the
    // lanes are merged and sorted.
    for (auto start : pulseStarts)
        expected.insert (expected.end(), 3, start);

    EXPECT_EQ (startsOf (out.events), expected);
    EXPECT_EQ (out.range.start, 0.0);
    EXPECT_EQ (out.range.length, 10.5);

    for (const auto& note : out.events)
        EXPECT_DOUBLE_EQ (note.time.length, note.time.start < 7.0 ? 0.98 : 0.49);

    const auto channels = channelsOf (out);
    // Lane 0 keeps its own channel, which is 1 here, while later lanes take their index. Lanes 0
    // and 1 therefore share channel 1 with 2 * 14 = 28 notes, and lane 2 has 14 on channel 2.
    EXPECT_EQ (std::count (channels.begin(), channels.end(), 1), 28);
    EXPECT_EQ (std::count (channels.begin(), channels.end(), 2), 14);

    // One mark for each of the 14 pulses in three lanes, plus the one of the fitter, which spans
    // the whole pattern.
    ASSERT_EQ (out.playHeads.size(), 3u * 14u + 1u);
    const auto own = std::find_if (out.playHeads.begin(),
                                   out.playHeads.end(),
                                   [&] (const PlayHeadMark& mark) { return mark.event == pattern->playHead; });
    ASSERT_NE (own, out.playHeads.end());
    EXPECT_EQ (own->time.start, 0.0);
    EXPECT_EQ (own->time.length, 10.5);
    const auto markStarts = startsOf (out.playHeads);
    EXPECT_TRUE (std::is_sorted (markStarts.begin(), markStarts.end()));
}

// The lane is 3.0 long in a pattern of 4.0, so it starts again at 3.0. That second note lasts
// until 5.94: the pattern's end decides which notes may start, but does not shorten them.
TEST_F (PatternModel, ShortLaneRepeatsUntilThePatternEndsKeepingFullLengths)
{
    LoopFitter pattern;
    auto& lane = appendNew (pattern.container.lanes);
    layOutSteps (addPulse (lane, 3.0), 1, { 0 });

    const auto out = renderOf (pattern);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 0.0, 3.0 }));
    EXPECT_EQ (lengthsOf (out.events), (std::vector<double> { 2.94, 2.94 }));
    EXPECT_EQ (out.range.length, 4.0);
}

// The bars are cleared without calling `onBarChange`, so the lanes still hold their pulses. With a
// length of 0.0 no repetition begins, and just the fitter's mark is left, with zero length.
TEST_F (PatternModel, PatternWithoutLengthRendersOnlyItsRangeAndTheFittersMark)
{
    auto pattern = makePattern ({ { 4, 4 } }, 2);
    pattern->container.time.bars.clear();

    const auto out = renderOf (*pattern);
    EXPECT_TRUE (out.events.empty());
    EXPECT_EQ (out.range.length, 0.0);
    ASSERT_EQ (out.playHeads.size(), 1u);
    EXPECT_EQ (out.playHeads[0].event, pattern->playHead);
    EXPECT_EQ (out.playHeads[0].time.length, 0.0);
}

// Mute wins over solo: with lanes 0 and 2 soloed and lane 0 muted, only lane 2 is heard, and a
// single lane both soloed and muted silences the pattern. A silenced lane does not renumber the
// others, so lane 2 stays on channel 2.
TEST_F (PatternModel, SoloAndMuteChooseTheLanesAndLaneIndicesGiveChannels)
{
    const struct
    {
        std::vector<int> soloed, muted;
        std::vector<int> channels;
    } cases[] = {
        { {}, {}, { 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2 } },
        { { 1 }, {}, { 1, 1, 1, 1 } },
        { { 2 }, {}, { 2, 2, 2, 2 } },
        { { 0, 2 }, { 0 }, { 2, 2, 2, 2 } },
        { { 1 }, { 1 }, {} },
        { {}, { 0, 2 }, { 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        auto pattern = makePattern ({ { 4, 4 } }, 3);

        for (auto index : c.soloed)
            pattern->container.lanes[(size_t) index]->solo = true;

        for (auto index : c.muted)
            pattern->container.lanes[(size_t) index]->mute = true;

        // The container is rendered without its fitter, so the notes come lane after lane. That is
        // why the first case expects eight 1s followed by four 2s and not a mix ordered by start.
        const auto out = renderOf (pattern->container);
        EXPECT_EQ (channelsOf (out), c.channels) << c.soloed.size() << " soloed, " << c.muted.size() << " muted";
        EXPECT_EQ (out.range.length, 4.0);
    }
}

// The names show which pulses survive: the old ones are called by their index, and a pulse made by
// the change has an empty name. Turning bar 0 from 4/4 into 5/16 keeps "0" to "3" at length 0.25,
// inserts one new pulse after them and leaves the pulses of bar 1 alone. A shorter bar loses
// pulses from its own end, so 2/4 in bar 0 drops "2" and "3".
TEST_F (PatternModel, BarChangeRebuildsThatBarsPulsesInEveryLane)
{
    const struct
    {
        int barIndex;
        Bar newBar;
        std::vector<juce::String> names;
        std::vector<double> lengths;
    } cases[] = {
        { 1, { 3, 4 }, { "0", "1", "2", "3", "4", "5", "6" }, { 1, 1, 1, 1, 1, 1, 1 } },
        { 1, { 6, 8 }, { "0", "1", "2", "3", "4", "5", "6", "7", "", "" }, { 1, 1, 1, 1, .5, .5, .5, .5, .5, .5 } },
        { 1, { 4, 8 }, { "0", "1", "2", "3", "4", "5", "6", "7" }, { 1, 1, 1, 1, .5, .5, .5, .5 } },
        { 0, { 2, 4 }, { "0", "1", "4", "5", "6", "7" }, { 1, 1, 1, 1, 1, 1 } },
        { 0, { 5, 16 }, { "0", "1", "2", "3", "", "4", "5", "6", "7" }, { .25, .25, .25, .25, .25, 1, 1, 1, 1 } },
        // Signatures the parameters never offer change nothing.
        { 1, { 0, 4 }, { "0", "1", "2", "3", "4", "5", "6", "7" }, { 1, 1, 1, 1, 1, 1, 1, 1 } },
        { 1, { 4, 0 }, { "0", "1", "2", "3", "4", "5", "6", "7" }, { 1, 1, 1, 1, 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        auto pattern = makePattern ({ { 4, 4 }, { 4, 4 } }, 2);
        auto& container = pattern->container;
        int notified = 0;
        // Declared after the pattern and the counter, so the listeners are destroyed before the
        // broadcasters and the count they refer to.
        std::vector<std::unique_ptr<Events::Listener>> listeners;

        for (auto& lane : container.lanes)
        {
            listeners.push_back (std::make_unique<Events::Listener> (lane->broadcaster, [&] { ++notified; }, false));

            for (size_t i = 0; i < lane->pulses.size(); ++i)
                lane->pulses[i]->name = juce::String ((int) i);
        }

        // The old bar must be copied before the list is overwritten, because `onBarChange` is
        // handed both signatures and is called with the new one already in place.
        const auto oldBar = container.time.bars[(size_t) c.barIndex];
        container.time.bars[(size_t) c.barIndex] = c.newBar;
        container.time.onBarChange (c.barIndex, oldBar, c.newBar);

        for (auto& lane : container.lanes)
        {
            std::vector<juce::String> names;
            std::vector<double> lengths;

            for (auto& pulse : lane->pulses)
            {
                names.push_back (pulse->name);
                lengths.push_back (pulse->duration.getLength());
            }

            EXPECT_EQ (names, c.names) << "bar " << c.barIndex << " to " << c.newBar.num << "/" << c.newBar.denum;
            EXPECT_EQ (lengths, c.lengths) << "bar " << c.barIndex << " to " << c.newBar.num << "/" << c.newBar.denum;
        }

        // One notification for each of the two lanes, however many pulses change; a refused
        // signature sends none.
        EXPECT_EQ (notified, c.newBar.isValid() ? 2 : 0);
    }
}

// The fitter's play head is carried over to the clone, while the cloned pulses get play heads of
// their own.
TEST_F (PatternModel, ClonedPatternIsIndependentAndItsBarsActOnItsOwnLanes)
{
    auto pattern = makePattern ({ { 4, 4 }, { 4, 4 } }, 2);
    pattern->name = "A";
    pattern->container.lanes[1]->mute = true;

    const std::unique_ptr<Base> cloned (pattern->clone());
    auto& copy = dynamic_cast<LoopFitter&> (*cloned);
    EXPECT_EQ (copy.name, "A");
    EXPECT_EQ (copy.playHead, pattern->playHead);
    EXPECT_TRUE (copy.container.lanes[1]->mute);
    EXPECT_NE (copy.container.lanes[0]->pulses[0]->playHead, pattern->container.lanes[0]->pulses[0]->playHead);

    const Bar threeFour { 3, 4 };
    copy.container.time.bars[1] = threeFour;
    copy.container.time.onBarChange (1, { 4, 4 }, threeFour);
    EXPECT_EQ (copy.container.lanes[0]->pulses.size(), 7u);
    EXPECT_EQ (pattern->container.lanes[0]->pulses.size(), 8u);

    copy.container.lanes[0]->pulses[0]->steps[0].enabled = false;
    EXPECT_TRUE (pattern->container.lanes[0]->pulses[0]->steps[0].enabled);
    // Lane 1 is muted in both, so lane 0 alone counts: 8 pulses in the original, and 7 less the
    // one switched off, 6, in the copy.
    EXPECT_EQ (renderOf (*pattern).events.size(), 8u);
    EXPECT_EQ (renderOf (copy).events.size(), 6u);
}

// These lengths would keep a plain "add the lane length until the end" loop from advancing, or
// make it take about 4e12 turns in the case of 1e-12. The limits are upper bounds, so a lane may
// also render fewer notes.
TEST_F (PatternModel, LaneWithoutPositiveLengthEndsTheRepetition)
{
    const struct
    {
        double pulseLength;
        size_t maxNotes;
    } cases[] = {
        { 0.0, 1 },
        { -1.0, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },
        { std::numeric_limits<double>::infinity(), 1 },
        { 1e-12, (size_t) EventsContainer::maxLaneRepetitions },
    };

    for (const auto& c : cases)
    {
        LoopFitter pattern;
        auto& lane = appendNew (pattern.container.lanes);
        // Zero as well, so a lane whose pulses add up to 0.0 finds no usable length in its own
        // duration either.
        lane.duration.duration = 0.0;
        lane.duration.mode = Duration::fixedMode;
        layOutSteps (addPulse (lane, c.pulseLength), 1, { 0 });

        const auto out = renderOf (pattern);
        EXPECT_LE (out.events.size(), c.maxNotes) << "pulse length " << c.pulseLength;
        EXPECT_EQ (out.range.length, 4.0);
    }
}
} // namespace
