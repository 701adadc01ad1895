/*
 * Exports sequencer patterns as standard MIDI files and checks both the music in them and the
 * handling of the files on disk. The fixture points TMPDIR at a folder of its own, and most tests
 * then set up the first pattern of a SequencerState, export it and read the file back. Notes are
 * compared by tick, at 960 ticks per quarter note, with track 0 holding metre and tempo and track
 * 1 the notes. Other tests cover file names, the deletion of older exports, and failures. The
 * tempo limits are checked on a rendered MidiFile without writing it.
 */
#include "support/TestSupport.h"

#include "processor/SequencerState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;
using namespace Kelvra::Sequencer;

namespace
{
/** A note of an exported file, as a reader sees it. */
struct FileNote
{
    // Ticks count 960 to the quarter note and channels count from 1.
    int tick, note, velocity, channel;
    /** The tick of the note-off that ends it. */
    double endTick;

    // Orders by time and then by pitch, so notes struck together come out in a fixed order
    // whatever their order in the file. Velocity and channel play no part.
    bool operator< (const FileNote& o) const { return std::tie (tick, note) < std::tie (o.tick, o.note); }
};

// TMPDIR belongs to the whole process, so the constructor saves it and the destructor puts it
// back. Otherwise later tests would go on using this test's folder.
class MidiFileExport : public Testing::Test
{
protected:
    // The system's temporary-files folder is a folder of this test's HOME.
    MidiFileExport()
    {
        // The text is copied at once because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* previous = std::getenv ("TMPDIR"))
            previousTemp = juce::String (previous);

        setTemporaryFolder (getHome().getChildFile ("tmp"));
        getHome().getChildFile ("tmp").createDirectory();
    }

