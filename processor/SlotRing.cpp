#include "processor/SlotRing.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
void SlotRing::publish (const Sequencer::PlaybackSlots& source)
{
    ring.write ([this, &source] (Sequencer::SlotSnapshot& entry) {
        // A slot whose rendering the snapshot holds already (from five publishes ago) keeps it.
        auto& slots = entry.slots;

        if (slots.size() > source.slots.size())
            slots.erase (slots.begin() + (std::ptrdiff_t) source.slots.size(), slots.end());

        for (size_t i = 0; i < slots.size(); ++i)
            Sequencer::copySlot (slots[i], source.slots[i]);

        slots.insert (slots.end(), source.slots.begin() + (std::ptrdiff_t) slots.size(), source.slots.end());
        entry.live = source.live;
        entry.generation = ++published;
    });
}
} // namespace Kelvra::Audio::Plugins::Taktiva
