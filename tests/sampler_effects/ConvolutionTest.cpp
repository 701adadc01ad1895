#include "support/TestSupport.h"

#include "sampler/convolution/AudioFFT.h"
#include "sampler/convolution/StereoConvolver.h"
#include "sampler/convolution/TwoStageFFTConvolver.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace Kelvra::Audio::Filters;

namespace
{
class Convolution : public Kelvra::Testing::Test
{
};

std::vector<float> noise (size_t length, int seed, float amplitude = 1.0f)
{
    juce::Random random (seed);
    std::vector<float> result (length);
    for (auto& x : result)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

// A decaying noise burst: the shape of a reverb response.
std::vector<float> decayingNoise (size_t length, int seed, float peak = 0.05f)
{
    auto result = noise (length, seed, peak);
    for (size_t i = 0; i < length; ++i)
        result[i] *= (float) std::exp (-3.0 * (double) i / (double) length);
    return result;
}

std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += (double) x[n - k] * (double) h[k];
    return y;
}

// Error energy against the reference's energy, in dB.
double errorDb (const std::vector<float>& actual, const std::vector<double>& reference)
{
    double error = 0.0, energy = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        error += std::pow ((double) actual[i] - reference[i], 2.0);
        energy += reference[i] * reference[i];
    }
    return 10.0 * std::log10 (error / energy + 1.0e-30);
}

// Runs `process` over `input` in calls whose lengths cycle through `pattern`.
template <typename Convolver>
std::vector<float> runInCalls (Convolver& convolver, const std::vector<float>& input, std::vector<size_t> pattern, bool inPlace)
{
    std::vector<float> output (input.size());
    if (inPlace)
        output = input;

    size_t pos = 0;
    for (size_t k = 0; pos < input.size(); ++k)
    {
        const auto n = std::min (pattern[k % pattern.size()], input.size() - pos);
        convolver.process (inPlace ? output.data() + pos : input.data() + pos, output.data() + pos, n);
        pos += n;
    }
    return output;
}
} // namespace

TEST_F (Convolution, RealFFTMatchesTheDefinitionAndInvertsExactly)
{
    // Up to the largest transform the convolvers make (the tail stages' blocks of 65536).
    for (size_t size = 2; size <= 131072; size *= 2)
    {
        const auto x = noise (size, (int) size);
        fftconvolver::SampleBuffer samples (size), spectrum (size + 2), back (size);
        std::copy (x.begin(), x.end(), samples.data());

        audiofft::RealFFT fft;
        fft.init (size);
        fft.fft (samples.data(), spectrum.data());

        // Bins at both ends and across the middle, odd ones among them.
        for (size_t k = 0; k <= size / 2; k += std::max<size_t> (1, size / 16 - 1))
        {
            std::complex<double> expected;
            for (size_t n = 0; n < size; ++n)
                expected += (double) x[n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * (double) (k * n) / (double) size);

            ASSERT_NEAR (spectrum[2 * k], expected.real(), 1.0e-4 * std::sqrt ((double) size)) << size << ", bin " << k;
            ASSERT_NEAR (spectrum[2 * k + 1], expected.imag(), 1.0e-4 * std::sqrt ((double) size)) << size << ", bin " << k;
        }
        EXPECT_EQ (spectrum[1], 0.0f);
        EXPECT_EQ (spectrum[size + 1], 0.0f);

        // The imaginary parts of the first and last bins play no part in the inverse.
        spectrum[1] = 3.0f;
        spectrum[size + 1] = -2.0f;
        fft.ifft (back.data(), spectrum.data());
        for (size_t n = 0; n < size; ++n)
            ASSERT_NEAR (back[n], x[n], 1.0e-6) << size << ", sample " << n;
    }
}

