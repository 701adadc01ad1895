#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audiofft
{
namespace detail
{
/** A real FFT of a power-of-two length N. Spectra are N/2 + 1 bins split into real and
    imaginary arrays. `init` allocates; `fft` and `ifft` never do. */
class AudioFFTImpl
{
public:
    virtual ~AudioFFTImpl() = default;

    /** Any thread but the audio thread: prepares for length N (0 releases everything). */
    virtual void init (size_t size) = 0;
    /** The unnormalised forward transform X[k] = sum x[n] e^(-2 pi i k n / N), k = 0 .. N/2.
        The imaginary parts of bins 0 and N/2 are 0. */
    virtual void fft (const float* data, float* re, float* im) = 0;
    /** The inverse, scaled so that ifft (fft (x)) == x. The imaginary parts of bins 0 and N/2
        are ignored. */
    virtual void ifft (float* data, const float* re, const float* im) = 0;
};
} // namespace detail

/** Real FFT through a half-length complex radix-2 transform, computed in double precision. */
class RealFFT final : public detail::AudioFFTImpl
{
public:
    void init (size_t size) override;
    void fft (const float* data, float* re, float* im) override;
    void ifft (float* data, const float* re, const float* im) override;

    size_t getSize() const noexcept { return size; }

private:
    using Complex = std::complex<double>;

    void transform (bool inverse) noexcept;

    size_t size = 0; // N
    size_t half = 0; // N / 2, the length of the complex transform
    std::vector<uint32_t> bitReversed;
    std::vector<Complex> twiddles;     // e^(-2 pi i k / half), k < half / 2
    std::vector<Complex> realTwiddles; // e^(-2 pi i k / N), k < half
    std::vector<Complex> buffer;
};
} // namespace audiofft
