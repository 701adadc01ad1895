#include "sampler/convolution/FFTConvolver.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
#endif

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

namespace
{
    // The product of bins (ar, ai) and (br, bi) is (ar br - ai bi, ai br + ar bi). The multiply-adds
    // write base + a b to r, where base may be r itself.
    void multiplyAddScalar (float* r, const float* base, const float* a, const float* b, size_t begin, size_t bins) noexcept
    {
        for (size_t k = begin; k < bins; ++k)
        {
            const auto ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            r[2 * k] = base[2 * k] + (ar * br - ai * bi);
            r[2 * k + 1] = base[2 * k + 1] + (ai * br + ar * bi);
        }
    }

    void multiplyTwoScalar (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t begin, size_t bins) noexcept
    {
        for (size_t k = begin; k < bins; ++k)
        {
            const auto re0 = a0[2 * k] * b0[2 * k] - a0[2 * k + 1] * b0[2 * k + 1];
            const auto im0 = a0[2 * k + 1] * b0[2 * k] + a0[2 * k] * b0[2 * k + 1];
            r[2 * k] = re0 + (a1[2 * k] * b1[2 * k] - a1[2 * k + 1] * b1[2 * k + 1]);
            r[2 * k + 1] = im0 + (a1[2 * k + 1] * b1[2 * k] + a1[2 * k] * b1[2 * k + 1]);
        }
    }

    void multiplySumScalar (float* r, const float* const* a, const float* const* b, size_t count, size_t begin, size_t bins) noexcept
    {
        for (size_t k = begin; k < bins; ++k)
        {
            float re = 0.0f, im = 0.0f;

            for (size_t i = 0; i < count; ++i)
            {
                const auto ar = a[i][2 * k], ai = a[i][2 * k + 1], br = b[i][2 * k], bi = b[i][2 * k + 1];
                re += ar * br - ai * bi;
                im += ai * br + ar * bi;
            }

            r[2 * k] = re;
            r[2 * k + 1] = im;
        }
    }

   #if defined(__x86_64__) || defined(_M_X64)
    // Two bins' products at a time: every x86-64 processor has SSE2.
    inline __m128 productSse2 (const float* a, const float* b) noexcept
    {
        const auto signs = _mm_set_ps (1.0f, -1.0f, 1.0f, -1.0f);
        const auto va = _mm_loadu_ps (a);
        const auto vb = _mm_loadu_ps (b);
        const auto bre = _mm_shuffle_ps (vb, vb, _MM_SHUFFLE (2, 2, 0, 0));
        const auto bim = _mm_shuffle_ps (vb, vb, _MM_SHUFFLE (3, 3, 1, 1));
        const auto swapped = _mm_shuffle_ps (va, va, _MM_SHUFFLE (2, 3, 0, 1));
        return _mm_add_ps (_mm_mul_ps (va, bre), _mm_mul_ps (_mm_mul_ps (swapped, bim), signs));
    }

    void multiplyAddSse2 (float* r, const float* base, const float* a, const float* b, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 2 <= bins; k += 2)
            _mm_storeu_ps (r + 2 * k, _mm_add_ps (_mm_loadu_ps (base + 2 * k), productSse2 (a + 2 * k, b + 2 * k)));