    ~MidiFileExport() override
    {
        // An unset variable is removed again rather than set to an empty text, which programs can
        // treat differently.
        if (previousTemp)
            ::setenv ("TMPDIR", previousTemp->toRawUTF8(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

    static void setTemporaryFolder (const juce::File& folder) { ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1); }

    // Built from HOME and not from TMPDIR, so it still names the usual folder after a test has
    // pointed the variable elsewhere.
    juce::File temporaryFolder() const { return getHome().getChildFile ("tmp"); }
    juce::File exportFolder() const { return temporaryFolder().getChildFile ("Taktiva MIDI Export"); }

    // Refers to the pattern inside state, so changes made through it are what the next export
    // sees.
    Modifiers::EventsContainer& pattern() { return state.patterns.patterns[0]->container; }

    // The bars are set on the pattern's time and on each lane, so that both agree. Call this
    // before filling in steps, as the lanes' pulses follow from the bars.
    void setBars (const Modifiers::Bars& bars)
    {
        pattern().time.bars = bars;
        for (auto& lane : pattern().lanes)
            lane->setBars (bars);
    }

    static juce::MidiFile read (const juce::File& file)
    {
        juce::MidiFile midi;
        juce::FileInputStream in (file);
        // The false keeps JUCE from adding missing note-offs, which would hide a note that never
        // ends. EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE (in.openedOk() && midi.readFrom (in, false)) << file.getFullPathName();
        return midi;
    }

    /** The track's notes, each with the tick of the note-off that ends it (-1 when none does). */
    static std::vector<FileNote> notesOf (const juce::MidiMessageSequence& track)
    {
        std::vector<FileNote> notes;

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer (i)->message;

            // JUCE does not count a note-on with velocity 0 as a note-on, so such an event starts
            // no note here.
            if (! m.isNoteOn())
                continue;

            double end = -1.0;

            // Only the next event of the same pitch and channel decides. If that is another
            // note-on, the earlier note was struck again before it ended and gets -1: for note-ons
            // at 0 and 240 with no note-off between them, the first has no end.
            for (int j = i + 1; j < track.getNumEvents(); ++j)
            {
                const auto& next = track.getEventPointer (j)->message;

                if ((next.isNoteOn() || next.isNoteOff()) && next.getNoteNumber() == m.getNoteNumber() && next.getChannel() == m.getChannel())
                {
                    end = next.isNoteOff() ? next.getTimeStamp() : -1.0;
                    break;
                }
            }

            notes.push_back ({ (int) m.getTimeStamp(), m.getNoteNumber(), m.getVelocity(), m.getChannel(), end });
        }

        std::sort (notes.begin(), notes.end());
        return notes;
    }

    // Empty when TMPDIR was not set before the test.
    std::optional<juce::String> previousTemp;
    Midi::NoteMapper::State mapping;
    // Declared after mapping because members are built in the order of declaration and this one
    // takes mapping in its constructor.
    SequencerState state { mapping };
};
} // namespace

TEST_F (MidiFileExport, EveryNoteLandsOnItsTickWithItsMappedNumberAndVelocity)
{
    // A bar of 4/4 and one of 7/8; lane 1 slices every pulse into five steps, lane 2 into seven.
    setBars ({ { 4, 4 }, { 7, 8 } });
    const float velocities[] = { 1.0f, 0.6f, 0.25f, 0.8f };

    struct Expected
    {
        // Both are in quarter notes from the start of the pattern; they are turned into ticks only
        // when compared.
        double start, end;
        int sourceNote, velocity, lane;
    };

    std::vector<Expected> expected;

    for (int laneIndex : { 1, 2 })
    {
        auto& lane = *pattern().lanes[(size_t) laneIndex];
        const auto steps = laneIndex == 1 ? 5 : 7;
        // Lane 1 uses notes 36 to 38 and lane 2 notes 40 to 42. The ranges stay apart so that hits
        // of the two lanes on one tick do not share a source note.
        const auto firstNote = laneIndex == 1 ? 36 : 40;
        double pulseStart = 0.0;

        for (int p = 0; p < (int) lane.pulses.size(); ++p)
        {
            auto& pulse = *lane.pulses[(size_t) p];
            // The first four pulses are the quarters of the 4/4 bar, the other seven the eighths
            // of the 7/8 bar.
            const auto pulseLength = p < 4 ? 1.0 : 0.5;
            pulse.setNumSteps (steps);

            for (int s = 0; s < steps; ++s)
            {
                // Every other step is left out, and the pattern shifts with the pulse: with five
                // steps, pulse 0 gets steps 0, 2 and 4 and pulse 1 gets steps 1 and 3.
                if ((p + s) % 2 != 0)
                    continue;

                auto& step = pulse.steps[(size_t) s];
                step.enabled = true;
                step.event.noteNum = firstNote + (p + s) % 3;
                step.event.velocity = velocities[(p + s) % 4];

                // For lane 1, pulse 5 starts at 4.5, so its step 1 starts at 4.5 + 0.5 / 5 = 4.6
                // quarters, or tick 4416.
                const auto start = pulseStart + pulseLength * s / steps;
                // The gate is left untouched here, so a note is expected to sound for 0.98 of its
                // step. A velocity of 0.25 becomes 31.75 and is rounded to 32.
                expected.push_back ({ start, start + 0.98 * pulseLength / steps, step.event.noteNum,
                                      (int) std::lround (step.event.velocity * 127.0), laneIndex });
            }

            pulseStart += pulseLength;
        }
    }

    // With channel 0 each lane keeps its own channel.
    for (const auto& [bpm, channel] : { std::pair { 120.0f, 10 }, std::pair { 97.5f, 0 } })
    {
        SCOPED_TRACE (juce::String (bpm) + " BPM, channel " + juce::String (channel));
        state.transport.tempo.setBpm (bpm);
        // The capture names a new variable because a structured binding cannot be captured
        // directly before C++20. It is a copy, as the function stays in state after this round of
        // the loop.
        state.outputChannel = [channel = channel] { return channel; };

        const auto exported = state.patterns.exportMidi (0, "Odd Pulses");
        ASSERT_TRUE (exported.wasOk()) << exported.result.getErrorMessage();
        ASSERT_EQ (exported.file, exportFolder().getChildFile ("Odd Pulses.mid"));

        juce::MemoryBlock bytes;
        exported.file.loadFileAsData (bytes);
        const uint8_t header[] = { 0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 2, 0x03, 0xc0 };
        // Checked first so that the comparison cannot read past the end of a short file.
        ASSERT_GE (bytes.getSize(), sizeof (header));
        EXPECT_EQ (std::memcmp (bytes.getData(), header, sizeof (header)), 0) << "format 1, two tracks, 960 ticks";

        const auto midi = read (exported.file);
        ASSERT_EQ (midi.getNumTracks(), 2);
        const auto& metre = *midi.getTrack (0);

        std::vector<std::tuple<int, int, int>> signatures;
        // These starting values match no expected result, so a missing tempo or end-of-track event
        // fails the checks below.
        int microseconds = 0;
        double end = -1.0;

        for (const auto* event : metre)
        {
            const auto& m = event->message;
            int num = 0, denom = 0;

            if (m.isTimeSignatureMetaEvent())
            {
                m.getTimeSignatureInfo (num, denom);
                signatures.emplace_back ((int) m.getTimeStamp(), num, denom);
            }
            else if (m.isTempoMetaEvent())
            {
                // JUCE gives the tempo in seconds, so rounding recovers the whole number of
                // microseconds stored in the file.
                microseconds = (int) std::lround (m.getTempoSecondsPerQuarterNote() * 1.0e6);
                EXPECT_EQ (m.getTimeStamp(), 0.0);
            }
            else if (m.isEndOfTrackMetaEvent())
            {
                end = m.getTimeStamp();
            }
        }

        // The second bar starts after four quarters, at 4 * 960 = 3840.
        EXPECT_EQ (signatures, (std::vector<std::tuple<int, int, int>> { { 0, 4, 4 }, { 3840, 7, 8 } }));
        // The fraction is dropped, not rounded: 97.5 BPM gives 615384.6, which is stored as
        // 615384.
        EXPECT_EQ (microseconds, (int) (60000000.0 / bpm));
        // The bars last 4 + 3.5 = 7.5 quarters, or 7200 ticks. Both tracks have to end there
        // although the last note stops earlier.
        EXPECT_EQ (end, 7200.0);
        EXPECT_EQ (midi.getTrack (1)->getEndTime(), 7200.0);

        const auto notes = notesOf (*midi.getTrack (1));
        ASSERT_EQ (notes.size(), expected.size());

        for (const auto& e : expected)
        {
            // Sevenths of a pulse do not fall on whole ticks: step 2 of lane 2's first pulse lies
            // at 274.29 and is expected at 274.
            const auto tick = (int) std::lround (e.start * 960.0);
            // The pad table begins with source note 36, so 40 reads entry 4. The fixture leaves
            // mapping as built, which is why the default table applies.
            const auto note = Midi::NoteMapper::defaultPadNotes[(size_t) (e.sourceNote - 36)];
            const auto match = std::find_if (notes.begin(), notes.end(), [&] (const FileNote& n) { return n.tick == tick && n.note == note; });

            ASSERT_NE (match, notes.end()) << "no note " << note << " at tick " << tick;
            EXPECT_EQ (match->velocity, e.velocity) << "tick " << tick;
            EXPECT_EQ (match->channel, channel != 0 ? channel : e.lane + 1) << "tick " << tick;
            EXPECT_NEAR (match->endTick, e.end * 960.0, 1.0) << "the note-off of the note at tick " << tick;
        }
    }

    EXPECT_TRUE (state.slots.slots[0].rendered.events.empty()) << "the export leaves the playback slots alone";
}

TEST_F (MidiFileExport, SwingMovesTheOffBeatsAsInPlayback)
{
    // Swing 62.5 %: the off-beat of each swing period lands at 62.5 % of it.
    struct Case
    {
        int grid, steps;
        std::vector<int> ticksInABeat;
    };

    state.transport.tempo.setBpm (120.0f);
    state.transport.swing.ParamHolderBase::get()->setValue (0.625f);

    // With grid 1 the swing period is a whole beat, so its off-beat moves from 480 to 0.625 * 960
    // = 600. With grid 0 it is half a beat, so 240 moves to 300 and 720 to 480 + 300 = 780, while
    // 480 stays.
    for (const auto& c : { Case { 1, 2, { 0, 600 } }, Case { 0, 4, { 0, 300, 480, 780 } } })
    {
        *state.transport.swingRef = c.grid;

        // The second case works on the pulses left by the first, so the step count is set again
        // and every step enabled, including those that the change adds.
        for (auto& pulse : pattern().lanes[0]->pulses)
        {
            pulse->setNumSteps (c.steps);
            for (auto& step : pulse->steps)
                step.enabled = true;
        }

        const auto exported = state.exportMidiFile (0, "Swing");
        ASSERT_TRUE (exported.wasOk()) << exported.result.getErrorMessage();

        std::vector<int> ticks, expected;
        // The MidiFile is a temporary that is gone before the loop body runs. That is harmless
        // because notesOf returns its own copies of the values.
        for (const auto& n : notesOf (*read (exported.file).getTrack (1)))
            ticks.push_back (n.tick);
        for (int beat = 0; beat < 4; ++beat)
            for (auto t : c.ticksInABeat)
                expected.push_back (beat * 960 + t);

        EXPECT_EQ (ticks, expected) << "grid " << c.grid;
    }
}

TEST_F (MidiFileExport, TheFileIsNamedAfterThePatternAndReplacesAnEarlierOne)
{
    const auto earlier = exportFolder().getChildFile ("B.mid");
    ASSERT_TRUE (exportFolder().createDirectory());
    ASSERT_TRUE (earlier.replaceWithText ("not a MIDI file"));

    const auto exported = state.patterns.exportMidi (0, "B");
    ASSERT_TRUE (exported.wasOk());
    EXPECT_EQ (exported.file, earlier);
    // Two readable tracks show that the text written above was replaced and not added to.
    EXPECT_EQ (read (earlier).getNumTracks(), 2);

    // A name never leads out of the folder: only letters, digits, spaces, "-" and "_" stay.
    for (const auto& [name, fileName] : { std::pair { "Verse/Chorus", "Verse_Chorus.mid" }, std::pair { "../up", "___up.mid" },
                                          std::pair { "~root", "_root.mid" }, std::pair { "Fill: 2", "Fill_ 2.mid" },
                                          std::pair { "..", "__.mid" }, std::pair { "C:\\x\ty", "C__x_y.mid" },
                                          std::pair { "Drum-Loop_7", "Drum-Loop_7.mid" } })
    {
        // Each refused character becomes one underscore, so the length is kept: in the sixth name
        // the colon, the backslash and the tab turn into three of them.
        const auto named = state.exportMidiFile (0, name);
        ASSERT_TRUE (named.wasOk()) << name;
        EXPECT_EQ (named.file, exportFolder().getChildFile (fileName)) << name;
        EXPECT_TRUE (named.file.existsAsFile()) << name;
    }

    EXPECT_EQ (temporaryFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "one folder of its own";
}

TEST_F (MidiFileExport, OnlyFilesOlderThanTheLastExportAreDeleted)
{
    // Each export is dated a minute after the one before, so that the order never hangs on the
    // clock's resolution.
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    int minute = 0;
    // The file is dated after its export, so the next export finds the dates of the earlier ones
    // already in order. Counting up from an hour ago keeps these few dates in the past.
    const auto exportNamed = [&] (std::optional<SequencerState>& owner, const char* name) {
        const auto exported = owner->exportMidiFile (0, name);
        EXPECT_TRUE (exported.wasOk()) << name;
        exported.file.setLastModificationTime (start + juce::RelativeTime::minutes (++minute));
        return exported.file;
    };

    // Held in an optional so that the test can destroy it at a chosen moment and see which files
    // its destructor deletes.
    std::optional<SequencerState> owner;
    owner.emplace (mapping);
    owner->patterns.insertPattern (0);
    const auto a = exportNamed (owner, "A");
    const auto b = exportNamed (owner, "B");
    EXPECT_TRUE (a.existsAsFile()) << "the last export before may still be dragged";

    // B was the last export at this moment, so A, dated before it, goes and B itself is kept.
    const auto c = exportNamed (owner, "C");
    EXPECT_FALSE (a.existsAsFile());
    EXPECT_TRUE (b.existsAsFile());

    // C is now the last export and nothing dated before it may remain, but B is being written anew
    // and so has to exist afterwards.
    const auto b2 = exportNamed (owner, "B");
    EXPECT_EQ (b2, b);
    EXPECT_TRUE (c.existsAsFile()) << "replacing a file does not count as older";

    // B now carries the latest date, a minute after C, so destruction removes C only.
    owner.reset(); // as at exit
    EXPECT_FALSE (c.existsAsFile());
    EXPECT_TRUE (b.existsAsFile()) << "the last export stays";
}

TEST_F (MidiFileExport, AFileThatCannotBeWrittenIsReportedAndNotHandedOut)
{
    // A folder where the file should go, a temporary-files folder that is a plain file, a
    // pattern that does not exist.
    const auto inTheWay = exportFolder().getChildFile ("A.mid");
    // A folder that already bears the file's name cannot be replaced by a file. The text inside it
    // shows whether the export tried to clear it away.
    inTheWay.createDirectory();
    inTheWay.getChildFile ("keep.txt").replaceWithText ("kept");

    const auto exported = state.patterns.exportMidi (0, "A");
    EXPECT_FALSE (exported.wasOk());
    EXPECT_EQ (exported.file, juce::File());
    EXPECT_TRUE (exported.result.getErrorMessage().contains ("A.mid")) << exported.result.getErrorMessage();
    EXPECT_TRUE (inTheWay.getChildFile ("keep.txt").existsAsFile());

    const auto plain = getHome().getChildFile ("plain");
    plain.replaceWithText ("x");
    // No export folder can be created inside a plain file, so this fails before any MIDI file
    // could be opened.
    setTemporaryFolder (plain);
    const auto notAFolder = state.patterns.exportMidi (0, "B");
    EXPECT_FALSE (notAFolder.wasOk());
    EXPECT_EQ (notAFolder.file, juce::File());
    EXPECT_FALSE (notAFolder.result.getErrorMessage().isEmpty());

    // Restored first, so that the failures below come from the pattern index alone.
    setTemporaryFolder (temporaryFolder());
    // The state holds a single pattern, so these are the indexes just below and just above the
    // valid one.
    for (int index : { -1, 1 })
    {
        const auto missing = state.patterns.exportMidi (index, "C");
        EXPECT_FALSE (missing.wasOk()) << index;
        EXPECT_EQ (missing.file, juce::File()) << index;
    }

    // Nothing half-written was left behind.
    EXPECT_EQ (exportFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (MidiFileExport, ANoteLastingToThePatternsEndEndsThere)
{
    // Every pulse one step as long as the pulse.
    for (auto& pulse : pattern().lanes[0]->pulses)
    {
        // With a gate of 1.0 and one step, a note fills its whole pulse and its end falls on the
        // tick where the next one starts.
        pulse->gate = 1.0;
        pulse->setNumSteps (1);
        pulse->steps[0].enabled = true;
    }

    const auto exported = state.exportMidiFile (0, "Held");
    ASSERT_TRUE (exported.wasOk());
    const auto notes = notesOf (*read (exported.file).getTrack (1));

    ASSERT_EQ (notes.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (notes[(size_t) i].tick, 960 * i);
        // This also checks the order on a shared tick. If the next note-on came before the
        // note-off, notesOf would report -1 for the earlier note.
        EXPECT_NEAR (notes[(size_t) i].endTick, 960.0 * (i + 1), 1.0) << "note " << i;
    }
}

TEST_F (MidiFileExport, OverlappingHitsOfOneNoteGiveOnlyTheNotesOfTheirSteps)
{
    // Four bars; in every pulse lane 0 holds the kick for the whole pulse while lane 1 hits it
    // again on the second quarter of the pulse: the second hit's end cuts the held note off.
    setBars ({ { 4, 4 }, { 4, 4 }, { 4, 4 }, { 4, 4 } });

    auto& held = *pattern().lanes[0];
    auto& again = *pattern().lanes[1];

    for (auto& pulse : held.pulses)
    {
        pulse->gate = 1.0;
        pulse->setNumSteps (1);
        pulse->steps[0].enabled = true;
        pulse->steps[0].event.noteNum = 36;
    }

    for (auto& pulse : again.pulses)
    {
        pulse->gate = 1.0;
        pulse->setNumSteps (4);

        // All steps are cleared first so that the only hit in each pulse is the one enabled next.
        for (auto& step : pulse->steps)
            step.enabled = false;

        // Step 1 of four begins a quarter into the pulse, at tick 240, and ends at 480 while the
        // held note would last to 960.
        pulse->steps[1].enabled = true;
        pulse->steps[1].event.noteNum = 36;
    }

    std::vector<int> expected;

    // Four bars of four pulses with two hits each make 32 notes.
    for (int p = 0; p < 16; ++p)
    {
        expected.push_back (960 * p);
        expected.push_back (960 * p + 240);
    }

    // Tempos that put the export's internal block boundaries at different places in the pulses.
    for (const auto bpm : { 120.0f, 97.0f, 171.3f })
    {
        state.transport.tempo.setBpm (bpm);
        const auto exported = state.exportMidiFile (0, "Overlap");
        ASSERT_TRUE (exported.wasOk());

        std::vector<int> ticks;

        for (const auto& note : notesOf (*read (exported.file).getTrack (1)))
            ticks.push_back (note.tick);

        // Comparing the whole list also catches an extra note-on, such as the held note being
        // struck again after it was cut off. The ends are not compared.
        EXPECT_EQ (ticks, expected) << bpm << " BPM";
    }
}

TEST_F (MidiFileExport, TheTempoIsTheSequencersAsFarAsTheFileCanHoldIt)
{
    // Below 3.58 BPM the microseconds per quarter note no longer fit into three bytes.
    for (const auto& [bpm, bytes] : { std::pair { 120.0, std::vector<int> { 0x07, 0xa1, 0x20 } },
                                      std::pair { 3.0, std::vector<int> { 0xff, 0xff, 0xff } },
                                      std::pair { 1.0, std::vector<int> { 0xff, 0xff, 0xff } } })
    {
        MidiExport::Settings settings;
        settings.bpm = bpm;
        // Rendered straight to a MidiFile, since the raw tempo bytes are wanted and no file on
        // disk is needed.
        const auto midi = MidiExport::render (pattern(), "Tempo", settings, mapping);

        std::vector<int> tempo;
        // The first three bytes of a tempo event are its marker, type and length, so the value is
        // in bytes 3 to 5, highest first. 120 BPM is 500000 microseconds or 0x07a120; 3 BPM would
        // need 20000000, above the limit of 16777215, and is held at that limit. A second tempo
        // event would lengthen the list and fail.
        for (const auto* event : *midi.getTrack (0))
            if (event->message.isTempoMetaEvent())
                for (int i = 3; i < 6; ++i)
                    tempo.push_back (event->message.getRawData()[i]);

        EXPECT_EQ (tempo, bytes) << bpm << " BPM";
    }
}
