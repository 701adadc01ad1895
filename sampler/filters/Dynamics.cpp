#include "sampler/filters/Dynamics.h"

#include <algorithm>

namespace Kelvra::Audio::Filters
{
void Dynamics::prepare (int numChannels, double rate, int blockSize)
{
    preparedChannels = std::max (0, numChannels);
    juce::dsp::Compressor<float>::prepare ({ rate, (juce::uint32) std::max (0, blockSize), (juce::uint32) preparedChannels });
}

void Dynamics::process (juce::AudioBuffer<float>& buffer, float thresholdDb, float newRatio) noexcept
{
    setThreshold (thresholdDb);
    setRatio (newRatio);
    setAttack (attackMs);
    setRelease (releaseMs);

    const auto numChannels = std::min (buffer.getNumChannels(), preparedChannels);

    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) buffer.getNumSamples());
    juce::dsp::Compressor<float>::process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace Kelvra::Audio::Filters
