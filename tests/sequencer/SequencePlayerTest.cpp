/*
 * Checks how rendered events become MIDI messages, cues and play head states, down to the sample.
 * Small tests build a slot and a ramp of positions by hand and pass them to render(), which plays
 * one block; longer ones use Rig, where the transport fills the positions before the player reads
 * them. A player remembers its sounding notes between blocks, so successive renders on one player
 * form a sequence whose order matters, and independent cases take a new player. LoopFold and
 * SegmentTimes are also tested alone, against std::fmod and a plain walk.
 */
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

#include "foundation/GarbageCollector.h"
#include "sequencer/SequencePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class SequencePlayers : public Testing::Test
{
};

/** A MIDI message at an absolute sample. */
struct Message
{
    int64_t sample;
    int status, note, velocity;

    bool isNoteOn() const { return (status & 0xf0) == 0x90; }
    bool operator== (const Message& o) const { return std::tie (sample, status, note, velocity) == std::tie (o.sample, o.status, o.note, o.velocity); }
};

// Lets GoogleTest print messages when a comparison fails. The status is in hex, so the channel is
// its last digit; std::dec then puts the stream back for the note.
std::ostream& operator<< (std::ostream& s, const Message& m)
{
    return s << "{" << m.sample << " " << std::hex << m.status << std::dec << " " << m.note << " " << m.velocity << "}";
}

// Sample positions count from the start of the rendered range, and `offset` is where that range
// begins in the whole run.
void appendMessages (std::vector<Message>& out, const juce::MidiBuffer& midi, int64_t offset = 0)
{
    for (const auto m : midi)
        out.push_back ({ offset + m.samplePosition, m.data[0], m.data[1], m.numBytes > 2 ? m.data[2] : 0 });
}

std::vector<Message> messagesOf (const juce::MidiBuffer& midi)
{
    std::vector<Message> out;
    appendMessages (out, midi);
    return out;
}

// With the defaults a note-on reads 0x91 and 102 in the expectations: the channel number is added
// to 0x90 as it stands, and 0.8 × 127 = 101.6 rounds to 102.
TimedEvent<NoteEvent> note (double start, double length, int noteNum, int channel = 1, float velocity = 0.8f)
{
    TimedEvent<NoteEvent> event;
    event.time = { start, length };
    event.event.noteNum = noteNum;
    event.event.channel = channel;
    event.event.velocity = velocity;
    event.enabled = true;
    return event;
}

/** A playing slot holding `record` as its rendering. */
PlaybackSlot slotOf (RenderedEvents record, double length, bool looping)
{
    // The slot's index is left as constructed, so it does not cover the events. Callers that want
    // playback through the index have to build one.
    PlaybackSlot slot;
    slot.rendered = std::move (record);
    slot.playing = true;
    slot.looping = looping;
    slot.length = length;
    return slot;
}

/** A block whose samples sit at the given positions (playing unless told otherwise); the
    position after its last sample is `end`. */
PlayPosition positionsOf (std::vector<double> positions, double end, bool isPlaying = true)
{
    PlayPosition pos;
    pos.positions = std::move (positions);
    pos.endPosition = end;
    pos.info.setIsPlaying (isPlaying);
    return pos;
}

/** `count` positions from `start` in steps of `step`, ending at start + count × step. */
PlayPosition rampOf (double start, double step, int count, bool isPlaying = true)
{
    std::vector<double> positions;

    // Each position is computed from the start instead of by adding up steps, so rounding errors
    // do not pile up along the block.
    for (int i = 0; i < count; ++i)
        positions.push_back (start + i * step);

    auto pos = positionsOf (positions, start + count * step, isPlaying);
    pos.quarterNotesPerSample = step;
    return pos;
}

// Returns the messages of this block alone, with samples counted from its start. What was sounding
// before carries over in `player`.
std::vector<Message> render (SequencePlayer& player, const PlayPosition& pos, const PlaybackSlot& slot, bool jumped = false)
{
    player.renderBlock ({ jumped, pos, 0, (int32_t) pos.positions.size() }, slot);
    return messagesOf (player.midi);
}

/** A 4/4 pattern of one lane whose four pulses hold two steps each (notes 36 and 38). */
std::unique_ptr<LoopFitter> makeTwoStepPattern()
{
    auto pattern = makePattern ({ { 4, 4 } }, 1);

    for (auto& pulse : pattern->container.lanes[0]->pulses)
    {
        layOutSteps (*pulse, 2, { 0, 1 });
        pulse->steps[0].event.noteNum = 36;
        pulse->steps[1].event.noteNum = 38;
    }

    return pattern;
}

