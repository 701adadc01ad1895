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
        they are. */
    void process (juce::AudioBuffer<float>& buffer, float amount) noexcept;

    /** The sample-and-hold factor for an amount (1 leaves the rate alone). */
    static int getFactor (float amount) noexcept;
    /** The bit depth for an amount (16 leaves the samples alone). */
    static int getBits (float amount) noexcept;

private:
    Vector<Channel> channels;
};
} // namespace Kelvra::Audio::Filters
