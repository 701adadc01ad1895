#pragma once

#include "processor/MessageQueue.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
/** Pad hits from the drum pads and the computer keyboard on their way to the audio thread, which
    takes them at the start of its next block (at most 200 between two blocks; later ones are
    lost). */
class HitQueue : public Midi::MessageQueue
{
public:
    /** Any thread: queues a note-on of `note` on channel 1 with the velocity byte nearest to
        velocity × 127 (halves to even, 0 to 127). A velocity of 0 gives a note-on with velocity
        0, which plays as a note-off. */
    void addNoteOn (int note, float velocity) noexcept;

    /** Any thread: queues the note-off 0x80, note, 0 (channel 1). */
    void addNoteOff (int note) noexcept;
};
} // namespace Kelvra::Audio::Plugins::Taktiva
