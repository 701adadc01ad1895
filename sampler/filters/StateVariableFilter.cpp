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

    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);

        for (int stage = 0; stage < stages; ++stage)
        {
            auto& state = states[(size_t) c][(size_t) stage];
            auto s1 = state.s1;
            auto s2 = state.s2;

            for (int i = 0; i < n; ++i)
            {
                const auto hp = h * (samples[i] - (r2 + g) * s1 - s2);
                const auto bp = g * hp + s1;
                s1 = g * hp + bp;
                const auto lp = g * bp + s2;
                s2 = g * bp + lp;

                if (type == lowPass)
                    samples[i] = lp;
                else if (type == bandPass)
                    samples[i] = bp;
                else if (type == highPass)
                    samples[i] = hp;
            }

            state.s1 = s1;
            state.s2 = s2;
        }
    }
}
} // namespace Kelvra::Audio::Filters