TEST_F (Convolution, SumOfSpectraProductsMatchesTheDefinitionForAnyCountAndSize)
{
    // Bin counts with and without a remainder past the vector width, small and large; counts of
    // none, one, a few and more than the sum takes at once; with and without a last pair added
    // after the sum.
    struct Case
    {
        size_t bins, count;
        bool withLast;
    };

    std::vector<Case> cases;
    for (const size_t bins : { 1u, 5u, 8u, 65u, 513u, 2049u })
        for (const size_t count : { 0u, 1u, 3u, 15u, 40u })
            for (const auto withLast : { false, true })
                cases.push_back ({ bins, count, withLast });

    for (const auto& [bins, count, withLast] : cases)
    {
        const auto pairs = count + (withLast ? 1 : 0);
        std::vector<fftconvolver::Spectrum> a (pairs), b (pairs);
        std::vector<const fftconvolver::Spectrum*> as, bs;

        for (size_t i = 0; i < pairs; ++i)
        {
            for (auto* spectrum : { &a[i], &b[i] })
            {
                spectrum->resize (bins);
                const auto values = noise (2 * bins, (int) (1000 * i + bins + (spectrum == &b[i] ? 500 : 0)));
                std::copy (values.begin(), values.end(), spectrum->values());
            }

            as.push_back (&a[i]);
            bs.push_back (&b[i]);
        }

        fftconvolver::Spectrum result;
        result.resize (bins);
        std::fill (result.values(), result.values() + 2 * bins, 7.0f); // overwritten, not added to

        if (withLast)
            fftconvolver::complexMultiplySum (result, as.data(), bs.data(), count, as.back(), bs.back());
        else
            fftconvolver::complexMultiplySum (result, as.data(), bs.data(), count);

        for (size_t k = 0; k < bins; ++k)
        {
            std::complex<double> expected;
            for (size_t i = 0; i < pairs; ++i)
                expected += std::complex<double> (a[i].values()[2 * k], a[i].values()[2 * k + 1])
                            * std::complex<double> (b[i].values()[2 * k], b[i].values()[2 * k + 1]);

            const auto tolerance = 1.0e-5 * (double) (pairs + 1);
            ASSERT_NEAR (result.values()[2 * k], expected.real(), tolerance) << bins << " bins, " << count << " pairs, last " << withLast << ", bin " << k;
            ASSERT_NEAR (result.values()[2 * k + 1], expected.imag(), tolerance) << bins << " bins, " << count << " pairs, last " << withLast << ", bin " << k;
        }
    }
}

TEST_F (Convolution, UniformConvolverRoundsItsBlockAndOutputsSilenceForAnInaudibleResponse)
{
    fftconvolver::FFTConvolver convolver;
    const auto ir = decayingNoise (1000, 1);
    convolver.init (300, ir.data(), ir.size());
    EXPECT_EQ (convolver.getBlockSize(), 512u);
    EXPECT_EQ (convolver.getSegmentCount(), 2u);

    const std::vector<float> inaudible (2000, 0.9e-6f);
    convolver.init (64, inaudible.data(), inaudible.size());
    EXPECT_EQ (convolver.getSegmentCount(), 0u);

    auto output = runInCalls (convolver, noise (500, 2), { 64 }, false);
    for (auto x : output)
        ASSERT_EQ (x, 0.0f);
}

TEST_F (Convolution, ImpulseInputReproducesTheTrimmedResponseFromTheFirstSample)
{
    // A short response, and one long enough for the remaining tail to be split into three stages.
    for (const auto length : { (size_t) 1500, (size_t) 60000 })
    {
        auto ir = decayingNoise (length, 3, 0.5f);
        ir.resize (length + 200, 0.0f); // trailing silence is trimmed

        fftconvolver::FFTConvolver uniform;
        uniform.init (128, ir.data(), ir.size());
        fftconvolver::TwoStageFFTConvolver twoStage;
        twoStage.init (32, 256, ir.data(), ir.size());
        EXPECT_EQ (twoStage.getNumTailStages(), length > 1500 ? 3u : 1u);

        std::vector<float> impulse (length + 500, 0.0f);
        impulse[0] = 1.0f;

        for (const auto& output : { runInCalls (uniform, impulse, { 100 }, false), runInCalls (twoStage, impulse, { 100 }, true) })
            for (size_t i = 0; i < impulse.size(); ++i)
                ASSERT_NEAR (output[i], i < length ? ir[i] : 0.0f, 1.0e-6f) << length << ", sample " << i;
    }
}

