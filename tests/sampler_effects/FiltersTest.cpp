/*
 * Checks the filters, the crusher and the compressor by comparing them with independent
 * references: closed-form designs, one-channel runs, a sample-by-sample model and JUCE's own
 * compressor. A Biquad goes through the same call order throughout: sample rate and parameters
 * first, then updateCoefficients, then process, which overwrites its buffer. Long signals are cut
 * into blocks through views onto one buffer, so state has to survive from call to call.
 * Comparisons are exact where two paths should do the same arithmetic, and use tolerances where a
 * result is held against theory.
 */
#include "support/TestSupport.h"

#include "sampler/filters/Biquad.h"
#include "sampler/filters/Decimator.h"
#include "sampler/filters/Dynamics.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

using namespace Kelvra::Audio::Filters;

namespace
{
class Filters : public Kelvra::Testing::Test
{
};

// |H(e^jw)| of a design b0, b1, b2, a1, a2 at `frequency`.
double magnitudeAt (const std::vector<float>& c, double frequency, double sampleRate)
{
    // z1 is a delay of one sample. At frequency 0 it is 1, so the gain becomes (b0 + b1 + b2) / (1
    // + a1 + a2); at half the sample rate it is -1 and the odd terms change sign.
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    const auto num = (double) c[0] + (double) c[1] * z1 + (double) c[2] * z2;
    // The leading 1 stands for a0, by which the design is already divided. a1 and a2 enter with a
    // plus sign, so a filter storing them negated would fail here.
    const auto den = 1.0 + (double) c[3] * z1 + (double) c[4] * z2;
    return std::abs (num / den);
}

// Takes a new filter through the setters and one update. The coefficients are returned by value
// because the filter itself is gone when the function returns.
std::vector<float> designed (uint32_t type, double rate, float frequency, float q, float gain)
{
    Biquad filter (type);
    filter.setSampleRate (rate);
    filter.setParameters (frequency, q, gain);
    filter.updateCoefficients();
    return filter.getCoefficients();
}

// The channels carry the same samples. The phase is computed in double from the sample index, not
// accumulated, so long buffers do not drift in frequency.
juce::AudioBuffer<float> sine (int channels, int length, double frequency, double rate, float amplitude = 1.0f)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
    return buffer;
}

// A float's bit pattern: tells apart what == does not (signed zeros, non-numbers).
uint32_t bitsOf (float x)
{
    // Copying the bytes is the defined way to read a float's bits; reading it through a uint32_t
    // pointer would break the aliasing rules.
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// Largest absolute value from `start` to the end of the channel, which lets a caller leave out the
// part where a filter is still settling.
float peakOf (const juce::AudioBuffer<float>& buffer, int channel, int start)
{
    return buffer.getMagnitude (channel, start, buffer.getNumSamples() - start);
}
} // namespace

