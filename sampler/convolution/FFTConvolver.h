#pragma once

#include "foundation/Containers.h"
#include "sampler/convolution/AudioFFT.h"

#include <cstddef>
#include <memory>

namespace fftconvolver
{
/** Zero-filled sample storage, 16-byte aligned. Only `resize` allocates. */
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
            storage.reset (newSize > 0 ? new (std::align_val_t { 16 }) T[newSize] : nullptr);
            count = newSize;
        }
        setZero();
    }

    void setZero() noexcept
    {
        for (size_t i = 0; i < count; ++i)
            storage[i] = T {};
    }

    /** Copies a buffer of the same size. */
    void copyFrom (const Buffer& other) noexcept
    {
        for (size_t i = 0; i < count && i < other.count; ++i)
            storage[i] = other.storage[i];
    }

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
    struct AlignedDelete
    {
        void operator() (T* p) const noexcept { ::operator delete[] (p, std::align_val_t { 16 }); }
    };

    std::unique_ptr<T[], AlignedDelete> storage;
    size_t count = 0;
};

using SampleBuffer = Buffer<float>;

/** A spectrum of `size` complex bins, real and imaginary parts apart. */
struct SplitComplex
{
    void resize (size_t newSize)
    {
        re.resize (newSize);
        im.resize (newSize);
        size = newSize;
    }

    void setZero() noexcept
    {
        re.setZero();
        im.setZero();
    }

    void copyFrom (const SplitComplex& other) noexcept
    {
        re.copyFrom (other.re);
        im.copyFrom (other.im);
    }

    size_t size = 0;
    SampleBuffer re;
    SampleBuffer im;
};

/** Adds the product of two spectra of the same size into `result`. */
void complexMultiplyAccumulate (SplitComplex& result, const SplitComplex& a, const SplitComplex& b) noexcept;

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

    size_t getBlockSize() const noexcept { return blockSize; }
    size_t getSegmentCount() const noexcept { return segmentCount; }

    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

private:
    size_t blockSize = 0;
    size_t segmentSize = 0;
    size_t segmentCount = 0;
    size_t complexSize = 0;
    Kelvra::OwnedVector<SplitComplex> segments;
    Kelvra::OwnedVector<SplitComplex> segmentsIR;
    SampleBuffer fftBuffer;
    audiofft::RealFFT fft;
    SplitComplex preMultiplied;
    SplitComplex conv;
    SampleBuffer overlap;
    size_t current = 0;
    SampleBuffer inputBuffer;
    size_t inputBufferFill = 0;
};

/** The length of an impulse response once trailing samples below 0.000001 are dropped. */
size_t trimmedLength (const float* ir, size_t irLen) noexcept;

/** The smallest power of two that is at least `value` (1 for 0). */
size_t nextPowerOf2 (size_t value) noexcept;
} // namespace fftconvolver
