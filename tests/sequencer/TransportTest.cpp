/*
 * Checks a transport clock block by block. TransportControl::process takes a play head, or null,
 * and fills a PlayPosition with one quarter-note position per sample, the block's end position and
 * a flag that tells whether the block broke away from the one before. It also publishes tempo,
 * play state, position and sample count on the control, which the next block starts from, so the
 * order of process calls matters in each test. The tests run the clock alone, then under a
 * scripted host, then through key presses and from a second thread.
 */
#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "sequencer/SequencePlayer.h"
#include "sequencer/TransportController.h"

#include "foundation/GarbageCollector.h"

#include <atomic>
#include <thread>

#include <vector>

using namespace Kelvra;
using namespace Kelvra::Sequencer;

namespace
{
// Holds no state: each test builds its own control and position record, so no clock carries over
// from one test to the next.
class Transport : public Testing::Test
{
};

/** A host play head that answers whatever the test puts into `answer`. */
struct FakeHost : juce::AudioPlayHead
{
    // Returns the stored record unchanged on each call, so the test must renew it before a block
    // if host time is to advance. An empty `answer` stands for a host that has nothing to say.
    juce::Optional<PositionInfo> getPosition() const override { return answer; }

    juce::Optional<PositionInfo> answer;
};

// Builds a record with a sample time, a musical position, a play state and a tempo. Leaving out
// `bpm` gives 120, while passing `{}` gives a record without any tempo; the two are different
// cases for the transport.
juce::AudioPlayHead::PositionInfo hostRecord (int64_t sample, double ppq, bool isPlaying, juce::Optional<double> bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (sample);
    info.setPpqPosition (ppq);
    info.setIsPlaying (isPlaying);
    info.setBpm (bpm);
    return info;
}

} // namespace

// At 120 BPM and 48000 Hz a quarter note lasts 24000 samples, so a block of 480 covers 0.02.
// Starts of blocks are compared exactly and not approximately, because a block has to begin on the
// very value the last one ended on.
TEST_F (Transport, OwnClockRunsAtItsTempoAndContinuesFromBlockToBlock)
{
    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 512);
    transport.tempo.setBpm (120.0f);
    transport.playing = true;

    transport.process (nullptr, pos, 480);
    ASSERT_EQ (pos.positions.size(), 480u);
    EXPECT_EQ (pos.positions[0], 0.0);
    EXPECT_DOUBLE_EQ (pos.positions[1], 1.0 / 24000.0);
    EXPECT_DOUBLE_EQ (pos.endPosition, 0.02);
    EXPECT_FALSE (pos.jumped);
    EXPECT_DOUBLE_EQ (transport.position.get(), 0.02);
    EXPECT_EQ (transport.samplePosition.get(), 480);

    transport.process (nullptr, pos, 480);
    EXPECT_EQ (pos.positions[0], 0.02);
    EXPECT_FALSE (pos.jumped);
    EXPECT_EQ (transport.samplePosition.get(), 960);

    // Stopped: every block stays where it is; starting again continues from there.
    transport.playing = false;
    transport.process (nullptr, pos, 64);
    transport.process (nullptr, pos, 64);
    EXPECT_FALSE (pos.jumped);
    EXPECT_EQ (pos.positions.front(), 0.04);
    EXPECT_EQ (pos.positions.back(), 0.04);
    EXPECT_EQ (pos.endPosition, 0.04);
    EXPECT_EQ (transport.samplePosition.get(), 960);

    transport.playing = true;
    transport.process (nullptr, pos, 480);
    EXPECT_FALSE (pos.jumped);
    EXPECT_EQ (pos.positions[0], 0.04);
    EXPECT_DOUBLE_EQ (pos.endPosition, 0.06);

    // A new sample rate goes on from where the clock stands.
    pos.prepare (96000.0, 512);
    // At 96000 Hz a quarter note takes 48000 samples, so the same 480 samples now cover only 0.01,
    // from 0.06 to 0.07. The change of rate must not count as a jump.
    transport.process (nullptr, pos, 480);
    EXPECT_FALSE (pos.jumped);
    EXPECT_DOUBLE_EQ (pos.positions[0], 0.06);
    EXPECT_DOUBLE_EQ (pos.endPosition, 0.07);
}

