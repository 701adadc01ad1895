/*
 * Checks how a source of audio is converted to a wanted sample rate and how the result reaches a
 * reader that may be the audio thread. A test gives a source to a buffer and calls prepare() with
 * a rate; getBuffer() or acquireLatest() then returns what is published at that moment. The plain
 * buffer has its result when prepare() returns, while the threaded one publishes silence first and
 * the conversion after a job, so its tests pump until a condition holds.
 */
#include "support/Sanitizers.h"
#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "foundation/Threads.h"
#include "sampler/ResampledBuffer.h"

#include <atomic>
#include <cmath>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Audio::Sampler;

namespace
{
// Sample i of channel c is 0.5 sin (0.01 i) + 0.1 c, so sample 10 of channel 1 is about 0.15. The
// offset per channel makes swapped channels show up.
juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.01f) + 0.1f * (float) c);

    return buffer;
}

// A source whose reads wait until the test lets them go, one gate per read in order.
class GatedSource : public Source::Base
{
public:
    GatedSource (int length, double rate) : stored (ramp (1, length), rate) {}

    double getSampleRate() const override { return stored.getSampleRate(); }
    int getNumChannels() const override { return stored.getNumChannels(); }
    bool isValid() const override { return stored.isValid(); }
    int getLength() const override { return stored.getLength(); }

    // The counter rises before the wait, so a test can see that a read has come in while it is
    // held, and two workers calling at once get different gates. With eight gates, one source
    // serves at most eight reads.
    juce::AudioBuffer<float> read (juce::Range<int> range) override
    {
        const auto index = reads.fetch_add (1);
        // The wait gives up after ten seconds and reads on, so a test that fails before opening a
        // gate does not hold a worker for ever.
        gates[(size_t) index].wait (10000);
        return stored.read (range);
    }

    juce::AudioBuffer<float> readAll() override { return stored.readAll(); }

    // An event signalled early stays signalled until a wait takes it, so a gate may be opened
    // before its read arrives.
    void open (int index) { gates[(size_t) index].signal(); }

    std::atomic<int> reads { 0 };

private:
    Source::StoredBuffer stored;
    std::array<juce::WaitableEvent, 8> gates;
};

class ResampledBuffers : public Testing::Test
{
protected:
    // Compares with exact zero. A buffer with no channels or no samples counts as silent too, so
    // callers check the shape separately.
    static bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) != 0.0f)
                return false;

        return true;
    }
};

//==============================================================================
TEST_F (ResampledBuffers, StoredBufferSourcesReadRangesWithoutCopying)
{
    const auto audio = ramp (2, 100);
    Source::StoredBuffer source (audio, 44100.0);
    EXPECT_TRUE (source.isValid());

    // Ranges are half open, so 10 to 30 is 20 samples. What lies outside the 100 samples is cut
    // off: 90 to 500 gives 10, and -5 to 3 gives 3.
    auto part = source.read ({ 10, 30 });
    EXPECT_EQ (part.getNumSamples(), 20);
    EXPECT_EQ (part.getSample (1, 0), audio.getSample (1, 10));
    EXPECT_EQ (source.read ({ 90, 500 }).getNumSamples(), 10);
    EXPECT_EQ (source.read ({ -5, 3 }).getNumSamples(), 3);

    for (auto [channels, length, rate] : { std::tuple { 0, 10, 44100.0 }, { 1, 0, 44100.0 }, { 1, 10, 0.0 } })
        EXPECT_FALSE (Source::StoredBuffer (juce::AudioBuffer<float> (channels, length), rate).isValid());
}

TEST_F (ResampledBuffers, ReaderSourcesWithoutADecoderAreInvalidAndEmpty)
{
    Source::Reader source (openFileReader (getHome().getChildFile ("missing.wav")));
    EXPECT_FALSE (source.isValid());
    EXPECT_EQ (source.getSampleRate(), 0.0);
    EXPECT_EQ (source.getNumChannels(), 0);
    EXPECT_EQ (source.getLength(), 0);
    EXPECT_EQ (source.read ({ 0, 10 }).getNumChannels(), 0);
    EXPECT_EQ (source.readAll().getNumSamples(), 0);
}

TEST_F (ResampledBuffers, PlainBuffersConvertOnThePreparingThread)
{
    // Lengths scale by to / from: 1000 x 96000 / 22050 is 4353.7 and gives 4354. The single sample
    // would scale to 0.23 but still gives 1.
    for (auto [length, from, to, expected] : { std::tuple { 44100, 44100.0, 48000.0, 48000 },
                                              { 44100, 44100.0, 44100.0, 44100 },
                                              { 1, 96000.0, 22050.0, 1 },
                                              { 1000, 22050.0, 96000.0, 4354 } })
    {
        ResampledBuffer buffer (std::make_shared<Source::StoredBuffer> (ramp (2, length), from));
        EXPECT_EQ (buffer.getBuffer()->getNumChannels(), 0); // nothing until prepared

        buffer.prepare (to);
        EXPECT_EQ (buffer.getBuffer()->getNumSamples(), expected) << from << " -> " << to;
        EXPECT_EQ (buffer.getBuffer()->getNumChannels(), 2);
    }

    ResampledBuffer silent;
    silent.prepare (48000.0);
    EXPECT_EQ (silent.targetRate, 48000.0);
    EXPECT_EQ (silent.getBuffer()->getNumSamples(), 0);
}