TEST_F (Filters, TangentDesignsMatchTheBilinearTransformOfTheAnalogPrototypes)
{
    // 1 kHz at 48 kHz, written in the bilinear form with K = tan (pi f / fs), in double precision.
    const double fs = 48000.0, f = 1000.0, Q = 0.7071;
    // With these values K is about 0.0655 and d about 1.0970, so the low-pass b0, K * K / d, comes
    // to about 0.0039.
    const auto K = std::tan (juce::MathConstants<double>::pi * f / fs);
    const auto d = K * K + K / Q + 1.0;
    const auto a1 = 2.0 * (K * K - 1.0) / d, a2 = (K * K - K / Q + 1.0) / d;

    struct Case
    {
        uint32_t type;
        std::vector<double> expected;
    };

    // The terms are divided by d, which makes a0 equal to 1. The five designs share a1 and a2 and
    // differ only in their numerators; the all-pass has the denominator's coefficients in reverse
    // order, which gives it unit gain at any frequency.
    const std::vector<Case> cases {
        { Biquad::lowPass, { K * K / d, 2.0 * K * K / d, K * K / d, a1, a2 } },
        { Biquad::highPass, { 1.0 / d, -2.0 / d, 1.0 / d, a1, a2 } },
        { Biquad::bandPass, { K / Q / d, 0.0, -K / Q / d, a1, a2 } },
        { Biquad::notch, { (1.0 + K * K) / d, a1, (1.0 + K * K) / d, a1, a2 } },
        { Biquad::allPass, { a2, a1, 1.0, a1, a2 } },
    };

    for (const auto& c : cases)
    {
        const auto coefficients = designed (c.type, fs, (float) f, (float) Q, 1.0f);
        // An assertion that ends the test, since the loop below indexes five coefficients and
        // would read past a shorter vector.
        ASSERT_EQ (coefficients.size(), 5u) << "type " << c.type;

        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (coefficients[i], c.expected[i], 2.0e-6) << "type " << c.type << ", coefficient " << i;
    }

    // The low-pass passes DC, is 3 dB down at its corner and keeps little of 10 kHz.
    const auto lowPass = designed (Biquad::lowPass, fs, (float) f, (float) Q, 1.0f);
    EXPECT_NEAR (magnitudeAt (lowPass, 0.0, fs), 1.0, 1.0e-4);
    // At the corner the gain of this low-pass equals Q, and 20 log10 (0.7071) is -3.01 dB.
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (lowPass, f, fs)), -3.01, 0.02);
    EXPECT_LT (magnitudeAt (lowPass, 10000.0, fs), 0.02);
}

TEST_F (Filters, ShelfAndPeakDesignsReachTheLinearGainWhereTheyShouldAndFloorTheFrequencyAt2Hz)
{
    const double fs = 44100.0;
    const float gain = 4.0f; // linear: the square root is the cookbook's A

    // A shelf is measured at both ends of the spectrum, DC and half the sample rate: one end must
    // show the full gain of 4, the other must stay at 1. The peak shows 4 at its centre and 1 at
    // DC.
    EXPECT_NEAR (magnitudeAt (designed (Biquad::lowShelf, fs, 500.0f, 0.7f, gain), 0.0, fs), 4.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (designed (Biquad::lowShelf, fs, 500.0f, 0.7f, gain), fs / 2, fs), 1.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (designed (Biquad::highShelf, fs, 500.0f, 0.7f, gain), fs / 2, fs), 4.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (designed (Biquad::highShelf, fs, 500.0f, 0.7f, gain), 0.0, fs), 1.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (designed (Biquad::peak, fs, 2000.0f, 2.0f, gain), 2000.0, fs), 4.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (designed (Biquad::peak, fs, 2000.0f, 2.0f, gain), 0.0, fs), 1.0, 1.0e-3);

    // Vectors compare element by element and exactly, so 0.5 Hz must give the very design of 2 Hz
    // for the peak. The high-pass has no such floor, and its two designs must differ.
    EXPECT_EQ (designed (Biquad::peak, fs, 0.5f, 1.0f, gain), designed (Biquad::peak, fs, 2.0f, 1.0f, gain));
    EXPECT_NE (designed (Biquad::highPass, fs, 0.5f, 1.0f, gain), designed (Biquad::highPass, fs, 2.0f, 1.0f, gain));
}

TEST_F (Filters, DesignIsRecomputedOnlyWhenSomethingChangedAndAnUnknownTypeKeepsTheLastOne)
{
    // A new filter starts dirty, so the first update computes a design even if no setter has been
    // called.
    Biquad filter (Biquad::lowPass);
    EXPECT_TRUE (filter.isDirty());
    filter.setSampleRate (48000.0);
    filter.setParameters (1000.0f, 0.5f, 1.0f);
    filter.updateCoefficients();
    EXPECT_FALSE (filter.isDirty());

    // Setting the values already in place must not mark the filter dirty. Callers can therefore
    // repeat the setters before each block without paying for a redesign.
    filter.setParameters (1000.0f, 0.5f, 1.0f);
    filter.setSampleRate (48000.0);
    filter.setType (Biquad::lowPass);
    EXPECT_FALSE (filter.isDirty());

    // `auto` makes a copy here. A reference would follow the filter's own vector and make the
    // comparison below compare it with itself.
    const auto before = filter.getCoefficients();
    // The type and the frequency both change, yet the coefficients must stay as they were. The
    // update still clears the dirty flag, so an unknown type does not trigger a new attempt at
    // each block.
    filter.setType (42);
    filter.setParameters (3000.0f, 0.5f, 1.0f);
    filter.updateCoefficients();
    EXPECT_FALSE (filter.isDirty());
    EXPECT_EQ (filter.getCoefficients(), before);
}

