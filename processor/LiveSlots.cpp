#include "processor/LiveSlots.h"

#include "foundation/GarbageCollector.h"
#include "sequencer/NoteEvents.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Sequencer
{
bool LiveSlots::queueSlot (int slot)
{
    return messages.add (juce::MidiMessage (0x90, (firstSlotNote + slot) & 0x7f, 127));
}

void LiveSlots::drainInto (juce::MidiBuffer& buffer)
{
    messages.drainInto (buffer, 0);
}

void LiveSlots::blockStarted() noexcept
{
    // 0 stands for "never": a counter that wrapped round to it counts as 1.
    lastBlockTime.set (juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()));
}

bool LiveSlots::isAudioRunning() const noexcept
{
    const auto last = lastBlockTime.get();
    return last != 0 && juce::Time::getMillisecondCounter() - last < runningTimeoutMs;
}

void LiveSlots::clearMessages()
{
    messages.clear();
}

void LiveSlots::reflect (Reflector& r)
{
    r.value ("enable", enable);

    auto grid = quantize.get();

    if (! r.value ("quantize", grid))
        return;

    // A grid that is no positive number (text that is not a number reads as 0) cannot switch
    // slots: such a value loads as the default.
    if (r.isLoading())
        quantize.exchange (std::isfinite (grid) && grid > 0.0 ? std::clamp (grid, minQuantize, Sequencer::Modifiers::MusicalTime::maxLength)
                                                              : defaultQuantize);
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
