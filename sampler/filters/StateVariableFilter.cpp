#include "sampler/filters/StateVariableFilter.h"

#include <cmath>

namespace Kelvra::Audio::Filters
{
StateVariableFilter::StateVariableFilter (int numStages, int filterType) noexcept
    : stages (juce::jlimit (1, maxStages, numStages)),
      type (filterType)
{
    updateCoefficients();
}

void StateVariableFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    updateCoefficients();
}

void StateVariableFilter::setParameters (float newCutoff, float newResonance) noexcept
{
    if (newCutoff == cutoff && newResonance == resonance) // NOLINT: recompute on any change
        return;

    cutoff = newCutoff;
    resonance = newResonance;
    updateCoefficients();
}

void StateVariableFilter::updateCoefficients() noexcept
{
    // The prewarped frequency turns negative past half the rate; at rates below twice the cutoff
    // range (22.05 or 32 kHz devices) the cutoff stops just below it, so the filter stays stable.
    const auto rate = (float) sampleRate;
    const auto frequency = juce::jlimit (0.0f, 0.49f * rate, cutoff);
    g = std::tan (juce::MathConstants<float>::pi * frequency / rate);
    r2 = 1.0f / resonance;
    h = 1.0f / ((r2 + g) * g + 1.0f);
}

void StateVariableFilter::reset() noexcept
{
    for (auto& channel : states)
        channel.fill ({});
}

void StateVariableFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (maxChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (numChannels == 0 || n == 0)
        return;

    // Sample by sample through every channel and stage: the channels' and stages' recursions are
    // independent of each other within a sample, so they run side by side.
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto k = r2 + g;

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto x = channels[c][i];

            for (int stage = 0; stage < stages; ++stage)
            {
                auto& state = states[(size_t) c][(size_t) stage];
                const auto hp = h * (x - k * state.s1 - state.s2);
                const auto bp = g * hp + state.s1;
                state.s1 = g * hp + bp;
                const auto lp = g * bp + state.s2;
                state.s2 = g * bp + lp;
                x = type == lowPass ? lp : type == bandPass ? bp : type == highPass ? hp : x;
            }

            channels[c][i] = x;
        }
    }
}
} // namespace Kelvra::Audio::Filters
