#include "sampler/Compressor.h"

#include <cmath>

namespace Kelvra::Audio
{
Compressor::Compressor()
{
    makeup.rampSeconds = 0.1;
}

void Compressor::prepare (int numChannels, double sampleRate, int blockSize)
{
    if (sampleRate > 0.0)
    {
        amount.reset (sampleRate, 0.01);
        dynamics.prepare (numChannels, sampleRate, blockSize);
    }

    makeup.prepare (sampleRate);
}

float Compressor::getThreshold (float a) noexcept
{
    const auto level = 1.0f - 0.8f * a;
    return level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}

void Compressor::processWith (juce::AudioBuffer<float>& buffer, float a) noexcept
{
    if (a <= 0.001f)
        return;

    dynamics.process (buffer, getThreshold (a), getRatio (a));
    makeup.applyTo (buffer, getMakeup (a));
}

void Compressor::process (juce::AudioBuffer<float>& buffer, float newAmount) noexcept
{
    amount.setTargetValue (newAmount); // jumps at once when the ramp has no length

    if (! amount.isSmoothing())
    {
        processWith (buffer, amount.getCurrentValue());
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto a = amount.getNextValue();
        juce::AudioBuffer<float> frame (channels, buffer.getNumChannels(), i, 1);
        processWith (frame, a);
    }
}
} // namespace Kelvra::Audio
