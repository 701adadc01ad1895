#pragma once

#include "foundation/Atomic.h"
#include "foundation/Broadcaster.h"
#include "foundation/FiveSlotRing.h"
#include "sampler/AudioHelpers.h"

#include <memory>
#include <mutex>

namespace Kelvra::Audio::Sampler
{
/** Audio shared with the audio thread; never changed once handed over. */
using SharedAudio = std::shared_ptr<juce::AudioBuffer<float>>;

/** Any thread but the audio thread: a new empty audio buffer, registered with the garbage
    collector so that its last release happens on the message thread. */
SharedAudio makeSharedBuffer();

/** Any thread but the audio thread: `channels` channels of `length` zeros, registered like
    makeSharedBuffer's. Every channel of every silence made reads one block of zeros that is made
    when a silence longer than any before is asked for, with every page of it mapped then by the
    thread that asks (none is left for a reader to be the first to touch), and is never changed
    after; so a silence of a length already made costs no more than its header, whatever its
    length. */
SharedAudio makeSilence (int channels, int length);

/** Any thread but the audio thread: makes the block of zeros that silences read at least `length`
    long now, so that the silences made next cost no more than their headers. */
void reserveSilence (int length);

namespace Source
{
    /** Where the samples a resampled buffer converts come from. */
    struct Base
    {
        virtual ~Base() = default;

        /** 0 when the source has no rate. */
        virtual double getSampleRate() const = 0;
        virtual int getNumChannels() const = 0;
        virtual bool isValid() const = 0;
        /** The length in samples. */
        virtual int getLength() const = 0;
        /** Off the audio thread: the samples from `range.getStart()` up to `range.getEnd()`,
            clamped to the source. */
        virtual juce::AudioBuffer<float> read (juce::Range<int> range) = 0;
        /** Off the audio thread: every sample. */
        virtual juce::AudioBuffer<float> readAll() = 0;
    };

    /** A source over a decoder of a file or of data in memory. Reads from several threads take
        turns. */
    class Reader : public Base
    {
    public:
        explicit Reader (ReaderHandle handleToUse);

        double getSampleRate() const override;
        int getNumChannels() const override;
        bool isValid() const override;
        int getLength() const override;
        juce::AudioBuffer<float> read (juce::Range<int> range) override;
        juce::AudioBuffer<float> readAll() override;

        const juce::File& getFile() const noexcept { return handle.file; }

    private:
        ReaderHandle handle;
        std::mutex lock;
    };

    /** A source over a copy of audio held in memory and its rate. */
    class StoredBuffer : public Base
    {
    public:
        StoredBuffer (const juce::AudioBuffer<float>& audioToCopy, double rate);

        double getSampleRate() const override { return sampleRate; }
        int getNumChannels() const override { return audio.getNumChannels(); }
        bool isValid() const override;
        int getLength() const override { return audio.getNumSamples(); }
        /** Refers to the stored samples without copying; valid while this source lives. */
        juce::AudioBuffer<float> read (juce::Range<int> range) override;
        /** A copy. */
        juce::AudioBuffer<float> readAll() override;

    private:
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
    };
} // namespace Source

/** One sample source converted to the playback rate. Converted audio reaches the audio thread
    through a five-slot ring: a converted buffer is never changed once published, and a voice
    keeps its own reference to the buffer it plays, so no thread ever writes what a voice reads.
    This class converts on the thread that prepares it. */
class ResampledBuffer
{
public:
    /** Any thread but the audio thread: starts with empty audio published; `reader` may be null
        for a buffer that can only be silent. */
    explicit ResampledBuffer (std::shared_ptr<Source::Base> readerToUse = nullptr);
    virtual ~ResampledBuffer() = default;

    /** Audio thread: claims the newest published audio and returns the caller's own reference to
        it. */
    SharedAudio acquireLatest() noexcept;

    /** Audio thread: claims the newest published audio and returns it; it stays valid until the
        next claim. It may have 0 channels or 0 samples. */
    juce::AudioBuffer<float>* getBuffer() noexcept;

    /** Off the audio thread (the sample holder): sets the playback rate and, when the reader is
        valid, converts the source to it. Nothing happens for a rate of 0 or less or the rate
        already set. */
    void prepare (double rate);

    /** Off the audio thread, before `prepare`: until its own conversion to `rate` is ready, the
        buffer plays `audio` (a conversion to `rate` of the sample it replaces) rather than silence,
        so a pad whose sample changes keeps sounding. Ignored when it is prepared for another rate. */
    void playUntilReady (SharedAudio audio, double rate);

    /** Off the audio thread: the audio published last. */
    SharedAudio getPublished() const;

    /** Off the audio thread: the length of the silence that preparing for `rate` publishes until
        its conversion is ready (0 for a buffer that converts on the preparing thread). */
    virtual int getSilenceLength (double) const { return 0; }

    /** Whether the reader exists and is valid. */
    bool hasValidReader() const { return reader != nullptr && reader->isValid(); }

    /** The rate the samples are converted to; -500 until prepared. */
    double targetRate = -500.0;
    std::shared_ptr<Source::Base> reader;

protected:
    /** Converts the whole reader at `targetRate` (the reader is valid). */
    virtual void resampleReader();

    /** Off the audio thread: hands `audio` to the audio thread as the newest buffer. */
    void publish (SharedAudio audio);

    /** Taken by the first conversion: what plays until it is ready when that conversion is to
        `standInRate` (see playUntilReady), else null. */
    SharedAudio takeStandIn (double rate);

private:
    FiveSlotRing<SharedAudio> ring;
    mutable std::mutex publishedLock; // the message thread reads what a host thread may publish
    SharedAudio published, standIn;
    double standInRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (ResampledBuffer)
};

/** A resampled buffer that converts on the worker pool: preparing it publishes silence of the
    final length at once, and the finished conversion is published from the shared timer (message
    thread) after its job has ended. A conversion started while an earlier one still runs wins: an
    older job's result is never published, and no buffer a job still fills is ever published. */
class ThreadedBuffer : public ResampledBuffer
{
public:
    /** Any thread but the audio thread. */
    explicit ThreadedBuffer (std::shared_ptr<Source::Base> readerToUse);
    ~ThreadedBuffer() override;

    int getSilenceLength (double rate) const override;

    /** The number of the newest conversion that has finished (0 before any). */
    int getFinishedJobs() const { return jobCounter->get(); }

protected:
    void resampleReader() override;

private:
    void publishFinished();

    std::shared_ptr<Atomic<int>> jobCounter;
    SharedAudio workBuffer;    // filled by the newest job
    SharedAudio pendingBuffer; // published by the next publication
    int jobsStarted = 0;
    int jobsSeen = 0;
    std::mutex writerLock; // conversions may start on a host thread while the timer publishes
    Events::Listener bufferListener;
};
} // namespace Kelvra::Audio::Sampler
