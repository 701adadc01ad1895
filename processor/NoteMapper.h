#pragma once

#include "foundation/Atomic.h"
#include "foundation/Containers.h"
#include "foundation/Reflector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The note mapping: the sequencer plays pad i on note 36 + i, and the mapping entry of that note
// says what goes out instead, another note or a controller. The interface edits entries on the
// message thread while the audio thread reads them, so every field is a single atomic value.

namespace Kelvra::Midi::NoteMapper
{
/** The number of entries of a mapping: one per MIDI note. */
constexpr int numNotes = 128;

/** The note on which the sequencer plays pad 0; pad i plays on firstPadNote + i. */
constexpr int firstPadNote = 36;

/** The output note that each of the 16 pads is mapped to by default (kick 36, snare 38, ...). */
constexpr std::array<int, 16> defaultPadNotes { 36, 38, 37, 39, 42, 46, 49, 51, 57, 55, 43, 41, 54, 40, 53, 56 };

/** Any thread: the default output number of `note`: the pad's default note for the pad notes,
    the note itself for every other note. */
int getDefaultNumber (int note) noexcept;

/** What one source note becomes. */
struct Mapping
{
    /** The output note, or the controller number when `type` is not 0 (low seven bits sent). */
    CopyableAtomic<int> number { 0 };
    /** 0 sends a note; any other value a controller change. */
    CopyableAtomic<int> type { 0 };

    /** Message thread: "number", then "type". Loading takes integers and texts (read like
        strtol: a text without digits, or out of the 32-bit range, gives 0); a missing key keeps
        the value. */
    static void reflect (Mapping& mapping, Reflector& r);
};

/** The mapping of all 128 notes, indexed by source note. */
struct State : Vector<Mapping>
{
    /** The default mapping: every note to itself except the pad notes 36 to 51, which go to the
        pads' default notes. */
    State();

    /** Message thread: entry `note` back to its default. */
    void resetEntry (int note);

    /** Message thread: the list as the child "Mappings", one "Mapping" element per entry.
        Loading keeps exactly 128 entries: entry i is read from the i-th stored element; entries
        the document does not hold (a list shorter than 128) go back to their defaults, stored
        elements beyond the 128th are ignored. The list is thus never reallocated while the audio
        thread reads it. Without "Mappings" nothing changes. */
    static void reflectMappings (State& state, Reflector& r);
};

/** What one note-on was sent as: status 0 when nothing is held. */
struct SentMessage
{
    juce::uint8 status = 0;
    juce::uint8 number = 0;
    juce::uint8 value = 0;
};

/** The mapper's memory of what every note-on became, so that its note-off releases exactly
    that, whatever the mapping says by then. One thread uses a tracker. */
struct Tracker
{
    Tracker();

    /** By source channel (0 to 15) and source note. */
    std::array<std::array<SentMessage, numNotes>, 16> remembered {};
    juce::MidiBuffer scratch;
};

/** The thread that owns `tracker` (the audio thread for the processor's): rewrites `buffer` in
    place. A note-on of note n on channel c becomes the note or controller that entry n maps to,
    on channel c, and is remembered; its note-off releases what was sent (a note-off of that
    note, or the controller set to 0). A note-off for which nothing was sent is dropped. Every
    other message passes unchanged; times and order are kept. Allocates only when the buffer
    grows beyond any earlier block. */
void process (Tracker& tracker, juce::MidiBuffer& buffer, const State& mappings);
} // namespace Kelvra::Midi::NoteMapper
