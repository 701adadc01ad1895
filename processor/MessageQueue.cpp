/*
 * Guards a fixed array and its count with a spin lock: writers append at the count, the reader
 * copies from index 0 and resets the count, leaving old entries to be overwritten.
 */
#include "processor/MessageQueue.h"

#include "foundation/MidiBuffers.h"

namespace Kelvra::Midi
{
namespace
{
    constexpr int maxInlineBytes = 8;
}

void MessageQueue::lock() const noexcept
{
    // Acquire pairs with the release in unlock, so the next holder sees the entries written
    // before. Not recursive: locking twice on one thread spins forever.
    while (lockWord.exchange (1, std::memory_order_acquire) != 0)
    {
    }
}

void MessageQueue::unlock() const noexcept
{
    lockWord.exchange (0, std::memory_order_release);
}

bool MessageQueue::add (const juce::MidiMessage& message) noexcept
{
    if (message.getRawDataSize() > maxInlineBytes)
        return false;

    lock();
    const auto queued = count.load (std::memory_order_relaxed);

    if (queued < capacity)
    {
        entries[(size_t) queued] = message;
        count.store (queued + 1, std::memory_order_relaxed);
    }

    unlock();
    // Judged by the count before the add: 199 fills the last place and gives true, 200 gives
    // false.
    return queued < capacity;
}

void MessageQueue::drainInto (juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    // A message queued after this look waits for the next block, as it would after the lock.
    if (count.load (std::memory_order_relaxed) == 0)
        return;

    lock();
    // Read again, since messages may have arrived before the lock was taken.
    const auto queued = count.load (std::memory_order_relaxed);

    for (int i = 0; i < queued; ++i)
        Midi::add (buffer, entries[(size_t) i], samplePosition);

    count.store (0, std::memory_order_relaxed);
    unlock();
}

void MessageQueue::clear() noexcept
{
    if (count.load (std::memory_order_relaxed) == 0)
        return;

    lock();
    count.store (0, std::memory_order_relaxed);
    unlock();
}

int MessageQueue::getNumQueued() const noexcept
{
    lock();
    const auto queued = count.load (std::memory_order_relaxed);
    unlock();
    return queued;
}
} // namespace Kelvra::Midi