/** The transport, a player and a slot over a pattern, rendered block by block as the processor
    does: transport first, then the player over the whole block. */
struct Rig
{
    Rig (double rate, float bpm, int maxBlock)
    {
        pos.prepare (rate, maxBlock);
        player.position.prepare (rate, maxBlock);
        transport.tempo.setBpm (bpm);
        transport.playing = true;
    }

    // The last block is cut to what is left of `total`. Samples count from 0 in each call,
    // although transport and player go on from where the previous call left them.
    std::vector<Message> play (int total, int blockSize)
    {
        std::vector<Message> out;

        for (int done = 0; done < total; done += blockSize)
        {
            const auto n = std::min (blockSize, total - done);
            transport.process (nullptr, pos, n);
            player.renderBlock ({ pos.jumped, pos, 0, n }, slot);
            appendMessages (out, player.midi, done);
        }

        return out;
    }

    TransportControl transport;
    PlayPosition pos;
    SequencePlayer player;
    PlaybackSlot slot;
};
} // namespace

TEST_F (SequencePlayers, SwungLoopLandsOnTheSampleGridWhateverTheBlockSize)
{
    // 120 BPM at 48 kHz: a quarter note is 24000 samples, the 4/4 loop 96000.
    constexpr int total = 96000 + 30000;
    // The rigs refer to this pattern through ModRef, so it has to outlive them.
    auto pattern = makeTwoStepPattern();

    const auto makeRig = [&] (int blockSize)
    {
        auto rig = std::make_unique<Rig> (48000.0, 120.0f, blockSize);
        rig->transport.swing.ParamHolderBase::get()->setValue (0.625f); // +50%
        rig->slot.clip.mod = std::make_unique<ModRef> (pattern.get());
        rig->slot.playing = rig->slot.looping = true;
        // Renders the clip into the slot and also sets its length, which is not assigned here but
        // checked as 4.0 below. The clip has to be in place first.
        renderWithSwing (rig->slot, rig->transport.getSwingAmount(), rig->transport.getSwingPeriod());
        return rig;
    };

    auto reference = makeRig (512);
    const auto events = reference->play (total, 512);
    const auto& rendered = reference->slot.rendered.events;
    ASSERT_EQ (rendered.size(), 8u);
    EXPECT_EQ (reference->slot.length, 4.0);

    // Every note of the swung grid, in each pass of the loop, starts on the sample its time falls
    // on and ends on the sample its end falls on.
    std::vector<Message> expected;

    for (int64_t loopStart = 0; loopStart < total; loopStart += 96000)
    {
        for (const auto& e : rendered)
        {
            const auto on = loopStart + (int64_t) std::floor (e.time.start * 24000.0);
            const auto off = loopStart + (int64_t) std::floor ((e.time.start + e.time.length) * 24000.0);

            if (on < total)
                expected.push_back ({ on, 0x91, e.event.noteNum, 102 });

            if (off < total)
                expected.push_back ({ off, 0x81, e.event.noteNum, 0 });
        }
    }

    // Sorting by sample alone must be stable: at one sample, the end of a note pushed earlier
    // stays ahead of the start of one pushed later, which is the order the player uses.
    std::stable_sort (expected.begin(), expected.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
    EXPECT_EQ (events, expected);

    // The off-beats sit at 0.625 of each beat.
    const std::vector<int64_t> swungStarts { 0, 15000, 24000, 39000, 48000, 63000, 72000, 87000, 96000, 111000, 120000 };
    // 126000 samples hold one loop and a quarter of the next. The last start is 96000 + 24000; the
    // following one, 96000 + 39000, lies past the end.
    std::vector<int64_t> starts;

    for (const auto& m : events)
        if (m.isNoteOn())
            starts.push_back (m.sample);

    EXPECT_EQ (starts, swungStarts);

    // Each size gets a new rig, as transport and player keep state. With 2048 the run ends in a
    // short block of 126000 - 61 × 2048 = 1072 samples.
    for (const auto blockSize : { 1, 7, 64, 2048 })
        EXPECT_EQ (makeRig (blockSize)->play (total, blockSize), events) << "blocks of " << blockSize;
}

TEST_F (SequencePlayers, RangesOfOneBlockTogetherPlayLikeTheWholeBlock)
{
    auto pattern = makeTwoStepPattern();
    // At 97 BPM a quarter note is about 29690.7 samples, so note times do not line up with whole
    // samples or blocks.
    Rig whole (48000.0, 97.0f, 512), split (48000.0, 97.0f, 512);

    for (auto* rig : { &whole, &split })
    {
        rig->slot.clip.mod = std::make_unique<ModRef> (pattern.get());
        rig->slot.playing = rig->slot.looping = true;
        renderWithSwing (rig->slot, 0.6, 0.5);
    }

    std::vector<Message> wholeEvents, splitEvents;

    for (int block = 0; block < 1000; ++block)
    {
        for (auto* rig : { &whole, &split })
            rig->transport.process (nullptr, rig->pos, 512);

        whole.player.renderBlock ({ whole.pos.jumped, whole.pos, 0, 512 }, whole.slot);
        appendMessages (wholeEvents, whole.player.midi, block * 512);

        for (const auto& [from, to] : { std::pair { 0, 100 }, std::pair { 100, 101 }, std::pair { 101, 512 } })
        {
            // Only the first range may pass on the jump. Repeating it for the later ranges would
            // report a jump in the middle of a block, and a jump ends and restarts sounding notes.
            split.player.renderBlock ({ from == 0 && split.pos.jumped, split.pos, from, to - from }, split.slot);
            appendMessages (splitEvents, split.player.midi, block * 512 + from);
        }
    }

    // Keeps two empty results from passing as equal. 512000 samples are about 17 quarter notes
    // with two notes each, so some 70 messages are due.
    EXPECT_GT (wholeEvents.size(), 50u);
    EXPECT_EQ (splitEvents, wholeEvents);
}

TEST_F (SequencePlayers, PlayingInSteadyStateNeitherAllocatesNorFrees)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds bring their own allocator";

    auto pattern = makePattern ({ { 4, 4 }, { 7, 8 } }, 16);

    for (auto& lane : pattern->container.lanes)
        for (auto& pulse : lane->pulses)
            layOutSteps (*pulse, 4, { 0, 1, 3 });

    // Brings the random choices of chance and velocity range into the measured run.
    pattern->container.lanes[3]->pulses[0]->steps[0].event.chance = 0.5f;
    pattern->container.lanes[4]->pulses[0]->steps[0].event.velocityMax = 0.2f;

    Rig rig (44100.0, 174.0f, 512);
    rig.slot.clip.mod = std::make_unique<ModRef> (pattern.get());
    rig.slot.playing = rig.slot.looping = true;
    renderWithSwing (rig.slot, 0.7, 0.5);

    auto cue = Events::makeCollected<PatternData>();
    rig.slot.rendered.cueMarks.push_back ({ { 0.0, 1.0 }, cue, true });
    ASSERT_FALSE (rig.slot.rendered.playHeads.empty());

    rig.play (2048, 512); // the first blocks may size what was not reserved

    int messages = 0, cues = 0;
    {
        // Counts from here to the end of the scope. Inside it the results are only added up in
        // integers, since collecting messages in a vector would allocate and spoil the count.
        const AllocationCounter counter;

        for (int block = 0; block < 2000; ++block)
        {
            // A cue that has fired stays silent, so it is armed again before each block.
            cue->fired = false;
            rig.transport.process (nullptr, rig.pos, 512);
            rig.player.renderBlock ({ rig.pos.jumped, rig.pos, 0, 512 }, rig.slot);
            messages += rig.player.midi.getNumEvents();
            cues += (int) rig.player.cues.size();
        }

        EXPECT_EQ (counter.getCount(), 0);
    }

    EXPECT_GT (messages, 1000);
    // 2000 blocks are about 67 quarter notes at 174 BPM, and the loop of 4 + 3.5 comes round about
    // eight times in them.
    EXPECT_GE (cues, 5);
}

