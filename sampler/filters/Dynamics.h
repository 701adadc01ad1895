#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace Kelvra::Audio::Filters
{
/** The compressor core: JUCE's compressor (peak detection) with a fixed attack of 70 ms and
    release of 10 ms. `prepare` runs on the owner's prepare path, `process` on its audio thread. */
class Dynamics : public juce::dsp::Compressor<float>
{
public:
    static constexpr float attackMs = 70.0f;
    static constexpr float releaseMs = 10.0f;

    /** Prepare path: sets the envelope's rate and clears one envelope per channel. */
    void prepare (int numChannels, double rate, int blockSize);

    /** Audio thread: compresses every sample of the prepared channels in place. Channels beyond
        the prepared count are left as they are. */
    void process (juce::AudioBuffer<float>& buffer, float thresholdDb, float newRatio) noexcept;

private:
    int preparedChannels = 0;
};
} // namespace Kelvra::Audio::Filters