TEST_F (Filters, LowPassFiltersSignalsTheSameWhateverTheBlockSizeAndKeepsItsStateAcrossRedesigns)
{
    // The buffer comes in by value, so the caller's signal stays intact for the next block size,
    // and each call starts with a new filter at rest.
    const auto filtered = [] (juce::AudioBuffer<float> buffer, double rate, int blockSize) {
        Biquad filter (Biquad::lowPass);
        filter.setSampleRate (rate);
        filter.setParameters (1000.0f, 0.7071f, 1.0f);

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, buffer.getNumSamples() - start);
            // The view copies no samples: it points into `buffer`, so process writes the result
            // straight there. The last block is shortened to what is left: 22050 samples in blocks
            // of 4096 end with one of 1570.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
            filter.updateCoefficients();
            filter.process (view);
        }
        return buffer;
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Half a second of signal. Peaks are taken from its second half only, after the transient
        // of the sine's start has died away.
        const auto length = (int) rate / 2;
        const auto low = sine (2, length, 100.0, rate);
        const auto high = sine (2, length, 12000.0, rate);
        const auto lowWhole = filtered (low, rate, length);

        // Blocks of one sample make the filter carry its state over at every sample; 441 does not
        // divide evenly into powers of two, and 4096 leaves a short last block.
        for (const auto blockSize : { 1, 64, 441, 4096 })
        {
            const auto lowOut = filtered (low, rate, blockSize);
            const auto highOut = filtered (high, rate, blockSize);

            for (int c = 0; c < 2; ++c)
            {
                // 100 Hz lies a decade below the 1 kHz corner and passes almost untouched. 12 kHz
                // should come out at roughly 0.004 to 0.006 at these rates, well under the limit
                // of 0.02.
                EXPECT_NEAR (peakOf (lowOut, c, length / 2), 1.0f, 0.01f) << rate << " Hz, block " << blockSize;
                EXPECT_LT (peakOf (highOut, c, length / 2), 0.02f) << rate << " Hz, block " << blockSize;

                for (int i = 0; i < length; ++i)
                    ASSERT_NEAR (lowOut.getSample (c, i), lowWhole.getSample (c, i), 1.0e-6f) << rate << " Hz, block " << blockSize;
            }
        }
    }

    // A new frequency of the same type keeps the running state: the output stays continuous.
    Biquad filter (Biquad::lowPass);
    filter.setSampleRate (48000.0);
    filter.setParameters (1000.0f, 0.7071f, 1.0f);
    filter.updateCoefficients();
    juce::AudioBuffer<float> dc (1, 4800);
    dc.clear();
    for (int i = 0; i < dc.getNumSamples(); ++i)
        dc.setSample (0, i, 1.0f);
    filter.process (dc);
    EXPECT_NE (filter.getChannel (0).state[0], 0.0f);

    filter.setParameters (2000.0f, 0.7071f, 1.0f);
    filter.updateCoefficients();
    // A block of one sample shows the first output after the redesign, before a filter that had
    // lost its state could have settled again.
    juce::AudioBuffer<float> more (1, 1);
    more.setSample (0, 0, 1.0f);
    filter.process (more);
    EXPECT_NEAR (more.getSample (0, 0), 1.0f, 0.02f); // a cleared state would give b0, about 0.015
}

