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
    Vector<Channel> channels;
    bool skipsSilence = true;
    uint64_t samplesSkipped = 0;
};
} // namespace Kelvra::Audio::Filters
