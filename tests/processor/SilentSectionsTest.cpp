#include "support/TestSupport.h"

#include "ProcessorRig.h"

#include <string>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;

namespace
{
class SilentSections : public Testing::Test
{
};

struct Rendered
{
    juce::AudioBuffer<float> audio;
    uint64_t masterCompressorSkipped = 0, masterFilterSkipped = 0, masterCrusherSkipped = 0, driveSkipped = 0;
};

/** Two pads hit at the start, then again after a silence longer than the longest reverb and every
    stage's rest, with every section on: pad compressors, all four sends, the distortion bus, the
    master compressor, crusher and low-pass. The second hits land inside a block. */
Rendered render (double rate, int blockSize, bool skipsSilence)
{
    ProcessorRig rig;
    rig.processor->sampler.setSkipsSilence (skipsSilence);
    rig.prepare (rate, blockSize);
    rig.giveBurst ({ 0, 1 }, 3000);

    rig.turnEverySectionOn();

    const auto silence = (int) (4.0 * rate);
    const auto hits = { 0, silence + blockSize / 3 };
    const auto length = 2 * silence;

    Rendered result;
    result.audio = rig.run (length, blockSize, 2, [&] (int start, juce::MidiBuffer& midi) {
        for (const auto hit : hits)
            if (hit >= start && hit < start + blockSize)
                for (int pad = 0; pad < 2; ++pad)
                    midi.addEvent (juce::MidiMessage::noteOn (1, Midi::NoteMapper::firstPadNote + pad, (juce::uint8) 120), hit - start);
    }).audio;

    auto& sampler = rig.processor->sampler;
    result.masterCompressorSkipped = sampler.masterCompressor.getNumSamplesSkipped();
    result.masterFilterSkipped = sampler.masterFilter.getNumSamplesSkipped();
    result.masterCrusherSkipped = sampler.masterCrusher.getNumSamplesSkipped();
    result.driveSkipped = sampler.driveHighPass.getNumSamplesSkipped();
    return result;
}
} // namespace

// With every section on, the pad strips, the aux buses and the master section stop working once
// their input has been silent for longer than their response, and come back on the first sound:
// the output is sample for sample what the processor with every stage always at work gives.
TEST_F (SilentSections, LongSilenceIsSkippedAndTheNextHitsSoundAsIfNothingWasSkipped)
{
    for (const auto& c : ProcessorRig::comparedSettings)
    {
        const auto where = c.describe();
        const auto expected = render (c.rate, c.blockSize, false);
        const auto output = render (c.rate, c.blockSize, true);
        const auto n = output.audio.getNumSamples();
        ASSERT_TRUE (ProcessorRig::sameSamples (output.audio, expected.audio)) << where;

        // Both hits are heard with their reverb tails, and the long silences end in exact zeros.
        EXPECT_GT (output.audio.getRMSLevel (0, n / 2, (int) (0.5 * c.rate)), 1.0e-3f) << where;
        EXPECT_GT (output.audio.getRMSLevel (0, n / 2 + (int) (0.2 * c.rate), (int) (0.2 * c.rate)), 1.0e-5f) << where;
        EXPECT_EQ (output.audio.getMagnitude (0, n / 2 - 1000, 1000), 0.0f) << where;
        EXPECT_EQ (output.audio.getMagnitude (0, n - 1000, 1000), 0.0f) << where;

        // The sections slept through a good part of each silence.
        const auto second = (uint64_t) (0.5 * c.rate);
        EXPECT_GT (output.masterCompressorSkipped, second) << where;
        EXPECT_GT (output.masterFilterSkipped, second) << where;
        EXPECT_GT (output.masterCrusherSkipped, second) << where;
        EXPECT_GT (output.driveSkipped, second) << where;
        EXPECT_EQ (expected.masterCompressorSkipped + expected.masterFilterSkipped + expected.masterCrusherSkipped + expected.driveSkipped, 0u) << where;
    }
}
