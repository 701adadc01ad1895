#pragma once

#include <cstddef>

namespace audiofft
{
namespace detail
{
/** A real FFT of a power-of-two length N. A spectrum is N/2 + 1 complex bins, stored interleaved
    (real, imaginary, real, ...) in 2 (N/2 + 1) floats. `init` allocates and plans; the transforms
    never allocate. Every array handed to the transforms starts on a 64-byte boundary. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Any thread but the audio thread: prepares for length N (0 releases everything). */
    virtual void init (size_t size) = 0;
    /** The unnormalised forward transform X[k] = sum x[n] e^(-2 pi i k n / N), k = 0 .. N/2.
        The imaginary parts of bins 0 and N/2 are 0. */
    virtual void fft (const float* data, float* spectrum) = 0;
    /** The inverse, scaled so that ifft (fft (x)) == x. The imaginary parts of bins 0 and N/2
        are ignored; the spectrum is left as it is. */
    virtual void ifft (float* data, const float* spectrum) = 0;
};
} // namespace detail

/** Real FFT on single-precision FFTW: its SIMD code, planned once per length for the whole process
    (under a lock, never on the audio thread) and shared by every instance and thread, so the same
    input gives the same output whichever thread transforms it. `fft` and `ifftUnscaled` may run
    on several threads at once on different arrays; `ifft` uses a work buffer of the instance. */
class RealFFT final : public detail::AudioFFTImpl
{
public:
    RealFFT() = default;
    ~RealFFT() override;

    void init (size_t size) override;
    void fft (const float* data, float* spectrum) override;
    void ifft (float* data, const float* spectrum) override;

    /** The inverse without the 1 / N scaling, overwriting `spectrum` (for callers that fold the
        scaling into what they multiply the spectrum with). */
    void ifftUnscaled (float* data, float* spectrum) noexcept;

    size_t getSize() const noexcept { return size; }

    RealFFT (const RealFFT&) = delete;
    RealFFT& operator= (const RealFFT&) = delete;

    /** The plans of one length, shared by every instance. */
    struct Plans;

private:
    size_t size = 0;
    const Plans* plans = nullptr;
    float* work = nullptr; // a copy of the spectrum for `ifft`
};
} // namespace audiofft
