#include "sequencer/MidiChannel.h"

#include "foundation/MidiBuffers.h"

namespace Kelvra::Sequencer
{
namespace
{
    void addAllNotesOff (juce::MidiBuffer& buffer, int channel)
    {
        const juce::uint8 bytes[] { (juce::uint8) (0xb0 | (juce::jlimit (1, 16, channel) - 1)), 123, 0 };
        Midi::add (buffer, bytes, 3, 0);
    }
} // namespace

MidiChannelMapper::MidiChannelMapper()
{
    Midi::reserve (scratch);
}

void MidiChannelMapper::applyMidiChannel (juce::MidiBuffer& buffer, int channel)
{
    channel = juce::jlimit (0, 16, channel);
    const auto previous = lastChannel;
    lastChannel = channel;

    const auto silencePrevious = channel != previous && previous >= 0;

    if (channel == 0 && ! silencePrevious)
        return;

    scratch.clear();

    if (silencePrevious)
    {
        if (previous > 0)
        {
            addAllNotesOff (scratch, previous);
        }
        else
        {
            // Each message kept its own channel until now: notes may sound on any of them.
            for (int c = 1; c <= 16; ++c)
                addAllNotesOff (scratch, c);
        }
    }

    for (const auto event : buffer)
    {
        if (event.numBytes < 1)
            continue;

        const auto status = event.data[0];

        if (channel == 0 || status > 0xf0)
        {
            Midi::add (scratch, event.data, event.numBytes, event.samplePosition);
        }
        else if (status < 0xf0)
        {
            // Copies of short messages are made on the stack; a longer channel message does not
            // exist, so nothing here allocates.
            juce::uint8 bytes[3] {};
            const auto size = juce::jmin (event.numBytes, 3);
            std::copy (event.data, event.data + size, bytes);
            bytes[0] = (juce::uint8) ((status & 0xf0) | (channel - 1));
            Midi::add (scratch, bytes, size, event.samplePosition);
        }
        // 0xf0, system exclusive: dropped.
    }

    scratch.swapWith (buffer);
}
} // namespace Kelvra::Sequencer