// The fold of a loop's positions is std::fmod's value, bit for bit: positions moving on in small
// steps across many loop ends, exact multiples of the length, far-off ones, and those it leaves to
// std::fmod (zeros, negative ones, infinities, not a number).
TEST_F (SequencePlayers, FoldingPositionsIntoTheLoopGivesFmodsValueBitForBit)
{
    // Comparing bytes tells 0.0 from -0.0, which == does not. Two NaNs count as the same whatever
    // their bits.
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    for (const auto length : { 4.0, 3.0, 0.1, 7.0 / 3.0, 1.0e-3 })
    {
        // One fold serves all the steps below, so it also meets positions that jump back to 3.0
        // after having run far ahead.
        LoopFold fold (length);

        for (const auto step : { 1.0 / 24000.0, 0.01, 1.0 / 3.0, 1.7 })
        {
            for (int i = 0; i < 20000; ++i)
            {
                const auto p = 3.0 + step * i;
                ASSERT_TRUE (sameBits (fold (p), std::fmod (p, length))) << length << ", " << p;
            }
        }

        for (const auto p : { 0.0, -0.0, length, 2.0 * length, 1000.0 * length, 1.0e6 + 0.5, 1.0e17, 1.0e300, 5.0e-324, -0.5, -length,
                              infinity, -infinity, std::numeric_limits<double>::quiet_NaN() })
            ASSERT_TRUE (sameBits (fold (p), std::fmod (p, length))) << length << ", " << p;
    }
}