// The loop over types counts from lowPass to peak, so it relies on these constants being
// consecutive; a design numbered after peak would not be covered.
TEST_F (Filters, StereoFilteringGivesEachChannelExactlyWhatFilteringItAloneGives)
{
    // Both channels are filtered in one loop; each must come out as a one-channel filter makes it,
    // for every design, across block sizes and a redesign in the middle.
    for (uint32_t type = Biquad::lowPass; type <= Biquad::peak; ++type)
    {
        for (const auto blockSize : { 1, 64, 441 })
        {
            const auto rate = 48000.0;
            // Seeded with the type, so a design gets the same noise at each block size and a
            // failure can be repeated.
            juce::Random random ((int) type);
            juce::AudioBuffer<float> stereo (2, 4800);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < stereo.getNumSamples(); ++i)
                    stereo.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

            // The mono copies must be taken before the loop starts, because process overwrites the
            // stereo buffer.
            std::array<juce::AudioBuffer<float>, 2> alone;
            Biquad both (type);
            std::array<Biquad, 2> single { Biquad (type), Biquad (type) };

            for (int c = 0; c < 2; ++c)
            {
                alone[(size_t) c].setSize (1, stereo.getNumSamples());
                alone[(size_t) c].copyFrom (0, 0, stereo, c, 0, stereo.getNumSamples());
            }

            for (auto* filter : { &both, &single[0], &single[1] })
                filter->setSampleRate (rate);

            for (int start = 0; start < stereo.getNumSamples(); start += blockSize)
            {
                const auto n = std::min (blockSize, stereo.getNumSamples() - start);
                // The redesign falls on the first block that starts at or after the middle. With
                // blocks of 441 the one at 2205 still uses 700 Hz and the one at 2646 is the first
                // at 3000 Hz. The three filters switch at the same sample, or the exact comparison
                // would fail.
                const auto frequency = start < stereo.getNumSamples() / 2 ? 700.0f : 3000.0f;

                for (auto* filter : { &both, &single[0], &single[1] })
                {
                    filter->setParameters (frequency, 0.8f, 2.0f);
                    filter->updateCoefficients();
                }

                juce::AudioBuffer<float> view (stereo.getArrayOfWritePointers(), 2, start, n);
                both.process (view);

                for (size_t c = 0; c < 2; ++c)
                {
                    juce::AudioBuffer<float> one (alone[c].getArrayOfWritePointers(), 1, start, n);
                    single[c].process (one);
                }
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < stereo.getNumSamples(); ++i)
                    ASSERT_EQ (stereo.getSample (c, i), alone[(size_t) c].getSample (0, i)) << "type " << type << ", block " << blockSize << ", channel " << c << ", sample " << i;
        }
    }
}

