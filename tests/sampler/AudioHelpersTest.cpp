/*
 * Tests gain ramps, panning, clipping, the arctangent curve, level metering, resampling,
 * interpolated reading and the opening of sound files. Many tests feed in a constant or a sine
 * from the fixture, because the right result can then be worked out by hand: a constant of 1 shows
 * the applied gain itself, and a sine has a known level and pitch. The playhead test instead runs
 * the block-wise reader beside a plain loop and compares bits. The file tests write sounds into
 * the folder from getHome() and read them back.
 */
#include "support/TestSupport.h"

#include "sampler/AudioHelpers.h"
#include "sampler/Interpolation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Kelvra;

namespace
{
class AudioHelpers : public Testing::Test
{
protected:
    static juce::AudioBuffer<float> constant (int channels, int length, float value)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);

        return buffer;
    }

    // The peak is 0.5 in every channel, so the RMS level is 0.5 / sqrt(2), about 0.354, over whole
    // periods.
    static juce::AudioBuffer<float> sine (int channels, int length, double frequency, double rate)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)));

        return buffer;
    }

    // Rising zero crossings per second over the middle of a channel, away from filter settling.
    static double measuredFrequency (const juce::AudioBuffer<float>& buffer, int channel, double rate)
    {
        const auto from = buffer.getNumSamples() / 4, to = 3 * buffer.getNumSamples() / 4;
        int first = -1, last = -1, crossings = 0;

        for (int i = from + 1; i < to; ++i)
        {
            // Taking "below 0, then 0 or above" counts a sample that lies exactly on zero once,
            // not twice.
            if (buffer.getSample (channel, i - 1) < 0.0f && buffer.getSample (channel, i) >= 0.0f)
            {
                // The first crossing only opens the measurement, so crossings counts the whole
                // periods between first and last.
                if (first < 0)
                    first = i;
                else
                    ++crossings;

                last = i;
            }
        }

        // Ten periods over 1000 samples at 44100 Hz give 10 * 44100 / 1000 = 441 Hz. With fewer
        // than two crossings first equals last, and the 0 returned here avoids dividing by zero.
        return crossings == 0 ? 0.0 : crossings * rate / (last - first);
    }

    juce::File writeSound (juce::AudioFormat& format, const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        const auto file = getHome().getChildFile (name);
        auto stream = file.createOutputStream();
        // The writer gets a plain pointer to the stream and owns it only if it was created. Until
        // then the unique_ptr keeps it, so a format that refuses these settings leaks nothing.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

        if (writer == nullptr)
            return {};

        // The writer deletes the stream from here on; without the release it would be deleted
        // twice. The writer itself is destroyed when this method returns, which completes the file
        // before the caller opens it.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }
};

//==============================================================================
TEST_F (AudioHelpers, SmoothedGainPreparesItsRampFromTheRateAboveAHundredthOfAHertz)
{
    // The ramp lasts a tenth of a second: 44100 * 0.1 = 4410 steps.
    for (auto [rate, steps] : { std::pair { 44100.0, 4410 }, { 48000.0, 4800 }, { 96000.0, 9600 }, { 22050.0, 2205 } })
    {
        Audio::SmoothedGain gain;
        gain.prepare (rate);
        juce::AudioBuffer<float> one (1, 1);
        // Sets the target to 1 and takes the first step on the buffer's only sample, which is why
        // the count starts at 1.
        gain.applyTo (one, 1.0f);
        int n = 1;

        while (gain.isSmoothing())
        {
            gain.getNextValue();
            ++n;
        }

        EXPECT_EQ (n, steps) << rate;
    }

    Audio::SmoothedGain unprepared;
    unprepared.jumpTo (0.25f);
    // With a rate of 0 no ramp can be laid out, so the gain set by jumpTo is left for the new
    // target at once instead of gliding from 0.25 to 0.5.
    unprepared.prepare (0.0);
    EXPECT_EQ (unprepared.sampleRate, 0.0);

    auto buffer = constant (1, 4, 1.0f);
    unprepared.applyTo (buffer, 0.5f); // no ramp length: jumps
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 0.5f);
}

