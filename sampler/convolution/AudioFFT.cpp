#include "sampler/convolution/AudioFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
#endif

namespace audiofft
{
/** What every transform of one length N shares, made once and kept for the life of the process.
    A real transform of N samples is a complex transform of the N / 2 sample pairs (FFTW's vector
    code, several times faster at these lengths than its real transforms) and one pass that splits
    its result into the real signal's bins (or, for the inverse, joins the bins before it): each
    bin k is worked out together with bin N / 2 - k from the two complex bins of those indices,
    with one twiddle factor per pair. */
struct RealFFT::Plans
{
    fftwf_plan forward = nullptr; // complex, N / 2 points
    fftwf_plan inverse = nullptr;
    // Per pair k = 0 .. N / 4, interleaved (real, imaginary): the forward split's factor
    // (-sin, -cos) / 2 and the inverse join's (-sin, cos) of the angle 2 pi k / N.
    std::vector<float> splitFactors, joinFactors;
};

namespace
{
    // FFTW's planner is not thread-safe; its transforms are. Plans are made with FFTW_ESTIMATE:
    // quick to make and the same in every run, so renders repeat exactly from one run to the next.
    std::mutex plannerLock;

    std::map<size_t, std::unique_ptr<RealFFT::Plans>>& planCache()
    {
        // Never destroyed: transforms may run until the very end of the process.
        static auto* cache = new std::map<size_t, std::unique_ptr<RealFFT::Plans>>();
        return *cache;
    }

    // The split and the join are one step on the pairs of bins (k, M - k), M = N / 2, in place:
    // with A = y[k], B = conj (y[M - k]), S = A + B, D = A - B, P = h S and Q = f[k] D,
    // y[k] becomes P + Q and y[M - k] becomes conj (P - Q). Bin 0 (and M) are the caller's.
    void pairStepScalar (float* y, const float* f, float h, size_t m, size_t first, size_t last) noexcept
    {
        for (size_t k = first; k <= last; ++k)
        {
            const auto j = m - k;
            const auto ar = y[2 * k], ai = y[2 * k + 1];
            const auto br = y[2 * j], bi = -y[2 * j + 1];
            const auto sr = ar + br, si = ai + bi, dr = ar - br, di = ai - bi;
            const auto fr = f[2 * k], fi = f[2 * k + 1];
            const auto pr = h * sr, pi = h * si;
            const auto qr = fr * dr - fi * di, qi = fr * di + fi * dr;
            y[2 * k] = pr + qr;
            y[2 * k + 1] = pi + qi;
            y[2 * j] = pr - qr;
            y[2 * j + 1] = qi - pi;
        }
    }

   #if defined(__x86_64__) || defined(_M_X64)
    // The four complex bins of a vector in the opposite order.
    __attribute__ ((target ("avx2,fma"))) inline __m256 reverseBins (__m256 v) noexcept
    {
        return _mm256_permute_ps (_mm256_permute2f128_ps (v, v, 1), 0x4e);
    }

    // Four pairs at a time, while the four bins from k and the four down to M - k do not overlap
    // but in the middle bin M / 2, which pairs with itself and comes out the same either way.
    __attribute__ ((target ("avx2,fma"))) void pairStepAvx2 (float* y, const float* f, float h, size_t m) noexcept
    {
        const auto half = _mm256_set1_ps (h);
        const auto imaginarySigns = _mm256_castsi256_ps (_mm256_set_epi32 ((int) 0x80000000, 0, (int) 0x80000000, 0, (int) 0x80000000, 0, (int) 0x80000000, 0));
        size_t k = 1;

        for (; 2 * k + 6 <= m; k += 4)
        {
            const auto j = m - k - 3;
            const auto a = _mm256_loadu_ps (y + 2 * k);
            const auto b = _mm256_xor_ps (reverseBins (_mm256_loadu_ps (y + 2 * j)), imaginarySigns);
            const auto factors = _mm256_loadu_ps (f + 2 * k);
            const auto p = _mm256_mul_ps (half, _mm256_add_ps (a, b));
            const auto d = _mm256_sub_ps (a, b);
            // (fr dr - fi di, fr di + fi dr)
            const auto q = _mm256_fmaddsub_ps (_mm256_moveldup_ps (factors), d, _mm256_mul_ps (_mm256_movehdup_ps (factors), _mm256_permute_ps (d, 0xb1)));
            _mm256_storeu_ps (y + 2 * k, _mm256_add_ps (p, q));
            _mm256_storeu_ps (y + 2 * j, reverseBins (_mm256_xor_ps (_mm256_sub_ps (p, q), imaginarySigns)));
        }

        pairStepScalar (y, f, h, m, k, m / 2);
    }

