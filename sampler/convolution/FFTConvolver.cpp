#include "sampler/convolution/FFTConvolver.h"

#include <algorithm>
#include <cmath>

namespace fftconvolver
{
namespace
{
constexpr float trimThreshold = 0.000001f;
} // namespace

size_t trimmedLength (const float* ir, size_t irLen) noexcept
{
    while (irLen > 0 && std::abs (ir[irLen - 1]) < trimThreshold)
        --irLen;

    return irLen;
}

size_t nextPowerOf2 (size_t value) noexcept
{
    size_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

void complexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b) noexcept
{
    const auto n = std::min ({ result.size, a.size, b.size });
    auto* __restrict re = result.re.data();
    auto* __restrict im = result.im.data();
    const auto* __restrict ar = a.re.data();
    const auto* __restrict ai = a.im.data();
    const auto* __restrict br = b.re.data();
    const auto* __restrict bi = b.im.data();

    for (size_t i = 0; i < n; ++i)
    {
        re[i] += ar[i] * br[i] - ai[i] * bi[i];
        im[i] += ar[i] * bi[i] + ai[i] * br[i];
    }
}

FFTConvolver::~FFTConvolver()
{
    reset();
}

void FFTConvolver::reset()
{
    segments.clear();
    segmentsIR.clear();
    blockSize = segmentSize = segmentCount = complexSize = 0;
    current = 0;
    inputBufferFill = 0;
    fftBuffer.resize (0);
    preMultiplied.resize (0);
    conv.resize (0);
    overlap.resize (0);
    inputBuffer.resize (0);
    fft.init (0);
}

void FFTConvolver::clearHistory() noexcept
{
    for (auto& segment : segments)
        segment->setZero();

    fftBuffer.setZero();
    preMultiplied.setZero();
    conv.setZero();
    overlap.setZero();
    inputBuffer.setZero();
    inputBufferFill = 0;
    current = 0;
}

void FFTConvolver::init (size_t requestedBlockSize, const float* ir, size_t irLen)
{
    reset();

    if (requestedBlockSize == 0 || ir == nullptr)
        return;

    irLen = trimmedLength (ir, irLen);

    if (irLen == 0)
        return;

    blockSize = nextPowerOf2 (requestedBlockSize);
    segmentSize = 2 * blockSize;
    segmentCount = (irLen + blockSize - 1) / blockSize;
    complexSize = blockSize + 1;

    fft.init (segmentSize);
    fftBuffer.resize (segmentSize);

    for (size_t i = 0; i < segmentCount; ++i)
    {
        segments.push_back (std::make_unique<SplitComplex>());
        segments.back()->resize (complexSize);
    }

    for (size_t i = 0; i < segmentCount; ++i)
    {
        const auto offset = i * blockSize;
        const auto count = std::min (blockSize, irLen - offset);

        fftBuffer.setZero();
        std::copy (ir + offset, ir + offset + count, fftBuffer.data());

        auto spectrum = std::make_unique<SplitComplex>();
        spectrum->resize (complexSize);
        fft.fft (fftBuffer.data(), spectrum->re.data(), spectrum->im.data());
        segmentsIR.push_back (std::move (spectrum));
    }

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    overlap.resize (blockSize);
    inputBuffer.resize (blockSize);
    inputBufferFill = 0;
    current = 0;
}

void FFTConvolver::process (const float* input, float* output, size_t len) noexcept
{
    if (segmentCount == 0)
    {
        std::fill (output, output + len, 0.0f);
        return;
    }

    size_t processed = 0;

    while (processed < len)
    {
        const auto inputBufferWasEmpty = inputBufferFill == 0;
        const auto pos = inputBufferFill;
        const auto n = std::min (len - processed, blockSize - inputBufferFill);

        std::copy (input + processed, input + processed + n, inputBuffer.data() + pos);

        // The current block, zero-padded, is transformed on every call: no latency.
        std::copy (inputBuffer.data(), inputBuffer.data() + blockSize, fftBuffer.data());
        std::fill (fftBuffer.data() + blockSize, fftBuffer.data() + segmentSize, 0.0f);
        auto& segment = *segments[current];
        fft.fft (fftBuffer.data(), segment.re.data(), segment.im.data());

        // The older blocks' share changes only when a new block starts.
        if (inputBufferWasEmpty)
        {
            preMultiplied.setZero();

            for (size_t i = 1; i < segmentCount; ++i)
                complexMultiplyAccumulate (preMultiplied, *segmentsIR[i], *segments[(current + i) % segmentCount]);
        }

        conv.copyFrom (preMultiplied);
        complexMultiplyAccumulate (conv, *segmentsIR[0], segment);

        fft.ifft (fftBuffer.data(), conv.re.data(), conv.im.data());

        for (size_t k = 0; k < n; ++k)
            output[processed + k] = fftBuffer[pos + k] + overlap[pos + k];

        inputBufferFill += n;

        if (inputBufferFill == blockSize)
        {
            inputBuffer.setZero();
            inputBufferFill = 0;
            std::copy (fftBuffer.data() + blockSize, fftBuffer.data() + segmentSize, overlap.data());
            current = current > 0 ? current - 1 : segmentCount - 1;
        }

        processed += n;
    }
}
} // namespace fftconvolver