TEST_F (Filters, TwoFiltersRunTogetherGiveExactlyWhatEachGivesAlone)
{
    // Two stereo filters in one pass (four channels side by side): each must come out bit for bit
    // as it does alone, whatever the designs, block sizes and redesigns, and when one of them meets
    // silence at rest and skips it while the other works.
    struct Case
    {
        uint32_t typeA, typeB;
        float frequencyA, frequencyB;
    };

    for (const auto& c : { Case { Biquad::highPass, Biquad::highPass, 120.0f, 2000.0f }, Case { Biquad::lowPass, Biquad::peak, 700.0f, 3000.0f },
                           Case { Biquad::bandPass, Biquad::highShelf, 5000.0f, 80.0f } })
    {
        for (const auto blockSize : { 1, 3, 64, 441 })
        {
            SCOPED_TRACE ("types " + std::to_string (c.typeA) + " and " + std::to_string (c.typeB) + ", blocks of " + std::to_string (blockSize));
            juce::Random random (7);
            std::array<juce::AudioBuffer<float>, 2> input;

            for (auto& buffer : input)
            {
                buffer.setSize (2, 9600);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
            }

            // The second filter's input falls silent for good after a third of the run.
            for (int ch = 0; ch < 2; ++ch)
                input[1].clear (ch, 3200, 6400);

            // Two deep copies of the same input, since both runs work in place.
            auto paired = input;
            auto alone = input;
            std::array<Biquad, 2> pair { Biquad (c.typeA), Biquad (c.typeB) };
            std::array<Biquad, 2> single { Biquad (c.typeA), Biquad (c.typeB) };

            for (auto* filter : { &pair[0], &pair[1], &single[0], &single[1] })
                filter->setSampleRate (48000.0);

            for (int start = 0; start < 9600; start += blockSize)
            {
                const auto n = std::min (blockSize, 9600 - start);
                // The choice is made per block, so both runs are redesigned at the same sample.
                // For the first case the frequencies move from 120 and 2000 Hz to 180 and 3000 Hz.
                const auto scale = start < 4800 ? 1.0f : 1.5f; // a redesign halfway

                for (auto* filters : { &pair, &single })
                {
                    (*filters)[0].setParameters (c.frequencyA * scale, 0.5f, 2.0f);
                    (*filters)[1].setParameters (c.frequencyB * scale, 0.8f, 0.5f);
                    (*filters)[0].updateCoefficients();
                    (*filters)[1].updateCoefficients();
                }

                juce::AudioBuffer<float> a (paired[0].getArrayOfWritePointers(), 2, start, n);
                juce::AudioBuffer<float> b (paired[1].getArrayOfWritePointers(), 2, start, n);
                // Each filter keeps its own buffer and state in the joint call; the two views
                // cover the same range of n samples.
                Biquad::processPair (pair[0], a, pair[1], b);

                juce::AudioBuffer<float> aAlone (alone[0].getArrayOfWritePointers(), 2, start, n);
                juce::AudioBuffer<float> bAlone (alone[1].getArrayOfWritePointers(), 2, start, n);
                single[0].process (aAlone);
                single[1].process (bAlone);
            }

            // Pairing must not change when the second filter skips silence, so the counts have to
            // agree as well as the samples.
            EXPECT_EQ (pair[1].getNumSamplesSkipped(), single[1].getNumSamplesSkipped());

            if (c.typeB == Biquad::highPass) // its tail snaps to rest well within the run
                EXPECT_GT (single[1].getNumSamplesSkipped(), 0u);

            // Bit patterns are compared because == would accept -0.0 for 0.0, a difference that a
            // skipped stretch could otherwise hide.
            for (size_t f = 0; f < 2; ++f)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 9600; ++i)
                        ASSERT_EQ (bitsOf (paired[f].getSample (ch, i)), bitsOf (alone[f].getSample (ch, i))) << "filter " << f << ", channel " << ch << ", sample " << i;
        }
    }
}

TEST_F (Filters, FreshFilterRunsAtOrderTwoFromSilenceAndTinyStatesSnapToZero)
{
    Biquad filter (Biquad::highPass);
    // An unused filter reports order 3; the first process call brings it to 2, with two state
    // values per channel, as checked below.
    EXPECT_EQ (filter.getChannel (0).order, 3);
    filter.setSampleRate (44100.0);
    filter.setParameters (380.0f, 0.5f, 1.0f);
    filter.updateCoefficients();

    juce::AudioBuffer<float> buffer (2, 4410);
    buffer.clear();
    // Single impulses a factor of a million apart: the tails start at very different sizes, and
    // both must reach exact zero within the 0.1 s block.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0e-6f);
    filter.process (buffer);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (filter.getChannel (c).order, 2);
        ASSERT_EQ (filter.getChannel (c).state.size(), 2u);
        // The decay is long over by the end of the block: the states read back as exactly zero.
        EXPECT_EQ (filter.getChannel (c).state[0], 0.0f);
        EXPECT_EQ (filter.getChannel (c).state[1], 0.0f);
    }

    // With nothing in the state, the first output for an input of 1 is b0 alone. Any leftover
    // state would show up here.
    EXPECT_NEAR (buffer.getSample (0, 0), filter.getCoefficients()[0], 1.0e-7f);
}