// Runs of rising positions are folded eight at a time exactly as one by one, and only while the
// one-by-one fold would keep its quotient and the positions do not go down: across loop ends,
// standing still, moving back, at and below 0, with lengths whose multiples are not exact, and
// not a number.
TEST_F (SequencePlayers, FoldingARunOfPositionsGivesWhatFoldingEachGives)
{
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    constexpr int n = 4096;

    for (const auto length : { 4.0, 16.0, 0.1, 7.0 / 3.0 })
    {
        for (const auto step : { 1.0 / 24000.0, 0.0, 0.01, -1.0 / 24000.0, 0.7 })
        {
            for (const auto offset : { 0.0, 2.5, 100.0 })
            {
                std::vector<double> from (n), folded (n);

                // Starts at 0.97 past the offset, and a NaN sits in the middle so that a run has
                // to stop before it and the folding has to recover after it.
                for (int i = 0; i < n; ++i)
                    from[(size_t) i] = 1.0 - 0.03 + step * i + (i == n / 2 ? std::numeric_limits<double>::quiet_NaN() : 0.0) + offset;

                LoopFold fold (length), reference (length);
                auto previous = 0.0;
                int runs = 0;

                for (int i = 0; i < n;)
                {
                    // foldRising returns how many positions it folded, or 0 if the next ones do
                    // not qualify. Then a single position is folded below, so the loop moves on
                    // either way.
                    if (const auto run = fold.foldRising (from.data() + i, offset, folded.data() + i, n - i, previous); run > 0)
                    {
                        ASSERT_EQ (run % LoopFold::runLength, 0);

                        for (int k = i; k < i + run; ++k)
                        {
                            const auto expected = reference (from[(size_t) k] - offset);
                            ASSERT_TRUE (sameBits (folded[(size_t) k], expected)) << length << ", " << step << ", " << k;
                            // The first value of a run is held against the last one before it.
                            // After a NaN this comparison would fail, so a run must not begin
                            // straight behind one.
                            ASSERT_GE (folded[(size_t) k], k == i ? previous : folded[(size_t) k - 1]);
                        }

                        i += run;
                        previous = folded[(size_t) i - 1];
                        ++runs;
                        continue;
                    }

                    folded[(size_t) i] = fold (from[(size_t) i] - offset);
                    ASSERT_TRUE (sameBits (folded[(size_t) i], reference (from[(size_t) i] - offset)) || std::isnan (folded[(size_t) i]));
                    previous = folded[(size_t) i];
                    ++i;
                }

                // Positions moving on slowly within a loop whose multiples are exact go by runs.
                if (step >= 0.0 && step < 0.1 && (length == 4.0 || length == 16.0))
                    EXPECT_GT (runs, 0) << length << ", " << step;
            }
        }
    }
}

