#include "sampler/convolution/AudioFFT.h"

#include <cassert>
#include <cmath>

namespace audiofft
{
namespace
{
// Plain complex product: std::complex's operator* guards against infinities, which costs here.
inline std::complex<double> mul (std::complex<double> a, std::complex<double> b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}
} // namespace

void RealFFT::init (size_t newSize)
{
    if (newSize == size)
        return;

    assert (newSize == 0 || (newSize >= 2 && (newSize & (newSize - 1)) == 0));

    size = newSize;
    half = newSize / 2;

    if (size == 0)
    {
        bitReversed = {};
        twiddles = {};
        realTwiddles = {};
        buffer = {};
        return;
    }

    const auto twoPi = 8.0 * std::atan (1.0);

    int bits = 0;
    while (((size_t) 1 << bits) < half)
        ++bits;

    bitReversed.assign (half, 0);
    for (size_t i = 0; i < half; ++i)
    {
        uint32_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1u)
                reversed |= 1u << (bits - 1 - b);
        bitReversed[i] = reversed;
    }

    twiddles.assign (std::max<size_t> (1, half / 2), Complex {});
    for (size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = std::polar (1.0, -twoPi * (double) k / (double) half);

    realTwiddles.assign (half, Complex {});
    for (size_t k = 0; k < half; ++k)
        realTwiddles[k] = std::polar (1.0, -twoPi * (double) k / (double) size);

    buffer.assign (half, Complex {});
}

void RealFFT::transform (bool inverse) noexcept
{
    // Iterative radix-2 decimation in time over the bit-reversed buffer.
    auto* z = buffer.data();

    for (size_t length = 2; length <= half; length <<= 1)
    {
        const auto halfLength = length / 2;
        const auto step = half / length;

        for (size_t start = 0; start < half; start += length)
        {
            for (size_t j = 0; j < halfLength; ++j)
            {
                const auto w = inverse ? std::conj (twiddles[j * step]) : twiddles[j * step];
                const auto a = z[start + j];
                const auto b = z[start + j + halfLength];
                const auto t = mul (w, b);
                z[start + j] = { a.real() + t.real(), a.imag() + t.imag() };
                z[start + j + halfLength] = { a.real() - t.real(), a.imag() - t.imag() };
            }
        }
    }
}

void RealFFT::fft (const float* data, float* re, float* im)
{
    if (size == 0)
        return;

    // Even samples as real parts, odd ones as imaginary parts, in bit-reversed order.
    for (size_t n = 0; n < half; ++n)
        buffer[bitReversed[n]] = { (double) data[2 * n], (double) data[2 * n + 1] };

    transform (false);

    const auto z0 = buffer[0];
    re[0] = (float) (z0.real() + z0.imag());
    im[0] = 0.0f;
    re[half] = (float) (z0.real() - z0.imag());
    im[half] = 0.0f;

    for (size_t k = 1; k < half; ++k)
    {
        const auto zk = buffer[k];
        const auto zc = std::conj (buffer[half - k]);
        const auto even = 0.5 * (zk + zc);
        const auto oddTimesI = 0.5 * (zk - zc); // i times the odd samples' spectrum
        const Complex odd { oddTimesI.imag(), -oddTimesI.real() };
        const auto x = even + mul (realTwiddles[k], odd);
        re[k] = (float) x.real();
        im[k] = (float) x.imag();
    }
}

void RealFFT::ifft (float* data, const float* re, const float* im)
{
    if (size == 0)
        return;

    const auto bin = [&] (size_t k) {
        return (k == 0 || k == half) ? Complex { (double) re[k], 0.0 } : Complex { (double) re[k], (double) im[k] };
    };

    for (size_t k = 0; k < half; ++k)
    {
        const auto xk = bin (k);
        const auto xc = std::conj (bin (half - k));
        const auto even = 0.5 * (xk + xc);
        const auto odd = mul (0.5 * (xk - xc), std::conj (realTwiddles[k]));
        buffer[bitReversed[k]] = { even.real() - odd.imag(), even.imag() + odd.real() };
    }

    transform (true);

    const auto scale = 1.0 / (double) half;

    for (size_t n = 0; n < half; ++n)
    {
        data[2 * n] = (float) (buffer[n].real() * scale);
        data[2 * n + 1] = (float) (buffer[n].imag() * scale);
    }
}
} // namespace audiofft
