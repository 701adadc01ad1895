#include "support/TestSupport.h"

#include "sampler/Compressor.h"
#include "sampler/filters/Biquad.h"
#include "sampler/filters/Decimator.h"
#include "sampler/filters/StateVariableFilter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvra::Audio;

namespace
{
class SilentStages : public Kelvra::Testing::Test
{
};

/** One stage under test: processes a block in place and says how many samples it skipped. */
struct Stage
{
    std::function<void (juce::AudioBuffer<float>&)> process;
    std::function<uint64_t()> skipped;
};

/** Makes a stage for a rate and block size, skipping silence or always at work. */
using StageMaker = std::function<Stage (double rate, int blockSize, bool skips)>;

template <typename Filter>
Stage stageOf (std::shared_ptr<Filter> filter, std::function<void (Filter&, juce::AudioBuffer<float>&)> process)
{
    return { [filter, process] (juce::AudioBuffer<float>& b) { process (*filter, b); }, [filter] { return filter->getNumSamplesSkipped(); } };
}

StageMaker biquad (uint32_t type, float frequency, float q, float gain)
{
    return [=] (double rate, int, bool skips) {
        auto filter = std::make_shared<Filters::Biquad> (type);
        filter->setSkipsSilence (skips);
        filter->setSampleRate (rate);
        filter->setParameters (frequency, q, gain);
        filter->updateCoefficients();
        return stageOf<Filters::Biquad> (filter, [] (Filters::Biquad& f, juce::AudioBuffer<float>& b) { f.process (b); });
    };
}

StageMaker stateVariable (int stages, int type, float cutoff, float resonance)
{
    return [=] (double rate, int, bool skips) {
        auto filter = std::make_shared<Filters::StateVariableFilter> (stages, type);
        filter->setSkipsSilence (skips);
        filter->prepare (rate);
        filter->setParameters (cutoff, resonance);
        return stageOf<Filters::StateVariableFilter> (filter, [] (Filters::StateVariableFilter& f, juce::AudioBuffer<float>& b) { f.process (b); });
    };
}

StageMaker crusher (float amount)
{
    return [=] (double, int, bool skips) {
        auto filter = std::make_shared<Filters::Decimator>();
        filter->setSkipsSilence (skips);
        filter->prepare (2);
        return stageOf<Filters::Decimator> (filter, [amount] (Filters::Decimator& f, juce::AudioBuffer<float>& b) { f.process (b, amount); });
    };
}

/** A compressor whose amount moves to `later` after `moveAt` blocks (a glide of its own). */
StageMaker compressor (float amount, float later = -1.0f, int moveAt = 0)
{
    return [=] (double rate, int blockSize, bool skips) {
        auto filter = std::make_shared<Compressor>();
        filter->setSkipsSilence (skips);
        filter->prepare (2, rate, blockSize);
        auto calls = std::make_shared<int> (0);
        return stageOf<Compressor> (filter, [=] (Compressor& f, juce::AudioBuffer<float>& b) {
            f.process (b, later >= 0.0f && (*calls)++ >= moveAt ? later : amount);
        });
    };
}

/** Loud noise, a silence of `longSilence` samples, noise again, a short silence, noise once more
    and the long silence again, in two channels. */
juce::AudioBuffer<float> signal (int longSilence, int shortSilence)
{
    juce::Random random (41);
    std::vector<float> samples;
    const auto addNoise = [&] (int length, float gain) {
        for (int i = 0; i < length; ++i)
            samples.push_back (gain * (2.0f * random.nextFloat() - 1.0f));
    };
    const auto addSilence = [&] (int length) { samples.insert (samples.end(), (size_t) length, 0.0f); };

    addNoise (3001, 2.0f);
    addSilence (longSilence);
    addNoise (777, 0.7f);
    addSilence (shortSilence);
    addNoise (1500, 1.5f);
    addSilence (longSilence);

    juce::AudioBuffer<float> buffer (2, (int) samples.size());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, samples[(size_t) i]);
        buffer.setSample (1, i, -0.5f * samples[(size_t) i]);
    }
    return buffer;
}

/** Runs `input` through the stage in blocks of `blockSize` (a block of 1 sample, then one of 7,
    every tenth call, so that sound starts anywhere within a call). */
juce::AudioBuffer<float> run (Stage& stage, const juce::AudioBuffer<float>& input, int blockSize)
{
    auto output = input;
    int call = 0;

    for (int start = 0; start < output.getNumSamples(); ++call)
    {
        const auto odd = call % 10 == 9 ? 1 : call % 10 == 4 ? 7 : blockSize;
        const auto length = juce::jmin (odd, output.getNumSamples() - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, length);
        stage.process (view);
        start += length;
    }

    return output;
}
} // namespace

// Every stage that a pad strip, an aux bus or the master section runs on silence stops working once
// its input has been silent for longer than it takes its state to come to rest, and what comes out
// (silence while it sleeps, then the first sound after it, started anywhere within a call) is
// sample for sample what the stage always at work gives.
TEST_F (SilentStages, SilenceIsSkippedAndTheNextSoundComesOutAsIfNothingWasSkipped)
{
    // The audio thread flushes denormals to zero: decaying states end at exactly zero.
    const juce::ScopedNoDenormals noDenormals;

    const std::vector<std::pair<std::string, StageMaker>> stages {
        { "high-pass biquad", biquad (Filters::Biquad::highPass, 380.0f, 0.5f, 1.0f) },
        { "low-pass biquad", biquad (Filters::Biquad::lowPass, 6000.0f, 0.3f, 1.0f) },
        { "DC blocker", biquad (Filters::Biquad::highPass, 8.0f, 1.0f, 0.0f) },
        { "peak biquad", biquad (Filters::Biquad::peak, 1000.0f, 4.0f, 4.0f) },
        { "two-stage low-pass", stateVariable (2, Filters::StateVariableFilter::lowPass, 3000.0f, 0.1f) },
        { "resonant band-pass", stateVariable (3, Filters::StateVariableFilter::bandPass, 200.0f, 4.0f) },
        { "crusher", crusher (0.3f) },
        { "crusher holding", crusher (0.9f) },
        { "compressor", compressor (0.5f) },
        { "compressor whose amount glides", compressor (0.4f, 0.9f, 40) },
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Longer than any of these stages needs to come to rest; the short one is not.
        const auto input = signal ((int) (1.5 * rate), 100);

        for (const auto blockSize : { 32, 512, 2048 })
        {
            for (const auto& [name, make] : stages)
            {
                auto alwaysOn = make (rate, blockSize, false);
                auto skipping = make (rate, blockSize, true);
                const auto expected = run (alwaysOn, input, blockSize);
                const auto output = run (skipping, input, blockSize);
                const auto where = name + " at " + std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (blockSize);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < input.getNumSamples(); ++i)
                        ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << where << ", channel " << c << ", sample " << i;

                // It slept through most of both long silences, and their ends are exact zeros.
                EXPECT_GT (skipping.skipped(), (uint64_t) rate) << where;
                EXPECT_EQ (alwaysOn.skipped(), 0u) << where;
                EXPECT_EQ (output.getMagnitude (0, input.getNumSamples() - 1000, 1000), 0.0f) << where;
            }
        }
    }
}
