/*
 * Convolves a signal with an impulse response in large blocks through FFTs, so that a worker
 * thread can do the heavy part of each block while the audio thread goes on. For each input block
 * `advance` first takes the result of the block before, then hands the new block over as a job. A
 * job's atomic state decides who may touch its buffers: the thread that moves it from pending to
 * running computes it. When a worker is late, the caller marks the job abandoned and computes the
 * same result in buffers of its own. Spectra travel between the spare list, a job and the history
 * ring, so processing allocates nothing.
 */
#include "sampler/convolution/TailStage.h"

#include <algorithm>
#include <cassert>
#include <thread>

namespace fftconvolver
{
TailStage::~TailStage()
{
    reset();
}

// No worker may be in `runPendingJob` meanwhile, because the states are overwritten without a look
// at them; `finishJobs` ensures that. `history`, `spare` and `held` only point into `storage`, so
// they are emptied together with it. The job counters keep their values.
void TailStage::reset()
{
    blockSize = 0;
    partitions.clear();
    olderPartitions.clear();
    storage.clear();
    history.clear();
    newest = 0;
    spare.clear();
    held.clear();
    inFlight = nullptr;
    abandonedJob = nullptr;
    overlap.resize (0);
    privateOutput.resize (0);

    for (auto& job : jobs)
    {
        job.state.store (free, std::memory_order_relaxed);
        job.input.resize (0);
        job.output.resize (0);
        job.spectrum = nullptr;
        job.older.clear();
    }

    for (auto* work : { &callerWork, &workerWork })
    {
        work->fft.init (0);
        work->sum.resize (0);
    }
}

// Call after `finishJobs`: the job in flight is freed whatever its state. `newest` can stay where
// it is, since every entry of the ring is zeroed alike.
void TailStage::clearHistory() noexcept
{
    if (inFlight != nullptr)
    {
        // Never computed: its spectrum goes back unused.
        spare.push_back (std::exchange (inFlight->spectrum, nullptr));
        inFlight->state.store (free, std::memory_order_relaxed);
        inFlight = nullptr;
    }

    for (auto* spectrum : history)
        spectrum->setZero();

    overlap.setZero();
}

void TailStage::init (size_t newBlockSize, const float* ir, size_t irLen)
{
    reset();

    if (newBlockSize == 0 || ir == nullptr)
        return;

    irLen = trimmedLength (ir, irLen);

    if (irLen == 0)
        return;

    // Rounded up, so `advance` reads and writes blocks of this size, not of the size asked for:
    // 3000 gives 4096. With 10000 samples of response that makes 3 partitions, the last holding
    // 1808 samples, and segments of 8192.
    blockSize = nextPowerOf2 (newBlockSize);
    const auto segmentSize = 2 * blockSize;
    const auto complexSize = blockSize + 1;
    const auto count = (irLen + blockSize - 1) / blockSize;

    for (auto* work : { &callerWork, &workerWork })
    {
        work->fft.init (segmentSize);
        work->sum.resize (complexSize);
    }

    SampleBuffer padded (segmentSize);

    for (size_t i = 0; i < count; ++i)
    {
        const auto offset = i * blockSize;
        const auto n = std::min (blockSize, irLen - offset);
        padded.setZero();
        std::copy (ir + offset, ir + offset + n, padded.data());

        auto spectrum = std::make_unique<Spectrum>();
        spectrum->resize (complexSize);
        callerWork.fft.fft (padded.data(), spectrum->values());
        // The inverse transform's 1 / N, taken once here rather than on every job.
        spectrum->scale (1.0f / (float) segmentSize);
        partitions.push_back (std::move (spectrum));
    }

    for (size_t i = 1; i < count; ++i)
        olderPartitions.push_back (partitions[i].get());

    // The history, the job in flight, one a worker may still hold after it was given up on, the
    // spectra that job still reads after they left the history, and one being computed.
    const auto numSpectra = 2 * count + 2;

    for (size_t i = 0; i < numSpectra; ++i)
    {
        storage.push_back (std::make_unique<Spectrum>());
        storage.back()->resize (complexSize);
    }

    // Room for every spectrum up front, so that `push_back` and `insert` on the audio thread never
    // allocate.
    spare.reserve (numSpectra);
    held.reserve (numSpectra);

    for (auto& s : storage)
        spare.push_back (s.get());

    // The blocks before the first are silent.
    history.assign (count - 1, nullptr);
    for (auto& h : history)
        h = takeSpare();
    newest = 0;

    for (auto& job : jobs)
    {
        job.input.resize (segmentSize);
        job.output.resize (segmentSize);
        job.older.assign (count - 1, nullptr);
    }

    overlap.resize (blockSize);
    privateOutput.resize (segmentSize);
}

// Leaves the transform of the job's own block in `spectrum`, which `collect` later puts into the
// history. It only reads the job, so caller and worker can compute the same one at once, provided
// `work`, `spectrum` and `output` differ.
void TailStage::compute (const Job& job, Work& work, Spectrum& spectrum, float* output) noexcept
{
    work.fft.fft (job.input.data(), spectrum.values());

    // The same order of sums as a uniform convolver's: the older blocks, then the newest.
    complexMultiplySum (work.sum, olderPartitions.data(), job.older.data(), olderPartitions.size(), partitions[0].get(), &spectrum);
    work.fft.ifftUnscaled (output, work.sum.values());
}

// Runs one job at most and tells whether it did, so callers repeat it until it returns false.
// `workerWork` exists once, so only one worker may be in here at a time.
bool TailStage::runPendingJob (Runner runner, const std::function<void()>& afterClaim)
{
    auto& work = runner == Runner::worker ? workerWork : callerWork;

    for (auto& job : jobs)
    {
        auto expected = (int) pending;

        // Only one thread wins this exchange. It also makes the input, older spectra and spectrum
        // pointer written by `dispatch` visible here.
        if (! job.state.compare_exchange_strong (expected, (int) running, std::memory_order_acq_rel))
            continue;

        if (afterClaim != nullptr)
            afterClaim();

        compute (job, work, *job.spectrum, job.output.data());

        if (runner == Runner::worker)
            jobsByWorker.fetch_add (1, std::memory_order_relaxed);

        expected = running;

        // A job given up on meanwhile is handed back unused.
        if (! job.state.compare_exchange_strong (expected, (int) done, std::memory_order_acq_rel))
            job.state.store (free, std::memory_order_release);

        return true;
    }

    return false;
}

// Cancels pending jobs first, so no worker can start another while this waits for the running one.
// The wait can last a whole job. `inFlight` stays set, so `clearHistory` or `reset` must follow
// before the next `advance`.
void TailStage::finishJobs() noexcept
{
    for (auto& job : jobs)
    {
        auto expected = (int) pending;
        job.state.compare_exchange_strong (expected, (int) free, std::memory_order_acq_rel);
    }

    for (auto& job : jobs)
        while (job.state.load (std::memory_order_acquire) == running || job.state.load (std::memory_order_acquire) == abandoned)
            std::this_thread::yield();

    takeBackAbandoned();
}

// The order matters: `collect` puts the previous block's spectrum into the history that `dispatch`
// then copies. As `output` is written before `input` is read, the two must not overlap.
void TailStage::advance (const float* input, float* output) noexcept
{
    if (isEmpty())
        return;

    collect (output);
    dispatch (input);
}

void TailStage::collect (float* output) noexcept
{
    takeBackAbandoned();

    const float* result = nullptr;
    Spectrum* spectrum = nullptr;

    if (auto* job = std::exchange (inFlight, nullptr))
    {
        auto state = job->state.load (std::memory_order_acquire);

        // A failed exchange loads the actual state into `state`, so a job claimed or finished in
        // between falls through to the branch that fits it, down to the check for `done`.
        if (state == pending && job->state.compare_exchange_strong (state, (int) running, std::memory_order_acq_rel))
        {
            // Nobody started it: computed here, in its own buffers.
            compute (*job, callerWork, *job->spectrum, job->output.data());
            jobsClaimedByCaller.fetch_add (1, std::memory_order_relaxed);
            state = done;
        }
        else if (state == running && job->state.compare_exchange_strong (state, (int) abandoned, std::memory_order_acq_rel))
        {
            // A worker is at it: computed again here, in buffers the worker does not touch. The
            // job's own buffers stay the worker's until it hands the job back.
            takeBackAbandoned();
            // A worker computes one job at a time, so being at this one means it has handed back
            // any earlier abandoned job, and the call above has emptied this slot.
            abandonedJob = job;
            spectrum = takeSpare();
            compute (*job, callerWork, *spectrum, privateOutput.data());
            result = privateOutput.data();
            jobsRecomputedByCaller.fetch_add (1, std::memory_order_relaxed);
        }

        if (state == done)
        {
            result = job->output.data();
            spectrum = std::exchange (job->spectrum, nullptr);
            job->state.store (free, std::memory_order_relaxed);
        }
    }

    if (result != nullptr)
    {
        // Three arrays apart from each other: one vector loop.
        const float* __restrict first = result;
        const float* __restrict second = result + blockSize;
        float* __restrict out = output;
        float* __restrict kept = overlap.data();

        // Overlap-add: with blocks of 4096, samples 0 to 4095 of the result go out on top of the
        // kept half, and 4096 to 8191 wait for the next call.
        for (size_t i = 0; i < blockSize; ++i)
        {
            out[i] = first[i] + kept[i];
            kept[i] = second[i];
        }
    }
    else
    {
        std::copy (overlap.data(), overlap.data() + blockSize, output);
        overlap.setZero();
    }

    if (spectrum == nullptr)
        return;

    if (history.empty())
    {
        release (spectrum);
        return;
    }

    newest = newest + 1 < history.size() ? newest + 1 : 0;
    release (std::exchange (history[newest], spectrum));
}

void TailStage::dispatch (const float* input) noexcept
{
    takeBackAbandoned();

    Job* job = nullptr;

    // The abandoned job is skipped even if its state has just turned free: its spectrum and the
    // held ones are not back in `spare` yet.
    for (auto& j : jobs)
        if (&j != abandonedJob && j.state.load (std::memory_order_acquire) == free)
            job = &j;

    // Never happens: one job at most is abandoned, and the other was collected just now.
    assert (job != nullptr);
    if (job == nullptr)
        return;

    std::copy (input, input + blockSize, job->input.data());

    // Newest first, so that `older[0]` meets `partitions[1]`. With 3 entries and `newest` 1 the
    // order is 1, 0, 2.
    for (size_t i = 0; i < history.size(); ++i)
        job->older[i] = history[(newest + history.size() - i) % history.size()];

    job->spectrum = takeSpare();
    inFlight = job;
    // Must come last: from this store on a worker may claim the job and read all that was set
    // above.
    job->state.store (pending, std::memory_order_release);
}

void TailStage::takeBackAbandoned() noexcept
{
    if (abandonedJob == nullptr || abandonedJob->state.load (std::memory_order_acquire) != free)
        return;

    spare.push_back (std::exchange (abandonedJob->spectrum, nullptr));
    spare.insert (spare.end(), held.begin(), held.end());
    held.clear();
    abandonedJob = nullptr;
}

// A spectrum leaving the history may still be read by the worker through the abandoned job's
// `older`. Reusing it would overwrite it during that read, so it waits in `held` until the job
// comes back.
void TailStage::release (Spectrum* spectrum) noexcept
{
    const auto stillRead = abandonedJob != nullptr
                           && std::find (abandonedJob->older.begin(), abandonedJob->older.end(), spectrum) != abandonedJob->older.end();

    if (stillRead)
    {
        held.push_back (spectrum);
        return;
    }

    spare.push_back (spectrum);
}

// The spectrum still holds old values; the caller has to overwrite all of it.
Spectrum* TailStage::takeSpare() noexcept
{
    assert (! spare.empty());
    auto* spectrum = spare.back();
    spare.pop_back();
    return spectrum;
}
} // namespace fftconvolver
