#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace Kelvra::Midi
{
/** A fixed queue of short MIDI messages that other threads fill and the audio thread empties once
    per block. It holds at most `capacity` messages; one that finds the queue full is dropped.

    Both sides take a spin lock (an int32 taken by atomic exchange) only for the copy of one
    message or for the drain of at most `capacity` messages. Only messages of up to eight bytes
    are taken: JUCE keeps those inline, so neither side ever allocates or frees memory. */
class MessageQueue
{
public:
    static constexpr int capacity = 200;

    MessageQueue() = default;

    /** Any thread: queues `message`. False when the queue is full or the message is longer than
        eight bytes; the message is then dropped. */
    bool add (const juce::MidiMessage& message) noexcept;

    /** Audio thread: adds every queued message, oldest first, to `buffer` at `samplePosition`
        (after the events already there) and empties the queue. */
    void drainInto (juce::MidiBuffer& buffer, int samplePosition = 0) noexcept;

    /** Audio thread: empties the queue without looking at the messages. */
    void clear() noexcept;

    /** Any thread: the number of messages queued now. */
    int getNumQueued() const noexcept;

private:
    void lock() const noexcept;
    void unlock() const noexcept;

    mutable std::atomic<int32_t> lockWord { 0 };
    /** Changed only under the lock; the audio thread looks at it first, so an empty queue costs
        no lock. */
    std::atomic<int32_t> count { 0 };
    std::array<juce::MidiMessage, capacity> entries;

    JUCE_DECLARE_NON_COPYABLE (MessageQueue)
};
} // namespace Kelvra::Midi