// Compares positions bit for bit between one block of 50000 samples and the same stretch cut into
// smaller ones. A clock that added a rounded step per block would drift by a different amount for
// each block size and fail here, above all at 133 BPM, where the step per sample is not a round
// binary number.
TEST_F (Transport, OwnClockGivesEverySampleTheSamePositionHoweverTheBlocksAreCut)
{
    constexpr int total = 50000;

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<double> reference;

        for (const auto blockSize : { total, 2048, 64, 7, 1 })
        {
            TransportControl transport;
            PlayPosition pos;
            pos.prepare (rate, blockSize);
            transport.tempo.setBpm (133.0f);
            transport.playing = true;

            std::vector<double> positions;

            for (int done = 0; done < total; done += blockSize)
            {
                // The last block may be shorter than the rest: blocks of 2048 leave 848 samples at
                // the end, blocks of 7 leave 6.
                transport.process (nullptr, pos, std::min (blockSize, total - done));
                positions.insert (positions.end(), pos.positions.begin(), pos.positions.end());
            }

            if (reference.empty())
                reference = positions;
            else
                EXPECT_EQ (positions, reference) << rate << " Hz, blocks of " << blockSize;
        }

        // Whole-number tempos and rates land exactly on the beat.
        EXPECT_EQ (reference[0], 0.0);
    }

    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 1);
    transport.tempo.setBpm (120.0f);
    transport.playing = true;

    // At 120 BPM these 24000 blocks of one sample make up one quarter note, so the block after
    // them has to start at exactly 1.0, with no rounding error gathered on the way.
    for (int i = 0; i < 24000; ++i)
        transport.process (nullptr, pos, 1);

    transport.process (nullptr, pos, 1);
    EXPECT_EQ (pos.positions[0], 1.0);
}

// Pins the edges of the tolerance at 48000 Hz. While playing, a host time from 30 samples early to
// 29 samples late still continues, and 31 early or 30 late jumps. While stopped, a single sample
// of difference is a jump.
TEST_F (Transport, HostTimeWithinTheToleranceContinuesAndBeyondItJumps)
{
    const struct
    {
        bool playing;
        // Samples between the time the host reports and the time the first block led to expect;
        // negative means the host is behind.
        int64_t offset;
        bool jumps;
    } cases[] = {
        { true, 0, false }, { true, -20, false }, { true, -30, false }, { true, -31, true },
        { true, 29, false }, { true, 30, true }, { false, 0, false }, { false, 1, true }, { false, -1, true },
    };

    for (const auto& c : cases)
    {
        TransportControl transport;
        PlayPosition pos;
        pos.prepare (48000.0, 512);
        FakeHost host;

        host.answer = hostRecord (10000, 1.0, c.playing);
        transport.process (&host, pos, 512);
        // A playing block of 512 samples moves the expected time from 10000 to 10512; a stopped
        // one leaves it at 10000.
        const auto expected = c.playing ? 10512 : 10000;

        // The musical position leaps from 1.0 to 2.0 in all cases, even those that must continue,
        // so the sample time alone decides about a jump.
        host.answer = hostRecord (expected + c.offset, 2.0, c.playing);
        transport.process (&host, pos, 512);
        EXPECT_EQ (pos.jumped, c.jumps) << c.playing << " " << c.offset;
        EXPECT_EQ (transport.playing.get(), c.playing);
    }
}

