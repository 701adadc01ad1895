#pragma once

#include "sampler/AudioHelpers.h"

namespace Kelvra::Audio::Sampler
{
/** Audio thread: readInterpolated of each of `numSources` sources (all `sourceLength` samples
    long, none null) into its destination, at the same positions: each sample's index and
    fraction are worked out once for every source. */
void readInterpolated (const float* const* sources, int numSources, int sourceLength, const double* positions, float* const* destinations, int numSamples) noexcept;
} // namespace Kelvra::Audio::Sampler