    void pairStepPortable (float* y, const float* f, float h, size_t m) noexcept
    {
        pairStepScalar (y, f, h, m, 1, m / 2);
    }

    using PairStep = void (*) (float*, const float*, float, size_t) noexcept;

    // Chosen once for the process, so every thread computes the very same values.
    const PairStep pairStep = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? &pairStepAvx2 : &pairStepPortable;
    }();
   #else
    void pairStep (float* y, const float* f, float h, size_t m) noexcept
    {
        pairStepScalar (y, f, h, m, 1, m / 2);
    }
   #endif
} // namespace

RealFFT::~RealFFT()
{
    init (0);
}

void RealFFT::init (size_t newSize)
{
    if (newSize == size)
        return;

    assert (newSize == 0 || (newSize >= 2 && (newSize & (newSize - 1)) == 0));

    fftwf_free (work);
    work = nullptr;
    plans = nullptr;
    size = newSize;

    if (size == 0)
        return;

    const auto bins = size / 2 + 1;
    work = fftwf_alloc_real (2 * bins);
    std::fill (work, work + 2 * bins, 0.0f);

    const std::lock_guard<std::mutex> guard (plannerLock);
    auto& cached = planCache()[size];

    if (cached == nullptr)
    {
        // Planned on arrays of FFTW's own alignment; every array handed over later has it too.
        const auto m = size / 2;
        auto* in = fftwf_alloc_complex (m);
        auto* out = fftwf_alloc_complex (m);
        auto made = std::make_unique<Plans>();
        made->forward = fftwf_plan_dft_1d ((int) m, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        made->inverse = fftwf_plan_dft_1d ((int) m, in, out, FFTW_BACKWARD, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        fftwf_free (out);
        fftwf_free (in);

        // Exact at the quarter turn, where the pair is one bin.
        made->splitFactors.resize (2 * (m / 2 + 1));
        made->joinFactors.resize (2 * (m / 2 + 1));

        for (size_t k = 0; k <= m / 2; ++k)
        {
            const auto angle = 2.0 * 3.14159265358979323846 * (double) k / (double) size;
            const auto c = 2 * k == m ? 0.0 : std::cos (angle);
            const auto s = 2 * k == m ? 1.0 : std::sin (angle);
            made->splitFactors[2 * k] = (float) (-0.5 * s);
            made->splitFactors[2 * k + 1] = (float) (-0.5 * c);
            made->joinFactors[2 * k] = (float) -s;
            made->joinFactors[2 * k + 1] = (float) c;
        }

        cached = std::move (made);
    }

    plans = cached.get();
}

void RealFFT::fft (const float* data, float* spectrum)
{
    if (size == 0)
        return;

    // The samples as N / 2 complex pairs (FFTW leaves the input of an out-of-place transform as
    // it is), transformed, then split into the bins of the real signal.
    const auto m = size / 2;
    fftwf_execute_dft (plans->forward, reinterpret_cast<fftwf_complex*> (const_cast<float*> (data)), reinterpret_cast<fftwf_complex*> (spectrum));

    const auto r = spectrum[0], i = spectrum[1];
    pairStep (spectrum, plans->splitFactors.data(), 0.5f, m);
    spectrum[0] = r + i;
    spectrum[1] = 0.0f;
    spectrum[2 * m] = r - i;
    spectrum[2 * m + 1] = 0.0f;
}

void RealFFT::ifft (float* data, const float* spectrum)
{
    if (size == 0)
        return;

    const auto bins = size / 2 + 1;
    std::copy (spectrum, spectrum + 2 * bins, work);
    ifftUnscaled (data, work);

    const auto scale = 1.0f / (float) size;
    for (size_t i = 0; i < size; ++i)
        data[i] *= scale;
}

void RealFFT::ifftUnscaled (float* data, float* spectrum) noexcept
{
    if (size == 0)
        return;

    // The bins joined into the spectrum of the N / 2 sample pairs, then transformed back: N times
    // the samples, as FFTW's real inverse gives them.
    const auto m = size / 2;
    const auto first = spectrum[0], last = spectrum[2 * m];
    pairStep (spectrum, plans->joinFactors.data(), 1.0f, m);
    spectrum[0] = first + last;
    spectrum[1] = first - last;
    fftwf_execute_dft (plans->inverse, reinterpret_cast<fftwf_complex*> (spectrum), reinterpret_cast<fftwf_complex*> (data));
}
} // namespace audiofft
