#pragma once

#include "foundation/Semaphore.h"
#include "sampler/convolution/TwoStageFFTConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace Kelvra::Audio::Filters
{
struct Convolver;

/** What a tail thread calls around each wake: before it looks for jobs, and once it has claimed
    one, before computing it (a test slows the thread with them). */
struct TailThreadHooks
{
    std::function<void()> beforeClaim, afterClaim;
};

/** The thread, "IR Thread", that computes the remaining-tail jobs of one convolver or of the two
    convolvers of a stereo pair. The audio thread wakes it without locking, by signalling a
    semaphore; one wake serves every convolver it computes for. Destruction waits for a job in
    progress and ends the thread. */
class TailThread : private juce::Thread
{
public:
    /** Starts the thread (any thread but the audio thread). With `wakesAtOnce` each hand-over
        wakes it; otherwise hand-overs are noted and the owner wakes it once for all of them
        (`wakeIfHandedOver`). */
    explicit TailThread (bool wakesAtOnce, TailThreadHooks hooks = {});
    /** Waits for the job in progress, if any, and ends the thread. */
    ~TailThread() override;

    /** Before any job is handed over: the thread computes `convolver`'s jobs too (two at most). */
    void serve (Convolver& convolver) noexcept;

    /** Audio thread: a served convolver handed a job over. */
    void handOver() noexcept;
    /** Audio thread: wakes the thread once when jobs were handed over since the last call. */
    void wakeIfHandedOver() noexcept;

    using juce::Thread::getThreadName;
    using juce::Thread::isThreadRunning;

private:
    void run() override;

    const bool wakesAtOnce;
    const TailThreadHooks hooks;
    std::array<Convolver*, 2> served {};
    size_t numServed = 0;
    bool handedOver = false; // the audio thread's
    Threads::Semaphore wake;
};

/** A two-stage convolver whose remaining-tail jobs run on a tail thread: its own, or one it shares
    with the other convolver of a stereo pair.

    The audio thread hands a job over without locking (see `TailThread`). It never waits for the
    thread: a job that is not done when its result is due it computes itself (see
    `fftconvolver::TailStage`), so the output is the same whatever the thread's timing. When
    rendering offline the audio thread computes every job itself, at once. */
struct Convolver : public fftconvolver::TwoStageFFTConvolver
{
    using ThreadHooks = TailThreadHooks;

    /** Starts a thread of its own, woken at each hand-over (any thread but the audio thread). */
    explicit Convolver (ThreadHooks hooks = {});
    /** Has its jobs computed by `shared`, which must outlive it and whose owner wakes it, but for
        the jobs of stages whose blocks are shorter than `smallestThreadedBlock`: the thread is
        woken for none of them, and the owner computes them on the audio thread
        (`runSmallTailJobs`) before they are due. */
    explicit Convolver (TailThread& shared, size_t smallestThreadedBlock = 0);
    /** Waits for the job in progress, if any, and ends its own thread. */
    ~Convolver() override;

    /** Audio thread (or while not processing): when on, every tail job is computed by the audio
        thread at once, as an offline render may. */
    void setNonRealtime (bool shouldComputeInline) noexcept { nonRealtime = shouldComputeInline; }

    /** Jobs the thread computed (including ones whose result came too late). */
    int getNumJobsDone() const noexcept { return sumOverStages (&fftconvolver::TailStage::getNumJobsByWorker); }
    /** Jobs the audio thread computed because the thread had not started them when they were due. */
    int getNumJobsDoneByCaller() const noexcept { return sumOverStages (&fftconvolver::TailStage::getNumJobsClaimedByCaller); }
    /** Jobs the thread was still computing when they were due, which the audio thread computed
        again itself. */
    int getNumJobsRecomputed() const noexcept { return sumOverStages (&fftconvolver::TailStage::getNumJobsRecomputedByCaller); }

    /** The thread that computes its tail jobs, its name and whether it runs. */
    const TailThread& getTailThread() const noexcept { return *thread; }
    juce::String getThreadName() const { return thread->getThreadName(); }
    bool isThreadRunning() const { return thread->isThreadRunning(); }

    /** Audio thread: computes the jobs of the stages shorter than the smallest threaded block
        that were handed over and nobody has claimed yet; true when there were any. */
    bool runSmallTailJobs() { return smallestThreadedBlock > 0 && runTailJobs (fftconvolver::TailStage::Runner::caller, {}, smallestThreadedBlock) > 0; }

    /** The tail thread: computes every job handed over that nobody has claimed yet. */
    void runJobsOnThread (const std::function<void()>& afterClaim) { runTailJobs (fftconvolver::TailStage::Runner::worker, afterClaim); }

protected:
    void beginTailJob() override;

private:
    int sumOverStages (int (fftconvolver::TailStage::*count)() const noexcept) const noexcept
    {
        int sum = 0;
        for (size_t k = 0; k < getNumTailStages(); ++k)
            sum += (getTailStage (k).*count)();
        return sum;
    }

    std::unique_ptr<TailThread> ownThread;
    TailThread* const thread;
    const size_t smallestThreadedBlock = 0;
    bool nonRealtime = false;
};

/** One impulse response convolved with both channels of a stereo signal. It keeps the response
    as read and, per playback rate, the response converted to that rate; it runs one two-stage
    convolver per channel, and a response longer than `threadedLength` samples runs both channels'
    long tails on one thread, woken once for the jobs both hand over in a call. Jobs of blocks
    shorter than `smallestThreadedBlock` cost less than waking a thread (a system call on the audio
    thread and a thread's wake-up, tens of microseconds together): the audio thread computes those
    itself, one channel's a call, so no call computes both: the left's a few calls after they are
    handed over and the right's in the call after that, the few calls depending on the reverb
    (`getSmallJobsCall`), so that reverbs that started together do not all compute theirs in the
    same call. Every job is still computed long before it is due (its block spans sixteen calls
    or more).

    Preparing neither converts nor builds on the calling thread: it hands both to the worker pool
    (a rate converted to before is not converted again) and returns, and the audio thread goes on
    with the convolvers it has, cleared of what they heard (silence when there are none yet), until
    the new ones are handed to it, without locking. Offline (see `setNonRealtime`) preparing converts and builds at once, so
    every offline render is the same.

    Loading and preparing happen while the audio thread does not process this object; `process`
    runs on the audio thread. */
class StereoConvolver
{
public:
    /** Responses longer than this (at the playback rate) run their tails on their own threads. */
    static constexpr int threadedLength = 5000;
    /** Tail jobs of shorter blocks are computed by the audio thread as they are handed over. */
    static constexpr size_t smallestThreadedBlock = 4096;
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

    /** Runs a job on a background thread (the worker pool, unless a test holds the jobs back). */
    using BackgroundRunner = std::function<void (std::function<void()> job)>;

    explicit StereoConvolver (BackgroundRunner runner = {});

    /** How many calls after their hand-over the left channel's small tail jobs are computed (the
        right channel's in the call after). */
    int getSmallJobsCall() const noexcept { return smallJobsCall; }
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

    /** Prepare path: stores the playback settings (rate, block size, channels) and, when a response
        is loaded and the rate is at least `minimumSampleRate`, rebuilds both convolvers for that
        rate and block size: in the background, or at once offline. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Audio thread: convolves channel 0 with the left and channel 1 with the right convolver, in
        place. Further channels stay as they are; so does every channel while nothing is built and
        nothing is being built. While the first convolvers are built in the background, the two
        channels are silent. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread: whether `process` of `numChannels` silent channels would only move the
        convolvers on: no new convolvers wait to be taken, and those channels' convolvers sleep
        (or there are none, so silence stays silence). */
    bool restsOnSilence (int numChannels) const noexcept;
    /** Audio thread, while `restsOnSilence`: what `process` does with `numSamples` silent samples
        of `numChannels` channels. */
    void skipSilence (int numSamples, int numChannels) noexcept;

    /** Audio thread (or while not processing): whether the host renders offline. Offline, the
        long tails are computed on the audio thread at once rather than on their threads, and
        preparing builds at once. */
    void setNonRealtime (bool isNonRealtime) noexcept;

    /** Any thread: true when no convolvers are being built in the background. */
    bool isReady() const noexcept;

    /** True when the last load read a response with a positive sample rate. */
    bool isLoaded() const noexcept { return loaded.load(); }
    double getLoadedSampleRate() const noexcept;
    /** The response as read (not while loading). */
    const juce::AudioBuffer<float>& getLoadedIR() const noexcept;
    /** The working response of the newest convolvers: at their rate and scaled (not while
        preparing or building). */
    const juce::AudioBuffer<float>& getIR() const noexcept;
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    /** The newest convolvers (not while preparing or building). */
    const fftconvolver::TwoStageFFTConvolver* getLeft() const noexcept;
    const fftconvolver::TwoStageFFTConvolver* getRight() const noexcept;
    /** How many rates the response is kept converted to. */
    int getNumConversions() const;

    /** The tail block the convolvers of a response of `irLength` samples use; for a response of
        at most eight head blocks that runs no tail thread, one that leaves all of it to the head. */
    static size_t chooseTailBlockSize (size_t irLength, size_t blockSize, double sampleRate) noexcept;

    StereoConvolver (const StereoConvolver&) = delete;
    StereoConvolver& operator= (const StereoConvolver&) = delete;

private:
    struct Engine;
    struct Shared;

    void setLoaded (juce::AudioBuffer<float>&& response, double sampleRate, bool wasRead);
    void takeNewConvolvers() noexcept;

    std::shared_ptr<Shared> shared;
    juce::dsp::ProcessSpec spec { 0.0, 0, 2 };
    /** How many calls after a hand-over the left channel's small jobs are computed (0, 2, 4 or 6,
        in turn from one reverb made to the next). */
    const int smallJobsCall;
    std::atomic<bool> loaded { false };
    bool nonRealtime = false;
};
} // namespace Kelvra::Audio::Filters