// A slot rendered with swing carries an index of its notes and play heads; the player looks only
// at the entries near its position through it and plays exactly what it plays reading every
// entry: long notes that span loop ends, notes of one start, disabled ones and ones outside the
// note table, zero lengths, play heads, in blocks of every size.
TEST_F (SequencePlayers, PlayingThroughTheIndexGivesWhatReadingEveryEntryGives)
{
    Rig swung (48000.0, 120.0f, 512);
    auto pattern = makeTwoStepPattern();
    swung.slot.clip.mod = std::make_unique<ModRef> (pattern.get());
    swung.slot.playing = swung.slot.looping = true;
    renderWithSwing (swung.slot, 0.6, 0.5);
    EXPECT_TRUE (swung.slot.index.events.covers (swung.slot.rendered.events));
    EXPECT_TRUE (swung.slot.index.playHeads.covers (swung.slot.rendered.playHeads));

    struct Rigs
    {
        Rig indexed { 48000.0, 133.0f, 512 }, whole { 48000.0, 133.0f, 512 };
        // The first three belong to `indexed` and the next three to `whole`, in the order makeRigs
        // fills them, so heads[h] and heads[h + 3] show the same span.
        std::vector<std::shared_ptr<PlayHead>> heads;
    };

    const auto makeRigs = [] {
        auto rigs = std::make_unique<Rigs>();

        for (auto* rig : { &rigs->indexed, &rigs->whole })
        {
            auto& slot = rig->slot;
            slot.playing = slot.looping = true;
            slot.length = 4.0;
            slot.rendered.range = { 0.0, 4.0 };

            for (const auto& [start, length, noteNum] : std::vector<std::tuple<double, double, int>> {
                     { 0.0, 3.0, 36 }, { 0.0, 0.25, 38 }, { 0.5, 0.25, 40 }, { 1.0, 0.5, 42 }, { 1.0, 0.0, 44 },
                     { 2.0, 1.5, 46 }, { 2.5, 0.1, 200 }, { 3.0, 2.5, 48 }, { 3.75, 0.25, 50 } })
                slot.rendered.events.push_back (note (start, length, noteNum));

            // Note 40. It is switched off before the index is built, so the index is made from the
            // final events.
            slot.rendered.events[2].enabled = false;

            for (const auto& [start, length] : { std::pair { 0.0, 4.0 }, std::pair { 1.0, 1.0 }, std::pair { 2.5, 0.5 } })
            {
                rigs->heads.push_back (Events::makeCollected<PlayHead>());
                slot.rendered.playHeads.push_back ({ { start, length }, rigs->heads.back(), true });
            }
        }

        rigs->indexed.slot.index = RenderedIndex::of (rigs->indexed.slot.rendered);
        return rigs;
    };

    // Five seconds are close to three loops at 133 BPM.
    EXPECT_GT (makeRigs()->whole.play (48000 * 5, 512).size(), 30u);

    for (const auto blockSize : { 1, 7, 64, 512 })
    {
        auto rigs = makeRigs();
        ASSERT_TRUE (rigs->indexed.slot.index.events.covers (rigs->indexed.slot.rendered.events));
        // Makes sure the two rigs really differ in how they read the slot; otherwise the
        // comparison would say nothing.
        ASSERT_FALSE (rigs->whole.slot.index.events.covers (rigs->whole.slot.rendered.events));

        std::vector<Message> indexed, whole;

        for (int done = 0; done < 48000 * 5; done += blockSize)
        {
            for (auto [rig, out] : { std::pair { &rigs->indexed, &indexed }, std::pair { &rigs->whole, &whole } })
            {
                rig->transport.process (nullptr, rig->pos, blockSize);
                rig->player.renderBlock ({ rig->pos.jumped, rig->pos, 0, blockSize }, rig->slot);
                appendMessages (*out, rig->player.midi, done);
            }

            // Play heads hold only their latest state, so they are compared after every block and
            // not once at the end.
            for (size_t h = 0; h < 3; ++h)
            {
                ASSERT_EQ (rigs->heads[h]->state.load(), rigs->heads[h + 3]->state.load()) << "blocks of " << blockSize << ", sample " << done;
                ASSERT_EQ (rigs->heads[h]->position.load(), rigs->heads[h + 3]->position.load()) << "blocks of " << blockSize << ", sample " << done;
            }
        }

        EXPECT_EQ (indexed, whole) << "blocks of " << blockSize;
    }
}

TEST_F (SequencePlayers, NoteEventsBecomeNoteOnsAndOffsOnTheSampleTheirTimesFallOn)
{
    RenderedEvents record;
    record.events = { note (0.5, 0.25, 36) };
    const auto slot = slotOf (record, 8.0, false);
    SequencePlayer player;

    // Positions 0.4375, 0.5625, 0.6875, ...: 0.5 falls on sample 0, 0.75 on sample 2.
    const auto events = render (player, rampOf (0.4375, 0.125, 6), slot);
    EXPECT_EQ (events, (std::vector<Message> { { 0, 0x91, 36, 102 }, { 2, 0x81, 36, 0 } }));

    // Samples that do not move hold only their own position.
    SequencePlayer still;
    // Of the three samples at 0.5, the first takes the note-on. The end at 0.75 goes to the last
    // of them, sample 3, as only that one reaches up to 0.8.
    const auto flat = render (still, positionsOf ({ 0.4, 0.5, 0.5, 0.5, 0.8 }, 0.9), slot);
    EXPECT_EQ (flat, (std::vector<Message> { { 1, 0x91, 36, 102 }, { 3, 0x81, 36, 0 } }));

    // A note without length on the first sample of a block still sounds (and ends there).
    RenderedEvents instant;
    instant.events = { note (0.5, 0.0, 38) };
    SequencePlayer blocks;
    // This block ends at 0.5 without including it, so the note belongs to the next one.
    EXPECT_TRUE (render (blocks, rampOf (0.25, 0.125, 2), slotOf (instant, 8.0, false)).empty());
    EXPECT_EQ (render (blocks, rampOf (0.5, 0.125, 2), slotOf (instant, 8.0, false)),
               (std::vector<Message> { { 0, 0x91, 38, 102 }, { 0, 0x81, 38, 0 } }));
}

