#pragma once

#include "sampler/convolution/FFTConvolver.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace fftconvolver
{
/** The remaining tail of a two-stage convolver: a uniformly partitioned convolution in large
    blocks, one job per block, played one block after the block's input is complete.

    Each job is a pure function of what it is handed (its input block, the spectra of the blocks
    before it and the response), so its result is the same whichever thread computes it and
    whenever. The audio thread hands a job over at the end of a block and takes its result at the
    end of the next one. Another thread may compute it meanwhile (`runPendingJob`); when the result
    is due and not there, the audio thread never waits:
    - a job nobody has started it claims (one compare-and-swap) and computes itself;
    - a job another thread is still computing it gives up on (one compare-and-swap) and computes
      again into buffers of its own; the other thread's late result is dropped.
    Spectra a given-up job may still read are kept out of reuse until that job has ended.

    `init`, `reset` and `finishJobs` run while the owner does not process; `advance` runs on the
    audio thread; `runPendingJob` on any thread. Nothing allocates after `init`. */
class TailStage
{
public:
    /** Who computes a job: each has work buffers of its own, so both may compute at once. */
    enum class Runner
    {
        caller, // the thread that calls `advance` (the audio thread)
        worker  // one other thread
    };

    TailStage() = default;
    ~TailStage();

    /** Not while jobs may run (`finishJobs` first): partitions the response into blocks of
        `blockSize` (a power of two). An empty response leaves the stage empty. */
    void init (size_t blockSize, const float* ir, size_t irLen);

    /** Not while jobs may run: forgets the response and all history; frees every buffer. */
    void reset();

    /** Not while jobs may run: forgets the input heard so far (as if silent since ever). */
    void clearHistory() noexcept;

    bool isEmpty() const noexcept { return partitions.empty(); }
    size_t getBlockSize() const noexcept { return blockSize; }

    /** Audio thread, at the end of each block: writes the stage's output for the next block into
        `output` (`blockSize` samples: the job handed over at the end of the previous block, with
        the overlap of the one before), then hands over `input` (`blockSize` samples, the block just
        completed) as the next job. Call `runPendingJob` (or wake a thread that does) afterwards. */
    void advance (const float* input, float* output) noexcept;

    /** Any thread; `runner` says whose work buffers to use, and one runner is never used by two
        threads at once: computes the job handed over last when nobody has claimed it yet, calling
        `afterClaim` (when given) once it is claimed. True when this call computed it. */
    bool runPendingJob (Runner runner, const std::function<void()>& afterClaim = {});

    /** Not the audio thread: drops a job nobody has started and returns once no other thread is
        computing one. */
    void finishJobs() noexcept;

    /** Jobs computed by the worker, jobs the caller claimed because nobody had started them, and
        jobs the caller computed again because the worker was still at them when they were due. */
    int getNumJobsByWorker() const noexcept { return jobsByWorker.load (std::memory_order_relaxed); }
    int getNumJobsClaimedByCaller() const noexcept { return jobsClaimedByCaller.load (std::memory_order_relaxed); }
    int getNumJobsRecomputedByCaller() const noexcept { return jobsRecomputedByCaller.load (std::memory_order_relaxed); }

    TailStage (const TailStage&) = delete;
    TailStage& operator= (const TailStage&) = delete;

private:
    enum State : int
    {
        free,      // the audio thread's
        pending,   // handed over, nobody has started it
        running,   // a worker computes it
        done,      // the worker's result is ready
        abandoned  // a worker still computes it, but its result will not be used
    };

    struct Job
    {
        std::atomic<int> state { free };
        SampleBuffer input; // 2 blocks: the input block, then zeros
        SampleBuffer output; // 2 blocks: this block's result and the overlap into the next
        Spectrum* spectrum = nullptr; // where the input's spectrum goes
        std::vector<const Spectrum*> older; // the spectra of the blocks before, newest first
    };

    struct Work
    {
        audiofft::RealFFT fft;
        Spectrum sum;
    };

    void compute (const Job& job, Work& work, Spectrum& spectrum, float* output) noexcept;
    void collect (float* output) noexcept;
    void dispatch (const float* input) noexcept;
    void takeBackAbandoned() noexcept;
    void release (Spectrum* spectrum) noexcept;
    Spectrum* takeSpare() noexcept;

    size_t blockSize = 0;
    std::vector<std::unique_ptr<Spectrum>> partitions; // the response's spectra
    std::vector<const Spectrum*> olderPartitions; // the spectra after the first, which meet the older blocks
    std::vector<std::unique_ptr<Spectrum>> storage; // every input spectrum buffer

    // The audio thread's own bookkeeping.
    std::vector<Spectrum*> history; // the newest input spectra, a ring (partitions - 1)
    size_t newest = 0;
    std::vector<Spectrum*> spare; // free to write
    std::vector<Spectrum*> held; // left history while an abandoned job may still read them
    std::array<Job, 2> jobs;
    Job* inFlight = nullptr;
    Job* abandonedJob = nullptr;
    SampleBuffer overlap;
    SampleBuffer privateOutput;

    Work callerWork, workerWork;

    std::atomic<int> jobsByWorker { 0 }, jobsClaimedByCaller { 0 }, jobsRecomputedByCaller { 0 };
};
} // namespace fftconvolver
