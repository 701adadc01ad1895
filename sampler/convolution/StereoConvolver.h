#pragma once

#include "foundation/Semaphore.h"
#include "sampler/convolution/TwoStageFFTConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Kelvra::Audio::Filters
{
/** A two-stage convolver whose remaining-tail jobs run on its own thread, "IR Thread".

    The audio thread hands a job over without locking: it publishes the job and signals a
    semaphore that wakes the thread. Before handing over the next job it makes sure the last one
    is done: a job the thread has not started yet it runs itself, one in progress it spins for
    (it never sleeps or locks). Destruction waits for a running job and ends the thread. */
struct Convolver : public fftconvolver::TwoStageFFTConvolver, public juce::Thread
{
    /** Starts the thread (any thread but the audio thread). */
    Convolver();
    /** Waits for the job in progress, if any, and ends the thread. */
    ~Convolver() override;

    /** The number of jobs finished so far, by either thread. */
    int getNumJobsDone() const noexcept { return jobsDone.load(); }
    /** How many of them the audio thread ran itself because the thread had not started them. */
    int getNumJobsDoneByCaller() const noexcept { return jobsDoneByCaller.load(); }
    /** How many times the audio thread found the job due still running and spun until it ended. */
    int getNumJobsWaitedFor() const noexcept { return jobsWaitedFor.load(); }

protected:
    void beginTailJob() override;
    void waitTailJob() override;

private:
    void run() override;
    /** Runs the pending job when nobody has claimed it yet; true when this call ran it. */
    bool claimAndRunJob() noexcept;

    enum JobState : int
    {
        idle,
        pending,
        running
    };

    std::atomic<int> job { idle };
    std::atomic<int> jobsDone { 0 };
    std::atomic<int> jobsDoneByCaller { 0 };
    std::atomic<int> jobsWaitedFor { 0 };
    Threads::Semaphore wake;
};

/** One impulse response convolved with both channels of a stereo signal. It keeps the response
    as read, converts it to the playback rate on `prepare` and runs one two-stage convolver per
    channel; a response longer than `threadedLength` samples runs its long tail on threads.

    Loading and preparing happen while the audio thread does not process this object; `process`
    runs on the audio thread. */
class StereoConvolver
{
public:
    /** Responses longer than this (at the playback rate) run their tails on their own threads. */
    static constexpr int threadedLength = 5000;
    /** Preparing at a lower rate keeps the convolvers as they are. */
    static constexpr double minimumSampleRate = 22000.0;

    /** An embedded file's bytes (empty when there is no such file). */
    struct ResourceData
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    /** Finds an embedded file by name. */
    using ResourceFinder = std::function<ResourceData (const juce::String& name)>;

    StereoConvolver();
    ~StereoConvolver();

    /** Any thread: the embedded file of that name in the "BinaryData" category. */
    static ResourceData findBinaryData (const juce::String& name);

    /** Loading thread: reads the embedded audio file of that name through `find` and prepares
        for the stored playback settings. A name `find` does not know, or data no audio format reads,
        leaves nothing loaded. */
    void loadFromResource (const juce::String& name, const ResourceFinder& find = findBinaryData);

    /** Loading thread: reads an audio file (WAV, AIFF, FLAC, Ogg Vorbis) from memory. */
    void loadFromMemory (const void* data, size_t size);

    /** Loading thread: takes an impulse response already in memory, at `sampleRate`. */
    void loadFromBuffer (const juce::AudioBuffer<float>& response, double sampleRate);

    /** Prepare path: stores the playback settings (rate, block size, channels) and, when a response is loaded and the rate is at
        least `minimumSampleRate`, rebuilds both convolvers for that rate and block size. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Audio thread: convolves channel 0 with the left and channel 1 with the right convolver, in
        place. Further channels, and every channel while nothing is built, stay as they are. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** True when the last load read a response with a positive sample rate. */
    bool isLoaded() const noexcept { return loaded.load(); }
    double getLoadedSampleRate() const noexcept { return loadedSampleRate; }
    const juce::AudioBuffer<float>& getLoadedIR() const noexcept { return loadedIR; }
    /** The working response: at the prepared rate and scaled. */
    const juce::AudioBuffer<float>& getIR() const noexcept { return ir; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    const fftconvolver::TwoStageFFTConvolver* getLeft() const noexcept { return left.get(); }
    const fftconvolver::TwoStageFFTConvolver* getRight() const noexcept { return right.get(); }

    /** The tail block the convolvers of a response of `irLength` samples use. */
    static size_t chooseTailBlockSize (size_t irLength, size_t blockSize, double sampleRate) noexcept;

    StereoConvolver (const StereoConvolver&) = delete;
    StereoConvolver& operator= (const StereoConvolver&) = delete;

private:
    void setLoaded (juce::AudioBuffer<float>&& response, double sampleRate, bool wasRead);

    juce::AudioBuffer<float> ir;
    juce::AudioBuffer<float> loadedIR;
    double loadedSampleRate = 0.0;
    juce::dsp::ProcessSpec spec { 0.0, 0, 2 };
    std::unique_ptr<fftconvolver::TwoStageFFTConvolver> left;
    std::unique_ptr<fftconvolver::TwoStageFFTConvolver> right;
    std::atomic<bool> loaded { false };
};
} // namespace Kelvra::Audio::Filters
