#include "processor/SlotRing.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
void SlotRing::publish (const Sequencer::PlaybackSlots& source)
{
    ring.write ([&source] (Sequencer::SlotSnapshot& entry) {
        entry.slots = source.slots;
        entry.live = source.live;
    });
}
} // namespace Kelvra::Audio::Plugins::Taktiva
