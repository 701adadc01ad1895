#pragma once

#include "sampler/convolution/FFTConvolver.h"
#include "sampler/convolution/TailStage.h"

namespace fftconvolver
{
/** Zero-latency convolution with a long impulse response in three stages:
    - the head (the first tail-block of the response) in small blocks, in the call itself;
    - the first tail stage (the second tail-block) in small blocks, computed a tail block ahead;
    - the remaining tail in large blocks as jobs, played two tail blocks after their input.

    The remaining-tail job runs at once on the calling thread here; a subclass may hand it to
    another thread by overriding `beginTailJob`. Either way the output is the same: a job that is
    not done when its result is due is computed by the calling thread itself, which never waits
    (see `TailStage`). `init` and `reset` run while the owner does not process; `process` never
    allocates. */
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    virtual ~TwoStageFFTConvolver();

    /** Both block sizes are rounded up to powers of two; the smaller is the head block, the
        larger the tail block. A block size of 0, or a response with nothing above 0.000001 at
        its end, leaves the convolver empty (it outputs silence). */
    void init (size_t headBlockSize, size_t tailBlockSize, const float* ir, size_t irLen);

    /** Convolves `len` samples of the dry input. Input and output may be the same array. */
    void process (const float* input, float* output, size_t len) noexcept;

    /** Forgets the impulse response and all history; frees every buffer. */
    void reset();

    /** Not the audio thread, while the owner does not process: forgets the input heard so far (as
        if silent since ever) and keeps the response. */
    void clearHistory() noexcept;

    size_t getHeadBlockSize() const noexcept { return headBlockSize; }
    size_t getTailBlockSize() const noexcept { return tailBlockSize; }
    /** How many impulse-response samples each stage covers (0 for a stage that does not exist). */
    size_t getHeadLength() const noexcept { return headLength; }
    size_t getFirstTailLength() const noexcept { return firstTailLength; }
    size_t getRemainingTailLength() const noexcept { return remainingTailLength; }

    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    /** The remaining-tail jobs (for counting them). */
    const TailStage& getTailStage() const noexcept { return tailStage; }

protected:
    /** Audio thread, after a remaining-tail job was handed over: gets it computed. Here it is
        computed at once; a subclass may wake a thread that calls `runTailJob`. */
    virtual void beginTailJob();

    /** Any thread; one thread per runner at a time: computes the remaining-tail job handed over
        last, unless someone has claimed it already. */
    bool runTailJob (TailStage::Runner runner, const std::function<void()>& afterClaim = {}) { return tailStage.runPendingJob (runner, afterClaim); }

    /** Not the audio thread: returns once no thread computes a remaining-tail job (one nobody has
        started is dropped). `init` and `reset` call it. */
    void finishTailJobs() noexcept { tailStage.finishJobs(); }

private:
    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    size_t headLength = 0, firstTailLength = 0, remainingTailLength = 0;
    FFTConvolver headConvolver;
    FFTConvolver tailConvolver0;
    SampleBuffer tailOutput0;
    SampleBuffer tailPrecalculated0;
    TailStage tailStage;
    SampleBuffer tailPrecalculated;
    // The dry input of the current tail block. Kept apart from the output, so the tail stages
    // convolve the input even when the call works in place.
    SampleBuffer tailInput;
    size_t tailInputFill = 0;
    size_t precalculatedPos = 0;
};
} // namespace fftconvolver