TEST_F (Transport, FollowingAHostMirrorsItsTempoPositionAndPlayState)
{
    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 512);
    FakeHost host;

    host.answer = hostRecord (4800, 8.0, true, 150.0);
    transport.process (&host, pos, 480);
    EXPECT_EQ (transport.tempo.getBpm(), 150.0f);
    EXPECT_TRUE (transport.playing.get());
    // One sample advances by BPM / (rate * 60) quarter notes. The last of 480 samples is therefore
    // 479 steps after the host's 8.0, and the published end is 480 steps after it.
    EXPECT_DOUBLE_EQ (pos.positions[480 - 1], 8.0 + 479 * 150.0 / (48000.0 * 60.0));
    EXPECT_DOUBLE_EQ (transport.position.get(), 8.0 + 480 * 150.0 / (48000.0 * 60.0));
    EXPECT_EQ (transport.samplePosition.get(), 5280);

    // No tempo from the host: 100 BPM.
    host.answer = hostRecord (5280, 9.0, true, {});
    transport.process (&host, pos, 480);
    EXPECT_EQ (transport.tempo.getBpm(), 100.0f);
    EXPECT_NEAR (pos.positions[1] - pos.positions[0], 100.0 / (48000.0 * 60.0), 1e-12);

    // A tempo below 1 is not taken, but the block still plays at it.
    host.answer = hostRecord (5760, 9.0, true, 0.5);
    transport.process (&host, pos, 480);
    EXPECT_EQ (transport.tempo.getBpm(), 100.0f);
    EXPECT_NEAR (pos.positions[1] - pos.positions[0], 0.5 / (48000.0 * 60.0), 1e-12);

    // No answer: the own transport goes on from the last block's end, playing as the host did, at
    // the tempo last taken.
    const auto lastEnd = pos.endPosition;
    host.answer = {};
    transport.process (&host, pos, 480);
    EXPECT_FALSE (pos.jumped);
    EXPECT_EQ (pos.positions[0], lastEnd);
    EXPECT_NEAR (pos.positions[1] - pos.positions[0], 100.0 / (48000.0 * 60.0), 1e-12);
    EXPECT_TRUE (transport.playing.get());

    // The host stops.
    host.answer = hostRecord (6720, 3.0, false);
    // The time 6720 is two blocks of 480 after 5760, counting the unanswered one. The record
    // carries the default 120 BPM, which is the tempo the own transport is later expected to keep.
    transport.process (&host, pos, 480);
    EXPECT_FALSE (transport.playing.get());
    EXPECT_EQ (pos.positions.back(), 3.0);

    // Its own transport ignores the host.
    transport.useOwnTransport = true;
    transport.playing = true;
    transport.process (&host, pos, 480);
    EXPECT_TRUE (transport.playing.get());
    EXPECT_EQ (transport.tempo.getBpm(), 120.0f); // the host's last tempo
    EXPECT_EQ (pos.positions[0], 3.0);
    EXPECT_NEAR (pos.positions[1] - pos.positions[0], 120.0 / (48000.0 * 60.0), 1e-12);
}

// A record without a musical position must not be followed, or its play state, which is false by
// default, would stop the own transport in each block. The position therefore runs from 0.0 to
// 0.04 over two blocks although the host never says it is playing.
TEST_F (Transport, APlayHeadWithoutAMusicalPositionLeavesTheOwnTransportRunning)
{
    // What JUCE's AudioProcessorPlayer hands over: a sample count and seconds, never playing.
    const auto countOnly = [] (int64_t sample)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / 48000.0);
        return info;
    };

    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 512);
    transport.tempo.setBpm (120.0f);
    FakeHost host;

    host.answer = countOnly (0);
    transport.process (&host, pos, 480);
    EXPECT_FALSE (transport.playing.get());
    EXPECT_EQ (pos.positions.back(), 0.0);

    transport.playing = true; // Return
    host.answer = countOnly (480);
    transport.process (&host, pos, 480);
    EXPECT_TRUE (pos.isPlaying());
    EXPECT_TRUE (transport.playing.get());
    EXPECT_EQ (pos.positions[0], 0.0);
    EXPECT_DOUBLE_EQ (pos.endPosition, 0.02);

    host.answer = countOnly (960);
    transport.process (&host, pos, 480);
    EXPECT_FALSE (pos.jumped);
    EXPECT_DOUBLE_EQ (pos.positions[0], 0.02);
    EXPECT_DOUBLE_EQ (transport.position.get(), 0.04);
    EXPECT_EQ (transport.tempo.getBpm(), 120.0f);

    // A host that reports its position takes over.
    host.answer = hostRecord (96000, 16.0, false);
    transport.process (&host, pos, 480);
    EXPECT_FALSE (transport.playing.get());
    EXPECT_EQ (pos.positions[0], 16.0);
}