TEST_F (AudioHelpers, SmoothedGainRampsToItsTargetAndThenAppliesItConstantly)
{
    // 441 and 4410 divide the ramp evenly, so it ends on a block's edge; with 64 and 512 it ends
    // inside a block, where one call has to apply both the ramp and the constant gain.
    for (auto blockSize : { 1, 64, 441, 512, 4410 })
    {
        SCOPED_TRACE (blockSize);
        Audio::SmoothedGain gain;
        gain.prepare (44100.0);

        std::vector<float> applied;

        // Runs at least one block past the ramp, so applied[4410] exists even with blocks of one
        // sample.
        while ((int) applied.size() < 4410 + blockSize)
        {
            auto block = constant (2, blockSize, 1.0f);
            gain.applyTo (block, 0.5f);

            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_EQ (block.getSample (0, i), block.getSample (1, i));
                applied.push_back (block.getSample (0, i));
            }
        }

        // Step i applies 0.5 * (i + 1) / 4410. The first sample has thus already moved off 0, and
        // index 2204 is step 2205, exactly halfway at 0.25.
        EXPECT_NEAR (applied[0], 0.5f / 4410, 1.0e-6);
        EXPECT_NEAR (applied[2204], 0.25f, 1.0e-4);
        EXPECT_EQ (applied[4409], 0.5f); // exactly the target at the last step
        EXPECT_EQ (applied[4410], 0.5f);

        for (size_t i = 1; i < 4410; ++i)
            ASSERT_GT (applied[i], applied[i - 1]);
    }
}

TEST_F (AudioHelpers, ConstantGainsKeepTheBuffersClearFlagRules)
{
    Audio::SmoothedGain gain;
    gain.prepare (44100.0);

    auto zeroed = constant (2, 16, 0.7f);
    gain.applyTo (zeroed, 0.0f); // the target is 0 already: a constant 0
    EXPECT_EQ (zeroed.getMagnitude (0, 16), 0.0f);
    // The samples are 0 now, but the buffer must not be flagged as cleared for it.
    EXPECT_FALSE (zeroed.hasBeenCleared());

    juce::AudioBuffer<float> clear (2, 16);
    clear.clear();
    Audio::applyConstantGain (clear, 0.5f);
    // JUCE drops this flag when a write pointer is handed out, so a plain loop over the samples
    // would lose it.
    EXPECT_TRUE (clear.hasBeenCleared());

    auto unity = constant (1, 8, 0.3f);
    Audio::applyConstantGain (unity, 1.0f);
    EXPECT_EQ (unity.getSample (0, 7), 0.3f);
}

TEST_F (AudioHelpers, ForEachSampleHandsOutOneSampleViewsWithTheNextGain)
{
    Audio::SmoothedGain gain;
    gain.prepare (10.0); // a ramp of one sample
    // Sets the target without using up a step, so the first value that forEachSample draws is
    // already the end of the ramp.
    gain.value.setTargetValue (1.0f);

    auto buffer = constant (3, 3, 1.0f);
    std::vector<float> values;
    Audio::forEachSample (
        buffer,
        [&] (juce::AudioBuffer<float>& view, float v) {
            EXPECT_EQ (view.getNumChannels(), 3);
            EXPECT_EQ (view.getNumSamples(), 1);
            // The view shares the buffer's memory: a gain of 1 * 2 applied here must show up as 2
            // in the buffer afterwards.
            view.applyGain (v * 2.0f);
            values.push_back (v);
        },
        gain);

    EXPECT_EQ (values, (std::vector<float> { 1.0f, 1.0f, 1.0f }));
    EXPECT_EQ (buffer.getSample (2, 2), 2.0f);
}