TEST_F (Convolution, SplittingCallsGivesTheSameOutputAsOneCallAndMatchesDirectConvolution)
{
    const auto input = noise (6000, 4);
    const auto ir = decayingNoise (5000, 5);
    const auto reference = directConvolution (input, ir);

    fftconvolver::FFTConvolver uniform;
    uniform.init (64, ir.data(), ir.size());
    const auto whole = runInCalls (uniform, input, { 1000 }, false);
    uniform.init (64, ir.data(), ir.size());
    const auto split = runInCalls (uniform, input, { 1, 7, 992 }, false);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (split[i], whole[i], 1.0e-6f) << "sample " << i;
    EXPECT_LT (errorDb (whole, reference), -120.0);

    // Three stages, in place and out of place, for several head and tail sizes.
    struct Case
    {
        size_t head, tail;
    };

    // The last has a remaining tail of two stages.
    for (const auto& c : { Case { 64, 1024 }, Case { 100, 300 }, Case { 1024, 64 }, Case { 256, 8192 }, Case { 32, 256 } })
    {
        for (const auto inPlace : { false, true })
        {
            fftconvolver::TwoStageFFTConvolver convolver;
            convolver.init (c.head, c.tail, ir.data(), ir.size());
            const auto oneCall = runInCalls (convolver, input, { input.size() }, inPlace);
            convolver.init (c.head, c.tail, ir.data(), ir.size());
            const auto calls = runInCalls (convolver, input, { 1, 7, 992 }, inPlace);

            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_NEAR (calls[i], oneCall[i], 1.0e-6f) << c.head << "/" << c.tail << ", sample " << i;

            EXPECT_LT (errorDb (calls, reference), -120.0) << c.head << "/" << c.tail << (inPlace ? " in place" : "");
        }
    }
}

// The head covers a quarter tail block and the first tail stage the rest of two tail blocks; where
// a quarter tail block is no larger than the head block, the head covers both tail blocks alone.
TEST_F (Convolution, TwoStageSplitsTheResponseAtAQuarterTailBlockAndAtTwoTailBlocks)
{
    const auto ir = decayingNoise (100000, 6);

    struct Case
    {
        size_t head, tail, length, headLength, firstTailLength, remainingTailLength;
    };

    for (const auto& c : { Case { 512, 65536, 100000, 16384, 100000 - 16384, 0 },
                           Case { 65536, 512, 100000, 16384, 100000 - 16384, 0 },
                           Case { 512, 8192, 100000, 2048, 16384 - 2048, 100000 - 16384 },
                           Case { 64, 4096, 3000, 1024, 3000 - 1024, 0 },
                           Case { 64, 4096, 1000, 1000, 0, 0 },
                           Case { 512, 1024, 100000, 2048, 0, 100000 - 2048 },
                           Case { 512, 2048, 3000, 3000, 0, 0 } })
    {
        fftconvolver::TwoStageFFTConvolver convolver;
        convolver.init (c.head, c.tail, ir.data(), c.length);
        const auto name = std::to_string (c.head) + "/" + std::to_string (c.tail) + ", " + std::to_string (c.length);
        EXPECT_EQ (convolver.getHeadBlockSize(), std::min (c.head, c.tail)) << name;
        EXPECT_EQ (convolver.getTailBlockSize(), std::max (c.head, c.tail)) << name;
        EXPECT_EQ (convolver.getHeadLength(), c.headLength) << name;
        EXPECT_EQ (convolver.getFirstTailLength(), c.firstTailLength) << name;
        EXPECT_EQ (convolver.getRemainingTailLength(), c.remainingTailLength) << name;
    }
}