TEST_F (Transport, PositionsInsideTheHostLoopFoldBackToItsStart)
{
    TransportControl transport;
    PlayPosition pos;
    pos.prepare (8.0, 4); // 60 BPM at 8 Hz: an eighth of a quarter note per sample
    FakeHost host;

    auto record = hostRecord (0, 7.75, true, 60.0);
    record.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 8.0 });
    record.setIsLooping (true);
    host.answer = record;

    transport.process (&host, pos, 4);
    // Steps of an eighth have exact binary values, so whole vectors can be compared for equality.
    // The third sample falls on 8.0, the loop's end, and is given as the loop's start, 4.0.
    EXPECT_EQ (pos.positions, (std::vector<double> { 7.75, 7.875, 4.0, 8.125 }));
    EXPECT_EQ (pos.endPosition, 8.25);

    // The loop points stay in the record; only the flag changes. The third sample then keeps its
    // 8.0, so points without the flag have no effect.
    record.setIsLooping (false);
    host.answer = record;
    transport.process (&host, pos, 4);
    EXPECT_EQ (pos.positions, (std::vector<double> { 7.75, 7.875, 8.0, 8.125 }));
}

TEST_F (Transport, ReturnTogglesAndSpaceRewindsThenStopsOrStarts)
{
    Testing::HeldKeys held;
    GUI::Keyboard::KeyTable table;
    GUI::Keyboard::Map keys (table);
    TransportControl transport;
    TransportController controller (transport, keys);
    EXPECT_EQ (table.size(), 2);

    // Goes through a full key stroke. The table notices a key only when it is refreshed, so it is
    // refreshed once with the key down and once with it up; otherwise the next press of the same
    // key would not look new.
    const auto press = [&] (int keyCode)
    {
        held.hold (keyCode);
        table.refreshAll();
        held.release (keyCode);
        table.refreshAll();
    };

    PlayPosition pos;
    pos.prepare (48000.0, 512);
    transport.tempo.setBpm (120.0f);

    press (13);
    EXPECT_TRUE (transport.playing.get());

    transport.position = 7.5;
    transport.process (nullptr, pos, 512);
    // The first block picks up the position set from outside, the second has to continue from its
    // end, at about 7.5213.
    transport.process (nullptr, pos, 512);
    EXPECT_FALSE (pos.jumped);
    EXPECT_GT (pos.positions[0], 7.5);

    press (32);
    EXPECT_FALSE (transport.playing.get());
    EXPECT_EQ (transport.position.get(), 0.0);
    EXPECT_EQ (transport.samplePosition.get(), 0);

    // The clock had passed 7.5 and now stands at 0.0, so the first block after the rewind reports
    // a jump even though the transport is stopped. The block after that starts where this one
    // stayed and reports none.
    transport.process (nullptr, pos, 512);
    EXPECT_TRUE (pos.jumped);
    EXPECT_EQ (pos.positions.front(), 0.0);
    EXPECT_EQ (pos.positions.back(), 0.0);

    transport.process (nullptr, pos, 512);
    EXPECT_FALSE (pos.jumped);

    press (32);
    EXPECT_TRUE (transport.playing.get());
    transport.process (nullptr, pos, 512);
    EXPECT_EQ (pos.positions[0], 0.0);
    EXPECT_DOUBLE_EQ (pos.endPosition, 512.0 / 24000.0);

    press (13);
    EXPECT_FALSE (transport.playing.get());
}