TEST_F (AudioHelpers, PanIsEqualPowerOnTheFirstTwoChannels)
{
    // Equal power means that the squares of both gains add up to 1: in the middle 0.7071 squared
    // is 0.5 on either side, where a linear pan would give 0.5 and sound quieter.
    for (auto [position, left, right] : { std::tuple { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.70710677f, 0.70710677f }, { 1.0f, 0.0f, 1.0f } })
    {
        auto buffer = constant (3, 4, 1.0f);
        Audio::panBuffer (buffer, position);
        EXPECT_NEAR (buffer.getSample (0, 3), left, 1.0e-6) << position;
        EXPECT_NEAR (buffer.getSample (1, 3), right, 1.0e-6) << position;
        EXPECT_EQ (buffer.getSample (2, 3), 1.0f);
    }

    auto mono = constant (1, 4, 1.0f);
    Audio::panBuffer (mono, 0.0f);
    EXPECT_EQ (mono.getSample (0, 0), 1.0f);
}

TEST_F (AudioHelpers, ClipperSoftensWithinTheLimitAndNeverExceedsFullScale)
{
    // The input is divided by the limit, held within -1 to 1 and shaped by 1.5x - 0.5x^3. For x =
    // 0.5 that is 0.75 - 0.0625 = 0.6875, and 0.25 under a limit of 0.5 gives the same. The limit
    // therefore maps to full scale, not to itself.
    for (auto [limit, in, out] : { std::tuple { 1.0f, 1.0f, 1.0f },
                                   { 1.0f, 0.5f, 0.6875f },
                                   { 1.0f, 2.0f, 1.0f },
                                   { 1.0f, -3.0f, -1.0f },
                                   { 0.5f, 0.25f, 0.6875f },
                                   { 0.1f, 100.0f, 1.0f } })
    {
        auto buffer = constant (2, 4, in);
        Audio::clipBuffer (buffer, limit);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 2), out) << limit << " " << in;
    }

    auto silent = constant (1, 4, 0.3f);
    // Dividing by a limit of 0 would give infinity. The test asks only for a finite result, not
    // for a certain value.
    Audio::clipBuffer (silent, 0.0f);
    EXPECT_TRUE (std::isfinite (silent.getSample (0, 0)));
}

// The drive curve's arctangent against the library's, over every range its argument is folded
// from, and four lanes at a time exactly as one value at a time.
TEST_F (AudioHelpers, ArctanCurveFollowsTheLibrarysArctangentAndGivesTheSameNumbersInEveryLane)
{
    // The close pairs near 0.4142136 and 2.4142136 check both sides of a fold, where a wrong
    // branch or a jump would show. Infinity must come out as pi / 2.
    std::vector<float> values { 0.0f, 1.0e-30f, 1.0e-6f, 0.1f, 0.41421354f, 0.41421357f, 0.5f, 1.0f, 2.4142134f,
                                2.4142137f, 3.0f, 100.0f, 1.0e6f, 1.0e30f, std::numeric_limits<float>::infinity() };

    // 4001 magnitudes from 10^-4 to 10^4, evenly spread on a logarithmic scale; i = 2000 gives 1.
    for (int i = 0; i <= 4000; ++i)
        values.push_back (std::pow (10.0f, -4.0f + (float) i * 0.002f));

    // Loops over a copy, because push_back may move the vector's storage and would invalidate the
    // iterators of a loop over values itself.
    for (const auto magnitude : std::vector<float> (values))
        values.push_back (-magnitude);

    for (const auto x : values)
    {
        const auto expected = std::atan ((double) x);
        // The tolerance is relative, so small results are held to the same precision as large
        // ones. The added 1.0e-37 keeps it above zero where the expected value is 0.
        EXPECT_NEAR (Audio::arctan (x), expected, 2.5e-7 * std::abs (expected) + 1.0e-37) << x;
    }

    EXPECT_TRUE (std::isnan (Audio::arctan (std::numeric_limits<float>::quiet_NaN())));

    // Every length, so each sample is computed in a lane of four and in the one-by-one tail.
    for (const auto length : { 1, 3, 4, 7, 64, 1001 })
    {
        // Length 3 is all tail, 4 is one full group of lanes, 7 is a group and a tail of three,
        // and 1001 is 250 groups and a tail of one.
        std::vector<float> samples (values.begin(), values.begin() + length);
        Audio::applyArctanCurve (samples.data(), length, 0.8f, 0.6f, 0.1f);

        // The order is fixed: scale the input, take the arctangent, scale the result, then
        // subtract the offset. The comparison is exact, so the lanes must round just as the
        // single-value function does.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (samples[(size_t) i], Audio::arctan (values[(size_t) i] * 0.8f) * 0.6f - 0.1f) << length << ", " << i;
    }

    // And in each lane of a block: shifted by one, the values land in other lanes.
    std::vector<float> shifted (values.begin() + 1, values.begin() + 1001);
    // With factors of 1 and an offset of 0 the curve is the bare arctangent. values[4], first in
    // its group above, is now the last one of the group before.
    Audio::applyArctanCurve (shifted.data(), (int) shifted.size(), 1.0f, 1.0f, 0.0f);

    for (size_t i = 0; i < shifted.size(); ++i)
        ASSERT_EQ (shifted[i], Audio::arctan (values[i + 1])) << i;
}

