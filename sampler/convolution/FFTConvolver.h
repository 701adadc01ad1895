#pragma once

#include "foundation/Containers.h"
#include "sampler/convolution/AudioFFT.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{
/** Zero-filled sample storage, aligned to 64 bytes (what the FFT's SIMD code needs). Only `resize`
    allocates. */
template <typename T>
class Buffer
{
public:
    Buffer() = default;
    explicit Buffer (size_t initialSize) { resize (initialSize); }
    virtual ~Buffer() = default;

    /** Reallocates only when the size changes, then always fills with zeros. */
    void resize (size_t newSize)
    {
        if (newSize != count)
        {
            storage.reset (newSize > 0 ? new (std::align_val_t { alignment }) T[newSize] : nullptr);
            count = newSize;
        }
        setZero();
    }

    void setZero() noexcept { std::fill_n (storage.get(), count, T {}); }

    /** Copies a buffer of the same size. */
    void copyFrom (const Buffer& other) noexcept { std::copy_n (other.storage.get(), std::min (count, other.count), storage.get()); }

    void swap (Buffer& other) noexcept
    {
        std::swap (storage, other.storage);
        std::swap (count, other.count);
    }

    T* data() noexcept { return storage.get(); }
    const T* data() const noexcept { return storage.get(); }
    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    T& operator[] (size_t i) noexcept { return storage[i]; }
    const T& operator[] (size_t i) const noexcept { return storage[i]; }

private:
    static constexpr size_t alignment = 64;

    struct AlignedDelete
    {
        void operator() (T* p) const noexcept { ::operator delete[] (p, std::align_val_t { alignment }); }
    };

    std::unique_ptr<T[], AlignedDelete> storage;
    size_t count = 0;
};

using SampleBuffer = Buffer<float>;

/** A spectrum of `size` complex bins, stored interleaved (real, imaginary, ...) as the FFT gives
    them. */
struct Spectrum
{
    void resize (size_t newSize)
    {
        data.resize (2 * newSize);
        size = newSize;
    }

    void setZero() noexcept { data.setZero(); }
    void copyFrom (const Spectrum& other) noexcept { data.copyFrom (other.data); }
    void scale (float factor) noexcept
    {
        for (size_t i = 0; i < data.size(); ++i)
            data[i] *= factor;
    }

    float* values() noexcept { return data.data(); }
    const float* values() const noexcept { return data.data(); }

    size_t size = 0;
    SampleBuffer data;
};

/** Adds the product of two spectra of the same size into `result` (SIMD). */
void complexMultiplyAccumulate (Spectrum& result, const Spectrum& a, const Spectrum& b) noexcept;

/** Sets `result` to `base` plus the product of `a` and `b`, all of the same size (SIMD); `result`
    may be `base`. */
void complexMultiplyAdd (Spectrum& result, const Spectrum& base, const Spectrum& a, const Spectrum& b) noexcept;

/** Sets `result` to the sum of the products a[i] b[i] of `count` pairs of spectra of the same size
    and then, when given, adds the product of `lastA` and `lastB` as `complexMultiplyAccumulate`
    would (SIMD; small spectra keep the sums in registers across the pairs, large ones add the
    pairs in order, two in each pass over the sum). */
void complexMultiplySum (Spectrum& result, const Spectrum* const* a, const Spectrum* const* b, size_t count,
                         const Spectrum* lastA = nullptr, const Spectrum* lastB = nullptr) noexcept;

/** Uniformly partitioned overlap-add convolution with no latency and any call length. `init` and
    `reset` allocate and run while the owner does not process; `process` never allocates. */
class FFTConvolver
{
public:
    FFTConvolver() = default;
    virtual ~FFTConvolver();

    /** Partitions the impulse response into blocks of the next power of two of `blockSize`.
        Trailing samples below 0.000001 in magnitude are dropped; an impulse response with
        nothing left, or a block size of 0, leaves the convolver empty (it outputs silence). */
    void init (size_t blockSize, const float* ir, size_t irLen);

    /** Convolves `len` samples. Input and output may be the same array. */
    void process (const float* input, float* output, size_t len) noexcept;

    /** Forgets the impulse response and all history; frees every buffer. */
    void reset();

    /** Forgets the input heard so far (as if silent since ever); keeps the response. */
    void clearHistory() noexcept;

    /** While everything it holds is zero (silent input for longer than the response and two
        blocks): stands for `process` of `len` silent samples, whose output is silence, by moving
        on the block position only. */
    void skipSilence (size_t len) noexcept;

    size_t getBlockSize() const noexcept { return blockSize; }
    size_t getSegmentCount() const noexcept { return segmentCount; }

    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

private:
    size_t blockSize = 0;
    size_t segmentSize = 0;
    size_t segmentCount = 0;
    size_t complexSize = 0;
    Kelvra::OwnedVector<Spectrum> segments;
    Kelvra::OwnedVector<Spectrum> segmentsIR;
    // The partitions after the first, and the input spectra they meet in the current block.
    std::vector<const Spectrum*> olderPartitions, olderSegments;
    SampleBuffer fftBuffer; // the inverse transform's output
    audiofft::RealFFT fft;
    Spectrum preMultiplied;
    Spectrum conv;
    SampleBuffer overlap;
    size_t current = 0;
    SampleBuffer inputBuffer; // the current block, then a block of zeros
    size_t inputBufferFill = 0;
};

/** The length of an impulse response once trailing samples below 0.000001 are dropped. */
size_t trimmedLength (const float* ir, size_t irLen) noexcept;

/** The smallest power of two that is at least `value` (1 for 0). */
size_t nextPowerOf2 (size_t value) noexcept;
} // namespace fftconvolver
