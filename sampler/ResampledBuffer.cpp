#include "sampler/ResampledBuffer.h"

#include "foundation/GarbageCollector.h"
#include "foundation/Threads.h"

#include <algorithm>
#include <vector>

#if JUCE_LINUX
 #include <sys/mman.h>
#endif

namespace Kelvra::Audio::Sampler
{
SharedAudio makeSharedBuffer()
{
    return Events::makeCollected<juce::AudioBuffer<float>>();
}

namespace
{
    /** A block of zeros, never written, whose every page is mapped before anyone else reads it. */
    class Zeros
    {
    public:
        explicit Zeros (size_t lengthToUse) : length (juce::jmax<size_t> (1, lengthToUse))
        {
           #if JUCE_LINUX
            // Read-only anonymous memory: every page is the system's one page of zeros, so the
            // block costs no memory of its own and cannot be written into. Mapping it page by
            // page would cost a fault each; the pages are mapped together here, then each read
            // once, so that whoever reads next finds them all in place.
            const auto bytes = length * sizeof (float);

            if (auto* mapped = mmap (nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
                mapped != MAP_FAILED)
            {
                samples = static_cast<const float*> (mapped);
                mappedBytes = bytes;
                readEveryPage();
                return;
            }
           #endif

            // Written in full here, by this thread.
            written.assign (length, 0.0f);
            samples = written.data();
        }

        ~Zeros()
        {
           #if JUCE_LINUX
            if (mappedBytes > 0)
                munmap (const_cast<float*> (samples), mappedBytes);
           #endif
        }

        const float* data() const noexcept { return samples; }
        size_t size() const noexcept { return length; }

        Zeros (const Zeros&) = delete;
        Zeros& operator= (const Zeros&) = delete;

    private:
        void readEveryPage() const noexcept
        {
            const volatile float* block = samples;
            constexpr size_t step = 1024; // the floats in 4 KiB, the smallest page there is

            for (size_t i = 0; i < length; i += step) // the block starts on a page
                (void) block[i];
        }

        size_t length;
        const float* samples = nullptr;
        size_t mappedBytes = 0;
        std::vector<float> written;
    };

    /** Channels that all refer to one block of zeros, kept alive as long as the buffer. */
    class Silence : public juce::AudioBuffer<float>
    {
    public:
        Silence (std::shared_ptr<const Zeros> zerosToUse, int channelCount, int length)
            : juce::AudioBuffer<float> (pointTo (*zerosToUse, channelCount).data(), channelCount, length),
              zeros (std::move (zerosToUse))
        {
            jassert (length <= (int) zeros->size());
        }

    private:
        static std::vector<float*> pointTo (const Zeros& block, int channelCount)
        {
            // Never written through: published audio is only ever read.
            return std::vector<float*> ((size_t) channelCount, const_cast<float*> (block.data()));
        }

        std::shared_ptr<const Zeros> zeros;
    };

    /** The longest block of zeros made so far. A silence made earlier keeps the block it refers
        to, so a longer one replaces it without touching it. */
    std::shared_ptr<const Zeros> zerosOfAtLeast (int length)
    {
        static std::mutex lock;
        static std::shared_ptr<const Zeros> longest;
        const std::lock_guard<std::mutex> guard (lock);

        // Made on this thread, so no reader is the first to touch a page.
        if (longest == nullptr || (int) longest->size() < length)
            longest = std::make_shared<const Zeros> ((size_t) length);

        return longest;
    }
} // namespace

SharedAudio makeSilence (int channels, int length)
{
    if (channels <= 0 || length <= 0)
    {
        auto empty = makeSharedBuffer();
        empty->setSize (juce::jmax (0, channels), juce::jmax (0, length));
        return empty;
    }

    return Events::makeCollected<Silence> (zerosOfAtLeast (length), channels, length);
}

void reserveSilence (int length)
{
    if (length > 0)
        zerosOfAtLeast (length);
}

namespace
{
    juce::Range<int> clampRange (juce::Range<int> range, int length)
    {
        return range.getIntersectionWith ({ 0, juce::jmax (0, length) });
    }
} // namespace

namespace Source
{
    //==============================================================================
    Reader::Reader (ReaderHandle handleToUse) : handle (std::move (handleToUse)) {}

    bool Reader::isValid() const
    {
        return handle.reader != nullptr && handle.reader->sampleRate > 0.0;
    }

    double Reader::getSampleRate() const
    {
        return isValid() ? handle.reader->sampleRate : 0.0;
    }

    int Reader::getNumChannels() const
    {
        return isValid() ? (int) handle.reader->numChannels : 0;
    }

    int Reader::getLength() const
    {
        return isValid() ? (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), handle.reader->lengthInSamples)
                         : 0;
    }

    juce::AudioBuffer<float> Reader::read (juce::Range<int> range)
    {
        const auto clamped = clampRange (range, getLength());
        juce::AudioBuffer<float> buffer (getNumChannels(), clamped.getLength());
        buffer.clear();

        if (isValid() && clamped.getLength() > 0)
        {
            const std::lock_guard<std::mutex> guard (lock);
            handle.reader->read (&buffer, 0, clamped.getLength(), clamped.getStart(), true, true);
        }

        SoundLimits::makeSafe (buffer);
        return buffer;
    }

    juce::AudioBuffer<float> Reader::readAll()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return Sampler::readAll (handle);
    }

    //==============================================================================
    StoredBuffer::StoredBuffer (const juce::AudioBuffer<float>& audioToCopy, double rate)
        : audio (audioToCopy), sampleRate (rate)
    {
    }

