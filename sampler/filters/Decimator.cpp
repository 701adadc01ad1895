#include "sampler/filters/Decimator.h"

#include "sampler/AudioHelpers.h"

#include <algorithm>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace Kelvra::Audio::Filters
{
namespace
{
// Skews that put 2 (factor) and 4 (bits) at the middle of their ranges.
const juce::NormalisableRange<float> factorRange { 1.0f, 64.0f, 0.0001f, 0.16730018f };
const juce::NormalisableRange<float> bitsRange { 3.0f, 16.0f, 0.0001f, 0.27023816f };

/** Sample and hold: the first sample of every run of `factor` is held over the run. The runs go
    on across blocks: `counter` counts the samples of the current run taken so far (a full run, or
    none yet, starts a new one at the first sample), `held` its first sample. Each run is one store
    of its held value over the rest of the run. */
void hold (Decimator::Channel& channel, float* x, int numSamples, int factor) noexcept
{
    const auto taken = channel.counter >= factor ? 0 : channel.counter;
    // The samples left of the run already started, then whole runs.
    auto i = taken == 0 ? 0 : std::min (numSamples, factor - taken);
    std::fill (x, x + i, channel.held);

    for (; i < numSamples; i += factor)
    {
        channel.held = x[i];
        std::fill (x + i + 1, x + std::min (numSamples, i + factor), channel.held);
    }

    channel.counter = (taken + numSamples - 1) % factor + 1;
}

/** The bit depth: every sample becomes the nearest of 2^bits + 1 steps from -1 to 1, as
    roundToInt ((x / 2 + 1 / 2) 2^bits) 2 / 2^bits - 1 (ties to even). Four samples at a time in
    vector registers with the very same float operations: the conversion to a whole number rounds
    to nearest even there too, so for every scaled value below 2^30 in size the result is the same
    bit for bit; a group of four holding a larger value or a non-number takes the scalar way. */
void quantise (float* x, int numSamples, int bits) noexcept
{
    const auto steps = (float) (1 << bits);
    const auto scalar = [steps] (float value) { return (float) juce::roundToInt ((value * 0.5f + 0.5f) * steps) * 2.0f / steps - 1.0f; };
    int i = 0;

#if defined (__SSE2__)
    const auto half = _mm_set1_ps (0.5f), scale = _mm_set1_ps (steps), two = _mm_set1_ps (2.0f), one = _mm_set1_ps (1.0f);
    const auto limit = _mm_set1_ps (1073741824.0f);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto scaled = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (x + i), half), half), scale);

        // Below the limit in size (a non-number compares false).
        if (_mm_movemask_ps (_mm_cmplt_ps (_mm_and_ps (scaled, magnitude), limit)) != 0xf)
        {
            for (int k = i; k < i + 4; ++k)
                x[k] = scalar (x[k]);

            continue;
        }

        const auto whole = _mm_cvtepi32_ps (_mm_cvtps_epi32 (scaled));
        _mm_storeu_ps (x + i, _mm_sub_ps (_mm_div_ps (_mm_mul_ps (whole, two), scale), one));
    }
#endif

    for (; i < numSamples; ++i)
        x[i] = scalar (x[i]);
}
} // namespace

void Decimator::prepare (int numChannels)
{
    channels.assign ((size_t) std::max (0, numChannels), Channel {});
}

int Decimator::getFactor (float amount) noexcept
{
    return (int) factorRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, amount));
}

int Decimator::getBits (float amount) noexcept
{
    return (int) bitsRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, 1.0f - juce::jlimit (0.0f, 1.0f, amount)));
}

const Decimator::Setting& Decimator::settingFor (float amount) const noexcept
{
    if (amount != setting.amount) // NOLINT: any other amount
        setting = { amount, getFactor (amount), getBits (amount) };

    return setting;
}

bool Decimator::restsOnSilence (float amount, int numChannels) const noexcept
{
    return restsWith (settingFor (amount).factor, numChannels);
}

void Decimator::skipSilence (int numSamples, float amount, int numChannels) noexcept
{
    skipWith (settingFor (amount).factor, numSamples, numChannels);
}

bool Decimator::restsWith (int factor, int numChannels) const noexcept
{
    // Zero crushes to zero and a held zero repeats zero.
    const auto count = std::clamp (numChannels, 0, (int) channels.size());
    return skipsSilence && std::all_of (channels.begin(), channels.begin() + count, [factor] (const Channel& c) { return factor < 2 || c.held == 0.0f; });
}

void Decimator::skipWith (int factor, int numSamples, int numChannels) noexcept
{
    // The hold counters move on as the loop of `process` would move them.
    if (factor >= 2)
    {
        for (int c = 0; c < std::clamp (numChannels, 0, (int) channels.size()); ++c)
        {
            auto& channel = channels[(size_t) c];
            const auto first = channel.counter >= factor ? 0 : channel.counter;
            channel.counter = (first + numSamples - 1) % factor + 1;
        }
    }

    samplesSkipped += (uint64_t) numSamples;
}

void Decimator::process (juce::AudioBuffer<float>& buffer, float amount) noexcept
{
    const auto& current = settingFor (amount);
    const auto factor = current.factor;
    const auto bits = current.bits;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), (int) channels.size());

    // Silent input with nothing held (or nothing to hold with) only moves the hold counters.
    if (numSamples > 0 && restsWith (factor, numChannels) && isSilent (buffer, numChannels))
    {
        skipWith (factor, numSamples, numChannels);
        return;
    }

    if (factor >= 2 && numSamples > 0)
        for (int c = 0; c < numChannels; ++c)
            hold (channels[(size_t) c], buffer.getWritePointer (c), numSamples, factor);

    if (bits <= 15)
        for (int c = 0; c < numChannels; ++c)
            quantise (buffer.getWritePointer (c), numSamples, bits);
}
} // namespace Kelvra::Audio::Filters
