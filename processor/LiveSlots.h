#pragma once

#include "foundation/Atomic.h"
#include "foundation/Containers.h"
#include "foundation/Reflector.h"
#include "processor/MessageQueue.h"
#include "sequencer/Modifiers.h"

#include <memory>

// Live slots: every pattern has a playback slot, and one of them, the current slot, plays. A
// slot-selection note (60 + slot) from the MIDI input or from the pattern list switches to
// another one: at once while the transport is stopped, at the next multiple of the quantize
// length while it plays. The record below is shared by the state (message thread), every
// snapshot handed to the audio thread and the audio thread itself.

namespace Kelvra::Sequencer
{
/** The lowest slot-selection note: note 60 + s selects slot s. */
constexpr int firstSlotNote = 60;

struct LiveSlots
{
    /** The slot that takes over at the next boundary (shown as queued); -1 for none. Written by
        the audio thread. */
    Atomic<int> nextSlot { -1 };
    /** The slot that plays. Written by the audio thread, polled by the pattern list. */
    CopyableAtomic<int> currentSlot { 0 };
    /** The identity of the pattern that played at the end of the audio thread's last block (0
        before any block, or after a load chose the slot afresh). Written by the audio thread,
        which follows that pattern to its new place when a list comes in where it moved. */
    CopyableAtomic<std::uint32_t> currentIdentity { 0 };
    /** The sequencer's on switch: while it is off the block renders no sequencer notes and
        leaves the queued messages waiting. Saved as "enable". */
    Atomic<bool> enable { true };
    static constexpr double defaultQuantize = 4.0;
    /** The finest switching grid loading takes: a sixty-fourth of a quarter note. */
    static constexpr double minQuantize = 1.0 / 64.0;
    /** The switching grid in quarter notes. Saved as "quantize"; a stored value that is no
        positive number loads as the default, others are brought within minQuantize and the
        longest pattern. */
    Atomic<double> quantize { defaultQuantize };
    /** Slot-selection notes queued by the interface for the next block. */
    Midi::MessageQueue messages;
    /** juce::Time::getMillisecondCounter() at the audio thread's last block; 0 before any. */
    Atomic<juce::uint32> lastBlockTime { 0 };
    /** How long after its last block the audio thread still counts as running. */
    static constexpr juce::uint32 runningTimeoutMs = 1000;

    /** Audio thread: notes that a block is being rendered now. */
    void blockStarted() noexcept;

    /** Any thread: whether a block was rendered within the last runningTimeoutMs. */
    bool isAudioRunning() const noexcept;

    /** Message thread: queues the note-on that selects slot `slot` (note 60 + slot, velocity
        127). False when 200 messages wait already: the note is then dropped. */
    bool queueSlot (int slot);

    /** Audio thread: adds every queued message to `buffer` at sample 0 and empties the queue. */
    void drainInto (juce::MidiBuffer& buffer);

    /** Audio thread: forgets every queued message. */
    void clearMessages();

    /** Message thread: "enable" and "quantize", written atomically when loading. */
    void reflect (Reflector& r);
};

/** Message thread: points `reference` at a new record (slot 0 playing, none queued, on, grid
    4.0) that the garbage collector shares, so that the last release happens on the message
    thread. */
void makeLiveSlots (std::shared_ptr<LiveSlots>& reference);

/** The playback slots of the state, one per pattern, with the live-slot record they share.
    Message thread. */
struct PlaybackSlots
{
    /** No slot, and a fresh live-slot record. */
    PlaybackSlots();

    Vector<PlaybackSlot> slots;
    std::shared_ptr<LiveSlots> live;
};

/** The audio thread's copy of the playback slots for a block, with the live-slot record. */
struct SlotSnapshot
{
    /** No slot, and a live-slot record of its own, so that a snapshot never lacks one. */
    SlotSnapshot();

    Vector<PlaybackSlot> slots;
    std::shared_ptr<LiveSlots> live;
    /** Counts the handovers: a snapshot the audio thread has not played before has another. */
    std::uint64_t generation = 0;
};
} // namespace Kelvra::Sequencer
