#include "processor/SlotRing.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
void SlotRing::publish (const Sequencer::PlaybackSlots& source)
{
    ring.write ([this, &source] (Sequencer::SlotSnapshot& entry) {
        entry.slots = source.slots;
        entry.live = source.live;
        entry.generation = ++published;
    });
}
} // namespace Kelvra::Audio::Plugins::Taktiva
