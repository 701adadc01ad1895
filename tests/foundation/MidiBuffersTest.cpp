/*
 * Checks that Midi::add keeps to the room Midi::reserve set aside: events that do not fit are
 * refused and counted, and the storage is never reallocated. Comparing the storage pointer before
 * and after is what reveals a reallocation.
 */
#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

using namespace Kelvra;

namespace
{
class MidiBuffers : public Testing::Test
{
};
} // namespace

TEST_F (MidiBuffers, ABufferTakesEventsUpToItsRoomAndDropsAndCountsTheRestWithoutGrowing)
{
    for (const auto reserved : { 1, 10, 100 })
    {
        juce::MidiBuffer buffer;
        Midi::reserve (buffer, reserved);
        const auto* storage = buffer.data.getRawDataPointer();
        // The drop counter is not tied to this buffer, so only its increase is compared.
        const auto droppedBefore = Midi::getNumDropped();

        int added = 0;
        const juce::uint8 noteOn[] { 0x90, 36, 100 };

        // With 10 reserved this makes 110 attempts, far more than fit. Positions cycle through 0
        // to 6, so many events arrive out of time order and have to be inserted before later ones.
        for (int i = 0; i < 10 * reserved + 10; ++i)
            added += Midi::add (buffer, noteOn, 3, i % 7) ? 1 : 0;

        EXPECT_GE (added, reserved) << "the reserved room is there";
        EXPECT_EQ (buffer.getNumEvents(), added);
        EXPECT_EQ (buffer.data.getRawDataPointer(), storage) << "the buffer never grew";
        EXPECT_EQ (Midi::getNumDropped() - droppedBefore, 10 * reserved + 10 - added);

        // Events stay in time order, and a cleared buffer keeps its room.
        int last = -1;
        for (const auto event : buffer)
        {
            EXPECT_GE (event.samplePosition, last);
            last = event.samplePosition;
        }

        buffer.clear();
        EXPECT_TRUE (Midi::add (buffer, juce::MidiMessage::noteOff (1, 36), 0));
        EXPECT_EQ (buffer.data.getRawDataPointer(), storage);
    }

    // A buffer without room takes nothing.
    juce::MidiBuffer empty;
    EXPECT_FALSE (Midi::add (empty, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0));
    EXPECT_TRUE (empty.isEmpty());
}
