#include "sampler/convolution/TwoStageFFTConvolver.h"

#include <algorithm>

namespace fftconvolver
{
TwoStageFFTConvolver::~TwoStageFFTConvolver()
{
    reset();
}

void TwoStageFFTConvolver::reset()
{
    headBlockSize = tailBlockSize = 0;
    headLength = firstTailLength = remainingTailLength = 0;
    headConvolver.reset();
    tailConvolver0.reset();
    finishTailJobs();
    tailStage.reset();
    tailOutput0.resize (0);
    tailPrecalculated0.resize (0);
    tailPrecalculated.resize (0);
    tailInput.resize (0);
    tailInputFill = 0;
    precalculatedPos = 0;
}

void TwoStageFFTConvolver::clearHistory() noexcept
{
    finishTailJobs();
    headConvolver.clearHistory();
    tailConvolver0.clearHistory();
    tailStage.clearHistory();
    tailOutput0.setZero();
    tailPrecalculated0.setZero();
    tailPrecalculated.setZero();
    tailInput.setZero();
    tailInputFill = 0;
    precalculatedPos = 0;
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

    headLength = std::min (irLen, tailBlockSize);
    headConvolver.init (headBlockSize, ir, headLength);

    if (irLen > tailBlockSize)
    {
        firstTailLength = std::min (irLen - tailBlockSize, tailBlockSize);
        tailConvolver0.init (headBlockSize, ir + tailBlockSize, firstTailLength);
        tailOutput0.resize (tailBlockSize);
        tailPrecalculated0.resize (tailBlockSize);
    }

    if (irLen > 2 * tailBlockSize)
    {
        remainingTailLength = irLen - 2 * tailBlockSize;
        tailStage.init (tailBlockSize, ir + 2 * tailBlockSize, remainingTailLength);
        tailPrecalculated.resize (tailBlockSize);
    }

    if (! tailPrecalculated0.empty() || ! tailPrecalculated.empty())
        tailInput.resize (tailBlockSize);

    tailInputFill = 0;
    precalculatedPos = 0;
}

void TwoStageFFTConvolver::process (const float* input, float* output, size_t len) noexcept
{
    if (tailInput.empty())
    {
        headConvolver.process (input, output, len);
        return;
    }

    size_t processed = 0;

    while (processed < len)
    {
        const auto n = std::min (len - processed, headBlockSize - (tailInputFill % headBlockSize));
        auto* dry = tailInput.data() + tailInputFill;

        // Keep the dry input before the head writes the output, which may be the same array.
        std::copy (input + processed, input + processed + n, dry);
        headConvolver.process (dry, output + processed, n);

        if (! tailPrecalculated0.empty())
            for (size_t i = 0; i < n; ++i)
                output[processed + i] += tailPrecalculated0[precalculatedPos + i];

        if (! tailPrecalculated.empty())
            for (size_t i = 0; i < n; ++i)
                output[processed + i] += tailPrecalculated[precalculatedPos + i];

        precalculatedPos += n;
        tailInputFill += n;

        if (! tailPrecalculated0.empty() && tailInputFill % headBlockSize == 0)
        {
            const auto blockStart = tailInputFill - headBlockSize;
            tailConvolver0.process (tailInput.data() + blockStart, tailOutput0.data() + blockStart, headBlockSize);

            if (tailInputFill == tailBlockSize)
                tailOutput0.swap (tailPrecalculated0);
        }

        if (! tailPrecalculated.empty() && tailInputFill == tailBlockSize)
        {
            // The job of the previous tail block becomes the next block's tail; this block's input
            // is handed over.
            tailStage.advance (tailInput.data(), tailPrecalculated.data());
            beginTailJob();
        }

        if (tailInputFill == tailBlockSize)
        {
            tailInputFill = 0;
            precalculatedPos = 0;
        }

        processed += n;
    }
}

void TwoStageFFTConvolver::beginTailJob()
{
    runTailJob (TailStage::Runner::caller);
}
} // namespace fftconvolver