TEST_F (SequencePlayers, ChanceAndVelocityShapeTheNoteOns)
{
    RenderedEvents record;
    // Velocities are scaled by 127, rounded and kept within 1 to 127: 0.005 gives 1, 1.5 gives
    // 127, 0.5 gives 64 and -1 gives 1. A note-on of velocity 0 would mean a note-off in MIDI.
    record.events = { note (0.0, 1.0, 40, 1, 0.005f), note (0.0, 1.0, 41, 1, 1.5f), note (0.0, 1.0, 42, 1, 0.5f),
                      note (0.0, 1.0, 43, 2, -1.0f), note (0.0, 0.5, 44, 1) };
    record.events[4].event.chance = 0.0f;

    // Fifty notes from 1.0 to 3.45, all within the 600 / 128 = 4.69 quarter notes rendered. A
    // random amount of 0 to 0.5 is added to their 0.5, hence velocities from 64 to 127.
    for (int i = 0; i < 50; ++i)
    {
        auto random = note (1.0 + i * 0.05, 0.01, 60);
        random.event.velocity = 0.5f;
        random.event.velocityMin = 0.0f;
        random.event.velocityMax = 0.5f;
        record.events.push_back (random);
    }

    const auto slot = slotOf (record, 8.0, false);
    SequencePlayer player;
    const auto events = render (player, rampOf (0.0, 1.0 / 128.0, 600), slot);

    const std::vector<Message> first { { 0, 0x91, 40, 1 }, { 0, 0x91, 41, 127 }, { 0, 0x91, 42, 64 }, { 0, 0x92, 43, 1 } };
    ASSERT_GE (events.size(), first.size());
    EXPECT_EQ (std::vector<Message> (events.begin(), events.begin() + 4), first);

    // Chance 0 never sounds, but the note still ends.
    EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (auto& m) { return m.note == 44 && m.isNoteOn(); }), 0);
    // The note ends at 0.5, and 0.5 × 128 = 64.
    EXPECT_EQ (std::count (events.begin(), events.end(), Message { 64, 0x81, 44, 0 }), 1);

    std::vector<int> velocities;

    for (const auto& m : events)
        if (m.note == 60 && m.isNoteOn())
            velocities.push_back (m.velocity);

    ASSERT_EQ (velocities.size(), 50u);
    EXPECT_GE (*std::min_element (velocities.begin(), velocities.end()), 64);
    EXPECT_LE (*std::max_element (velocities.begin(), velocities.end()), 127);
    EXPECT_GT (*std::max_element (velocities.begin(), velocities.end()), *std::min_element (velocities.begin(), velocities.end()));
}

TEST_F (SequencePlayers, NotesOutsideTheNoteTableAreSkipped)
{
    RenderedEvents record;
    // Channels 0 to 15 and notes 0 to 127 are playable. Of the six notes only 40 on channel 0 and
    // 127 on channel 15 qualify; they end at 1.0, which is sample 4.
    record.events = { note (0.0, 1.0, 36, 16), note (0.0, 1.0, 36, -1), note (0.0, 1.0, 128, 1),
                      note (0.0, 1.0, -5, 1), note (0.0, 1.0, 40, 0), note (0.0, 1.0, 127, 15) };
    const auto slot = slotOf (record, 4.0, true);
    SequencePlayer player;

    const auto events = render (player, rampOf (0.0, 0.25, 8), slot);
    EXPECT_EQ (events, (std::vector<Message> { { 0, 0x90, 40, 102 }, { 0, 0x9f, 127, 102 }, { 4, 0x80, 40, 0 }, { 4, 0x8f, 127, 0 } }));
}

