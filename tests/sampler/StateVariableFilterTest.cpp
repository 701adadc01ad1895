/*
 * Feeds sines and seeded noise through StateVariableFilter and checks coefficients, passbands,
 * stability and the paired path. Helpers build a stereo sine, run it through a filter in place,
 * whole or in slices, and measure the peak of the second half. The filter carries state from one
 * call to the next, so comparisons use separate instances given the same settings and input. Block
 * splitting and pairing are held to exact equality, while levels are checked against ranges.
 */
#include "support/TestSupport.h"

#include "sampler/filters/StateVariableFilter.h"

#include <cmath>

using Kelvra::Audio::Filters::StateVariableFilter;

namespace
{
// Each sample's phase comes from its index in double precision, so no rounding error builds up
// over a long buffer. Both channels get the same full-scale signal.
juce::AudioBuffer<float> sine (double rate, double frequency, int length)
{
    juce::AudioBuffer<float> buffer (2, length);

    for (int i = 0; i < length; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    return buffer;
}

float peakOfSecondHalf (const juce::AudioBuffer<float>& buffer, int channel)
{
    // The first half is left out because it holds the filter's settling. An odd length gives the
    // extra sample to the measured half: 11025 samples skip 5512 and measure 5513.
    const auto half = buffer.getNumSamples() / 2;
    return buffer.getMagnitude (channel, half, buffer.getNumSamples() - half);
}

void processInBlocks (StateVariableFilter& filter, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The view refers to the buffer's own samples, so filtering it writes straight into the
        // buffer. The last view is shortened to what remains: 11025 samples in blocks of 97 end
        // with one of 64.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
        filter.process (view);
    }
}

TEST (StateVariableFilters, CoefficientsFollowCutoffResonanceAndRate)
{
    StateVariableFilter filter;
    // Values before any prepare or setParameters call. This g equals tan(pi * 1000 / 44100), and h
    // follows as 1 / ((10 + g) * g + 1).
    EXPECT_NEAR (filter.getG(), 0.0713587f, 1.0e-6f);
    EXPECT_FLOAT_EQ (filter.getR2(), 10.0f);
    EXPECT_NEAR (filter.getH(), 0.58184f, 1.0e-5f);

    filter.prepare (48000.0);
    filter.setParameters (2000.0f, 0.8f);
    // Computed in float, since EXPECT_FLOAT_EQ allows only a few units of rounding. R2 is the
    // reciprocal of the resonance: 1 / 0.8 = 1.25.
    const auto g = std::tan (juce::MathConstants<float>::pi * 2000.0f / 48000.0f);
    EXPECT_FLOAT_EQ (filter.getG(), g);
    EXPECT_FLOAT_EQ (filter.getR2(), 1.25f);
    EXPECT_FLOAT_EQ (filter.getH(), 1.0f / ((1.25f + g) * g + 1.0f));
}

TEST (StateVariableFilters, EachTypePassesItsBandWhateverTheRateAndBlockSize)
{
    struct Case
    {
        int type;
        double frequency;
        float minimum, maximum; // the steady output peak of a full-scale sine
    };

    // Three stages around 1 kHz with a resonance of 1 (no peak at the cutoff).
    const Case cases[] = {
        { StateVariableFilter::lowPass, 50.0, 0.99f, 1.01f },
        { StateVariableFilter::lowPass, 10000.0, 0.0f, 1.0e-4f },
        { StateVariableFilter::highPass, 50.0, 0.0f, 1.0e-4f },
        { StateVariableFilter::highPass, 15000.0, 0.99f, 1.01f },
        { StateVariableFilter::bandPass, 1000.0, 0.99f, 1.01f },
        { StateVariableFilter::bandPass, 50.0, 0.0f, 0.001f },
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, type " + std::to_string (c.type) + " at " + std::to_string (c.frequency));
            // The cast applies before the division, giving a quarter of a second. Its second half
            // still holds about six periods of the 50 Hz sine, enough to reach the true peak.
            auto whole = sine (rate, c.frequency, (int) rate / 4);
            auto blocks = whole;

            StateVariableFilter one (3, c.type), other (3, c.type);

            for (auto* f : { &one, &other })
            {
                f->prepare (rate);
                f->setParameters (1000.0f, 1.0f);
            }

            one.process (whole);
            processInBlocks (other, blocks, 97);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_GE (peakOfSecondHalf (whole, ch), c.minimum);
                EXPECT_LE (peakOfSecondHalf (whole, ch), c.maximum);
            }

            // Exact equality holds only if the state crosses block borders unchanged. Every 31st
            // sample is enough, as an error in recursive state carries on into later samples.
            for (int i = 0; i < whole.getNumSamples(); i += 31)
                ASSERT_EQ (whole.getSample (1, i), blocks.getSample (1, i)) << i;
        }
    }
}

