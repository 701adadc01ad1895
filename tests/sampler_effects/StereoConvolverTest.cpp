/*
 * Checks a stereo convolution reverb by feeding it seeded noise or an impulse and comparing what
 * comes out with a direct convolution, with an inline convolver or with a second reverb. The usual
 * path is to load a response, prepare for a rate and block size, wait until the background build
 * is ready, and then process a buffer in place, block by block. The response the reverb works with
 * differs from the loaded one in length and level, so references are computed from getIR() after
 * the build. Tests about the order of builds replace the background runner with one that holds its
 * jobs, which makes every step deterministic.
 */
#include "support/TestSupport.h"

#include "sampler/convolution/StereoConvolver.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <map>
#include <set>

using namespace Kelvra::Audio::Filters;

namespace
{
class StereoConvolverTest : public Kelvra::Testing::Test
{
};

// The same seed, channel count and length give the same samples, so two calls can stand for one
// signal. The channels draw on one random sequence in turn and therefore differ from each other.
// The envelope falls from 1 to about exp(-3) = 0.05 at the end. The small default peak matters for
// responses, which are scaled by one minus their peak: 0.05 leaves at least 0.95 of the level.
juce::AudioBuffer<float> decayingNoise (int channels, int length, int seed, float peak = 0.05f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f) * (float) std::exp (-3.0 * i / length));
    return buffer;
}

juce::MemoryBlock toWav (const juce::AudioBuffer<float>& buffer, double rate)
{
    juce::MemoryBlock block;
    {
        // The writer owns the stream and completes the WAV header when it is destroyed, so this
        // scope has to close before the block is returned.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (block, false), rate,
                                                                              (unsigned int) buffer.getNumChannels(), 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return block;
}

// Runs the convolver over `input` in blocks of `blockSize`, in place.
juce::AudioBuffer<float> runInBlocks (StereoConvolver& convolver, juce::AudioBuffer<float> input, int blockSize)
{
    // The buffer was taken by value, so the caller keeps its dry input for the reference. The last
    // block may be short: 20000 samples in blocks of 256 end with one of 32.
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The view refers to the buffer's own memory, so processing it writes the result straight
        // into what is returned.
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), input.getNumChannels(), start,
                                       std::min (blockSize, input.getNumSamples() - start));
        convolver.process (view);
    }
    return input;
}

// Error of `actual` against the direct convolution of `input` with `ir`, in dB of the reference.
double errorDb (const float* actual, const float* input, int length, const float* ir, int irLength)
{
    // Both sums run in double precision, so the reference adds next to no rounding error of its
    // own. A limit of -100 dB means an error energy below 1e-10 of the reference energy. The
    // reference must not be silent, since the ratio would then have no meaning.
    double error = 0.0, energy = 0.0;
    for (int n = 0; n < length; ++n)
    {
        double y = 0.0;
        // Input before sample 0 counts as silence, which matches a convolver that starts with an
        // empty history.
        for (int k = 0; k < irLength && k <= n; ++k)
            y += (double) input[n - k] * (double) ir[k];
        error += std::pow ((double) actual[n] - y, 2.0);
        energy += y * y;
    }
    // The tiny term keeps the logarithm finite when both agree exactly: the result is then -300
    // dB.
    return 10.0 * std::log10 (error / energy + 1.0e-30);
}

/** Prepares and waits until the convolvers for the rate are built. */
void prepareAndWait (StereoConvolver& convolver, const juce::dsp::ProcessSpec& spec)
{
    // Being ready does not mean that a convolver exists: with no usable response loaded, isReady()
    // still becomes true and getLeft() stays null.
    convolver.prepare (spec);
    EXPECT_TRUE (Kelvra::Testing::pumpUntil ([&] { return convolver.isReady(); }));
}

/** A background runner that keeps the jobs until the test runs them. */
struct HeldJobs
{
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive whatever may still post a job through it.
    StereoConvolver::BackgroundRunner runner()
    {
        return [this] (std::function<void()> job) { jobs.push_back (std::move (job)); };
    }

    void runAll()
    {
        // The list is emptied before any job runs. A job that posts another one then cannot
        // disturb the loop, and the new job waits for the next runAll().
        auto held = std::exchange (jobs, {});
        for (auto& job : held)
            job();
    }

    std::vector<std::function<void()>> jobs;
};

