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
    const auto queued = count < capacity;

    if (queued)
        entries[(size_t) count++] = message;

    unlock();
    return queued;
}

void MessageQueue::drainInto (juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    lock();

    for (int i = 0; i < count; ++i)
        Midi::add (buffer, entries[(size_t) i], samplePosition);

    count = 0;
    unlock();
}

void MessageQueue::clear() noexcept
{
    lock();
    count = 0;
    unlock();
}

int MessageQueue::getNumQueued() const noexcept
{
    lock();
    const auto queued = count;
    unlock();
    return queued;
}
} // namespace Kelvra::Midi
