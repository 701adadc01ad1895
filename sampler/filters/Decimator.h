#pragma once

#include "foundation/Containers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Kelvra::Audio::Filters
{
/** The bit crusher: one amount in 0..1 sets a sample-and-hold factor (1 .. 64) and a bit depth
    (16 .. 3). `prepare` runs on the owner's prepare path, `process` on its audio thread. */
class Decimator
{
public:
    struct Channel
    {
        float held = 0.0f;
        int32_t counter = 0;
    };

    /** Prepare path: one cleared hold record per channel. */
    void prepare (int numChannels);

    /** Audio thread: crushes the buffer in place. Channels beyond the prepared count are left as
        they are. Silence costs nothing once no channel holds a sample: silent input is left as it
        is and only the hold counters move on, exactly as crushing it would. */
    void process (juce::AudioBuffer<float>& buffer, float amount) noexcept;

    /** Audio thread: whether `process` would leave silent input of `numChannels` channels alone
        at this amount now (skipping on, and no channel holds a sample, or there is no hold). */
    bool restsOnSilence (float amount, int numChannels) const noexcept;
    /** Audio thread, while `restsOnSilence`: what `process` does with `numSamples` silent samples
        of `numChannels` channels (the hold counters move on, the samples are counted). */
    void skipSilence (int numSamples, float amount, int numChannels) noexcept;

    /** Whether silent input is skipped at rest (on unless a test compares with the crusher
        always at work). */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    /** How many samples (per channel) were skipped as silence so far. */
    uint64_t getNumSamplesSkipped() const noexcept { return samplesSkipped; }

    /** The sample-and-hold factor for an amount (1 leaves the rate alone). */
    static int getFactor (float amount) noexcept;
    /** The bit depth for an amount (16 leaves the samples alone). */
    static int getBits (float amount) noexcept;

private:
    /** The factor and bit depth of the amount used last, worked out once per amount. */
    struct Setting
    {
        float amount = -1.0f;
        int factor = 1;
        int bits = 16;
    };

    const Setting& settingFor (float amount) const noexcept;
    bool restsWith (int factor, int numChannels) const noexcept;
    void skipWith (int factor, int numSamples, int numChannels) noexcept;

    mutable Setting setting;
    Vector<Channel> channels;
    bool skipsSilence = true;
    uint64_t samplesSkipped = 0;
};
} // namespace Kelvra::Audio::Filters
