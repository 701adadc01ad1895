#include "foundation/MidiBuffers.h"

#include <atomic>

namespace Kelvra::Midi
{
namespace
{
    std::atomic<int64_t> dropped { 0 };

    // A MidiBuffer keeps its events in a juce::Array, which tells its size but not how much it has
    // allocated. The array's storage member is named here through an explicit instantiation (where
    // access is not checked), so its capacity can be read without changing anything.
    using Storage = juce::Array<juce::uint8>;
    using StorageBase = juce::ArrayBase<juce::uint8, juce::DummyCriticalSection>;

    struct StorageValues
    {
        using type = StorageBase Storage::*;
        friend type storageOf (StorageValues);
    };

    template <typename Tag, typename Tag::type member>
    struct Expose
    {
        friend typename Tag::type storageOf (Tag) { return member; }
    };

    template struct Expose<StorageValues, &Storage::values>;

} // namespace

int getRoom (const juce::MidiBuffer& buffer) noexcept
{
    return (buffer.data.*storageOf (StorageValues {})).capacity();
}

void reserve (juce::MidiBuffer& buffer, int events)
{
    buffer.ensureSize ((size_t) (events * storedSize (3)));
}

bool add (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int samplePosition) noexcept
{
    if (data == nullptr || numBytes <= 0)
        return false;

    const auto& storage = buffer.data;

    if (storage.size() + storedSize (numBytes) > getRoom (buffer))
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    return buffer.addEvent (data, numBytes, samplePosition);
}

bool add (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int samplePosition) noexcept
{
    return add (buffer, message.getRawData(), message.getRawDataSize(), samplePosition);
}

void addAll (juce::MidiBuffer& buffer, const juce::MidiBuffer& source, int delta) noexcept
{
    for (const auto event : source)
        add (buffer, event.data, event.numBytes, event.samplePosition + delta);
}

int64_t getNumDropped() noexcept
{
    return dropped.load (std::memory_order_relaxed);
}
} // namespace Kelvra::Midi
