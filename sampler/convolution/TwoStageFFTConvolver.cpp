#include "sampler/convolution/TwoStageFFTConvolver.h"

#include "sampler/AudioHelpers.h"

#include <algorithm>

namespace fftconvolver
{
TwoStageFFTConvolver::~TwoStageFFTConvolver()
{
    reset();
}

void TwoStageFFTConvolver::reset()
{
    finishTailJobs();
    headBlockSize = tailBlockSize = firstTailBlockSize = 0;
    headLength = firstTailLength = remainingTailLength = 0;
    headConvolver.reset();
    tailConvolver0.reset();

    for (size_t k = 0; k < maxTailStages; ++k)
    {
        tailStages[k].reset();
        tailPrecalculated[k].resize (0);
    }

    numTailStages = 0;
    tailOutput0.resize (0);
    tailPrecalculated0.resize (0);
    tailInput.resize (0);
    tailInputFill = 0;
    silenceToSleep = 0;
    silentRun = 0;
}

void TwoStageFFTConvolver::clearHistory() noexcept
{
    finishTailJobs();
    headConvolver.clearHistory();
    tailConvolver0.clearHistory();

    for (size_t k = 0; k < numTailStages; ++k)
    {
        tailStages[k].clearHistory();
        tailPrecalculated[k].setZero();
    }

    tailOutput0.setZero();
    tailPrecalculated0.setZero();
    tailInput.setZero();
    tailInputFill = 0;
    silentRun = silenceToSleep;
}

int TwoStageFFTConvolver::runTailJobs (TailStage::Runner runner, const std::function<void()>& afterClaim, size_t belowBlockSize)
{
    int computed = 0;

    for (size_t k = 0; k < numTailStages && tailStages[k].getBlockSize() < belowBlockSize; ++k)
        while (tailStages[k].runPendingJob (runner, afterClaim))
            ++computed;

    return computed;
}

void TwoStageFFTConvolver::finishTailJobs() noexcept
{
    for (auto& stage : tailStages)
        stage.finishJobs();
}

void TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* ir, size_t irLen)
{
    reset();

    if (headSize == 0 || tailSize == 0 || ir == nullptr)
        return;

    irLen = trimmedLength (ir, irLen);

    if (irLen == 0)
        return;

    headBlockSize = nextPowerOf2 (std::min (headSize, tailSize));
    tailBlockSize = nextPowerOf2 (std::max (headSize, tailSize));

    // The head sums a few partitions in every call and the first tail stage a few larger ones in
    // every fourth, rather than the head summing sixteen each call: the same transforms and about
    // half the multiplications and memory read. The first tail stage starts one of its blocks in,
    // so each block's result is due just as its input is complete.
    firstTailBlockSize = std::max (headBlockSize, tailBlockSize / firstTailBlocksPerTailBlock);
    const auto firstTwoTailBlocks = std::min (irLen, 2 * tailBlockSize);

    if (firstTailBlockSize == headBlockSize)
    {
        // A first tail stage in blocks of the head's would transform each block twice.
        firstTailBlockSize = 0;
        headLength = firstTwoTailBlocks;
    }
    else
    {
        headLength = std::min (irLen, firstTailBlockSize);
    }

    headConvolver.init (headBlockSize, ir, headLength);

    if (firstTwoTailBlocks > headLength)
    {
        firstTailLength = firstTwoTailBlocks - headLength;
        tailConvolver0.init (firstTailBlockSize, ir + headLength, firstTailLength);
        tailOutput0.resize (firstTailBlockSize);
        tailPrecalculated0.resize (firstTailBlockSize);
    }

    auto largestBlock = tailBlockSize;

    if (irLen > 2 * tailBlockSize)
    {
        remainingTailLength = irLen - 2 * tailBlockSize;

        // A stage of block B starts at 2 B. Past a few partitions the next stage, of block 8 B,
        // takes over at 16 B; the last one runs to the end.
        constexpr size_t maxPartitions = 16, growth = 8, largestStageBlock = 65536;
        auto block = tailBlockSize;
        auto start = 2 * tailBlockSize;

        while (start < irLen)
        {
            const auto last = numTailStages + 1 == maxTailStages || block >= largestStageBlock
                              || irLen - start <= maxPartitions * block;
            const auto end = last ? irLen : 2 * growth * block;

            tailStages[numTailStages].init (block, ir + start, end - start);
            tailPrecalculated[numTailStages].resize (block);
            largestBlock = block;
            ++numTailStages;

            start = end;
            block *= growth;
        }
    }

    if (! tailPrecalculated0.empty() || numTailStages > 0)
        tailInput.resize (largestBlock);

    tailInputFill = 0;

    // After this much silence every buffer is zero: the head's blocks and overlap after the
    // response and two head blocks; the tails' results are played up to two of their blocks
    // later, and their jobs keep spectra for a block more.
    silenceToSleep = irLen + 2 * headBlockSize + (tailInput.empty() ? 0 : 4 * largestBlock);
    // A new convolver has heard nothing yet.
    silentRun = silenceToSleep;
}

