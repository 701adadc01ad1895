#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace Kelvra::Content
{
/** A chord symbol read as a bass note and the pitch classes above it. */
struct Chord
{
    int root = 0;                 // pitch class, 0 = C
    int bass = 0;                 // pitch class of the lowest note (differs for slash chords)
    std::vector<int> intervals;   // semitones above the root, the root (0) first
};

/** Reads symbols such as "C", "F#m7", "Bbmaj9", "Dm7b5", "G7sus4", "Ab/C", "E7#9"; throws
    std::runtime_error for one it does not know. */
Chord parseChord (const std::string& symbol);

/** The styles of the factory chord files, each with its own voicing and rhythm. */
enum class ChordStyle { basics, classical, jazzy, modern };

/** Reads "Basics", "Classical", "Jazzy" or "Modern"; throws std::runtime_error otherwise. */
ChordStyle parseStyle (const std::string& name);

/** A Standard MIDI File of the progression: one bar of 4/4 per chord at `bpm`, voiced and played
    in the style, on channel 1, 480 ticks per quarter note, with the title as track name. */
juce::MidiFile makeChordFile (ChordStyle style, const std::string& title, const std::vector<Chord>& chords, double bpm);
} // namespace Kelvra::Content
