#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// MIDI buffers of the audio thread have a fixed capacity: they are reserved once, off the audio
// thread, and an event that does not fit into what a buffer holds allocated is dropped and
// counted rather than making the buffer grow (which would allocate on the audio thread).

namespace Kelvra::Midi
{
/** The events of up to three bytes an audio-thread buffer holds (about 36 KB). */
inline constexpr int reservedEvents = 4096;

/** The bytes a buffer stores for an event of `numBytes` bytes (its time and size, then the bytes). */
constexpr int storedSize (int numBytes) noexcept { return numBytes + (int) (sizeof (int32_t) + sizeof (uint16_t)); }

/** Off the audio thread: gives `buffer` room for `events` events of up to three bytes. */
void reserve (juce::MidiBuffer& buffer, int events = reservedEvents);

/** Any thread: adds the event at `samplePosition` when it fits into the room `buffer` has;
    otherwise drops it and counts it (getNumDropped). Never allocates. True when added. */
bool add (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int samplePosition) noexcept;

/** add for a message. */
bool add (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int samplePosition) noexcept;

/** add for every event of `source`, `delta` added to its position. */
void addAll (juce::MidiBuffer& buffer, const juce::MidiBuffer& source, int delta = 0) noexcept;

/** Any thread: the bytes `buffer` can hold without allocating. */
int getRoom (const juce::MidiBuffer& buffer) noexcept;

/** Any thread: the events dropped in this process so far for want of room. */
int64_t getNumDropped() noexcept;
} // namespace Kelvra::Midi