    bool StoredBuffer::isValid() const
    {
        return sampleRate > 0.0 && audio.getNumChannels() > 0 && audio.getNumSamples() > 0;
    }

    juce::AudioBuffer<float> StoredBuffer::read (juce::Range<int> range)
    {
        const auto clamped = clampRange (range, audio.getNumSamples());

        if (audio.getNumChannels() == 0 || clamped.isEmpty())
            return juce::AudioBuffer<float> (audio.getNumChannels(), 0);

        // A view: read-only use by the conversion jobs, which hold this source while they read.
        return juce::AudioBuffer<float> (const_cast<float* const*> (audio.getArrayOfReadPointers()),
                                         audio.getNumChannels(),
                                         clamped.getStart(),
                                         clamped.getLength());
    }

    juce::AudioBuffer<float> StoredBuffer::readAll()
    {
        return audio;
    }
} // namespace Source

//==============================================================================
ResampledBuffer::ResampledBuffer (std::shared_ptr<Source::Base> readerToUse)
    : reader (std::move (readerToUse))
{
    publish (makeSharedBuffer());
}

SharedAudio ResampledBuffer::acquireLatest() noexcept
{
    return ring.acquire();
}

juce::AudioBuffer<float>* ResampledBuffer::getBuffer() noexcept
{
    return ring.acquire().get();
}

void ResampledBuffer::prepare (double rate)
{
    if (! (rate > 0.0) || rate == targetRate) // NOLINT: only an exact change of rate converts again
        return;

    targetRate = rate;

    if (hasValidReader())
        resampleReader();
}

void ResampledBuffer::resampleReader()
{
    const auto all = reader->readAll();
    auto converted = makeSharedBuffer();
    resampleBuffer (all, *converted, reader->getSampleRate(), targetRate, true);
    publish (std::move (converted));
}

void ResampledBuffer::publish (SharedAudio audio)
{
    {
        const std::lock_guard<std::mutex> guard (publishedLock);
        published = audio;
    }

    ring.publish (std::move (audio));
}

SharedAudio ResampledBuffer::getPublished() const
{
    const std::lock_guard<std::mutex> guard (publishedLock);
    return published;
}

void ResampledBuffer::playUntilReady (SharedAudio audio, double rate)
{
    const std::lock_guard<std::mutex> guard (publishedLock);
    standIn = std::move (audio);
    standInRate = rate;
}

SharedAudio ResampledBuffer::takeStandIn (double rate)
{
    const std::lock_guard<std::mutex> guard (publishedLock);
    auto taken = std::move (standIn);
    standIn = nullptr;
    return taken != nullptr && taken->getNumSamples() > 0 && rate == standInRate ? taken : nullptr; // NOLINT: the very rate
}

//==============================================================================
ThreadedBuffer::ThreadedBuffer (std::shared_ptr<Source::Base> readerToUse)
    : ResampledBuffer (std::move (readerToUse)),
      jobCounter (Events::makeCollected<Atomic<int>> (0)),
      workBuffer (makeSharedBuffer()),
      pendingBuffer (workBuffer),
      bufferListener (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { publishFinished(); } }, false)
{
    const std::lock_guard<std::mutex> guard (writerLock);
    publish (pendingBuffer);
}

ThreadedBuffer::~ThreadedBuffer()
{
    // Detach from the shared timer before anything else goes (this waits for a tick that runs
    // now), so no publication reaches a half-destroyed buffer.
    bufferListener.remover();
}

int ThreadedBuffer::getSilenceLength (double rate) const
{
    return hasValidReader() && rate > 0.0 ? getResampledLength (reader->getLength(), reader->getSampleRate(), rate) : 0;
}

void ThreadedBuffer::resampleReader()
{
    const std::lock_guard<std::mutex> guard (writerLock);

    auto source = reader;
    const auto rate = source->getSampleRate();
    const auto length = source->getLength();
    const auto channels = source->getNumChannels();
    const auto target = targetRate;
    const auto convertedLength = getResampledLength (length, rate, target);

    // Until the job is done the voices play the sample this buffer replaces, when that was
    // converted to this rate, else silence of the new length rather than old audio at the wrong
    // rate.
    auto meanwhile = takeStandIn (target);

    if (meanwhile == nullptr)
        meanwhile = makeSilence (channels, convertedLength);

    pendingBuffer = meanwhile;
    publish (std::move (meanwhile));

    const auto job = ++jobsStarted;
    auto work = makeSharedBuffer();
    workBuffer = work;
    auto counter = jobCounter;

    Threads::callOnThreadPool (CallbackFunc { [source, work, counter, job, rate, target, channels, length, convertedLength] {
        work->setSize (channels, convertedLength);
        work->clear();
        const auto audio = source->read ({ 0, length });
        resampleBuffer (audio, *work, rate, target, false);

        // Keep the number of the newest job that has finished; an older one finishing later
        // leaves it.
        auto finished = counter->value.load (std::memory_order_acquire);

        while (finished < job
               && ! counter->value.compare_exchange_weak (finished, job, std::memory_order_acq_rel, std::memory_order_acquire))
        {
        }
    } });
}

void ThreadedBuffer::publishFinished()
{
    const auto finished = jobCounter->get();

    if (finished == jobsSeen)
        return;

    const std::lock_guard<std::mutex> guard (writerLock);
    jobsSeen = finished;

    // Only the newest job's buffer: an older job's result is out of date, and the newest job may
    // still be filling its own buffer when an older one reports.
    if (finished != jobsStarted)
        return;

    pendingBuffer = workBuffer;
    publish (pendingBuffer);
    Events::SharedTimer::wakeFromAnyThread();
}
} // namespace Kelvra::Audio::Sampler
