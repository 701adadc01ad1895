#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Kelvra::Sequencer
{
/** Moves the processor's MIDI output to the output channel the user chose, as the last step of
    every block. Audio thread only. */
class MidiChannelMapper
{
public:
    MidiChannelMapper();

    /** Audio thread. With a channel of 1 to 16 every channel message of `buffer` moves to that
        channel and system-exclusive messages are dropped; other system messages pass. Channel 0
        ("any") keeps every message as it is. When the channel differs from the previous block's,
        All Notes Off (controller 123) goes out, first at sample 0, on the previous channel, or on
        all sixteen channels when the previous block kept each message's channel, so that no note
        hangs on the gear that listened before. The first block sends none. Channels outside 0 to
        16 count as the nearest of them. Allocates only when the buffer outgrows every earlier
        block. */
    void applyMidiChannel (juce::MidiBuffer& buffer, int channel);

    juce::MidiBuffer scratch;
    /** The channel of the previous block; -1 before the first. */
    int32_t lastChannel = -1;
};
} // namespace Kelvra::Sequencer
