#pragma once

#include <algorithm>

namespace Kelvra::Audio
{
/** samples[i] = samples[i] * envelope[i] * gain, as the two multiplications give it: a gain of
    exactly 1 leaves the product with the envelope, exactly 0 clears the samples. Audio thread. */
inline void applyEnvelopeAndGain (float* samples, const float* envelope, int numSamples, float gain) noexcept
{
    if (gain == 1.0f) // NOLINT: only exactly 1 leaves the samples alone
        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * envelope[i];
    else if (gain == 0.0f) // NOLINT: only exactly 0 clears them
        std::fill (samples, samples + numSamples, 0.0f);
    else
        for (int i = 0; i < numSamples; ++i)
            samples[i] = samples[i] * envelope[i] * gain;
}
} // namespace Kelvra::Audio
