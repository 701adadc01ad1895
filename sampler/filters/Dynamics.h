#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace Kelvra::Audio::Filters
{
/** The compressor core: JUCE's compressor (peak detection) with a fixed attack of 70 ms and
    release of 10 ms. `process` gives JUCE's compressor's output value for value, computed in one
    inlined loop over both channels at once, with the threshold's and the envelope's factors
    worked out again only when the threshold or the ratio changes. `prepare` runs on the owner's
    prepare path, `process` and `reset` on its audio thread. */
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

    /** Audio thread: clears every channel's envelope. */
    void reset() noexcept;

private:
    void setParameters (float thresholdDb, float newRatio) noexcept;

    int preparedChannels = 0;
    std::vector<float> envelopes; // one per prepared channel
    double rate = 0.0;
    bool parametersSet = false;
    float setThresholdDb = 0.0f, setRatio = 1.0f;
    // JUCE's factors: the threshold as a gain and its inverse, the gain curve's exponent and the
    // envelope's attack and release coefficients.
    float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 0.0f, attack = 0.0f, release = 0.0f;
};
} // namespace Kelvra::Audio::Filters
