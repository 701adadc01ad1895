#pragma once

#include "sampler/convolution/FFTConvolver.h"
#include "sampler/convolution/TailStage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>

namespace fftconvolver
{
/** Zero-latency convolution with a long impulse response in stages:
    - the head (the first quarter tail block of the response) in small blocks, in the call itself;
    - the first tail stage (the rest of the first two tail blocks) in blocks of a quarter tail
      block, each computed in the call that completes its input and played during the next one.
      Where a quarter tail block is no larger than the head block, the head covers the first two
      tail blocks alone;
    - the remaining tail in large blocks as jobs (`TailStage`), each block played two blocks after
      its input. A long remaining tail is split into stages of growing blocks: a stage of block B
      covers the response from 2 B, and the next one, of block 8 B, takes over at 16 B, so no
      stage has more than a few partitions to sum.

    The remaining-tail jobs run at once on the calling thread here; a subclass may hand them to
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

    /** Convolves `len` samples of the dry input. Input and output may be the same array.

        Silence costs nothing: once the input has been silent long enough for everything the
        convolver holds to be zero (the response's length and a few blocks, `getSilenceToSleep`),
        silent calls only write zeros and move the block positions on; the first sound is
        convolved as if the convolver had worked all along, sample for sample. */
    void process (const float* input, float* output, size_t len) noexcept;

    /** Whether long silence is skipped (on unless a test compares with the convolver always at
        work). Not while processing. */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    /** Whether `process` would turn silent input into silence and nothing else now: skipping is
        on and the convolver sleeps, or it is empty. */
    bool restsOnSilence() const noexcept { return skipsSilence && silentRun >= silenceToSleep; }
    /** While `restsOnSilence`: what `process` does with `len` silent samples but writing the
        zeros (the block positions move on, the samples are counted; an empty convolver does
        nothing). */
    void skipSilence (size_t len) noexcept;

    /** How many silent input samples put the convolver to sleep. */
    size_t getSilenceToSleep() const noexcept { return silenceToSleep; }
    /** How many samples were skipped as silence so far. */
    size_t getNumSamplesSkipped() const noexcept { return samplesSkipped; }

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

    /** The stages of the remaining tail, in order (for counting their jobs). */
    size_t getNumTailStages() const noexcept { return numTailStages; }
    const TailStage& getTailStage (size_t index) const noexcept { return tailStages[index]; }
    /** Audio thread: how many times the tail stages have handed jobs over so far (wraps). */
    uint32_t getNumHandOvers() const noexcept { return handOvers; }

    /** The most stages a remaining tail is split into. */
    static constexpr size_t maxTailStages = 4;

protected:
    /** Audio thread, after a remaining-tail job was handed over: gets it computed. Here it is
        computed at once; a subclass may wake a thread that calls `runTailJobs`. */
    virtual void beginTailJob();

    /** Any thread; one thread per runner at a time: computes every remaining-tail job handed over
        that nobody has claimed yet, of the stages whose blocks are shorter than `belowBlockSize`,
        calling `afterClaim` (when given) for each once claimed. Returns how many it computed. */
    int runTailJobs (TailStage::Runner runner, const std::function<void()>& afterClaim = {},
                     size_t belowBlockSize = std::numeric_limits<size_t>::max());

    /** Inside `beginTailJob`: the block of the largest stage that has just handed a job over. */
    size_t getLargestBlockHandedOver() const noexcept { return largestBlockHandedOver; }

    /** Not the audio thread: returns once no thread computes a remaining-tail job (one nobody has
        started is dropped). `init` and `reset` call it. */
    void finishTailJobs() noexcept;

private:
    static constexpr size_t firstTailBlocksPerTailBlock = 4;

    size_t headBlockSize = 0;
    size_t tailBlockSize = 0;
    size_t firstTailBlockSize = 0;
    size_t headLength = 0, firstTailLength = 0, remainingTailLength = 0;
    FFTConvolver headConvolver;
    FFTConvolver tailConvolver0;
    // The first tail stage's output of the block of input being heard, and of the block before,
    // which plays now (each a first-tail block long).
    SampleBuffer tailOutput0;
    SampleBuffer tailPrecalculated0;
    // The remaining tail's stages and what each plays during its current block.
    std::array<TailStage, maxTailStages> tailStages;
    std::array<SampleBuffer, maxTailStages> tailPrecalculated;
    size_t numTailStages = 0;
    size_t largestBlockHandedOver = 0;
    uint32_t handOvers = 0;
    // The dry input of the current block of the largest stage. Kept apart from the output, so the
    // tail stages convolve the input even when the call works in place.
    SampleBuffer tailInput;
    size_t tailInputFill = 0;

    void convolve (const float* input, float* output, size_t len) noexcept;
    void skip (size_t len) noexcept;

    bool skipsSilence = true;
    size_t silenceToSleep = 0;
    size_t silentRun = 0; // silent input samples since the last sound
    size_t samplesSkipped = 0;
};
} // namespace fftconvolver
