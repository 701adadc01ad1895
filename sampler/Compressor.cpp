#include "sampler/Compressor.h"

#include <algorithm>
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

        // On silence the envelope falls by the release factor exp (-2 pi 1000 / (rate x release
        // ms)) a sample: from the largest float to below the smallest normal one (flushed to zero
        // on the audio thread) in ln (max / min) / (2 pi 1000 / (rate x release ms)) samples.
        // One per cent more covers the rounding of each step.
        const auto range = std::log ((double) std::numeric_limits<float>::max()) - std::log ((double) std::numeric_limits<float>::min());
        const auto fall = 2.0 * juce::MathConstants<double>::pi * 1000.0 / (sampleRate * (double) Filters::Dynamics::releaseMs);
        silenceToSleep = (int64_t) std::ceil (1.01 * range / fall) + 1;
        silentRun = 0;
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

void Compressor::hear (bool silent, int numSamples) noexcept
{
    silentRun = silent ? std::min (silenceToSleep, silentRun + numSamples) : 0;
}

bool Compressor::restsOnSilence (float newAmount) const noexcept
{
    if (! skipsSilence || newAmount != amount.getTargetValue() || amount.isSmoothing()) // NOLINT: any change of the amount
        return false;

    const auto a = amount.getCurrentValue();
    return a <= 0.001f || (silentRun >= silenceToSleep && makeup.getTargetValue() == getMakeup (a) && ! makeup.isSmoothing());
}

void Compressor::skipSilence (int numSamples) noexcept
{
    if (amount.getCurrentValue() <= 0.001f)
        return;

    // By now the envelope has fallen to zero; without flushing to zero it may still hold a
    // denormal, which compresses nothing either.
    dynamics.reset();
    samplesSkipped += (uint64_t) numSamples;
}

void Compressor::process (juce::AudioBuffer<float>& buffer, float newAmount) noexcept
{
    amount.setTargetValue (newAmount); // jumps at once when the ramp has no length
    const auto n = buffer.getNumSamples();

    if (! amount.isSmoothing())
    {
        const auto a = amount.getCurrentValue();

        // Bypassed: the envelope hears nothing.
        if (a <= 0.001f)
            return;

        if (skipsSilence && isSilent (buffer))
        {
            // Silence through a resting envelope and a constant make-up gain stays silence.
            makeup.value.setTargetValue (getMakeup (a));

            if (silentRun >= silenceToSleep && ! makeup.isSmoothing())
            {
                skipSilence (n);
                return;
            }

            hear (true, n);
        }
        else
        {
            hear (false, n);
        }

        processWith (buffer, a);
        return;
    }

    // Frames of a glide at or below the bypass amount are not heard: silence is counted afresh
    // once the amount stands still.
    hear (false, n);

    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto a = amount.getNextValue();
        juce::AudioBuffer<float> frame (channels, buffer.getNumChannels(), i, 1);
        processWith (frame, a);
    }
}
} // namespace Kelvra::Audio