void TwoStageFFTConvolver::process (const float* input, float* output, size_t len) noexcept
{
    if (! skipsSilence || silenceToSleep == 0)
    {
        convolve (input, output, len);
        return;
    }

    // The input may be the output: look at it before it is overwritten.
    auto lastSound = len;
    if (! Kelvra::Audio::isSilent (input, (int) len))
    {
        for (auto i = len; i > 0; --i)
        {
            if (input[i - 1] != 0.0f)
            {
                lastSound = i - 1;
                break;
            }
        }
    }

    if (lastSound == len && silentRun >= silenceToSleep)
    {
        if (output != input)
            std::fill (output, output + len, 0.0f);

        skipSilence (len);
        return;
    }

    convolve (input, output, len);
    silentRun = lastSound == len ? std::min (silenceToSleep, silentRun + len) : len - 1 - lastSound;
}

void TwoStageFFTConvolver::skipSilence (size_t len) noexcept
{
    if (silenceToSleep == 0)
        return;

    skip (len);
    samplesSkipped += len;
}

void TwoStageFFTConvolver::skip (size_t len) noexcept
{
    headConvolver.skipSilence (len);

    // Every buffer is zero: crossing a block end moves nothing. The jobs handed over last (of
    // silent input) stay in flight until sound reaches the end of their stage's block.
    if (! tailInput.empty())
        tailInputFill = (tailInputFill + len) % tailInput.size();
}

void TwoStageFFTConvolver::convolve (const float* input, float* output, size_t len) noexcept
{
    if (tailInput.empty())
    {
        headConvolver.process (input, output, len);
        return;
    }

    size_t processed = 0;
    const auto firstTail = ! tailPrecalculated0.empty();

    while (processed < len)
    {
        const auto n = std::min (len - processed, headBlockSize - (tailInputFill % headBlockSize));
        auto* dry = tailInput.data() + tailInputFill;
        auto* out = output + processed;

        // Keep the dry input before the head writes the output, which may be the same array.
        std::copy (input + processed, input + processed + n, dry);
        headConvolver.process (dry, out, n);

        if (firstTail)
        {
            const auto* precalculated = tailPrecalculated0.data() + (tailInputFill & (firstTailBlockSize - 1));
            for (size_t i = 0; i < n; ++i)
                out[i] += precalculated[i];
        }

        for (size_t k = 0; k < numTailStages; ++k)
        {
            const auto block = tailStages[k].getBlockSize();
            const auto* precalculated = tailPrecalculated[k].data() + (tailInputFill & (block - 1));
            for (size_t i = 0; i < n; ++i)
                out[i] += precalculated[i];
        }

        tailInputFill += n;

        if (firstTail && (tailInputFill & (firstTailBlockSize - 1)) == 0)
        {
            tailConvolver0.process (tailInput.data() + tailInputFill - firstTailBlockSize, tailOutput0.data(), firstTailBlockSize);
            tailOutput0.swap (tailPrecalculated0);
        }

        // At the end of a stage's block, the job of its previous block becomes what it plays
        // next, and this block's input is handed over.
        largestBlockHandedOver = 0;

        for (size_t k = 0; k < numTailStages; ++k)
        {
            const auto block = tailStages[k].getBlockSize();

            if ((tailInputFill & (block - 1)) == 0)
            {
                tailStages[k].advance (tailInput.data() + tailInputFill - block, tailPrecalculated[k].data());
                largestBlockHandedOver = block;
            }
        }

        const auto handedOver = largestBlockHandedOver > 0;

        if (handedOver)
        {
            ++handOvers;
            beginTailJob();
        }

        if (tailInputFill == tailInput.size())
            tailInputFill = 0;

        processed += n;
    }
}

void TwoStageFFTConvolver::beginTailJob()
{
    runTailJobs (TailStage::Runner::caller);
}
} // namespace fftconvolver
