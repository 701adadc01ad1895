/*
 * Replaces the global operator new and delete to count allocations, then runs a filter, a
 * decimator, a dynamics processor and a convolver over a second or so of noise, expecting a count
 * of zero. Setup happens before counting starts, so only the processing loop is measured.
 */
#include "support/Sanitizers.h"
#include "support/TestSupport.h"

#include "sampler/convolution/StereoConvolver.h"
#include "sampler/filters/Biquad.h"
#include "sampler/filters/Decimator.h"
#include "sampler/filters/Dynamics.h"

#include <cstdlib>
#include <new>

// Counts the allocations the current thread makes while `counting` is on (a sanitizer brings its
// own allocator: there the blocks still run, uncounted).
namespace
{
// Per thread, so allocations made by other threads meanwhile don't disturb the count.
thread_local bool counting = false;
thread_local int allocations = 0;
} // namespace

#if ! TAKTIVA_UNDER_SANITIZER
void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;

    // malloc may return null for a size of zero, which would look like a failure here, so at least
    // one byte is requested.
    if (auto* p = std::malloc (size > 0 ? size : 1))
        return p;

    throw std::bad_alloc();
}

// Both forms must release with free, to match the malloc above.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
#endif

namespace
{
class EffectBlocks : public Kelvra::Testing::Test
{
};

struct CountAllocations
{
    // Zeroes the count before switching it on, so each block size starts afresh.
    CountAllocations() { allocations = 0, counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

TEST_F (EffectBlocks, ProcessingNeverAllocates)
{
    using namespace Kelvra::Audio::Filters;

    juce::AudioBuffer<float> response (2, 20000);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (c, i, 0.05f * (2.0f * random.nextFloat() - 1.0f));

    for (const auto blockSize : { 64, 512 })
    {
        Biquad filter (Biquad::highShelf);
        filter.setSampleRate (48000.0);
        Decimator crusher;
        crusher.prepare (2);
        Dynamics dynamics;
        dynamics.prepare (2, 48000.0, blockSize);
        StereoConvolver reverb;
        reverb.loadFromBuffer (response, 44100.0);
        reverb.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
        juce::AudioBuffer<float> block (2, blockSize);

        {
            // Needs a name: an unnamed temporary would be destroyed at once and nothing would be
            // counted.
            const CountAllocations scope;

            // Whole blocks only: 750 of 64 samples, or 93 of 512.
            for (int b = 0; b < 48000 / blockSize; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, 2.0f * random.nextFloat() - 1.0f);

                // The frequency changes every block, so recomputing the coefficients is measured
                // too.
                filter.setParameters (1000.0f + (float) b, 0.7f, 2.0f);
                filter.updateCoefficients();
                filter.process (block);
                crusher.process (block, 0.5f);
                dynamics.process (block, -12.0f, 6.0f);
                reverb.process (block);
            }
        }

        EXPECT_EQ (allocations, 0) << "block " << blockSize;
    }
}