TEST_F (Filters, CrusherAmountSetsTheHoldFactorAndBitDepth)
{
    struct Case
    {
        float amount;
        int factor, bits;
    };

    // The hold factor runs from 1 to 64 and the depth from 16 down to 3 bits. At 0.25 only the
    // depth has changed, with the factor still 1. Amounts outside 0 to 1 act as the nearest end:
    // -1 as 0, and 2 as 1.
    for (const auto& c : { Case { 0.0f, 1, 16 }, Case { 0.25f, 1, 7 }, Case { 0.64f, 5, 3 }, Case { 0.75f, 12, 3 },
                           Case { 1.0f, 64, 3 }, Case { -1.0f, 1, 16 }, Case { 2.0f, 64, 3 } })
    {
        EXPECT_EQ (Decimator::getFactor (c.amount), c.factor) << "amount " << c.amount;
        EXPECT_EQ (Decimator::getBits (c.amount), c.bits) << "amount " << c.amount;
    }
}

TEST_F (Filters, CrusherAtZeroLeavesTheSignalAloneAndOtherwiseHoldsAndQuantisesAcrossBlocks)
{
    Decimator crusher;
    crusher.prepare (2);

    auto original = sine (2, 1000, 440.0, 48000.0, 0.9f);
    auto buffer = original;
    crusher.process (buffer, 0.0f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));

    // Factor 5 and 3 bits, fed in blocks of 7 and 3 samples so that holds cross block edges.
    crusher.prepare (2);
    // The buffer still equals `original`, as just asserted, so it can serve as input again. The
    // prepare call above restarts the hold, and the checks below count on holds beginning at
    // sample 0.
    int start = 0;
    for (int k = 0; start < buffer.getNumSamples(); ++k)
    {
        // Blocks end at 7, 10, 17, 20 and so on. The hold that begins at sample 5 lasts to sample
        // 9 and so spans the edge at 7.
        const auto n = std::min (k % 2 == 0 ? 7 : 3, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
        crusher.process (view, 0.64f);
        start += n;
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            // i - i % 5 is the sample where the hold began: sample 13 must repeat sample 10.
            EXPECT_EQ (x, buffer.getSample (c, i - i % 5)) << "sample " << i;
            // 3 bits: every output is one of the steps -1, -0.75, ..., 1.
            EXPECT_FLOAT_EQ (x * 4.0f, std::round (x * 4.0f)) << "sample " << i;
            // The held input is mapped from -1..1 to 0..8, rounded and mapped back. An input of
            // 0.3 gives 5.2, rounds to 5 and comes out as 0.25.
            const auto expected = (float) juce::roundToInt ((original.getSample (c, i - i % 5) * 0.5f + 0.5f) * 8.0f) * 2.0f / 8.0f - 1.0f;
            EXPECT_EQ (x, expected) << "sample " << i;
        }
    }
}

// The crusher's arithmetic one sample at a time, as a reference: sample and hold on a running
// counter, then each sample rounded to the nearest of 2^bits + 1 steps.
struct ReferenceCrusher
{
    // Lives on between process calls, so a hold begun in one block continues in the next. `held`
    // keeps the input before rounding.
    struct Channel
    {
        float held = 0.0f;
        int counter = 0;
    };

    // Works in place and accepts at most two channels, as many as there are entries in `channels`.
    // The hold comes before the rounding, so repeated samples are rounded from the same value.
    void process (juce::AudioBuffer<float>& buffer, int factor, int bits)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto& channel = channels[(size_t) c];
            auto* x = buffer.getWritePointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (factor >= 2)
                {
                    // With a factor of 5 the counter takes a new sample at 0, repeats it at 1 to 4
                    // and, having reached 5, wraps here before the next sample is handled. Using
                    // >= also restarts a count left above a factor that has since become smaller.
                    if (channel.counter >= factor)
                        channel.counter = 0;

                    if (channel.counter == 0)
                        channel.held = x[i];
                    else
                        x[i] = channel.held;

                    ++channel.counter;
                }

                // At 16 bits samples pass through untouched, without even a rounding to 16-bit
                // steps.
                if (bits <= 15)
                {
                    // 3 bits give 8 steps and so 9 possible levels between -1 and 1, both ends
                    // included. Input beyond full scale is not clipped and lands on steps outside
                    // that range.
                    const auto steps = (float) (1 << bits);
                    x[i] = (float) juce::roundToInt ((x[i] * 0.5f + 0.5f) * steps) * 2.0f / steps - 1.0f;
                }
            }
        }
    }

    std::array<Channel, 2> channels {};
};

