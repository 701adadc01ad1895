#include "sampler/filters/Decimator.h"

#include "sampler/AudioHelpers.h"

#include <algorithm>

namespace Kelvra::Audio::Filters
{
namespace
{
// Skews that put 2 (factor) and 4 (bits) at the middle of their ranges.
const juce::NormalisableRange<float> factorRange { 1.0f, 64.0f, 0.0001f, 0.16730018f };
const juce::NormalisableRange<float> bitsRange { 3.0f, 16.0f, 0.0001f, 0.27023816f };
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
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& channel = channels[(size_t) c];
            auto* x = buffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
            {
                if (channel.counter >= factor)
                    channel.counter = 0;

                if (channel.counter == 0)
                    channel.held = x[i];
                else
                    x[i] = channel.held;

                ++channel.counter;
            }
        }
    }

    if (bits <= 15)
    {
        const auto steps = (float) (1 << bits);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* x = buffer.getWritePointer (c);

            for (int i = 0; i < numSamples; ++i)
                x[i] = (float) juce::roundToInt ((x[i] * 0.5f + 0.5f) * steps) * 2.0f / steps - 1.0f;
        }
    }
}
} // namespace Kelvra::Audio::Filters
