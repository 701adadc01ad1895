#include "support/TestSupport.h"

#include "ProcessorRig.h"

#include <functional>
#include <string>
#include <vector>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;

namespace
{
class RestingBlocks : public Testing::Test
{
};

/** What the interface and the host can see after one block. */
struct Seen
{
    std::vector<float> values;
    std::vector<std::pair<int, std::vector<juce::uint8>>> midi;

    bool operator== (const Seen& other) const { return values == other.values && midi == other.midi; }
};

struct Played
{
    juce::AudioBuffer<float> audio;
    std::vector<Seen> blocks;
    uint64_t rested = 0;
    std::vector<uint64_t> skipped;
};

/** Every section on, a one-bar pattern on pads 0 and 1, the transport stopped; then, each after
    a silence long enough for every stage and response to fall asleep: a host note inside a block,
    the transport playing for a second and stopping, a pad hit queued by the interface, and
    changes of the master volume, the room level, the master compressor and crusher and the
    switching grid followed by a host note. */
Played play (double rate, int blockSize, bool rests)
{
    ProcessorRig rig;
    rig.processor->setRestsWhenIdle (rests);
    rig.prepare (rate, blockSize);
    rig.giveBurst ({ 0, 1 }, 3000);

    rig.turnEverySectionOn();
    auto& kit = rig.kit();
    rig.setPattern ({ { 0, 1, { 0 } }, { 1, 2, { 1 } } });

    auto& sequencer = rig.state().sequencer;
    auto& transport = sequencer.transport;
    const auto second = [rate] (double s) { return (int) (s * rate); };
    const auto hostNote = [&] (int at, int pad) {
        return [at, pad] (int start, int length, juce::MidiBuffer& midi) {
            if (at >= start && at < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, Midi::NoteMapper::firstPadNote + pad, (juce::uint8) 110), at - start);
        };
    };

    const auto firstNote = hostNote (second (4.0) + blockSize / 3, 0);
    const auto lastNote = hostNote (second (17.5) + blockSize / 2, 1);
    const auto length = second (21.0);

    Played result;
    result.audio.setSize (2, length);
    const auto& playHeads = sequencer.slots.slots[0].rendered.playHeads;

    for (int start = 0; start < length; start += blockSize)
    {
        const auto at = [&] (double s) { return second (s) >= start && second (s) < start + blockSize; };

        // What the interface does between blocks.
        if (at (8.0))
            transport.playing = true;
        if (at (9.0))
            transport.stop();
        if (at (13.0))
            kit.hitQueue.addNoteOn (Midi::NoteMapper::firstPadNote + 1, 0.8f);

        if (at (17.0))
        {
            *kit.params.master = 0.7f;
            *kit.params.room = 0.4f;
            *kit.params.masterComp = 0.6f;
            *kit.params.masterCrush = 0.5f;
            sequencer.slots.live->quantize = 2.0;
        }

        const auto n = juce::jmin (blockSize, length - start);
        const auto out = rig.run (n, blockSize, 2, [&] (int, juce::MidiBuffer& midi) {
            firstNote (start, n, midi);
            lastNote (start, n, midi);
        });

        for (int c = 0; c < 2; ++c)
            result.audio.copyFrom (c, start, out.audio, c, 0, n);

        Seen seen;
        seen.values = { rig.processor->outputMeter.left.get(), rig.processor->outputMeter.right.get(),
                        (float) transport.position.get(), (float) transport.samplePosition.get() };

        for (int i = 0; i < 2; ++i)
        {
            const auto& playback = *rig.pad (i).playback;
            seen.values.insert (seen.values.end(), { playback.inputLevel.left.get(), playback.outputLevel.right.get(),
                                                     playback.audible.get() ? 1.0f : 0.0f, playback.sounded ? 1.0f : 0.0f });

            // The pad's view: what the voices wrote into its buffer this block.
            for (int s = 0; s < juce::jmin (n, playback.renderBuffer.getNumSamples()); ++s)
                seen.values.push_back (playback.renderBuffer.getSample (0, s));
        }

        for (const auto& mark : playHeads)
            seen.values.insert (seen.values.end(), { (float) mark.event->state.load(), (float) mark.event->position.load() });

        for (const auto& [time, message] : out.midi)
            seen.midi.push_back ({ time, { message.getRawData(), message.getRawData() + message.getRawDataSize() } });

        result.blocks.push_back (std::move (seen));
    }

    auto& sampler = rig.processor->sampler;
    result.rested = rig.processor->getNumBlocksRested();
    result.skipped = { sampler.masterCompressor.getNumSamplesSkipped(), sampler.masterFilter.getNumSamplesSkipped(),
                       sampler.masterCrusher.getNumSamplesSkipped(), sampler.driveHighPass.getNumSamplesSkipped(),
                       sampler.driveTone.getNumSamplesSkipped(), sampler.driveDcBlock.getNumSamplesSkipped() };
    return result;
}
} // namespace

// A block with nothing to do rests: the sequencer's players, the pads, their stages and the
// effects are left alone and only what working on silence moves is moved on. Whatever comes
// after a rest (a host note, the transport starting, a queued pad hit, changed settings), the
// output, the MIDI, the meters, the pads' views, the play heads and the stages' records are
// those of a processor that works through every block.
TEST_F (RestingBlocks, GiveWhatWorkingThroughEveryBlockGives)
{
    for (const auto& c : ProcessorRig::comparedSettings)
    {
        const auto where = c.describe();
        const auto expected = play (c.rate, c.blockSize, false);
        const auto output = play (c.rate, c.blockSize, true);
        ASSERT_TRUE (ProcessorRig::sameSamples (output.audio, expected.audio)) << where;

        ASSERT_EQ (output.blocks.size(), expected.blocks.size()) << where;

        for (size_t b = 0; b < output.blocks.size(); ++b)
            ASSERT_TRUE (output.blocks[b] == expected.blocks[b]) << where << ", block " << b;

        EXPECT_EQ (output.skipped, expected.skipped) << where;

        // Every event was heard, and most of the silences rested.
        const auto blocks = (uint64_t) output.blocks.size();
        for (const auto s : { 4.0, 8.0, 13.0, 17.5 })
            EXPECT_GT (output.audio.getRMSLevel (0, (int) (s * c.rate), (int) (0.3 * c.rate)), 1.0e-3f) << where << ", at " << s << " s";

        EXPECT_GT (output.rested, blocks / 3) << where;
        EXPECT_EQ (expected.rested, 0u) << where;
    }
}

// With no editor open the processor lets the shared timer rest, stopped and silent or playing.
TEST_F (RestingBlocks, LetTheSharedTimerRestWithNoEditorOpen)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);

    auto& transport = rig.state().sequencer.transport;
    auto& timer = Singleton::get<Events::SharedTimer>();

    const std::vector<std::pair<const char*, std::function<void()>>> cases {
        { "stopped and silent", [&] { rig.run (48000, 256); } },
        { "the transport playing", [&] { transport.playing = true; rig.run (48000, 256); } },
    };

    for (const auto& [what, play] : cases)
    {
        play();
        timer.wake();
        EXPECT_TRUE (Testing::pumpUntil ([&] { return timer.isResting(); }, 60000)) << what;
    }

    transport.stop();
}