TEST_F (Filters, CrusherGivesItsSampleBySampleArithmeticBitForBitAcrossBlocksAndOddValues)
{
    // Noise over the whole range a voice can feed it, with exact ties of the rounding, values far
    // beyond full scale, infinities and non-numbers among them.
    juce::AudioBuffer<float> input (2, 997);
    // The length of 997 is prime, so every block size here except 1 ends with a shorter block. The
    // fixed seed keeps failures repeatable.
    juce::Random random (5);

    // Samples 7, 57, 107 and so on are drawn from -64 to 64, the others from -1.2 to 1.2.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (i % 50 == 7 ? 64.0f : 1.2f));

    input.setSample (0, 11, 0.5f / 8.0f - 0.5f); // halfway between two 3-bit steps
    input.setSample (1, 12, 1.5f / 16.0f - 0.5f);
    // Scaled by even 8 steps, this value no longer fits a 32-bit integer. For such input, as for
    // the infinity and the NaN, the test asks only for the same bits as the reference; a NaN would
    // never compare equal with ==.
    input.setSample (0, 100, 3.0e9f);
    input.setSample (1, 101, -std::numeric_limits<float>::infinity());
    input.setSample (0, 102, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 300, 1.0e-40f);

    // These amounts cover the crusher's separate paths: 0 changes nothing, 0.25 only rounds, and
    // 0.64 both holds and rounds.
    for (const auto amount : { 0.0f, 0.25f, 0.3f, 0.5f, 0.64f, 0.9f, 1.0f })
    {
        for (const auto blockSize : { 1, 3, 7, 64, 512 })
        {
            SCOPED_TRACE ("amount " + std::to_string (amount) + ", blocks of " + std::to_string (blockSize));
            Decimator crusher;
            crusher.prepare (2);
            // The reference handles silence like any other input, so skipping is switched off to
            // have both do the same work.
            crusher.setSkipsSilence (false);
            ReferenceCrusher reference;
            auto crushed = input;
            auto expected = input;

            for (int start = 0; start < input.getNumSamples(); start += blockSize)
            {
                const auto n = std::min (blockSize, input.getNumSamples() - start);
                juce::AudioBuffer<float> view (crushed.getArrayOfWritePointers(), 2, start, n);
                juce::AudioBuffer<float> referenceView (expected.getArrayOfWritePointers(), 2, start, n);
                crusher.process (view, amount);
                // The factor and depth come from Decimator itself, which leaves only the
                // arithmetic under test here; the mapping from the amount has its own test above.
                reference.process (referenceView, Decimator::getFactor (amount), Decimator::getBits (amount));
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (bitsOf (crushed.getSample (c, i)), bitsOf (expected.getSample (c, i))) << "channel " << c << ", sample " << i;
        }
    }
}

TEST_F (Filters, CompressorCoreGivesJucesCompressorsOutputValueForValue)
{
    // Noise bursts loud enough to cross every threshold, quiet stretches and silence, in blocks of
    // several sizes, with the threshold and ratio changing between blocks (as the amount glides)
    // and the envelopes cleared once on the way, for one, two and three channels.
    struct Case
    {
        double rate;
        int channels, blockSize;
    };

    // The three-channel case runs in blocks of one sample, so the settings change at every sample
    // there; 333 leaves a short last block.
    for (const auto& c : { Case { 44100.0, 2, 512 }, Case { 48000.0, 2, 64 }, Case { 96000.0, 1, 333 }, Case { 48000.0, 3, 1 } })
    {
        Dynamics ours;
        ours.prepare (c.channels, c.rate, c.blockSize);
        juce::dsp::Compressor<float> juces;
        // The reference takes its times from Dynamics' own constants. With any other attack or
        // release the two envelopes would part and the exact comparison fail.
        juces.setAttack (Dynamics::attackMs);
        juces.setRelease (Dynamics::releaseMs);
        juces.prepare ({ c.rate, (juce::uint32) c.blockSize, (juce::uint32) c.channels });

        juce::Random random (7);
        const auto length = (int) (0.5 * c.rate);
        juce::AudioBuffer<float> input (c.channels, length);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
            {
                // Stretches of an eighth of the signal cycle through loud, quiet and silent, so
                // stretches 0, 3 and 6 are loud. At 44.1 kHz a stretch is 2756 samples, and the
                // two left over at the end count as a ninth, silent one.
                const auto burst = (i / (length / 8)) % 3;
                const auto level = burst == 0 ? 1.5f : burst == 1 ? 0.05f : 0.0f;
                input.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
            }

        auto expected = input, actual = input;
        int block = 0;

        for (int start = 0; start < length; start += c.blockSize, ++block)
        {
            const auto n = std::min (c.blockSize, length - start);
            // Swings between 0 and 1, which moves the threshold between 0 and -40 dB and the ratio
            // between 1 and 10. Block 0 has an amount of 0.5, hence -20 dB and 5.5.
            const auto amount = 0.5f + 0.5f * std::sin (0.01f * (float) block);
            const auto thresholdDb = -40.0f * amount, ratio = 1.0f + 9.0f * amount;

            // True for exactly one block, the one holding the middle sample. Both compressors are
            // cleared before that block: at 44.1 kHz in blocks of 512, just before sample 10752.
            if (start <= length / 2 && start + n > length / 2)
            {
                ours.reset();
                juces.reset();
            }

            juce::AudioBuffer<float> ourBlock (actual.getArrayOfWritePointers(), c.channels, start, n);
            ours.process (ourBlock, thresholdDb, ratio);

            // Dynamics takes threshold and ratio with the call, while JUCE's compressor keeps them
            // as settings, so they must be set before its process call.
            juces.setThreshold (thresholdDb);
            juces.setRatio (ratio);
            juce::dsp::AudioBlock<float> theirBlock (expected.getArrayOfWritePointers(), (size_t) c.channels, (size_t) start, (size_t) n);
            juces.process (juce::dsp::ProcessContextReplacing<float> (theirBlock));
        }

        // Equality alone would also hold if both left the signal unchanged; the level check after
        // this loop rules that out.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << c.rate << " Hz, block " << c.blockSize << ", channel " << ch << ", sample " << i;

        // The loud bursts were compressed.
        EXPECT_LT (actual.getMagnitude (0, 0, length / 8), input.getMagnitude (0, 0, length / 8));
    }
}

TEST_F (Filters, CompressorPassesQuietSignalsUnchangedAndSettlesLoudOnesOnItsRatio)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        Dynamics dynamics;
        dynamics.prepare (2, rate, 512);

        // An amplitude of 0.1 is -20 dB, below the -6 dB threshold, so the output must equal the
        // input exactly. The buffer has three channels although only two were prepared.
        auto quiet = sine (3, 2048, 200.0, rate, 0.1f);
        const auto original = quiet;
        dynamics.process (quiet, -6.0f, 4.0f);

        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < quiet.getNumSamples(); ++i)
                ASSERT_EQ (quiet.getSample (c, i), original.getSample (c, i));

        // A steady level of 1 over a threshold of -20 dB at 4:1 settles at 10^(-15/20).
        juce::AudioBuffer<float> loud (3, (int) rate);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < loud.getNumSamples(); ++i)
                loud.setSample (c, i, 1.0f);

        // The input is 20 dB over the threshold, and 4:1 leaves 5 dB of that: -15 dB, or about
        // 0.178. One second gives the attack ample time, so the last sample shows the settled
        // level.
        dynamics.process (loud, -20.0f, 4.0f);
        const auto settled = loud.getSample (0, loud.getNumSamples() - 1);
        EXPECT_NEAR (settled, std::pow (10.0f, -15.0f / 20.0f), 1.0e-3f) << rate;
        // Both prepared channels have had identical input since prepare, so they must agree
        // exactly.
        EXPECT_EQ (loud.getSample (1, loud.getNumSamples() - 1), settled);
        // A channel beyond the prepared two is left alone.
        EXPECT_EQ (loud.getSample (2, loud.getNumSamples() - 1), 1.0f);
    }
}