TEST_F (SequencePlayers, GoingBackEndsEverySoundingNoteAndRestartsThoseSpanningTheNewPosition)
{
    RenderedEvents record;
    record.events = { note (0.0, 4.0, 36, 1), note (1.0, 0.5, 127, 15), note (2.0, 3.0, 40, 2) };
    const auto slot = slotOf (record, 8.0, false);
    SequencePlayer player;

    // Entered in the middle: the two notes sounding at 1.2 start on the first sample.
    EXPECT_EQ (render (player, rampOf (1.2, 0.01, 10), slot),
               (std::vector<Message> { { 0, 0x91, 36, 102 }, { 0, 0x9f, 127, 102 } }));

    // The jump ends both notes before anything restarts. At 0.5 only note 36 spans the position;
    // 127 begins at 1.0, after this block ends at 0.6.
    EXPECT_EQ (render (player, rampOf (0.5, 0.01, 10), slot, true),
               (std::vector<Message> { { 0, 0x81, 36, 0 }, { 0, 0x8f, 127, 0 }, { 0, 0x91, 36, 102 } }));

    // An event that is gone ends its note at the first sample of the next render.
    auto without = slot;
    without.rendered.events.erase (without.rendered.events.begin());
    EXPECT_EQ (render (player, rampOf (0.6, 0.01, 10), without), (std::vector<Message> { { 0, 0x81, 36, 0 } }));

    // A slot that stops playing, or a stopped transport, plays silence and ends what sounds.
    EXPECT_EQ (render (player, rampOf (2.0, 0.01, 10), slot), (std::vector<Message> { { 0, 0x91, 36, 102 }, { 0, 0x92, 40, 102 } }));
    auto stopped = slot;
    stopped.playing = false;
    const auto silent = render (player, rampOf (2.1, 0.01, 10), stopped);
    EXPECT_EQ (silent, (std::vector<Message> { { 0, 0x81, 36, 0 }, { 0, 0x82, 40, 0 } }));
    // Nothing is left to end here, as the stopped slot has already ended both notes.
    EXPECT_TRUE (render (player, rampOf (2.2, 0.0, 10, false), slot).empty());
}

TEST_F (SequencePlayers, LoopWrapEndsNotesAndStartsTheLoopAgainOnTheWrapSample)
{
    RenderedEvents record;
    // Note 38 would end at 4.5, past the loop of 4, so the wrap has to end it.
    record.events = { note (0.0, 0.5, 36), note (3.5, 1.0, 38), note (3.9921875, 0.001, 42) };
    const auto slot = slotOf (record, 4.0, true);
    SequencePlayer player;

    EXPECT_EQ (render (player, rampOf (3.0, 0.125, 7), slot), (std::vector<Message> { { 4, 0x91, 38, 102 } }));

    // 3.875 .. 3.984375 in steps of 1/64, then 4 (folded to 0), 0.015625, ...: the short note
    // between the last sample before the wrap and the wrap plays on that last sample.
    EXPECT_EQ (render (player, rampOf (3.875, 0.015625, 12), slot),
               (std::vector<Message> { { 7, 0x91, 42, 102 }, { 7, 0x81, 42, 0 }, { 8, 0x81, 38, 0 }, { 8, 0x91, 36, 102 } }));
}

TEST_F (SequencePlayers, CueIsReportedOnceWhereTheLoopWrapsToIt)
{
    auto pattern = Events::makeCollected<PatternData>();
    pattern->slot = 3;

    RenderedEvents record;
    record.cueMarks.push_back ({ { 0.0, 4.0 }, pattern, true });
    const auto slot = slotOf (record, 4.0, true);
    SequencePlayer player;

    // Armed in the middle of the loop: nothing until the loop comes back to 0.
    render (player, rampOf (2.5, 0.0625, 8), slot);
    EXPECT_TRUE (player.cues.empty());

    // A range of a block: the wrap is its fourth sample (3.75, 3.8125, 3.875, 3.9375, 4).
    const auto block = rampOf (3.6875, 0.0625, 10);
    // The range starts at sample 1 of the block, and the cue's sample counts from there: position
    // 4 is sample 5 of the block and 4 of the range.
    player.renderBlock ({ false, block, 1, 8 }, slot);
    ASSERT_EQ (player.cues.size(), 1u);
    EXPECT_EQ (player.cues[0].slot, 3);
    EXPECT_EQ (player.cues[0].sample, 4);
    EXPECT_EQ (player.cues[0].time, 0.0);
    EXPECT_TRUE (pattern->fired);

    // A whole pass from the loop start, and still no cue, because the mark has fired. Once `fired`
    // is cleared, the next return to 0 at position 8 reports it again.
    render (player, rampOf (4.0, 0.0625, 64), slot);
    EXPECT_TRUE (player.cues.empty());

    pattern->fired = false;
    render (player, rampOf (8.0, 0.0625, 4), slot);
    EXPECT_EQ (player.cues.size(), 1u);
}

