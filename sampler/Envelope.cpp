#include "sampler/Envelope.h"

namespace Kelvra::Audio
{
void Envelope::start (const Parameters& newParameters) noexcept
{
    setParameters (newParameters);
    reset();
    noteOn();
    released = false;

    // Where noteOn leaves the level (JUCE's rates are positive only for positive times and
    // distances).
    if (newParameters.attack > 0.0f)
        level = 0.0f;
    else if (newParameters.decay > 0.0f && newParameters.sustain < 1.0f)
        level = 1.0f;
    else
        level = newParameters.sustain;
}

void Envelope::release() noexcept
{
    noteOff();
    released = true;

    if (! isActive())
        level = 0.0f;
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
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        level = getNextSample();

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= level;
    }
}
} // namespace Kelvra::Audio