TEST_F (AudioHelpers, MetersStoreTheRootMeanSquareOfEachSide)
{
    Audio::LevelMeter meter;

    // A mono buffer has no right channel, so its level goes to both sides.
    Audio::measureRMS (meter, constant (1, 100, 0.5f));
    EXPECT_FLOAT_EQ (meter.left.get(), 0.5f);
    EXPECT_FLOAT_EQ (meter.right.get(), 0.5f);

    // 48 samples make one period, so the buffer holds 1000 whole periods and the RMS has no error
    // from a cut-off one. Halving the right channel halves its level to about 0.177.
    auto stereo = sine (2, 48000, 1000.0, 48000.0);
    stereo.applyGain (1, 0, 48000, 0.5f);
    Audio::measureRMS (meter, stereo);
    EXPECT_NEAR (meter.left.get(), 0.5f / std::sqrt (2.0f), 1.0e-4);
    EXPECT_NEAR (meter.right.get(), 0.25f / std::sqrt (2.0f), 1.0e-4);

    // The meter still holds the levels of the sine, so an empty buffer must write zeros: neither
    // keep the old values nor divide by a length of 0.
    Audio::measureRMS (meter, juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (meter.left.get(), 0.0f);
    EXPECT_EQ (meter.right.get(), 0.0f);
}

//==============================================================================
TEST_F (AudioHelpers, ResamplingGivesTheConvertedLength)
{
    // The length is length * to / from, with halves rounded to the even number. One sample from
    // 192000 to 48000 Hz would be 0.25 and round to 0, but at least one sample is kept.
    for (auto [length, from, to, expected] : { std::tuple { 48000, 48000.0, 44100.0, 44100 },
                                              { 44100, 44100.0, 48000.0, 48000 },
                                              { 44100, 44100.0, 44100.0, 44100 },
                                              { 1, 192000.0, 48000.0, 1 },
                                              { 3, 88200.0, 44100.0, 2 }, // 1.5 goes to the even 2
                                              { 5, 88200.0, 44100.0, 2 } }) // 2.5 goes to the even 2
    {
        juce::AudioBuffer<float> source (2, length), destination;
        source.clear();
        // The last argument lets the call resize the destination, which starts without channels or
        // samples.
        Audio::resampleBuffer (source, destination, from, to, true);
        EXPECT_EQ (destination.getNumSamples(), expected) << length << " " << from << " " << to;
        EXPECT_EQ (destination.getNumChannels(), 2);
    }
}

TEST_F (AudioHelpers, ResamplingKeepsPitchAndLevelAcrossRates)
{
    for (auto [from, to] : { std::pair { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 22050.0, 96000.0 }, { 96000.0, 44100.0 }, { 44100.0, 88200.0 } })
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to));
        const auto source = sine (2, (int) from / 2, 441.0, from);
        juce::AudioBuffer<float> destination;
        Audio::resampleBuffer (source, destination, from, to, true);

        // Measured at the new rate, so samples that were merely copied would fail: 441 Hz at 44100
        // Hz read as 48000 Hz would be 480 Hz.
        EXPECT_NEAR (measuredFrequency (destination, 1, to), 441.0, 1.0);
        // Despite its name this is a quarter of the length. The level is taken from there over
        // half the buffer, which leaves out both ends, where the filter settles.
        const auto middle = destination.getNumSamples() / 4;
        EXPECT_NEAR (destination.getRMSLevel (0, middle, 2 * middle), 0.5 / std::sqrt (2.0), 0.02);
    }
}