// A null pointer gives false, as does a convolver of the base type or one whose thread is not
// running, so a false result alone does not prove that anything was built.
bool isThreaded (const fftconvolver::TwoStageFFTConvolver* convolver)
{
    const auto* threaded = dynamic_cast<const Convolver*> (convolver);
    return threaded != nullptr && threaded->isThreadRunning() && threaded->getThreadName() == "IR Thread";
}
} // namespace

TEST_F (StereoConvolverTest, EmbeddedResponseIsReadByNameAndConvolvesBothChannelsAtTheDeviceRate)
{
    const auto response = decayingNoise (2, 8000, 1);
    const auto wav = toWav (response, 44100.0);
    // The second entry has only the first eight bytes of a header, so it is found by name but
    // cannot be read as audio. The finder hands out pointers into this map, which outlives the
    // convolvers below.
    const std::map<juce::String, juce::MemoryBlock> files { { "Test Plate.wav", wav }, { "Broken.wav", juce::MemoryBlock ("RIFF0000", 8) } };
    const StereoConvolver::ResourceFinder find = [&] (const juce::String& name) {
        const auto found = files.find (name);
        return found == files.end() ? StereoConvolver::ResourceData {} : StereoConvolver::ResourceData { found->second.getData(), found->second.getSize() };
    };

    // A name that is not found and data that cannot be read must end the same way: nothing loaded
    // and nothing built.
    for (const auto name : { "Missing.wav", "Broken.wav" })
    {
        StereoConvolver convolver;
        convolver.loadFromResource (name, find);
        prepareAndWait (convolver, { 48000.0, 256, 2 });
        EXPECT_FALSE (convolver.isLoaded()) << name;
        EXPECT_EQ (convolver.getLeft(), nullptr) << name;

        // Nothing built: the signal passes unchanged.
        auto signal = decayingNoise (2, 512, 2, 1.0f);
        const auto before = signal;
        convolver.process (signal);
        EXPECT_EQ (0, std::memcmp (signal.getReadPointer (1), before.getReadPointer (1), sizeof (float) * 512)) << name;
    }

    struct Case
    {
        double rate;
        int blockSize;
    };

    // The first case needs no rate change, the next two convert upwards, and the last uses a block
    // size that is not a power of two.
    for (const auto& c : { Case { 44100.0, 64 }, Case { 48000.0, 256 }, Case { 96000.0, 512 }, Case { 48000.0, 100 } })
    {
        StereoConvolver convolver;
        convolver.loadFromResource ("Test Plate.wav", find);
        ASSERT_TRUE (convolver.isLoaded());
        EXPECT_EQ (convolver.getLoadedSampleRate(), 44100.0);
        EXPECT_EQ (convolver.getLoadedIR().getNumChannels(), 2);

        prepareAndWait (convolver, { c.rate, (juce::uint32) c.blockSize, 2 });
        const auto& ir = convolver.getIR();
        // The length follows the ratio of the rates: 8000 samples at 44.1 kHz become about 8707 at
        // 48 kHz. One sample of tolerance leaves room for rounding.
        EXPECT_NEAR (ir.getNumSamples(), 8000.0 * c.rate / 44100.0, 1.0) << c.rate;
        EXPECT_TRUE (isThreaded (convolver.getLeft()));
        EXPECT_TRUE (isThreaded (convolver.getRight()));

        const auto input = decayingNoise (2, 20000, 3, 1.0f);
        const auto output = runInBlocks (convolver, input, c.blockSize);

        // The reference uses the converted response, so this measures the convolution alone and
        // not the quality of the rate conversion.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_LT (errorDb (output.getReadPointer (ch), input.getReadPointer (ch), 20000, ir.getReadPointer (ch), ir.getNumSamples()), -100.0)
                << c.rate << " Hz, block " << c.blockSize << ", channel " << ch;
    }
}

