#include "processor/MidiExport.h"

#include "foundation/Files.h"
#include "foundation/FolderListing.h"
#include "sequencer/MidiChannel.h"
#include "sequencer/SequencePlayer.h"

#include <algorithm>
#include <cstdint>

namespace Kelvra::Audio::Plugins::Taktiva::MidiExport
{
namespace
{
    /** Samples per minute at the export's rate. */
    constexpr double samplesPerMinute = sampleRate * 60.0;

    /** The pattern is played in blocks of this size: the result is the same as in one block, but
        neither the positions nor the MIDI buffer grow with the pattern's length. */
    constexpr int blockSize = 8192;

    /** The largest tempo value a file can hold (three bytes): 3.58 BPM. */
    constexpr int64_t slowestTempo = 0xffffff;

    /** The tempo meta event's microseconds per quarter note, kept within its three bytes. */
    int microsecondsPerQuarterNote (double bpm)
    {
        return (int) std::min ((int64_t) (60000000.0 / bpm), slowestTempo);
    }

    juce::MidiMessage at (juce::MidiMessage message, double tick)
    {
        message.setTimeStamp (tick);
        return message;
    }

    /** Appends every note of the pattern, played once from its start, at the tick of its sample. */
    void renderNotes (juce::MidiMessageSequence& track,
                      Sequencer::Modifiers::EventsContainer& pattern,
                      double length,
                      double bpm,
                      const Settings& settings,
                      const Midi::NoteMapper::State& mapping)
    {
        // The bars and lanes themselves, not the pattern's loop fitter: the export must not move
        // the play head the pattern editor shows.
        Sequencer::PlaybackSlot slot;
        slot.clip.mod.reset (new Sequencer::Modifiers::ModRef (&pattern));
        slot.playing = true;
        slot.looping = true;
        Sequencer::renderWithSwing (slot, settings.swingAmount, settings.swingPeriod);
        slot.length = length;

        Sequencer::TransportControl transport;
        transport.tempo.setBpm ((float) bpm);
        transport.playing = true;
        transport.useOwnTransport = true;

        Sequencer::PlayPosition position;
        position.prepare (sampleRate, blockSize);
        Sequencer::SequencePlayer player;
        player.position.prepare (sampleRate, blockSize);
        Midi::NoteMapper::Tracker tracker;
        Sequencer::MidiChannelMapper channelMapper;

        // Through the note mapping and the output channel into the track, at the ticks of the
        // samples, counted from `firstSample`.
        const auto addToTrack = [&] (juce::MidiBuffer& midi, int64_t firstSample)
        {
            Midi::NoteMapper::process (tracker, midi, mapping);
            channelMapper.applyMidiChannel (midi, settings.channel);

            for (const auto event : midi)
            {
                const auto sample = (double) (firstSample + event.samplePosition);
                track.addEvent (juce::MidiMessage (event.data, event.numBytes, sample * bpm * ticksPerQuarterNote / samplesPerMinute));
            }
        };

        const auto total = (int64_t) (length * samplesPerMinute / bpm);

        for (int64_t done = 0; done < total;)
        {
            const auto n = (int) std::min<int64_t> (blockSize, total - done);
            transport.process (nullptr, position, n);
            player.renderBlock ({ position.jumped, position, 0, n }, slot);
            addToTrack (player.midi, done);
            done += n;
        }

        // While playing, a note that lasts until the pattern's end is ended by the loop's wrap;
        // the file ends it at its end.
        juce::MidiBuffer ends;

        for (int channel = 0; channel < Sequencer::SegmentRenderer::numChannels; ++channel)
        {
            for (int note = 0; note < Sequencer::SegmentRenderer::numNotes; ++note)
            {
                if (player.renderer.notes[channel][note].state != (int32_t) Sequencer::NoteState::off)
                {
                    const uint8_t noteOff[] = { (uint8_t) (0x80 | channel), (uint8_t) note, 0 };
                    ends.addEvent (noteOff, 3, 0);
                }
            }
        }

        addToTrack (ends, total);
    }
} // namespace

Settings Settings::of (const Sequencer::TransportControl& transport, int channel)
{
    return { (double) transport.tempo.getBpm(), transport.getSwingAmount(), transport.getSwingPeriod(), channel };
}

juce::MidiFile render (Sequencer::Modifiers::EventsContainer& pattern,
                       const juce::String& name,
                       const Settings& settings,
                       const Midi::NoteMapper::State& mapping)
{
    const auto bpm = settings.bpm >= 1.0 ? settings.bpm : 100.0;
    const auto length = pattern.time.getLength();
    const auto end = length * ticksPerQuarterNote;
    const auto trackName = juce::MidiMessage::textMetaEvent (3, name);

    juce::MidiMessageSequence metre;
    metre.addEvent (trackName);
    metre.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarterNote (bpm)));

    // Every bar states its time signature, even one that repeats the bar before.
    double barStart = 0.0;

    for (const auto& bar : pattern.time.bars)
    {
        metre.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (bar.num, bar.denum), barStart * ticksPerQuarterNote));
        barStart += bar.getLength();
    }

    metre.addEvent (at (juce::MidiMessage::endOfTrack(), end));

    juce::MidiMessageSequence notes;
    notes.addEvent (trackName);
    renderNotes (notes, pattern, length, bpm, settings, mapping);
    notes.updateMatchedPairs(); // a note that starts again while it sounds ends just before
    notes.addEvent (at (juce::MidiMessage::endOfTrack(), end));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (metre);
    file.addTrack (notes);
    return file;
}

juce::String toFileName (const juce::String& name)
{
    juce::String result;

    for (const auto c : name)
        result << ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_'
                       ? c
                       : juce::juce_wchar ('_'));

    return result + ".mid";
}

juce::File getExportFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Taktiva MIDI Export");
}

void removeFilesOlderThan (const juce::File& folder, const juce::File& newest)
{
    if (! newest.existsAsFile() || ! folder.isDirectory())
        return;

    const auto newestTime = newest.getLastModificationTime();

    for (const auto& file : Files::listFolder (folder, Files::Entries::files, "*.mid"))
        if (file != newest && file.getLastModificationTime() < newestTime)
            file.deleteFile();
}

ExportedMidiFile write (const juce::MidiFile& midi, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (toFileName (name));
    jassert (file.getParentDirectory() == folder);
    auto result = Files::writeFile (file, [&midi] (juce::OutputStream& out) { return midi.writeTo (out, 1); });

    if (result.failed())
        return { {}, juce::Result::fail ("The MIDI file of pattern " + name.quoted() + " could not be written. " + result.getErrorMessage()) };

    return { file, result };
}
} // namespace Kelvra::Audio::Plugins::Taktiva::MidiExport
