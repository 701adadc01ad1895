#include "sampler/Envelope.h"

#include <algorithm>

namespace Kelvra::Audio
{
void Envelope::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

void Envelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    recalculateRates();
}

void Envelope::recalculateRates() noexcept
{
    const auto rateOf = [this] (float distance, float seconds) {
        return seconds > 0.0f ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    };

    attackRate = rateOf (1.0f, parameters.attack);
    decayRate = rateOf (1.0f - parameters.sustain, parameters.decay);
    releaseRate = rateOf (parameters.sustain, parameters.release);

    if ((stage == Stage::attack && attackRate <= 0.0f)
        || (stage == Stage::decay && (decayRate <= 0.0f || value <= parameters.sustain))
        || (stage == Stage::release && releaseRate <= 0.0f))
        goToNextStage();
}

void Envelope::goToNextStage() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
            break;
        case Stage::decay:
            stage = Stage::sustain;
            break;
        case Stage::release:
            reset();
            break;
        case Stage::idle:
        case Stage::sustain:
            break;
    }
}

void Envelope::reset() noexcept
{
    value = 0.0f;
    stage = Stage::idle;
}

void Envelope::noteOn() noexcept
{
    if (attackRate > 0.0f)
    {
        stage = Stage::attack;
    }
    else if (decayRate > 0.0f)
    {
        value = 1.0f;
        stage = Stage::decay;
    }
    else
    {
        value = parameters.sustain;
        stage = Stage::sustain;
    }
}

void Envelope::start (const Parameters& newParameters) noexcept
{
    setParameters (newParameters);
    reset();
    noteOn();
    released = false;

    // Where noteOn leaves the level (the rates are positive only for positive times and distances).
    if (newParameters.attack > 0.0f)
        level = 0.0f;
    else if (newParameters.decay > 0.0f && newParameters.sustain < 1.0f)
        level = 1.0f;
    else
        level = newParameters.sustain;
}

void Envelope::release() noexcept
{
    released = true;

    if (stage != Stage::idle)
    {
        if (parameters.release > 0.0f)
        {
            releaseRate = (float) (value / (parameters.release * sampleRate));
            stage = Stage::release;
        }
        else
        {
            reset();
        }
    }

    if (! isActive())
        level = 0.0f;
}

float Envelope::getNextSample() noexcept
{
    float next;
    fill (&next, 1);
    return next;
}

void Envelope::fill (float* values, int n) noexcept
{
    // Each stage runs in a loop of its own until it ends or the stretch does.
    int i = 0;

    while (i < n)
    {
        switch (stage)
        {
            case Stage::idle:
                std::fill (values + i, values + n, 0.0f);
                return;

            case Stage::attack:
                for (; i < n; ++i)
                {
                    value += attackRate;

                    if (value >= 1.0f)
                    {
                        value = 1.0f;
                        values[i++] = value;
                        goToNextStage();
                        break;
                    }

                    values[i] = value;
                }
                break;

            case Stage::decay:
                for (; i < n; ++i)
                {
                    value -= decayRate;

                    if (value <= parameters.sustain)
                    {
                        value = parameters.sustain;
                        values[i++] = value;
                        goToNextStage();
                        break;
                    }

                    values[i] = value;
                }
                break;

            case Stage::sustain:
                value = parameters.sustain;
                std::fill (values + i, values + n, value);
                return;

            case Stage::release:
                for (; i < n; ++i)
                {
                    value -= releaseRate;

                    if (value <= 0.0f)
                    {
                        goToNextStage(); // idle at 0
                        values[i++] = value;
                        break;
                    }

                    values[i] = value;
                }
                break;
        }
    }
}

void Envelope::applyTo (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isActive())
    {
        buffer.clear();
        level = 0.0f;
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // A stretch's values on the stack, then one vector multiply per channel.
    constexpr int stretch = 256;
    alignas (32) float values[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto n = juce::jmin (stretch, numSamples - start);
        fill (values, n);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c] + start, values, n);

        level = values[n - 1];
    }
}
} // namespace Kelvra::Audio
