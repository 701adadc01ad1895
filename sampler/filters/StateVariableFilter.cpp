#include "sampler/filters/StateVariableFilter.h"

#include "sampler/AudioHelpers.h"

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

bool StateVariableFilter::isAtRest (int numChannels) const noexcept
{
    for (int c = 0; c < juce::jmin (numChannels, maxChannels); ++c)
        for (const auto& state : states[(size_t) c])
            if (state.s1 != 0.0f || state.s2 != 0.0f)
                return false;

    return true;
}

void StateVariableFilter::reset() noexcept
{
    for (auto& channel : states)
        channel.fill ({});
}

namespace
{
    // Four floats in one vector register (SSE on x86-64, NEON on ARM); lane c holds channel c.
    using Lanes = float __attribute__ ((vector_size (16)));

    template <int type, int numStages>
    void run (float* const* channels, int numChannels, int n, Lanes (&s1)[3], Lanes (&s2)[3], float gain, float h, float k) noexcept
    {
        const Lanes g = { gain, gain, gain, gain };
        const Lanes hh = { h, h, h, h };
        const Lanes kk = { k, k, k, k };
        auto* left = channels[0];
        auto* right = channels[numChannels > 1 ? 1 : 0];

        for (int i = 0; i < n; ++i)
        {
            Lanes x = { left[i], right[i], 0.0f, 0.0f };

            for (int stage = 0; stage < numStages; ++stage)
            {
                const auto hp = hh * (x - kk * s1[stage] - s2[stage]);
                const auto bp = g * hp + s1[stage];
                s1[stage] = g * hp + bp;
                const auto lp = g * bp + s2[stage];
                s2[stage] = g * bp + lp;
                x = type == StateVariableFilter::lowPass ? lp : type == StateVariableFilter::bandPass ? bp : hp;
            }

            left[i] = x[0];

            if (numChannels > 1)
                right[i] = x[1];
        }
    }

    template <int type>
    void runStages (int stages, float* const* channels, int numChannels, int n, Lanes (&s1)[3], Lanes (&s2)[3], float g, float h, float k) noexcept
    {
        if (stages == 1)
            run<type, 1> (channels, numChannels, n, s1, s2, g, h, k);
        else if (stages == 2)
            run<type, 2> (channels, numChannels, n, s1, s2, g, h, k);
        else
            run<type, 3> (channels, numChannels, n, s1, s2, g, h, k);
    }
} // namespace

void StateVariableFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (maxChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (numChannels == 0 || n == 0 || (type != lowPass && type != bandPass && type != highPass))
        return;

    // At rest, silence in gives silence out and leaves the states at rest.
    if (restsOnSilence (numChannels) && isSilent (buffer, numChannels))
    {
        skipSilence (n);
        return;
    }

    // Both channels side by side in the lanes of one vector, sample by sample through the stages.
    Lanes s1[maxStages], s2[maxStages];

    for (int stage = 0; stage < maxStages; ++stage)
    {
        s1[stage] = Lanes { states[0][(size_t) stage].s1, states[1][(size_t) stage].s1, 0.0f, 0.0f };
        s2[stage] = Lanes { states[0][(size_t) stage].s2, states[1][(size_t) stage].s2, 0.0f, 0.0f };
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto k = r2 + g;

    if (type == lowPass)
        runStages<lowPass> (stages, channels, numChannels, n, s1, s2, g, h, k);
    else if (type == bandPass)
        runStages<bandPass> (stages, channels, numChannels, n, s1, s2, g, h, k);
    else
        runStages<highPass> (stages, channels, numChannels, n, s1, s2, g, h, k);

    // Once the input is gone, a state whose change per sample falls below the smallest float
    // (flushed to zero on the audio thread) would keep its last value for ever: states far below
    // anything audible snap to zero, so the filter comes to rest.
    const auto snap = [] (float value) { return std::abs (value) < 1.0e-20f ? 0.0f : value; };

    for (int c = 0; c < numChannels; ++c)
    {
        for (int stage = 0; stage < maxStages; ++stage)
        {
            states[(size_t) c][(size_t) stage].s1 = snap (s1[stage][c]);
            states[(size_t) c][(size_t) stage].s2 = snap (s2[stage][c]);
        }
    }
}
} // namespace Kelvra::Audio::Filters