// The threaded convolver's output is the inline one's, bit for bit, however late its thread is:
// given all the time it needs, slow to pick jobs up, or stuck inside one for the whole run (where
// waiting for it would hold the audio thread until the gate gives up).
TEST_F (Convolution, ThreadedConvolverGivesTheInlineOutputWhateverItsThreadsTimingAndNeverWaitsForIt)
{
    const auto input = noise (20000, 7);
    const auto ir = decayingNoise (9000, 8);
    const auto reference = directConvolution (input, ir);
    constexpr size_t tailBlock = 1024;

    enum Timing
    {
        givenTime,
        slowToStart,
        stuckInAJob
    };

    for (const auto blockSize : { (size_t) 32, (size_t) 256 })
    {
        fftconvolver::TwoStageFFTConvolver inline_;
        inline_.init (blockSize, tailBlock, ir.data(), ir.size());
        const auto expected = runInCalls (inline_, input, { blockSize }, true);
        EXPECT_LT (errorDb (expected, reference), -120.0) << "block " << blockSize;

        for (const auto timing : { givenTime, slowToStart, stuckInAJob })
        {
            juce::WaitableEvent gate (true);
            std::atomic<bool> stuck { false }, gateGaveUp { false };
            juce::Random random (timing);
            Convolver::ThreadHooks hooks;

            if (timing == slowToStart)
                hooks.beforeClaim = [&random] { juce::Thread::sleep (random.nextInt (3)); };
            else if (timing == stuckInAJob)
                hooks.afterClaim = [&] {
                    stuck = true;

                    if (! gate.wait (20000))
                        gateGaveUp = true;
                };

            Convolver convolver (hooks);
            EXPECT_EQ (convolver.getThreadName(), juce::String ("IR Thread"));
            EXPECT_TRUE (convolver.isThreadRunning());
            convolver.init (blockSize, tailBlock, ir.data(), ir.size());
            ASSERT_GT (convolver.getRemainingTailLength(), 0u);

            std::vector<float> output (input);

            for (size_t pos = 0; pos < input.size(); pos += blockSize)
            {
                const auto n = std::min (blockSize, input.size() - pos);
                convolver.process (output.data() + pos, output.data() + pos, n);

                // Given time, the thread finishes each job before the next block comes; stuck, it
                // sits in the first job it takes until the end.
                const auto handedOver = (int) ((pos + n) / tailBlock);
                for (int wait = 0; timing == givenTime && convolver.getNumJobsDone() < handedOver && wait < 2000; ++wait)
                    juce::Thread::sleep (1);
                for (int wait = 0; timing == stuckInAJob && handedOver > 0 && ! stuck && wait < 2000; ++wait)
                    juce::Thread::sleep (1);
            }

            gate.signal();
            const auto name = juce::String ("block ") + juce::String ((int) blockSize) + ", timing " + juce::String ((int) timing);

            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_EQ (output[i], expected[i]) << name << ", sample " << i;

            const auto jobs = (int) (input.size() / tailBlock);

            switch (timing)
            {
                case givenTime:
                    EXPECT_EQ (convolver.getNumJobsDone(), jobs) << name;
                    EXPECT_EQ (convolver.getNumJobsRecomputed(), 0) << name;
                    break;
                case slowToStart:
                    break;
                case stuckInAJob:
                    EXPECT_FALSE (gateGaveUp.load()) << name;
                    EXPECT_EQ (convolver.getNumJobsRecomputed(), 1) << name;
                    EXPECT_EQ (convolver.getNumJobsDoneByCaller(), jobs - 2) << name;
                    break;
            }

        }
    }
}

// Offline, every tail job is computed on the audio thread as it is handed over, even when the
// thread would have had the time.
TEST_F (Convolution, OfflineThreadedConvolverComputesItsTailsInline)
{
    const auto ir = decayingNoise (9000, 11);
    auto input = noise (8192, 12);

    for (const auto offline : { false, true })
    {
        Convolver convolver;
        convolver.setNonRealtime (offline);
        convolver.init (1024, 1024, ir.data(), ir.size());

        for (size_t pos = 0; pos < input.size(); pos += 1024)
        {
            convolver.process (input.data() + pos, input.data() + pos, 1024);
            for (int wait = 0; ! offline && convolver.getNumJobsDone() < (int) (pos / 1024) + 1 && wait < 2000; ++wait)
                juce::Thread::sleep (1);
        }

        EXPECT_EQ (convolver.getNumJobsDone(), offline ? 0 : 8) << offline;
        EXPECT_EQ (convolver.getNumJobsDoneByCaller(), 0) << offline;
    }
}