        multiplyAddScalar (r, base, a, b, k, bins);
    }

    // Two pairs' products added to r in one pass, the first before the second (the very sums of
    // two passes), so r is read and written once for both.
    void multiplyAccumulateTwoSse2 (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 2 <= bins; k += 2)
        {
            const auto first = _mm_add_ps (_mm_loadu_ps (r + 2 * k), productSse2 (a0 + 2 * k, b0 + 2 * k));
            _mm_storeu_ps (r + 2 * k, _mm_add_ps (first, productSse2 (a1 + 2 * k, b1 + 2 * k)));
        }

        multiplyAddScalar (r, r, a0, b0, k, bins);
        multiplyAddScalar (r, r, a1, b1, k, bins);
    }

    // Two pairs' products, the first before the second, written to r: what adding both to a sum
    // of zeros gives, without reading r.
    void multiplyTwoSse2 (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 2 <= bins; k += 2)
            _mm_storeu_ps (r + 2 * k, _mm_add_ps (productSse2 (a0 + 2 * k, b0 + 2 * k), productSse2 (a1 + 2 * k, b1 + 2 * k)));

        multiplyTwoScalar (r, a0, b0, a1, b1, k, bins);
    }

    // Four bins' products at a time with fused multiply-adds, where the processor has AVX2 and FMA.
    __attribute__ ((target ("avx2,fma"))) inline __m256 productAvx2 (const float* a, const float* b) noexcept
    {
        const auto va = _mm256_loadu_ps (a);
        const auto vb = _mm256_loadu_ps (b);
        const auto bre = _mm256_moveldup_ps (vb);
        const auto bim = _mm256_movehdup_ps (vb);
        const auto swapped = _mm256_permute_ps (va, 0xb1);
        return _mm256_fmaddsub_ps (va, bre, _mm256_mul_ps (swapped, bim));
    }

    __attribute__ ((target ("avx2,fma"))) void multiplyAddAvx2 (float* r, const float* base, const float* a, const float* b, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 4 <= bins; k += 4)
            _mm256_storeu_ps (r + 2 * k, _mm256_add_ps (_mm256_loadu_ps (base + 2 * k), productAvx2 (a + 2 * k, b + 2 * k)));

        multiplyAddScalar (r, base, a, b, k, bins);
    }

    __attribute__ ((target ("avx2,fma"))) void multiplyAccumulateTwoAvx2 (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 4 <= bins; k += 4)
        {
            const auto first = _mm256_add_ps (_mm256_loadu_ps (r + 2 * k), productAvx2 (a0 + 2 * k, b0 + 2 * k));
            _mm256_storeu_ps (r + 2 * k, _mm256_add_ps (first, productAvx2 (a1 + 2 * k, b1 + 2 * k)));
        }

        multiplyAddScalar (r, r, a0, b0, k, bins);
        multiplyAddScalar (r, r, a1, b1, k, bins);
    }

    __attribute__ ((target ("avx2,fma"))) void multiplyTwoAvx2 (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 4 <= bins; k += 4)
            _mm256_storeu_ps (r + 2 * k, _mm256_add_ps (productAvx2 (a0 + 2 * k, b0 + 2 * k), productAvx2 (a1 + 2 * k, b1 + 2 * k)));

        multiplyTwoScalar (r, a0, b0, a1, b1, k, bins);
    }

    // Sums of products: every partition's product of a few bins is summed in registers, and the
    // sum is stored once. The real parts of the products add a.re b.re and take a.im b.im, the
    // imaginary parts add a.im b.re and a.re b.im: two sums, joined at the end.
    void multiplySumSse2 (float* r, const float* const* a, const float* const* b, size_t count, size_t bins) noexcept
    {
        const auto signs = _mm_set_ps (1.0f, -1.0f, 1.0f, -1.0f);
        size_t k = 0;

        for (; k + 4 <= bins; k += 4)
        {
            auto straight0 = _mm_setzero_ps(), crossed0 = _mm_setzero_ps();
            auto straight1 = _mm_setzero_ps(), crossed1 = _mm_setzero_ps();

            for (size_t i = 0; i < count; ++i)
            {
                const auto* pa = a[i] + 2 * k;
                const auto* pb = b[i] + 2 * k;
                const auto va0 = _mm_loadu_ps (pa), vb0 = _mm_loadu_ps (pb);
                const auto va1 = _mm_loadu_ps (pa + 4), vb1 = _mm_loadu_ps (pb + 4);
                straight0 = _mm_add_ps (straight0, _mm_mul_ps (va0, _mm_shuffle_ps (vb0, vb0, _MM_SHUFFLE (2, 2, 0, 0))));
                crossed0 = _mm_add_ps (crossed0, _mm_mul_ps (_mm_shuffle_ps (va0, va0, _MM_SHUFFLE (2, 3, 0, 1)), _mm_shuffle_ps (vb0, vb0, _MM_SHUFFLE (3, 3, 1, 1))));
                straight1 = _mm_add_ps (straight1, _mm_mul_ps (va1, _mm_shuffle_ps (vb1, vb1, _MM_SHUFFLE (2, 2, 0, 0))));
                crossed1 = _mm_add_ps (crossed1, _mm_mul_ps (_mm_shuffle_ps (va1, va1, _MM_SHUFFLE (2, 3, 0, 1)), _mm_shuffle_ps (vb1, vb1, _MM_SHUFFLE (3, 3, 1, 1))));
            }

            _mm_storeu_ps (r + 2 * k, _mm_add_ps (straight0, _mm_mul_ps (crossed0, signs)));
            _mm_storeu_ps (r + 2 * k + 4, _mm_add_ps (straight1, _mm_mul_ps (crossed1, signs)));
        }

        multiplySumScalar (r, a, b, count, k, bins);
    }

    __attribute__ ((target ("avx2,fma"))) void multiplySumAvx2 (float* r, const float* const* a, const float* const* b, size_t count, size_t bins) noexcept
    {
        size_t k = 0;

        for (; k + 8 <= bins; k += 8)
        {
            auto straight0 = _mm256_setzero_ps(), crossed0 = _mm256_setzero_ps();
            auto straight1 = _mm256_setzero_ps(), crossed1 = _mm256_setzero_ps();

            for (size_t i = 0; i < count; ++i)
            {
                const auto* pa = a[i] + 2 * k;
                const auto* pb = b[i] + 2 * k;
                const auto va0 = _mm256_loadu_ps (pa), vb0 = _mm256_loadu_ps (pb);
                const auto va1 = _mm256_loadu_ps (pa + 8), vb1 = _mm256_loadu_ps (pb + 8);
                straight0 = _mm256_fmadd_ps (va0, _mm256_moveldup_ps (vb0), straight0);
                crossed0 = _mm256_fmadd_ps (_mm256_permute_ps (va0, 0xb1), _mm256_movehdup_ps (vb0), crossed0);
                straight1 = _mm256_fmadd_ps (va1, _mm256_moveldup_ps (vb1), straight1);
                crossed1 = _mm256_fmadd_ps (_mm256_permute_ps (va1, 0xb1), _mm256_movehdup_ps (vb1), crossed1);
            }

            _mm256_storeu_ps (r + 2 * k, _mm256_addsub_ps (straight0, crossed0));
            _mm256_storeu_ps (r + 2 * k + 8, _mm256_addsub_ps (straight1, crossed1));
        }

        multiplySumScalar (r, a, b, count, k, bins);
    }

    using MultiplyAdd = void (*) (float*, const float*, const float*, const float*, size_t) noexcept;
    using MultiplyAccumulateTwo = void (*) (float*, const float*, const float*, const float*, const float*, size_t) noexcept;
    using MultiplySum = void (*) (float*, const float* const*, const float* const*, size_t, size_t) noexcept;

    const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();

    // Chosen once for the process, so every thread computes the very same sums.
    const MultiplyAdd multiplyAdd = hasAvx2 ? &multiplyAddAvx2 : &multiplyAddSse2;
    const MultiplyAccumulateTwo multiplyAccumulateTwo = hasAvx2 ? &multiplyAccumulateTwoAvx2 : &multiplyAccumulateTwoSse2;
    const MultiplyAccumulateTwo multiplyTwo = hasAvx2 ? &multiplyTwoAvx2 : &multiplyTwoSse2;
    const MultiplySum multiplySum = hasAvx2 ? &multiplySumAvx2 : &multiplySumSse2;
   #else
    void multiplyAddPortable (float* r, const float* base, const float* a, const float* b, size_t bins) noexcept
    {
        multiplyAddScalar (r, base, a, b, 0, bins);
    }

    void multiplySumPortable (float* r, const float* const* a, const float* const* b, size_t count, size_t bins) noexcept
    {
        multiplySumScalar (r, a, b, count, 0, bins);
    }

    const auto multiplyAdd = &multiplyAddPortable;

    void multiplyAccumulateTwoPortable (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        multiplyAddScalar (r, r, a0, b0, 0, bins);
        multiplyAddScalar (r, r, a1, b1, 0, bins);
    }

    const auto multiplyAccumulateTwo = &multiplyAccumulateTwoPortable;

    void multiplyTwoPortable (float* r, const float* a0, const float* b0, const float* a1, const float* b1, size_t bins) noexcept
    {
        multiplyTwoScalar (r, a0, b0, a1, b1, 0, bins);
    }

    const auto multiplyTwo = &multiplyTwoPortable;
    const auto multiplySum = &multiplySumPortable;
   #endif

    void multiplyAccumulate (float* r, const float* a, const float* b, size_t bins) noexcept
    {
        multiplyAdd (r, r, a, b, bins);
    }
} // namespace