TEST_F (StereoConvolverTest, ResponseIsScaledByOneMinusItsPeak)
{
    auto response = decayingNoise (2, 3000, 4, 0.04f);
    // The peak is negative and in the right channel only. It must still count by magnitude and
    // scale both channels by 1 - 0.25 = 0.75, so this sample becomes -0.1875. Response and device
    // share one rate, so sample positions stay comparable.
    response.setSample (1, 10, -0.25f);

    StereoConvolver convolver;
    convolver.loadFromBuffer (response, 48000.0);
    prepareAndWait (convolver, { 48000.0, 128, 2 });
    EXPECT_FLOAT_EQ (convolver.getIR().getSample (1, 10), -0.25f * 0.75f);
    EXPECT_FLOAT_EQ (convolver.getIR().getSample (0, 100), response.getSample (0, 100) * 0.75f);

    // A response that peaks at exactly 1 is scaled to nothing.
    response.setSample (0, 0, 1.0f);
    // Loading after a prepare starts a new build for the spec already given, so waiting is enough
    // and no second prepare is needed.
    convolver.loadFromBuffer (response, 48000.0);
    EXPECT_TRUE (Kelvra::Testing::pumpUntil ([&] { return convolver.isReady(); }));
    auto signal = decayingNoise (2, 1024, 5, 1.0f);
    convolver.process (signal);
    EXPECT_EQ (signal.getMagnitude (0, 1024), 0.0f);
}

TEST_F (StereoConvolverTest, LowRatesBuildNothingAndKeepWhatAnEarlierPrepareBuilt)
{
    StereoConvolver convolver;
    convolver.loadFromBuffer (decayingNoise (2, 3000, 6), 44100.0);
    // This calls prepare() directly and checks at once, since at this rate no build is expected;
    // the response itself stays loaded.
    convolver.prepare ({ 16000.0, 256, 2 });
    EXPECT_TRUE (convolver.isLoaded());
    EXPECT_EQ (convolver.getLeft(), nullptr);
    EXPECT_EQ (convolver.getRight(), nullptr);

    prepareAndWait (convolver, { 44100.0, 256, 2 });
    const auto* built = convolver.getLeft();
    ASSERT_NE (built, nullptr);
    // After this call the spec says 16 kHz while the convolvers are still those built for 44.1
    // kHz, so getSpec() does not always describe what is playing.
    convolver.prepare ({ 16000.0, 256, 2 });
    EXPECT_EQ (convolver.getLeft(), built);
    EXPECT_EQ (convolver.getSpec().sampleRate, 16000.0);
}

TEST_F (StereoConvolverTest, OnlyResponsesLongerThan5000SamplesGetTailThreads)
{
    // Both sides of the limit are tried. The response already has the device rate, so no
    // conversion moves its length across the limit.
    for (const auto length : { 5000, 5001 })
    {
        StereoConvolver convolver;
        convolver.loadFromBuffer (decayingNoise (2, length, 7), 48000.0);
        prepareAndWait (convolver, { 48000.0, 512, 2 });
        ASSERT_NE (convolver.getLeft(), nullptr);
        EXPECT_EQ (isThreaded (convolver.getLeft()), length > 5000) << length;
        EXPECT_EQ (isThreaded (convolver.getRight()), length > 5000) << length;
    }
}

