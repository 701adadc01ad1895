/*
 * Runs short lists of MIDI events through a channel mapper and compares the resulting bytes and
 * sample positions. The lists become a juce::MidiBuffer, which the mapper edits in place, and are
 * read back as plain values. The mapper remembers the channel of the previous call, so the order
 * of calls within a test is part of what it checks, and a test starts with a fresh mapper.
 */
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

#include "sequencer/MidiChannel.h"

#include <vector>

using namespace Kelvra::Sequencer;

namespace
{
using Bytes = std::vector<int>;

struct Event
{
    Bytes bytes;
    int sample;

    bool operator== (const Event& other) const { return bytes == other.bytes && sample == other.sample; }
};

// GoogleTest prints mismatches through this operator, which it finds because it shares a namespace
// with Event. A note reads like "92 3c 64 @0".
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    for (auto b : e.bytes)
        os << juce::String::toHexString (b) << " ";

    return os << "@" << e.sample;
}

juce::MidiBuffer makeBuffer (const std::vector<Event>& events)
{
    juce::MidiBuffer buffer;
    Kelvra::Midi::reserve (buffer); // as the audio thread's buffers are

    for (const auto& e : events)
    {
        std::vector<juce::uint8> raw (e.bytes.begin(), e.bytes.end());
        buffer.addEvent (raw.data(), (int) raw.size(), e.sample);
    }

    return buffer;
}

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;

    // The metadata points into the buffer's own storage, so the bytes are copied out before the
    // buffer goes away.
    for (const auto meta : buffer)
        events.push_back ({ Bytes (meta.data, meta.data + meta.numBytes), meta.samplePosition });

    return events;
}

std::vector<Event> apply (MidiChannelMapper& mapper, const std::vector<Event>& in, int channel)
{
    auto buffer = makeBuffer (in);
    mapper.applyMidiChannel (buffer, channel);
    return eventsOf (buffer);
}

// The status byte carries the channel counted from zero, so channel 16 gives 0xbf; 123 is the All
// Notes Off controller.
const Event allNotesOff (int channel) { return { { 0xb0 | (channel - 1), 123, 0 }, 0 }; }

const std::vector<Event> mixedBlock {
    { { 0x91, 60, 100 }, 0 },
    { { 0xf0, 1, 2, 3, 0xf7 }, 1 },
    { { 0xf8 }, 2 },
    { { 0xbf, 7, 90 }, 3 },
    { { 0xd5, 40 }, 4 },
    { { 0x80, 60, 0 }, 5 },
};
} // namespace

TEST (OutputChannel, AChosenChannelMovesChannelMessagesDropsSysExAndPassesOtherSystemMessages)
{
    MidiChannelMapper mapper;
    // For channel 3 the low half of a channel status becomes 2, so 0xbf turns into 0xb2, while
    // data bytes and sample positions stay.
    const std::vector<Event> expected {
        { { 0x92, 60, 100 }, 0 },
        { { 0xf8 }, 2 },
        { { 0xb2, 7, 90 }, 3 },
        { { 0xd2, 40 }, 4 },
        { { 0x82, 60, 0 }, 5 },
    };

    EXPECT_EQ (apply (mapper, mixedBlock, 3), expected); // the first block sends no All Notes Off
    EXPECT_EQ (apply (mapper, mixedBlock, 3), expected);
}

TEST (OutputChannel, ChannelZeroKeepsEveryMessage)
{
    MidiChannelMapper mapper;
    EXPECT_EQ (apply (mapper, mixedBlock, 0), mixedBlock);
    EXPECT_EQ (apply (mapper, mixedBlock, 0), mixedBlock);
}

TEST (OutputChannel, AChangeSilencesThePreviousChannelBeforeTheBlocksOwnEvents)
{
    MidiChannelMapper mapper;
    apply (mapper, {}, 3);

    // 3 to 0: the old channel is told first, the block keeps its channels (a new note on channel
    // 3 at sample 0 is not cut off).
    auto events = apply (mapper, { { { 0x92, 61, 100 }, 0 }, { { 0xf8 }, 0 } }, 0);
    EXPECT_EQ (events, (std::vector<Event> { allNotesOff (3), { { 0x92, 61, 100 }, 0 }, { { 0xf8 }, 0 } }));

    // The mapper comes from channel 0 here, so this call returns its own silencing messages, which
    // are not looked at.
    apply (mapper, {}, 16);
    EXPECT_EQ (apply (mapper, {}, 1), (std::vector<Event> { allNotesOff (16) }));
    EXPECT_EQ (apply (mapper, {}, 20), (std::vector<Event> { allNotesOff (1) })); // 20 counts as 16
    EXPECT_TRUE (apply (mapper, {}, 16).empty());
}

TEST (OutputChannel, LeavingAnyChannelSilencesAllSixteenSoNoNoteHangs)
{
    MidiChannelMapper mapper;
    apply (mapper, { { { 0x93, 50, 100 }, 0 }, { { 0x9a, 51, 100 }, 0 } }, 0);

    // Channel 0 let notes through on any channel, so sixteen messages come first and the note
    // follows as the seventeenth, moved from 0x90 to 0x94.
    const auto events = apply (mapper, { { { 0x90, 52, 90 }, 0 } }, 5);

    ASSERT_EQ (events.size(), 17u);
    for (int c = 1; c <= 16; ++c)
        EXPECT_EQ (events[(size_t) c - 1], allNotesOff (c));

    EXPECT_EQ (events.back(), (Event { { 0x94, 52, 90 }, 0 }));
}