void complexMultiplyAccumulate (Spectrum& result, const Spectrum& a, const Spectrum& b) noexcept
{
    multiplyAccumulate (result.values(), a.values(), b.values(), std::min ({ result.size, a.size, b.size }));
}

void complexMultiplyAdd (Spectrum& result, const Spectrum& base, const Spectrum& a, const Spectrum& b) noexcept
{
    multiplyAdd (result.values(), base.values(), a.values(), b.values(), std::min ({ result.size, base.size, a.size, b.size }));
}

void complexMultiplySum (Spectrum& result, const Spectrum* const* a, const Spectrum* const* b, size_t count,
                         const Spectrum* lastA, const Spectrum* lastB) noexcept
{
    // The spectra's storage, read a group at a time; the first group's sum overwrites `result`,
    // later ones add to it.
    constexpr size_t group = 32;
    // Sums kept in registers read every pair's spectra side by side: fast while they are in the
    // cache (the small spectra of the blocks the audio thread convolves each call), slower than
    // reading one pair after the other from memory (the large spectra of the tail jobs).
    constexpr size_t largestSummedInRegisters = 1024;
    std::array<const float*, group> as, bs;
    const auto hasLast = lastA != nullptr && lastB != nullptr;
    auto bins = result.size;

    for (size_t i = 0; i < count; ++i)
        bins = std::min ({ bins, a[i]->size, b[i]->size });

    if (hasLast)
        bins = std::min ({ bins, lastA->size, lastB->size });

    const auto numPairs = count + (hasLast ? 1 : 0);

    // The large path writes its first two pairs' sum over the result; a single pair is added to
    // zeros.
    if (count == 0 || bins < result.size || (bins > largestSummedInRegisters && numPairs < 2))
        result.setZero();

    if (bins > largestSummedInRegisters)
    {
        // Whole pairs, two at a time, one after the other: the processor's prefetching keeps up
        // with a few long streams far better than with every pair's spectra read a little at a
        // time, and the sum is read and written once for two pairs.
        std::array<const float*, 2> pending {};
        size_t numPending = 0;
        auto written = numPairs < 2;

        const auto add = [&] (const Spectrum& x, const Spectrum& y) {
            if (numPending == 1)
            {
                (written ? multiplyAccumulateTwo : multiplyTwo) (result.values(), pending[0], pending[1], x.values(), y.values(), bins);
                written = true;
                numPending = 0;
            }
            else
            {
                pending = { x.values(), y.values() };
                numPending = 1;
            }
        };

        for (size_t i = 0; i < count; ++i)
            add (*a[i], *b[i]);

        if (hasLast)
            add (*lastA, *lastB);

        if (numPending == 1)
            multiplyAccumulate (result.values(), pending[0], pending[1], bins);

        return;
    }

    for (size_t first = 0; first < count; first += group)
    {
        const auto n = std::min (group, count - first);

        for (size_t i = 0; i < n; ++i)
        {
            as[i] = a[first + i]->values();
            bs[i] = b[first + i]->values();
        }

        if (first == 0)
        {
            multiplySum (result.values(), as.data(), bs.data(), n, bins);
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                multiplyAccumulate (result.values(), as[i], bs[i], bins);
        }
    }

    if (hasLast)
        multiplyAccumulate (result.values(), lastA->values(), lastB->values(), bins);
}