// A stereo pair's long tails are computed on one thread, woken once for what both channels hand
// over in a call, but for jobs of small blocks, which the audio thread computes itself before they
// are due, in calls that differ from one reverb to the next; each channel still gives exactly what
// its convolver computing inline gives.
TEST_F (StereoConvolverTest, BothChannelsLongTailsShareOneThreadAndGiveTheInlineOutput)
{
    constexpr int length = 9000;
    std::set<int> smallJobsCalls;

    // Blocks of 64 give tail jobs of 1024 samples, blocks of 256 ones of 4096. Four reverbs made
    // in a row compute their small jobs in four different calls.
    for (const auto& [blockSize, jobsOnThread] : { std::pair { 64, false }, std::pair { 64, false }, std::pair { 64, false },
                                                   std::pair { 64, false }, std::pair { 256, true } })
    {
        StereoConvolver convolver;

        // The call is chosen per reverb, before anything is loaded or prepared. The set collects
        // it so that the end of the test can check that four reverbs in a row got four different
        // values.
        if (! jobsOnThread)
            smallJobsCalls.insert (convolver.getSmallJobsCall());

        convolver.loadFromBuffer (decayingNoise (2, length, 12), 48000.0);
        prepareAndWait (convolver, { 48000.0, (juce::uint32) blockSize, 2 });

        const auto* left = dynamic_cast<const Convolver*> (convolver.getLeft());
        const auto* right = dynamic_cast<const Convolver*> (convolver.getRight());
        ASSERT_TRUE (left != nullptr && right != nullptr);
        // Comparing addresses proves that both channels use the same thread object and not two
        // that look alike.
        EXPECT_EQ (&left->getTailThread(), &right->getTailThread());
        EXPECT_TRUE (isThreaded (left));
        ASSERT_GT (left->getRemainingTailLength(), 0u);
        // With a single tail stage, its block size describes all the long tail's jobs, which the
        // job counts below rely on.
        ASSERT_EQ (left->getNumTailStages(), 1u);
        const auto jobBlock = (int) left->getTailStage (0).getBlockSize();
        EXPECT_EQ (jobBlock >= (int) StereoConvolver::smallestThreadedBlock, jobsOnThread) << blockSize;

        const auto input = decayingNoise (2, 20000, 13, 1.0f);
        auto output = input;

        // Given time: the thread finishes both channels' jobs (one every job block) before the
        // next call.
        const auto jobsDone = [&] { return std::min (left->getNumJobsDone(), right->getNumJobsDone()); };

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, std::min (blockSize, output.getNumSamples() - start));
            convolver.process (view);

            // The division gives the jobs due so far: with blocks of 256 and jobs of 4096, the
            // first is due after the 16th call. The wait gives up after 2000 sleeps of 1 ms, so a
            // stuck thread shows up as a failed count below and not as a hang.
            for (int wait = 0; jobsOnThread && wait < 2000 && jobsDone() < (start + blockSize) / jobBlock; ++wait)
                juce::Thread::sleep (1);
        }

        // 20000 samples hold four whole jobs of 4096 per channel. Small jobs never go to the
        // thread, so the expected count is then zero.
        const auto handedOver = jobsOnThread ? output.getNumSamples() / jobBlock : 0;
        EXPECT_EQ (left->getNumJobsDone(), handedOver) << blockSize;
        EXPECT_EQ (right->getNumJobsDone(), handedOver) << blockSize;
        // The caller must not have stepped in for the thread, which had time to finish each job.
        EXPECT_EQ (left->getNumJobsDoneByCaller() + right->getNumJobsDoneByCaller(), 0) << blockSize;

        const auto& ir = convolver.getIR();
        // The reference needs the same head and tail block sizes as the reverb. Another partition
        // would round differently, and the samples are compared for exact equality.
        const auto tailBlock = StereoConvolver::chooseTailBlockSize ((size_t) ir.getNumSamples(), (size_t) blockSize, 48000.0);

        for (int c = 0; c < 2; ++c)
        {
            fftconvolver::TwoStageFFTConvolver inline_;
            inline_.init ((size_t) blockSize, tailBlock, ir.getReadPointer (c), (size_t) ir.getNumSamples());
            std::vector<float> expected (input.getReadPointer (c), input.getReadPointer (c) + input.getNumSamples());

            for (size_t start = 0; start < expected.size(); start += (size_t) blockSize)
                inline_.process (expected.data() + start, expected.data() + start, std::min<size_t> ((size_t) blockSize, expected.size() - start));

            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), expected[(size_t) i]) << "block " << blockSize << ", channel " << c << ", sample " << i;
        }
    }

    EXPECT_EQ (smallJobsCalls.size(), 4u);
}

TEST_F (StereoConvolverTest, MonoAndMultichannelResponsesFeedBothSidesFromTheFirstChannel)
{
    for (const auto channels : { 1, 2, 3 })
    {
        StereoConvolver convolver;
        convolver.loadFromBuffer (decayingNoise (channels, 2000, 8), 48000.0);
        prepareAndWait (convolver, { 48000.0, 64, 2 });

        // One signal goes to both sides, so a difference between the outputs can only come from
        // the responses.
        auto signal = decayingNoise (1, 4000, 9, 1.0f);
        juce::AudioBuffer<float> stereo (2, 4000);
        stereo.copyFrom (0, 0, signal, 0, 0, 4000);
        stereo.copyFrom (1, 0, signal, 0, 0, 4000);
        stereo = runInBlocks (convolver, stereo, 64);

        const auto same = std::memcmp (stereo.getReadPointer (0), stereo.getReadPointer (1), sizeof (float) * 4000) == 0;
        // Only a response with exactly two channels gives each side its own; with one or three,
        // both sides must match bit for bit.
        EXPECT_EQ (same, channels != 2) << channels << " channels";
    }
}

TEST_F (StereoConvolverTest, ResponseAsLongAsTheBlockStillConvolves)
{
    const auto response = decayingNoise (2, 512, 10);
    StereoConvolver convolver;
    // The response already has the device rate, so it keeps its 512 samples and fills exactly one
    // block.
    convolver.loadFromBuffer (response, 48000.0);
    prepareAndWait (convolver, { 48000.0, 512, 2 });

    const auto input = decayingNoise (2, 2048, 11, 1.0f);
    const auto output = runInBlocks (convolver, input, 512);
    const auto& ir = convolver.getIR();
    EXPECT_LT (errorDb (output.getReadPointer (0), input.getReadPointer (0), 2048, ir.getReadPointer (0), 512), -100.0);
}