TEST (StateVariableFilters, ACutoffAboveHalfTheRateStaysStable)
{
    for (const auto rate : { 22050.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        StateVariableFilter filter (3, StateVariableFilter::lowPass);
        filter.prepare (rate);
        // 20 kHz lies above half of both rates, where the plain tangent turns negative: pi * 20000
        // / 22050 is past pi / 2. A positive g shows that the cutoff was limited first.
        filter.setParameters (20000.0f, 0.8f);
        EXPECT_GT (filter.getG(), 0.0f);

        auto buffer = sine (rate, 1000.0, (int) rate);
        filter.process (buffer);

        // Checks the whole second, start included, so slow growth is caught too. A NaN also fails,
        // because it compares false with everything.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_LT (std::abs (buffer.getSample (0, i)), 2.0f) << i;

        EXPECT_NEAR (peakOfSecondHalf (buffer, 0), 1.0f, 0.05f);
    }
}
} // namespace

namespace
{
// Two filters run together in one pass: each must give exactly what it gives run alone, whatever
// the type, stage count, channel counts, block sizes and cutoffs, and across silences that one of
// them sleeps through.
TEST (StateVariableFilters, TwoFiltersRunTogetherGiveExactlyWhatEachGivesAlone)
{
    constexpr int length = 5000;
    juce::Random random (5);
    juce::AudioBuffer<float> input (4, length);

    // Channels 0 and 1 feed filter A, 2 and 3 feed B. Only channel 2 falls silent, for samples
    // 1501 to 3999, so B can sleep when it runs on that channel alone, while A keeps working.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < length; ++i)
            input.setSample (c, i, (c == 2 && i > 1500 && i < 4000) ? 0.0f : random.nextFloat() * 2.0f - 1.0f);

    for (const auto type : { StateVariableFilter::lowPass, StateVariableFilter::bandPass, StateVariableFilter::highPass })
    {
        for (const auto stages : { 1, 3 })
        {
            for (const auto channelsB : { 1, 2 })
            {
                for (const auto blockSize : { 1, 64, 700 })
                {
                    SCOPED_TRACE ("type " + std::to_string (type) + ", " + std::to_string (stages) + " stages, " + std::to_string (channelsB)
                                  + " channels, blocks of " + std::to_string (blockSize));
                    StateVariableFilter pairedA (stages, type), pairedB (stages, type), aloneA (stages, type), aloneB (stages, type);
                    // Deep copies, so each combination starts from the same untouched input. With
                    // one B channel, channel 3 stays unfiltered in both and still compares equal.
                    auto paired = input;
                    auto alone = input;

                    for (auto* filter : { &pairedA, &pairedB, &aloneA, &aloneB })
                        filter->prepare (48000.0);

                    for (int start = 0, block = 0; start < length; start += blockSize, ++block)
                    {
                        const auto n = juce::jmin (blockSize, length - start);
                        // The cutoffs move every block, A upwards from 300 Hz to at most 2250 and
                        // B downwards from 8000 to no less than 5970. With different resonances as
                        // well, coefficients swapped between the pair would change the output.
                        const auto cutoffA = 300.0f + 50.0f * (float) (block % 40);
                        const auto cutoffB = 8000.0f - 70.0f * (float) (block % 30);
                        pairedA.setParameters (cutoffA, 0.7f);
                        aloneA.setParameters (cutoffA, 0.7f);
                        pairedB.setParameters (cutoffB, 2.0f);
                        aloneB.setParameters (cutoffB, 2.0f);

                        juce::AudioBuffer<float> viewA (paired.getArrayOfWritePointers(), 2, start, n);
                        juce::AudioBuffer<float> viewB (paired.getArrayOfWritePointers() + 2, channelsB, start, n);
                        StateVariableFilter::processPair (pairedA, viewA, pairedB, viewB);

                        juce::AudioBuffer<float> oneA (alone.getArrayOfWritePointers(), 2, start, n);
                        juce::AudioBuffer<float> oneB (alone.getArrayOfWritePointers() + 2, channelsB, start, n);
                        aloneA.process (oneA);
                        aloneB.process (oneB);
                    }

                    for (int c = 0; c < 4; ++c)
                        for (int i = 0; i < length; ++i)
                            ASSERT_EQ (paired.getSample (c, i), alone.getSample (c, i)) << "channel " << c << ", sample " << i;

                    // Equal samples alone would not show whether the paired path sleeps, so the
                    // skipped counts must agree too.
                    EXPECT_EQ (pairedB.getNumSamplesSkipped(), aloneB.getNumSamplesSkipped());
                    EXPECT_TRUE (channelsB == 2 || pairedB.getNumSamplesSkipped() > 0); // the silence of its one channel was skipped
                }
            }
        }
    }
}
} // namespace