TEST_F (ResampledBuffers, AVoiceKeepsTheAudioItTookWhileNewerAudioIsPublished)
{
    ResampledBuffer buffer (std::make_shared<Source::StoredBuffer> (ramp (1, 4410), 44100.0));
    buffer.prepare (48000.0);
    const auto held = buffer.acquireLatest();
    const auto copy = *held;

    buffer.prepare (96000.0);
    // More results are published while the first is held. The last round, i = 9, is odd and asks
    // for 44100, the source's own rate, hence the 4410 samples expected below.
    for (int i = 0; i < 10; ++i)
        buffer.prepare (i % 2 == 0 ? 22050.0 : 44100.0);

    EXPECT_EQ (buffer.getBuffer()->getNumSamples(), 4410);
    ASSERT_EQ (held->getNumSamples(), copy.getNumSamples());
    EXPECT_EQ (held->getSample (0, 1234), copy.getSample (0, 1234));
}

//==============================================================================
// Silences of every shape read as zeros, and one made earlier stays whole after longer ones.
TEST_F (ResampledBuffers, SilencesReadZerosWhateverWasMadeBeforeOrAfter)
{
    // Keeps each silence alive while the later ones are made; they are read only after the last
    // one exists.
    std::vector<SharedAudio> made;

    for (auto [channels, length] : { std::pair { 2, 1000 }, { 1, 48000 }, { 8, 100 }, { 2, 400000 }, { 3, 48000 }, { 0, 10 }, { 2, 0 } })
    {
        auto silence = makeSilence (channels, length);
        EXPECT_EQ (silence->getNumChannels(), channels);
        EXPECT_EQ (silence->getNumSamples(), length);
        made.push_back (std::move (silence));
    }

    for (const auto& silence : made)
        EXPECT_TRUE (isSilent (*silence)) << silence->getNumChannels() << " x " << silence->getNumSamples();
}

// A silence is never left to be mapped by the first thread that reads it: the audio thread reading
// a silence longer than any before takes no page fault.
TEST_F (ResampledBuffers, ReadingANewSilenceTakesNoPageFault)
{
    if (TAKTIVA_UNDER_SANITIZER)
        GTEST_SKIP() << "a sanitizer's shadow memory is mapped on first touch";

    constexpr int length = 1 << 21;
    const auto silence = makeSilence (2, length);
    // Both start at values that fail the checks, so the test cannot pass unless the thread has
    // stored its results.
    long faults = -1;
    float sum = 1.0f;

    // RUSAGE_THREAD counts the faults of the calling thread alone, so a separate thread keeps
    // those of makeSilence() out of the count.
    std::thread reader ([&] {
        const auto count = [] {
            rusage usage {};
            getrusage (RUSAGE_THREAD, &usage);
            return usage.ru_minflt + usage.ru_majflt;
        };

        juce::ignoreUnused (count()); // whatever the counting touches the first time
        const auto before = count();
        auto total = 0.0f;

        // One read in 256 floats is one in 1024 bytes, which touches each page of 4 KiB or more.
        for (int c = 0; c < silence->getNumChannels(); ++c)
            for (int i = 0; i < length; i += 256)
                total += silence->getReadPointer (c)[i];

        faults = count() - before;
        sum = total;
    });

    reader.join();
    EXPECT_EQ (faults, 0);
    EXPECT_EQ (sum, 0.0f);
}

TEST_F (ResampledBuffers, ThreadedBuffersPublishSilenceAtOnceAndTheConversionAfterItsJob)
{
    for (auto [from, to] : { std::pair { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 96000.0 } })
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to));
        const auto audio = ramp (2, 9600);
        ThreadedBuffer buffer (std::make_shared<Source::StoredBuffer> (audio, from));
        EXPECT_EQ (buffer.getBuffer()->getNumChannels(), 0);

        buffer.prepare (to);
        // The silence already has the length of the finished conversion: 9600 samples from 44100
        // to 48000 make 10449. Only the content changes later.
        const auto expectedLength = Audio::getResampledLength (9600, from, to);
        auto* first = buffer.getBuffer();
        EXPECT_EQ (first->getNumSamples(), expectedLength);
        EXPECT_EQ (first->getNumChannels(), 2);
        EXPECT_TRUE (isSilent (*first));

        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! isSilent (*buffer.getBuffer()); }));

        juce::AudioBuffer<float> expected;
        Audio::resampleBuffer (audio, expected, from, to, true);
        auto* converted = buffer.getBuffer();
        ASSERT_EQ (converted->getNumSamples(), expectedLength);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < expectedLength; i += 97)
                ASSERT_EQ (converted->getSample (c, i), expected.getSample (c, i));
    }
}