TEST_F (StereoConvolverTest, ResponsesOfAtMostEightBlocksAreConvolvedByTheHeadAlone)
{
    // The cases sit around the limit: 4096 samples are exactly eight blocks of 512 and 4097 are
    // one too many. A block of 500 counts as 512, so 4000 samples still fit. The last case has
    // fewer than eight blocks of 1024, but its 6000 samples are long enough for a tail thread, so
    // the head does not take it alone.
    struct Case
    {
        int length, blockSize;
        bool headOnly;
    };

    // Eight blocks of the next power of two of the device block at most, and no tail thread.
    for (const auto& c : { Case { 2880, 512, true }, Case { 4096, 512, true }, Case { 513, 512, true }, Case { 4000, 500, true },
                           Case { 4097, 512, false }, Case { 2880, 64, false }, Case { 6000, 1024, false } })
    {
        const auto name = std::to_string (c.length) + " samples, blocks of " + std::to_string (c.blockSize);
        StereoConvolver convolver;
        convolver.loadFromBuffer (decayingNoise (2, c.length, 12), 48000.0);
        prepareAndWait (convolver, { 48000.0, (juce::uint32) c.blockSize, 2 });
        const auto* left = convolver.getLeft();
        ASSERT_NE (left, nullptr) << name;
        // With both tails empty, the head must hold the whole response.
        EXPECT_EQ (left->getFirstTailLength() == 0 && left->getRemainingTailLength() == 0, c.headOnly) << name;

        // The input outlasts the response by three blocks, so each part of the response
        // contributes to the compared output.
        const auto input = decayingNoise (2, c.length + 3 * c.blockSize, 13, 1.0f);
        const auto output = runInBlocks (convolver, input, c.blockSize);
        const auto& ir = convolver.getIR();

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_LT (errorDb (output.getReadPointer (channel), input.getReadPointer (channel), input.getNumSamples(), ir.getReadPointer (channel),
                                ir.getNumSamples()),
                       -100.0)
                << name << ", channel " << channel;
    }
}

TEST_F (StereoConvolverTest, TheThreeEmbeddedResponsesLoadByNameWithTheirOwnConvolvers)
{
    struct Case
    {
        const char* name;
        bool threaded;
    };

    for (const auto& c : { Case { "PlateIRLong.wav", true }, Case { "New Room 2.wav", true }, Case { "TK_DRIVE_SSLIR.wav", false } })
    {
        StereoConvolver convolver;
        convolver.loadFromResource (c.name);
        ASSERT_TRUE (convolver.isLoaded()) << c.name;
        EXPECT_GT (convolver.getLoadedSampleRate(), 0.0) << c.name;

        prepareAndWait (convolver, { 48000.0, 512, 2 });
        EXPECT_EQ (isThreaded (convolver.getLeft()), c.threaded) << c.name;

        // An impulse on the left comes back as the working response's left channel.
        juce::AudioBuffer<float> impulse (2, convolver.getIR().getNumSamples() + 512);
        // A new buffer's memory is not initialised, so it must be cleared before the single
        // impulse is set.
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        const auto output = runInBlocks (convolver, impulse, 512);
        const auto& ir = convolver.getIR();
        // Without this, a silent response would pass the comparison below with silent output.
        EXPECT_GT (ir.getMagnitude (0, 0, ir.getNumSamples()), 0.0f) << c.name;

        // A step of 97 shares no factor with the block size of 512, so the checked samples fall at
        // varying places within the blocks.
        for (int i = 0; i < ir.getNumSamples(); i += 97)
            ASSERT_NEAR (output.getSample (0, i), ir.getSample (0, i), 1.0e-6f) << c.name << ", sample " << i;
    }

    StereoConvolver missing;
    missing.loadFromResource ("NoSuchResponse.wav");
    EXPECT_FALSE (missing.isLoaded());
}

