#pragma once

#include "processor/NoteMapper.h"
#include "sequencer/Lanes.h"
#include "sequencer/Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A pattern dragged out of the pattern list becomes a Standard MIDI File: the pattern is played
// once from start to end, offline, by a private transport and sequence player at 44.1 kHz with
// the sequencer's tempo and swing, its notes go through the kit's note mapping and the output MIDI
// channel as on the audio thread, and the result is written as a format 1 file of 960 ticks per
// quarter note: a track of the pattern's tempo and time signatures, and a track of its notes.
// Message thread only; nothing here touches the playback slots or the audio thread.

namespace Kelvra::Audio::Plugins::Taktiva
{
/** A pattern written as a MIDI file for dragging out: the file, or why there is none. */
struct ExportedMidiFile
{
    /** The complete file; no file when the export failed. */
    juce::File file;
    juce::Result result = juce::Result::ok();

    bool wasOk() const noexcept { return result.wasOk(); }
};

namespace MidiExport
{
    constexpr int ticksPerQuarterNote = 960;
    constexpr double sampleRate = 44100.0;

    /** What a pattern is rendered with, read from the sequencer's transport and the state. */
    struct Settings
    {
        /** The sequencer's tempo; below 1 BPM the transport's default of 100 is used. */
        double bpm = 100.0;
        /** The swing amount and period in quarter notes the slots render with. */
        double swingAmount = 0.5;
        double swingPeriod = 1.0;
        /** The output MIDI channel: 1 to 16 move every channel message there, 0 keeps each
            message's own channel. */
        int channel = 0;

        /** The transport's tempo and swing with the given channel. */
        static Settings of (const Sequencer::TransportControl& transport, int channel);
    };

    /** Message thread: the file's content for `pattern` (its bars and lanes), played once from
        its start to its end. Both tracks start with the track name `name`: the first then holds
        the tempo, one time signature at the start of every bar and the end of the track at the
        pattern's end; the second every note, at the tick of the sample on which it plays, each
        note-on ended before the same note starts again. */
    juce::MidiFile render (Sequencer::Modifiers::EventsContainer& pattern,
                           const juce::String& name,
                           const Settings& settings,
                           const Midi::NoteMapper::State& mapping);

    /** `name` with every character but ASCII letters, digits, spaces, "-" and "_" replaced by "_",
        followed by ".mid", so that the file lies directly in the folder it is written to. */
    juce::String toFileName (const juce::String& name);

    /** The folder of the exported files: a folder of its own in the system's temporary-files
        folder. */
    juce::File getExportFolder();

    /** Message thread: deletes the MIDI files of `folder` last written before `newest` was.
        A file handed to another program by a drag may still be read after the drag: only those
        older than the last export go. */
    void removeFilesOlderThan (const juce::File& folder, const juce::File& newest);

    /** Message thread: writes `midi` as a format 1 file named after `name` (toFileName) into
        `folder`, replacing a file of that name. Only a complete file takes the name: when
        writing fails, an earlier file stays as it was, no file is handed out and the result
        says why. */
    ExportedMidiFile write (const juce::MidiFile& midi, const juce::File& folder, const juce::String& name);
} // namespace MidiExport
} // namespace Kelvra::Audio::Plugins::Taktiva
