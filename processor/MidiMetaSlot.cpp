#include "processor/MidiMetaSlot.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
bool MidiMetaSlot::accepts (const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 3)
        return false;

    const auto* data = message.getRawData();
    return (data[0] & 0xf0) == 0x90 && data[2] != 0 && data[1] >= Sequencer::firstSlotNote;
}

void MidiMetaSlot::apply (const juce::MidiMessage& message, const Sequencer::RenderRange& range, Sequencer::SlotSnapshot& playback)
{
    auto& live = *playback.live;
    const auto slot = (message.getRawData()[1] & 0x7f) - Sequencer::firstSlotNote;

    pattern->slot = slot;

    if (range.position.isPlaying())
    {
        // The switch waits for the cue loop's next boundary.
        pattern->fired = false;
        live.nextSlot.exchange (slot);
        return;
    }

    const auto count = (int) playback.slots.size();

    // Without slots there is nothing to switch to; the request is met all the same.
    if (count > 0)
        live.currentSlot.exchange (slot % count);

    live.nextSlot.exchange (-1);
    pattern->fired = true;
}
} // namespace Kelvra::Audio::Plugins::Taktiva