TEST_F (AudioHelpers, ResamplingAtEqualRatesCopies)
{
    const auto source = sine (1, 100, 1000.0, 44100.0);
    juce::AudioBuffer<float> destination (3, 7);
    // At equal rates the destination takes the source's length, although the last argument is
    // false and it was sized to 7 samples.
    Audio::resampleBuffer (source, destination, 44100.0, 44100.0, false);
    ASSERT_EQ (destination.getNumSamples(), 100);
    EXPECT_EQ (destination.getSample (0, 42), source.getSample (0, 42));

    juce::AudioBuffer<float> silent (2, 10);
    silent.clear();
    Audio::resampleBuffer (silent, destination, 44100.0, 44100.0, true);
    // The copy has to carry over the cleared flag as well as the samples.
    EXPECT_TRUE (destination.hasBeenCleared());
}

TEST_F (AudioHelpers, ResamplingWithoutResizeFillsTheDestinationAsSized)
{
    const auto source = constant (1, 1000, 0.25f);
    juce::AudioBuffer<float> destination (1, 200);
    // Half the rate would make 500 samples of the 1000, but false keeps the destination at 200 and
    // only those are filled.
    Audio::resampleBuffer (source, destination, 44100.0, 22050.0, false);
    EXPECT_EQ (destination.getNumSamples(), 200);
    EXPECT_NEAR (destination.getSample (0, 150), 0.25f, 0.01f);
}

//==============================================================================
TEST_F (AudioHelpers, InterpolationNeverReadsPastTheEnd)
{
    // A one-sample sound: there is no second sample to interpolate towards.
    const float one[] = { 0.8f };
    // Positions are fractions of the sound: 0 is the first sample and 1 the end. From 1 on the
    // result is silence, even though a single sample would otherwise hold its value.
    const double positions[] = { 0.0, 0.5, 0.999999, 1.0, 2.0 };
    float out[5] = {};
    Audio::Sampler::readInterpolated (one, 1, positions, out, 5);
    EXPECT_EQ (out[0], 0.8f);
    EXPECT_EQ (out[2], 0.8f);
    EXPECT_EQ (out[3], 0.0f);
    EXPECT_EQ (out[4], 0.0f);

    // The last sample before the end interpolates between the last two values.
    const float ramp[] = { 0.0f, 1.0f, 2.0f, 3.0f };
    // A position is multiplied by the last index, so 0.5 in four samples is 0.5 * 3 = 1.5, halfway
    // between the values 1 and 2. The nextafter call gives the largest double below 1, the last
    // position that still reads.
    const double near[] = { 0.0, 0.5, std::nextafter (1.0, 0.0) };
    float rampOut[3] = {};
    Audio::Sampler::readInterpolated (ramp, 4, near, rampOut, 3);
    EXPECT_FLOAT_EQ (rampOut[0], 0.0f);
    EXPECT_FLOAT_EQ (rampOut[1], 1.5f);
    EXPECT_NEAR (rampOut[2], 3.0f, 1.0e-5);

    // Nothing to read: silence.
    float none[2] = { 9.0f, 9.0f };
    // The 9s show that silence is really written. readInterpolatedAdvancing differs here: without
    // a source it leaves the output as it was, which the next test relies on.
    Audio::Sampler::readInterpolated (nullptr, 0, near, none, 2);
    EXPECT_EQ (none[1], 0.0f);
}