// The play head reads the PlayPosition it was given at the moment of asking, so the same object
// answers with defaults first and with the processed block's values later. Before any block it
// reports 100 BPM, 4/4 and playing, but no musical position, since none is known yet.
TEST_F (Transport, PlayHeadAnswersTheRecordEvenBeforeTheFirstBlock)
{
    PlayPosition pos;
    Audio::InternalPlayHead playHead (pos);

    const auto answer = playHead.getPosition();
    ASSERT_TRUE (answer.hasValue());
    EXPECT_EQ (answer->getBpm().orFallback (0.0), 100.0);
    ASSERT_TRUE (answer->getTimeSignature().hasValue());
    EXPECT_EQ (answer->getTimeSignature()->numerator, 4);
    EXPECT_EQ (answer->getTimeSignature()->denominator, 4);
    EXPECT_TRUE (answer->getIsPlaying());
    EXPECT_FALSE (answer->getPpqPosition().hasValue());
    EXPECT_FALSE (playHead.canControlTransport());

    TransportControl transport;
    transport.tempo.setBpm (90.0f);
    pos.prepare (44100.0, 256);
    transport.process (nullptr, pos, 256);
    EXPECT_EQ (playHead.getPosition()->getBpm().orFallback (0.0), 90.0);
    EXPECT_FALSE (playHead.getPosition()->getIsPlaying());
}

// One thread processes blocks while the other toggles, rewinds, changes the tempo and reads the
// results. `transport` and `head` are what both sides touch while the thread runs; `pos` and
// `slot` are set up beforehand and then left to the audio thread.
TEST_F (Transport, InterfaceAndAudioThreadShareTheTransportWithoutLocks)
{
    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 256);

    auto head = Events::makeCollected<PlayHead>();
    PlaybackSlot slot;
    slot.playing = slot.looping = true;
    slot.length = 4.0;
    slot.rendered.playHeads.push_back ({ { 0.0, 4.0 }, head, true });
    slot.rendered.events.push_back ({ { 1.0, 0.5 }, {}, true });

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        SequencePlayer player;
        player.position.prepare (48000.0, 256);

        while (! stop.load())
        {
            transport.process (nullptr, pos, 256);
            player.renderBlock ({ pos.jumped, pos, 0, 256 }, slot);
            blocks.fetch_add (1);
        }
    });

    Testing::HeldKeys held;
    GUI::Keyboard::KeyTable table;
    GUI::Keyboard::Map keys (table);
    TransportController controller (transport, keys);
    double seen = 0.0;

    // Runs at least 2000 rounds and goes on until 500 blocks are done, so a slowly starting thread
    // cannot let the test end before both sides have overlapped.
    for (int i = 0; i < 2000 || blocks.load() < 500; ++i)
    {
        // Multiples of three press Return and the remaining multiples of seven press Space: round
        // 7 presses Space, round 21 Return.
        if (i % 3 == 0)
            controller.pressReturn();
        else if (i % 7 == 0)
            controller.pressSpace();

        transport.tempo.setValueNotifying ((float) (i % 100) / 100.0f);
        // Summing the values makes use of each read, and the sum is checked to be finite at the
        // end.
        seen += transport.position.get() + (double) transport.samplePosition.get() + head->position.load() + head->state.load();
    }

    stop = true;
    // The thread's lambda refers to locals of this test, so it has to finish before they go out of
    // scope.
    audio.join();
    EXPECT_GE (blocks.load(), 500);
    EXPECT_TRUE (std::isfinite (seen));
}

// Replays on one thread an order of events that two threads can produce: the rewind comes first,
// and a late store then overwrites its 0.0 with 0.04. The next block must still start at 0.0, so a
// rewind cannot rest on the published position alone.
TEST_F (Transport, RewindHoldsEvenWhenARunningBlockPublishesItsEndAfterwards)
{
    TransportControl transport;
    PlayPosition pos;
    pos.prepare (48000.0, 512);
    transport.tempo.setBpm (120.0f);
    transport.playing = true;

    transport.process (nullptr, pos, 480);
    transport.rewind();
    EXPECT_EQ (transport.position.get(), 0.0);

    // A block that was running when the rewind came stores its end position last.
    transport.samplePosition.set (960);
    transport.position.set (0.04);

    transport.process (nullptr, pos, 480);
    EXPECT_TRUE (pos.jumped);
    EXPECT_EQ (pos.positions.front(), 0.0);
    EXPECT_DOUBLE_EQ (transport.position.get(), 0.02);
}