TEST_F (ResampledBuffers, OnlyTheNewestConversionIsPublishedWhateverOrderTheJobsFinishIn)
{
    // With one worker the second job could not start while the first waits at its gate, and the
    // test would stall.
    if (Singleton::get<Threads::WorkerPool>().getNumThreads() < 2)
        GTEST_SKIP() << "two conversions at once need two worker threads";

    for (auto newerFinishesFirst : { true, false })
    {
        SCOPED_TRACE (newerFinishesFirst ? "newer job first" : "older job first");
        auto source = std::make_shared<GatedSource> (4800, 48000.0);
        ThreadedBuffer buffer (source);

        // Each job waits in its read; job 1 takes the first gate, job 2 the second.
        buffer.prepare (44100.0); // job 1: 4410 samples
        // Job 1 must be in its read before job 2 is started, or the two could take each other's
        // gates.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return source->reads.load() == 1; }));
        buffer.prepare (96000.0); // job 2: 9600 samples
        ASSERT_TRUE (Testing::pumpUntil ([&] { return source->reads.load() == 2; }));

        const auto readsOfJob = [] (int job) { return job - 1; };
        source->open (readsOfJob (newerFinishesFirst ? 2 : 1));
        // In the older-first round only job 1 can have ended here, so the count includes jobs
        // whose result is dropped.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return buffer.getFinishedJobs() > 0; }));
        Testing::pumpTicks (4);

        auto* afterFirst = buffer.getBuffer();
        // Job 2's silence and its result both have 4800 x 96000 / 48000 = 9600 samples; 4410 would
        // mean that job 1 got through.
        EXPECT_EQ (afterFirst->getNumSamples(), 9600);

        // Job 2's result may be out; job 1's never is.
        EXPECT_EQ (! isSilent (*afterFirst), newerFinishesFirst);

        source->open (readsOfJob (newerFinishesFirst ? 1 : 2));
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! isSilent (*buffer.getBuffer()); }));
        EXPECT_EQ (buffer.getFinishedJobs(), 2);
        Testing::pumpTicks (4);
        EXPECT_EQ (buffer.getBuffer()->getNumSamples(), 9600);
    }
}

TEST_F (ResampledBuffers, AJobOutlivesTheBufferThatStartedIt)
{
    auto source = std::make_shared<GatedSource> (4800, 48000.0);
    {
        ThreadedBuffer buffer (source);
        buffer.prepare (44100.0);
        // The job has to be inside its read when the buffer goes, not merely queued.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return source->reads.load() == 1; }));
    }

    source->open (0);
    // A count of one means that the job has let go of its share and only this test holds the
    // source.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return source.use_count() == 1; }));
    Testing::pumpTicks (4);
}

TEST_F (ResampledBuffers, TheAudioThreadReadsWhileConversionsComeAndGo)
{
    ThreadedBuffer buffer (std::make_shared<Source::StoredBuffer> (ramp (2, 2000), 44100.0));
    std::atomic<bool> done { false };
    std::atomic<int> claims { 0 };
    std::atomic<bool> badLength { false };

    std::thread audio ([&] {
        while (! done.load())
        {
            const auto held = buffer.acquireLatest();
            float sum = 0.0f;

            for (int c = 0; c < held->getNumChannels(); ++c)
                for (int i = 0; i < held->getNumSamples(); ++i)
                    sum += held->getSample (c, i);

            const auto n = held->getNumSamples();

            // Zero is the state before the first prepare(); otherwise the length must belong to
            // one of the three rates: 2000, 2177 or 4354 samples.
            if (n != 0 && n != 2000 && n != Audio::getResampledLength (2000, 44100.0, 48000.0) && n != Audio::getResampledLength (2000, 44100.0, 96000.0))
                badLength = true;

            juce::ignoreUnused (sum);
            claims.fetch_add (1);
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        const auto rate = i % 3 == 0 ? 48000.0 : i % 3 == 1 ? 96000.0 : 44100.0;
        buffer.prepare (rate);
        // Each prepare() adds one finished job, also at 44100 where the rate stays the same, so
        // waiting for i + 1 keeps jobs from overlapping.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return buffer.getFinishedJobs() == i + 1; }));
        Testing::pumpTicks (2);
    }

    done = true;
    audio.join();
    EXPECT_GT (claims.load(), 0);
    EXPECT_FALSE (badLength.load());
}
} // namespace