// Preparing never converts or builds on the calling thread: the response is converted (once per
// rate) and the convolvers built in the background while the audio thread goes on with what it
// has (silence before the first build); a build that a later prepare overtook changes nothing;
// offline, preparing builds at once.
TEST_F (StereoConvolverTest, PreparingAtANewRateBuildsInTheBackgroundAndKeepsEachConversion)
{
    // Declared before the convolver and so destroyed after it, because the runner points back to
    // this object.
    HeldJobs held;
    StereoConvolver convolver (held.runner());
    convolver.loadFromBuffer (decayingNoise (2, 6000, 12), 44100.0);
    // Loading alone posts no job, since no device rate is known yet.
    EXPECT_TRUE (held.jobs.empty());

    // A twin that stays at 48 kHz: what the previous response sounds like.
    StereoConvolver twin;
    twin.loadFromBuffer (decayingNoise (2, 6000, 12), 44100.0);
    // Offline mode makes each prepare of the twin build before it returns, so the twin needs no
    // waiting.
    twin.setNonRealtime (true);
    twin.prepare ({ 48000.0, 256, 2 });

    const auto block = [] (int seed) { return decayingNoise (2, 256, seed, 1.0f); };

    convolver.prepare ({ 48000.0, 256, 2 });
    EXPECT_FALSE (convolver.isReady());
    // One job covers the conversion and both channels.
    ASSERT_EQ (held.jobs.size(), 1u);

    auto silent = block (13);
    convolver.process (silent);
    // A loaded response that is not built yet gives silence, whereas a reverb with no response
    // lets the signal through.
    EXPECT_EQ (silent.getMagnitude (0, 256), 0.0f);

    held.runAll();
    EXPECT_TRUE (convolver.isReady());
    EXPECT_EQ (convolver.getNumConversions(), 1);

    // From here on the convolver and its twin hear the same.
    for (int b = 0; b < 8; ++b)
    {
        auto mine = block (20 + b), theirs = block (20 + b);
        convolver.process (mine);
        twin.process (theirs);
        ASSERT_EQ (0, std::memcmp (mine.getReadPointer (1), theirs.getReadPointer (1), sizeof (float) * 256)) << "block " << b;

        // Prepared at 96 kHz, the previous convolvers play on until the new ones are there, from
        // silence as freshly built ones would (the twin is built afresh).
        if (b == 3)
        {
            convolver.prepare ({ 96000.0, 256, 2 });
            EXPECT_FALSE (convolver.isReady());
            twin.prepare ({ 48000.0, 256, 2 });
        }
    }

    held.runAll();
    auto changed = block (30), unchanged = block (30);
    convolver.process (changed);
    twin.process (unchanged);
    EXPECT_NE (0, std::memcmp (changed.getReadPointer (0), unchanged.getReadPointer (0), sizeof (float) * 256));
    EXPECT_NEAR (convolver.getIR().getNumSamples(), 6000.0 * 96000.0 / 44100.0, 1.0);
    EXPECT_EQ (convolver.getNumConversions(), 2);

    // Back at 48 kHz with another block size: the kept conversion is built on.
    convolver.prepare ({ 48000.0, 512, 2 });
    // The new block size needs new convolvers but no new conversion, so the count below stays at
    // 2.
    held.runAll();
    EXPECT_TRUE (convolver.isReady());
    EXPECT_EQ (convolver.getLeft()->getHeadBlockSize(), 512u);
    EXPECT_EQ (convolver.getNumConversions(), 2);

    // A build overtaken by a later prepare is dropped.
    convolver.prepare ({ 88200.0, 512, 2 });
    // The job for 88.2 kHz is taken out unrun, so that it can be run after the later build has
    // finished, the worst order for it.
    const auto overtaken = std::exchange (held.jobs, {});
    convolver.prepare ({ 96000.0, 64, 2 });
    held.runAll();
    const auto* built = convolver.getLeft();
    EXPECT_EQ (convolver.getLeft()->getHeadBlockSize(), 64u);
    for (auto& job : overtaken)
        job();
    EXPECT_EQ (convolver.getLeft(), built);
    // The late job must not even convert: 88.2 kHz would have been a third rate, while 96 kHz used
    // its kept conversion.
    EXPECT_EQ (convolver.getNumConversions(), 2);
    EXPECT_TRUE (convolver.isReady());

    // Offline, a new rate is converted and built at once.
    convolver.setNonRealtime (true);
    convolver.prepare ({ 44100.0, 128, 2 });
    EXPECT_TRUE (convolver.isReady());
    EXPECT_TRUE (held.jobs.empty());
    // 44.1 kHz is the response's own rate, yet preparing for it still counts as a conversion.
    EXPECT_EQ (convolver.getNumConversions(), 3);
}