// The playhead as one addition a sample and one read a sample: what the reads must give bit for
// bit, whatever the step (pitch), the source's length, the start and how blocks cut the run.
TEST_F (AudioHelpers, ThePlayheadGivesExactlyWhatOneAdditionAndOneReadASampleGive)
{
    // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal. The result starts at
    // 0 because a float fills only four of its eight bytes.
    const auto bitsOf = [] (auto x) {
        uint64_t bits = 0;
        std::memcpy (&bits, &x, sizeof (x));
        return bits;
    };

    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (3);
    std::vector<float> noise (14400);

    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    const std::vector<float> backwards (noise.rbegin(), noise.rend());
    std::vector<float> quiet (noise);

    for (auto& x : quiet)
        x *= 0.01f;

    struct Case
    {
        int length;
        double start, step;
    };

    const auto ulpAtHalf = std::ldexp (1.0, -53); // the spacing of the doubles in [0.5, 1)
    // Several steps are chosen for how a double rounds. From 0.5, a step of 1.5 spacings is a tie
    // that goes to the even neighbour: two additions land at 2 and then 4 spacings, while start +
    // 2 * step would be 3. A shortcut that multiplies instead of adding would therefore drift away
    // from the loop.
    const Case cases[] = {
        { 14400, 0.0, 1.0 / 14399.0 },                  // the sample's own rate
        { 14400, 0.0, std::pow (2.0, 7.0 / 12.0) / 14400.0 }, // pitched up
        { 14400, 0.0, 0.37 / 14400.0 },                 // pitched down
        { 14400, 0.25, 1.0e-9 },                        // far slower than the source
        { 14400, 0.5, 1.5 * ulpAtHalf },                // a step halfway between two spacings
        { 14400, 0.75, 0.5 * ulpAtHalf },               // half a spacing: ties to even
        { 14400, 0.5, 0.25 * ulpAtHalf },               // below half a spacing: stands still
        { 14400, 0.99, 1.0 / 3000.0 },                  // runs into the end within the block
        { 5, 0.0, 0.0123 },                             // a very short sound
        { 2, 0.1, 0.001 },
        { 1, 0.0, 0.01 },                               // one sample: nothing to interpolate towards
        { 14400, 0.0, 0.6 },                            // steps larger than a binade
        { 14400, 1.0, 0.001 },                          // already at the end
    };

    for (const auto& c : cases)
    {
        for (const auto blockSize : { 1, 3, 7, 64, 256 })
        {
            SCOPED_TRACE ("length " + std::to_string (c.length) + ", start " + std::to_string (c.start) + ", step "
                          + std::to_string (c.step) + ", blocks of " + std::to_string (blockSize));
            // position is moved by the reader and expected by the plain loop below. Both live
            // outside the block loop, so an error at a block's edge is carried on and seen.
            auto position = c.start;
            auto expected = c.start;
            std::vector<double> positions ((size_t) blockSize), unreadPositions ((size_t) blockSize);
            std::vector<float> out ((size_t) blockSize), silent ((size_t) blockSize, 7.0f);

            // Covers more than 1200 samples whatever the block size; blocks of 256 run 5 times,
            // which is 1280.
            for (int block = 0; block < 1200 / blockSize + 1; ++block)
            {
                // Copied before the read below moves position, so both calls start from the same
                // place.
                auto unread = position;
                Audio::Sampler::readInterpolatedAdvancing (noise.data(), c.length, position, c.step, positions.data(), out.data(), blockSize);
                // Without a source the playhead moves the same way and nothing is written.
                Audio::Sampler::readInterpolatedAdvancing (nullptr, 0, unread, c.step, unreadPositions.data(), silent.data(), blockSize);
                ASSERT_EQ (bitsOf (unread), bitsOf (position));
                ASSERT_EQ (silent[0], 7.0f);
                ASSERT_EQ (unreadPositions, positions);

                for (int i = 0; i < blockSize; ++i)
                {
                    // The stored position is the one the sample is read at, before the step is
                    // added.
                    ASSERT_EQ (bitsOf (positions[(size_t) i]), bitsOf (expected)) << "block " << block << ", sample " << i;
                    // interpolateAt takes the last index, not the length, so a one-sample sound
                    // passes 0.
                    const auto read = Audio::Sampler::interpolateAt (noise.data(), c.length - 1, expected);
                    ASSERT_EQ (bitsOf (out[(size_t) i]), bitsOf (read)) << "block " << block << ", sample " << i;

                    // The playhead stops at exactly 1 and stays there: with a step of 0.6 it goes
                    // 0, 0.6, 1, 1. Running past 1 would make the final positions differ.
                    if (expected < 1.0)
                        expected = std::min (expected + c.step, 1.0);
                }

                ASSERT_EQ (bitsOf (position), bitsOf (expected));

                // Several channels read at those positions together: each as read alone.
                const float* sources[] = { noise.data(), backwards.data(), quiet.data() };
                // The three sources hold different data and each has its own output, so a mix-up
                // between channels shows as wrong bits.
                std::vector<float> outs[3] = { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize),
                                               std::vector<float> ((size_t) blockSize) };
                float* destinations[] = { outs[0].data(), outs[1].data(), outs[2].data() };
                Audio::Sampler::readInterpolated (sources, 3, c.length, positions.data(), destinations, blockSize);

                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (bitsOf (outs[k][(size_t) i]), bitsOf (Audio::Sampler::interpolateAt (sources[k], c.length - 1, positions[(size_t) i])))
                            << "channel " << k << ", block " << block << ", sample " << i;
            }
        }
    }
}

