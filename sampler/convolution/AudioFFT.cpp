#include "sampler/convolution/AudioFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <cassert>
#include <map>
#include <memory>
#include <mutex>

namespace audiofft
{
/** The forward and inverse plans of one length, made once and kept for the life of the process. */
struct RealFFT::Plans
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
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
        auto* samples = fftwf_alloc_real (size);
        auto* spectrum = fftwf_alloc_complex (bins);
        auto made = std::make_unique<Plans>();
        const auto n = (int) size;
        made->forward = fftwf_plan_dft_r2c_1d (n, samples, spectrum, FFTW_ESTIMATE);
        made->inverse = fftwf_plan_dft_c2r_1d (n, spectrum, samples, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        fftwf_free (spectrum);
        fftwf_free (samples);
        cached = std::move (made);
    }

    plans = cached.get();
}

void RealFFT::fft (const float* data, float* spectrum)
{
    if (size == 0)
        return;

    // FFTW leaves the input of a real forward transform as it is.
    fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (data), reinterpret_cast<fftwf_complex*> (spectrum));
    spectrum[1] = 0.0f;
    spectrum[2 * (size / 2) + 1] = 0.0f;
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

    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (spectrum), data);
}
} // namespace audiofft
