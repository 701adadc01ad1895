#pragma once

#include "foundation/FiveSlotRing.h"
#include "processor/LiveSlots.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
/** Hands the playback slots to the audio thread: the message thread publishes a copy after every
    re-render, the audio thread takes the newest copy at the start of each block and plays it
    until its next block. Neither side waits for the other, and the audio thread never allocates
    or frees anything here. */
class SlotRing
{
public:
    /** Message thread: copies `source`'s slots (each clip's child cloned) and its live-slot
        record into the next free snapshot and makes it the newest. A slot's rendering is copied
        only when the snapshot does not hold it already (Sequencer::copySlot). What the snapshot
        held before is released here, on the message thread. */
    void publish (const Sequencer::PlaybackSlots& source);

    /** Audio thread, once per block: the newest snapshot, which stays unchanged until the next
        call. Before the first publish it holds no slot. */
    Sequencer::SlotSnapshot& acquireLatest() noexcept { return ring.acquire(); }

    /** The snapshot the next publish fills (0 to 4). */
    int getWriteIndex() const noexcept { return ring.getWriteIndex(); }
    /** The snapshot the audio thread holds (0 to 4), or -1 before its first block. */
    int getReadIndex() const noexcept { return ring.getReadIndex(); }

private:
    FiveSlotRing<Sequencer::SlotSnapshot> ring;
    /** Publishes so far; written under the ring's writer lock. */
    std::uint64_t published = 0;
};
} // namespace Kelvra::Audio::Plugins::Taktiva