// Long silence costs nothing: the convolver stops working once everything it holds is zero, and
// the first sound after it comes out exactly as from a convolver that worked all along.
TEST_F (Convolution, SilenceIsSkippedAndTheNextSoundComesOutAsIfNothingWasSkipped)
{
    struct Case
    {
        size_t head, tail, irLength;
        bool threaded;
    };

    for (const auto& c : { Case { 64, 4096, 3000, false }, Case { 32, 1024, 9000, false }, Case { 256, 1024, 9000, true } })
    {
        const auto ir = decayingNoise (c.irLength, 13);

        fftconvolver::TwoStageFFTConvolver alwaysOn;
        alwaysOn.setSkipsSilence (false);
        alwaysOn.init (c.head, c.tail, ir.data(), ir.size());

        std::unique_ptr<fftconvolver::TwoStageFFTConvolver> skipping;
        if (c.threaded)
            skipping = std::make_unique<Convolver>();
        else
            skipping = std::make_unique<fftconvolver::TwoStageFFTConvolver>();
        skipping->init (c.head, c.tail, ir.data(), ir.size());

        // Sound, silence long enough to sleep, sound again starting in the middle of a call, a
        // silence too short to sleep, and sound once more.
        const auto sleep = skipping->getSilenceToSleep();
        std::vector<float> input;
        const auto addSound = [&] (size_t length, int seed) {
            const auto burst = noise (length, seed);
            input.insert (input.end(), burst.begin(), burst.end());
        };
        addSound (700, 14);
        input.resize (input.size() + sleep + 3 * c.tail + 37, 0.0f);
        addSound (500, 15);
        input.resize (input.size() + sleep / 2, 0.0f);
        addSound (300, 16);
        input.resize (input.size() + sleep + c.tail, 0.0f);

        const auto expected = runInCalls (alwaysOn, input, { 100, 1, 7, 512 }, true);
        const auto output = runInCalls (*skipping, input, { 100, 1, 7, 512 }, true);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (output[i], expected[i]) << c.head << "/" << c.tail << ", sample " << i;

        EXPECT_GT (skipping->getNumSamplesSkipped(), 2 * c.tail) << c.head << "/" << c.tail;
        EXPECT_EQ (alwaysOn.getNumSamplesSkipped(), 0u);
    }
}

// The tail thread wakes once for each job handed to it and sleeps while none comes (a thread that
// polled would wake again and again while idle); an idle one ends promptly.
TEST_F (Convolution, DestroyingAnIdleThreadedConvolverReturnsPromptly)
{
    std::atomic<int> wakes { 0 };
    Convolver::ThreadHooks hooks;
    hooks.beforeClaim = [&wakes] { ++wakes; };

    auto convolver = std::make_unique<Convolver> (hooks);
    const auto ir = decayingNoise (9000, 9);
    convolver->init (64, 1024, ir.data(), ir.size());
    runInCalls (*convolver, noise (4096, 10), { 64 }, true);

    const auto handedOver = 4096 / 1024;
    ASSERT_TRUE (Kelvra::Testing::pumpUntil ([&] { return convolver->getNumJobsDone() + convolver->getNumJobsDoneByCaller() >= handedOver; }));
    juce::Thread::sleep (20);
    const auto afterWork = wakes.load();
    EXPECT_GE (afterWork, 1);
    EXPECT_LE (afterWork, handedOver);
    juce::Thread::sleep (200);
    EXPECT_EQ (wakes.load(), afterWork) << "the thread woke with no work";

    const auto start = juce::Time::getMillisecondCounterHiRes();
    convolver.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
}