//==============================================================================
TEST_F (AudioHelpers, FileReadersOpenEveryFormatByItsExtension)
{
    const auto audio = sine (2, 4410, 441.0, 44100.0);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    for (auto [format, name, bits] : { std::tuple<juce::AudioFormat*, const char*, int> { &wav, "a.wav", 24 },
                                       { &aiff, "a.aiff", 16 },
                                       { &flac, "a.flac", 24 },
                                       { &ogg, "a.ogg", 16 } })
    {
        SCOPED_TRACE (name);
        const auto file = writeSound (*format, name, audio, 44100.0, bits);
        ASSERT_TRUE (file.existsAsFile());

        const auto handle = Audio::Sampler::openFileReader (file);
        ASSERT_NE (handle.reader, nullptr);
        EXPECT_EQ (handle.reader->sampleRate, 44100.0);

        const auto all = Audio::Sampler::readAll (handle);
        EXPECT_EQ (all.getNumChannels(), 2);
        EXPECT_NEAR (all.getNumSamples(), 4410, 4410 / 10); // Ogg pads to its own frames
        // The tolerance is wide because Ogg is lossy, and the same check serves the lossless
        // formats.
        EXPECT_NEAR (all.getSample (1, 1000), audio.getSample (1, 1000), 0.05f);

        // From memory too, without a name to go by.
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto fromMemory = Audio::Sampler::openMemoryReader (bytes.getData(), bytes.getSize());
        ASSERT_NE (fromMemory.reader, nullptr);
        // Compared with the file's reader, not with 4410, since the length an Ogg reader reports
        // may differ from what was written.
        EXPECT_EQ (fromMemory.reader->lengthInSamples, handle.reader->lengthInSamples);
    }
}

TEST_F (AudioHelpers, UnreadableSoundsGiveNoReaderAndAnEmptyBuffer)
{
    const auto text = getHome().getChildFile ("notes.txt");
    text.replaceWithText ("not a sound");
    const auto badWav = getHome().getChildFile ("broken.wav");
    badWav.replaceWithText ("RIFF but not really");

    // Four ways to fail: an extension that is no sound, a sound extension with false contents, a
    // file that does not exist, and an empty File object.
    for (const auto& file : { text, badWav, getHome().getChildFile ("missing.wav"), juce::File() })
    {
        const auto handle = Audio::Sampler::openFileReader (file);
        EXPECT_EQ (handle.reader, nullptr) << file.getFullPathName();
        // readAll must accept a handle without a reader, so callers can read first and check for
        // an empty buffer afterwards.
        const auto all = Audio::Sampler::readAll (handle);
        EXPECT_EQ (all.getNumChannels(), 0);
        EXPECT_EQ (all.getNumSamples(), 0);
    }

    const char garbage[] = "definitely not audio data at all";
    EXPECT_EQ (Audio::Sampler::openMemoryReader (garbage, sizeof (garbage)).reader, nullptr);
    // No data at all must end like bad data, with a null reader.
    EXPECT_EQ (Audio::Sampler::openMemoryReader (nullptr, 0).reader, nullptr);
}
} // namespace
