/*
 * Checks the time and event records that rendering is built on: bar lengths, durations, cutting,
 * shifting, merging and sorting of event lists, swing, and the lifetime of play heads. Times are
 * in quarter-note beats. Most tests fill a record by hand, apply one operation and compare starts
 * and lengths, so that a change in how boundaries are treated shows up here before it reaches the
 * modifiers.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class SequencerTime : public Testing::Test
{
};

// Puts the same times into events, play heads and cue marks, so a test can tell when an operation
// misses one of the three lists.
RenderedEvents notesAt (std::initializer_list<TimeRange> times)
{
    RenderedEvents record;

    for (const auto& time : times)
    {
        TimedEvent<NoteEvent> note;
        note.time = time;
        note.enabled = true;
        record.events.push_back (note);
        record.playHeads.push_back ({ time, nullptr, true });
        record.cueMarks.push_back ({ time, nullptr, true });
    }

    return record;
}

TEST_F (SequencerTime, MusicalTimeLastsTheSumOfItsBarsAndNeverAnInfiniteLength)
{
    // A bar lasts its count times 4 divided by its denominator, so 7/8 gives 3.5 and the three
    // bars add up to 4 + 3 + 3.5 = 10.5. A bar with a zero or negative number counts as 0, which
    // also avoids the division by zero in 4/0.
    const struct
    {
        Bars bars;
        double length;
    } cases[] = {
        { {}, 0.0 },
        { { { 4, 4 } }, 4.0 },
        { { { 4, 4 }, { 3, 4 }, { 7, 8 } }, 10.5 },
        { { { 6, 16 } }, 1.5 },
        // A hand-edited file may hold any numbers: such bars add nothing.
        { { { 4, 0 }, { 3, 4 } }, 3.0 },
        { { { 0, 4 } }, 0.0 },
        { { { -3, 4 } }, 0.0 },
        { { { 4, -4 } }, 0.0 },
    };

    for (const auto& c : cases)
    {
        MusicalTime time;
        time.bars = c.bars;
        EXPECT_DOUBLE_EQ (time.getLength(), c.length) << c.bars.size() << " bars";
        EXPECT_TRUE (std::isfinite (time.getLength()));
    }
}

TEST_F (SequencerTime, DurationIsItsFixedLengthOnlyInModeOne)
{
    // In fixed mode 0 is a length of its own and does not fall back to the bars.
    Duration fixedZero (0.0);
    fixedZero.mode = Duration::fixedMode;
    EXPECT_EQ (fixedZero.getLength(), 0.0);

    Duration noBars (2.0);
    noBars.time.bars.clear();
    EXPECT_EQ (noBars.getLength(), 0.0);

    // Outside fixed mode the constructor's 2.0 plays no part: the length is that of the 7/8 bar,
    // 3.5.
    Duration sevenEight (2.0);
    sevenEight.time.bars = { { 7, 8 } };
    EXPECT_EQ (sevenEight.getLength(), 3.5);
}

TEST_F (SequencerTime, CopiedMusicalTimeKeepsBarsAndCallbackButNotListeners)
{
    int calls = 0;
    MusicalTime time;
    time.bars = { { 3, 4 }, { 7, 8 } };
    time.onBarChange = [&] (int, const Bar&, const Bar&) { ++calls; };
    Events::Listener listener (time.barsChanged, [] {}, false);

    const MusicalTime copy (time);
    EXPECT_EQ (copy.bars, time.bars);
    EXPECT_EQ (copy.barsChanged.getNumListeners(), 0);
    // The copied callback still refers to the local counter, so calling it through the copy raises
    // the same count.
    copy.onBarChange (0, {}, {});
    EXPECT_EQ (calls, 1);
}

TEST_F (SequencerTime, ClipToKeepsWhatStartsInsideTheWindowAndCutsAtItsEnd)
{
    // The window runs from 2 to 6. The entry at 1.9 is dropped although it sounds into the window,
    // and the one at 6.0 starts on the end. Lengths are trimmed to the end, so 5.0 + 3.0 becomes
    // 1.0 long and 2.0 + 8.0 becomes 4.0 long; starts and list order stay.
    auto record = notesAt ({ { 1.9, 1.0 }, { 5.0, 3.0 }, { 6.0, 1.0 }, { 3.0, 0.5 }, { 2.0, 8.0 } });
    record.range = { 7.0, 9.0 };

    record.clipTo ({ 2.0, 4.0 });

    const std::vector<double> starts { 5.0, 3.0, 2.0 };
    const std::vector<double> lengths { 1.0, 0.5, 4.0 };
    EXPECT_EQ (startsOf (record.events), starts);
    EXPECT_EQ (lengthsOf (record.events), lengths);
    EXPECT_EQ (startsOf (record.playHeads), starts);
    EXPECT_EQ (lengthsOf (record.playHeads), lengths);
    EXPECT_EQ (startsOf (record.cueMarks), starts);
    EXPECT_EQ (record.range.start, 7.0);
    EXPECT_EQ (record.range.length, 9.0);
}

TEST_F (SequencerTime, ClipToAWindowOfNoLengthChangesNothing)
{
    // A length of 0 or less means no limit, so even the entry at 0.5, before the window's start,
    // is kept.
    for (auto length : { 0.0, -1.0 })
    {
        auto record = notesAt ({ { 0.5, 1.0 }, { 3.0, 9.0 } });
        record.clipTo ({ 2.0, length });
        EXPECT_EQ (startsOf (record.events), (std::vector<double> { 0.5, 3.0 }));
        EXPECT_EQ (lengthsOf (record.playHeads), (std::vector<double> { 1.0, 9.0 }));
    }
}

TEST_F (SequencerTime, ShiftAppendAndSortWorkOnAllThreeListsButNotTheRange)
{
    auto record = notesAt ({ { 2.0, 1.0 } });
    record.range = { 0.0, 4.0 };
    auto other = notesAt ({ { 0.0, 1.0 }, { 1.0, 1.0 } });
    auto sharedHead = std::make_shared<PlayHead>();
    other.playHeads[0].event = sharedHead;

    // Appending does not move the added entries and copies the pointer, so both records refer to
    // one play head. The result is out of order until it is sorted.
    record.append (other);
    EXPECT_EQ (startsOf (record.events), (std::vector<double> { 2.0, 0.0, 1.0 }));
    EXPECT_EQ (record.playHeads[1].event, sharedHead);

    record.sortByStart();
    EXPECT_EQ (startsOf (record.events), (std::vector<double> { 0.0, 1.0, 2.0 }));
    EXPECT_EQ (startsOf (record.playHeads), (std::vector<double> { 0.0, 1.0, 2.0 }));
    EXPECT_EQ (startsOf (record.cueMarks), (std::vector<double> { 0.0, 1.0, 2.0 }));

    record.shift (1.5);
    EXPECT_EQ (startsOf (record.events), (std::vector<double> { 1.5, 2.5, 3.5 }));
    EXPECT_EQ (startsOf (record.cueMarks), (std::vector<double> { 1.5, 2.5, 3.5 }));
    EXPECT_EQ (record.range.start, 0.0);
    EXPECT_EQ (record.range.length, 4.0);
}

TEST_F (SequencerTime, SwingWarpMovesTheMiddleOfEachPeriodAndKeepsItsBoundaries)
{
    // An amount of 0.5 leaves time as it is. With 0.75 the middle of a period moves to three
    // quarters of it: at period 0.5, 0.25 goes to 0.375, and 1.25 goes to 1.0 + 0.375 = 1.375.
    // Multiples of the period stay put.
    const struct
    {
        double amount, period, t, warped;
    } cases[] = {
        { 0.5, 0.5, 0.3, 0.3 },      { 0.5, 1.0, 7.25, 7.25 },   { 0.75, 0.5, 0.25, 0.375 },
        { 0.75, 0.5, 1.0, 1.0 },     { 0.75, 0.5, 1.25, 1.375 }, { 0.75, 0.5, -0.25, 0.0 },
        { 0.25, 1.0, 0.5, 0.25 },    { 0.8995, 2.0, 4.0, 4.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (swingWarp (c.amount, c.period, c.t), c.warped, 1e-12)
            << "amount " << c.amount << " period " << c.period << " t " << c.t;
}

TEST_F (SequencerTime, EntriesMadeByResizingAListHaveTheNoteDefaultsAndAreOff)
{
    // Code that grows a step list depends on these values; steps added by setNumSteps show the
    // same note, velocity, channel and chance.
    TimedEvents<NoteEvent> steps;
    steps.resize (2);

    for (const auto& step : steps)
    {
        EXPECT_FALSE (step.enabled);
        EXPECT_EQ (step.time.start, 0.0);
        EXPECT_EQ (step.time.length, 0.0);
        EXPECT_EQ (step.event.chance, 1.0f);
        EXPECT_EQ (step.event.velocityMin, 0.0f);
        EXPECT_EQ (step.event.velocityMax, 0.0f);
        EXPECT_EQ (step.event.noteNum, 36);
        EXPECT_EQ (step.event.velocity, 0.8f);
        EXPECT_EQ (step.event.channel, 1);
    }
}

TEST_F (SequencerTime, NewPlayHeadIsOffAtItsStartAndOutlivesItsModifierUntilTheCollectorSweeps)
{
    // A weak pointer watches the play head without keeping it alive, so it shows when the last
    // owner lets go.
    std::weak_ptr<PlayHead> watched;

    {
        std::shared_ptr<PlayHead> member;
        makePlayHead (member);
        ASSERT_NE (member, nullptr);
        EXPECT_EQ (member->state.load(), (int32_t) NoteState::off);
        EXPECT_EQ (member->position.load(), 0.0);
        watched = member;
    }

    // The member is gone, yet another owner still holds the head. This has to be checked before
    // pumping, which is what gives the collector its chance to sweep.
    EXPECT_FALSE (watched.expired());
    EXPECT_TRUE (Testing::pumpUntil ([&] { return watched.expired(); }));
}
} // namespace
