#include "processor/LiveSlots.h"

#include "foundation/GarbageCollector.h"

namespace Kelvra::Sequencer
{
void LiveSlots::queueSlot (int slot)
{
    messages.add (juce::MidiMessage (0x90, (firstSlotNote + slot) & 0x7f, 127));
}

void LiveSlots::drainInto (juce::MidiBuffer& buffer)
{
    messages.drainInto (buffer, 0);
}

void LiveSlots::clearMessages()
{
    messages.clear();
}

void LiveSlots::reflect (Reflector& r)
{
    r.value ("enable", enable);
    r.value ("quantize", quantize);
}

void makeLiveSlots (std::shared_ptr<LiveSlots>& reference)
{
    reference = Events::makeCollected<LiveSlots>();
}

PlaybackSlots::PlaybackSlots()
{
    makeLiveSlots (live);
}

SlotSnapshot::SlotSnapshot()
{
    makeLiveSlots (live);
}
} // namespace Kelvra::Sequencer