TEST_F (SequencePlayers, PlayHeadsShowProgressWhileTheirSpanPlays)
{
    auto head = Events::makeCollected<PlayHead>();
    RenderedEvents record;
    record.playHeads.push_back ({ { 4.0, 4.0 }, head, true });
    const auto slot = slotOf (record, 16.0, false);
    SequencePlayer player;

    // Progress is taken at the end of the block: (6 - 4) / 4 = 0.5.
    render (player, rampOf (5.0, 0.125, 8), slot); // ends at 6
    EXPECT_EQ (head->state.load(), (int32_t) NoteState::sounding);
    EXPECT_DOUBLE_EQ (head->position.load(), 0.5);

    render (player, rampOf (8.0, 0.125, 8), slot);
    EXPECT_EQ (head->state.load(), (int32_t) NoteState::off);

    render (player, rampOf (7.0, 0.125, 4), slot);
    EXPECT_EQ (head->state.load(), (int32_t) NoteState::sounding);
    // The block stops exactly where the span begins, which does not count as playing it yet.
    render (player, rampOf (3.0, 0.125, 8), slot); // ends at 4
    EXPECT_EQ (head->state.load(), (int32_t) NoteState::off);

    render (player, rampOf (6.0, 0.125, 4), slot);
    // 6.5 is inside the span, so it is the stopped transport that turns the head off.
    render (player, rampOf (6.5, 0.0, 4, false), slot);
    EXPECT_EQ (head->state.load(), (int32_t) NoteState::off);
}

// Two blocks meet at 1.0, where the note starts. If they overlap by a rounding error the note
// could start twice, and if they leave a gap it could be missed; each case expects one start and
// one end.
TEST_F (SequencePlayers, BlocksThatOverlapOrLeaveAGapByARoundingErrorPlayEachNoteOnce)
{
    RenderedEvents record;
    record.events = { note (1.0, 0.5, 36) };
    const auto slot = slotOf (record, 8.0, false);

    const double eps = 1e-12;
    const struct
    {
        double firstEnd, secondStart;
    } cases[] = { { 1.0, 1.0 }, { 1.0, 1.0 - eps }, { 1.0, 1.0 + eps }, { 1.0 + eps, 1.0 }, { 1.0 - eps, 1.0 } };

    for (const auto& c : cases)
    {
        SequencePlayer player;
        auto first = rampOf (0.125, 0.125, 7); // 0.125 .. 0.875
        // Replaces the exact end of 1.0 that rampOf computed, so the two blocks can disagree about
        // where they meet.
        first.endPosition = c.firstEnd;
        auto events = render (player, first, slot);

        auto second = rampOf (c.secondStart, 0.125, 8);
        const auto more = render (player, second, slot);
        events.insert (events.end(), more.begin(), more.end());

        EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (auto& m) { return m.isNoteOn(); }), 1)
            << c.firstEnd - 1.0 << " " << c.secondStart - 1.0;
        EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (auto& m) { return ! m.isNoteOn(); }), 1);
    }
}

TEST_F (SequencePlayers, SearchingRisingPositionsByHalvesFindsTheSameSampleAsWalkingThem)
{
    // The fixed seed gives the same trials in every run, so a failing trial number can be found
    // again.
    juce::Random random (42);

    for (int trial = 0; trial < 200; ++trial)
    {
        std::vector<double> p;
        auto x = random.nextDouble();

        for (int i = 0, n = 1 + random.nextInt (12); i < n; ++i)
        {
            p.push_back (x);

            // On average one step in three leaves the position where it is, which creates runs of
            // equal positions for the search to deal with.
            if (random.nextInt (3) != 0)
                x += random.nextDouble();
        }

        SegmentTimes searched (p.data(), (int) p.size(), x + 1.0);
        ASSERT_TRUE (searched.ascending);
        // The copy has the same positions, and clearing the flag makes it walk them instead of
        // halving.
        auto walked = searched;
        walked.ascending = false;

        // Times before the first position, after the last one and beyond the segment's end. The
        // loop below adds every position and its nearest doubles on both sides, where a wrong < or
        // <= would show.
        std::vector<double> times { p.front() - 1.0, p.back() + 0.5, x + 2.0 };

        for (size_t i = 0; i < p.size(); ++i)
        {
            times.push_back (p[i]);
            times.push_back (std::nextafter (p[i], 1e9));
            times.push_back (std::nextafter (p[i], -1e9));
        }

        for (const auto t : times)
            ASSERT_EQ (searched.sampleOf (t), walked.sampleOf (t)) << trial << " " << t;
    }
}