FFTConvolver::~FFTConvolver()
{
    reset();
}

void FFTConvolver::reset()
{
    segments.clear();
    segmentsIR.clear();
    olderPartitions.clear();
    olderSegments.clear();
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

void FFTConvolver::skipSilence (size_t len) noexcept
{
    if (segmentCount == 0)
        return;

    const auto total = inputBufferFill + len;
    const auto blocks = total / blockSize;
    inputBufferFill = total % blockSize;
    current = (current + segmentCount - blocks % segmentCount) % segmentCount;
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
    SampleBuffer padded (segmentSize);

    for (size_t i = 0; i < segmentCount; ++i)
    {
        segments.push_back (std::make_unique<Spectrum>());
        segments.back()->resize (complexSize);
    }

    for (size_t i = 0; i < segmentCount; ++i)
    {
        const auto offset = i * blockSize;
        const auto count = std::min (blockSize, irLen - offset);

        padded.setZero();
        std::copy (ir + offset, ir + offset + count, padded.data());

        auto spectrum = std::make_unique<Spectrum>();
        spectrum->resize (complexSize);
        fft.fft (padded.data(), spectrum->values());
        // The inverse transform's 1 / N, taken once here rather than on every block.
        spectrum->scale (1.0f / (float) segmentSize);
        segmentsIR.push_back (std::move (spectrum));
    }

    olderPartitions.clear();
    for (size_t i = 1; i < segmentCount; ++i)
        olderPartitions.push_back (segmentsIR[i].get());
    olderSegments.assign (olderPartitions.size(), nullptr);

    preMultiplied.resize (complexSize);
    conv.resize (complexSize);
    overlap.resize (blockSize);
    inputBuffer.resize (segmentSize);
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

        // A block's first call that leaves part of it to later calls zeroes that part: the
        // previous block's samples are still there (a call of the whole block overwrites them).
        if (inputBufferWasEmpty && n < blockSize)
            std::fill (inputBuffer.data() + n, inputBuffer.data() + blockSize, 0.0f);

        std::copy (input + processed, input + processed + n, inputBuffer.data() + pos);

        // The current block, zero-padded (the second half of the input buffer stays zero), is
        // transformed on every call: no latency.
        auto& segment = *segments[current];
        fft.fft (inputBuffer.data(), segment.values());

        // The older blocks' share changes only when a new block starts.
        if (inputBufferWasEmpty)
        {
            for (size_t i = 1; i < segmentCount; ++i)
            {
                const auto index = current + i;
                olderSegments[i - 1] = segments[index < segmentCount ? index : index - segmentCount].get();
            }

            complexMultiplySum (preMultiplied, olderPartitions.data(), olderSegments.data(), segmentCount - 1);
        }

        complexMultiplyAdd (conv, preMultiplied, *segmentsIR[0], segment);

        fft.ifftUnscaled (fftBuffer.data(), conv.values());

        for (size_t k = 0; k < n; ++k)
            output[processed + k] = fftBuffer[pos + k] + overlap[pos + k];

        inputBufferFill += n;

        if (inputBufferFill == blockSize)
        {
            inputBufferFill = 0;
            std::copy (fftBuffer.data() + blockSize, fftBuffer.data() + segmentSize, overlap.data());
            current = current > 0 ? current - 1 : segmentCount - 1;
        }

        processed += n;
    }
}
} // namespace fftconvolver
