/*
 * Feeds MIDI to a polyphonic synthesiser and checks which voices its notes start, stop and steal,
 * and at which sample they sound. A probe voice plays its note as a constant level, so the summed
 * output tells which notes sound, and it writes its callbacks to a log that the synth's
 * constructor ties to the voice array. A test prepares the synth, renders events and then reads
 * the output, the log or the voices. Notes last from one render to the next, so the order of
 * renders matters.
 */
#include "support/TestSupport.h"

#include "support/AllocationCounter.h"
#include "sampler/MPESynth.h"

#include <array>
#include <tuple>

using namespace Kelvra;

namespace
{
enum class Event
{
    started,
    stoppedWithTail,
    stoppedAtOnce,
    pitchbend,
    keyState
};

struct Entry
{
    Event event;
    int voice;
    int note;
};

// A fixed log, so that recording allocates nothing.
struct Log
{
    std::array<Entry, 256> entries {};
    int size = 0;
    const void* firstVoice = nullptr;
    // One until the synth sets the real size, so the division in `add` is never by zero.
    size_t voiceSize = 1;

    void add (Event e, const void* voice, int note)
    {
        // The voices lie side by side in memory, so the distance in bytes from the first, divided
        // by the size of one, gives the index: two sizes away is voice 2. Once 256 entries are
        // stored, further ones are dropped.
        if (size < (int) entries.size())
            entries[(size_t) size++] = { e, (int) (((const char*) voice - (const char*) firstVoice) / (ptrdiff_t) voiceSize), note };
    }

    int count (Event e) const
    {
        int n = 0;

        for (int i = 0; i < size; ++i)
            n += entries[(size_t) i].event == e ? 1 : 0;

        return n;
    }
};

// Plays its note as a constant level of note / 128 and finishes a tail in the next render.
struct ProbeVoice : Audio::MPESynthVoice
{
    explicit ProbeVoice (Log* l) : log (l) {}

    void noteStarted() override
    {
        // A voice stolen during its tail still has the flag set, as a stop without tail leaves it
        // alone; without this line the new note would end after its first render.
        tailing = false;
        log->add (Event::started, this, getNote().initialNote);
    }

    void noteStopped (bool allowTailOff) override
    {
        // Logged first, while the voice still has the note that the entry names. With a tail the
        // voice stays active until `render` has run once more; without one it is freed at once.
        log->add (allowTailOff ? Event::stoppedWithTail : Event::stoppedAtOnce, this, getNote().initialNote);

        if (allowTailOff)
            tailing = true;
        else
            clearNote();
    }

    void notePitchbendChanged() override { log->add (Event::pitchbend, this, getNote().initialNote); }
    void noteKeyStateChanged() override { log->add (Event::keyState, this, getNote().initialNote); }

    void render (juce::AudioBuffer<float>& view) override
    {
        // Fills the view instead of adding to it: mixing is the synth's part, so notes 32 and 64
        // together come out as 0.25 + 0.5 = 0.75.
        for (int c = 0; c < view.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (view.getWritePointer (c), (float) getNote().initialNote / 128.0f, view.getNumSamples());

        if (tailing)
            clearNote();
    }

    Log* log;
    bool tailing = false;
};

struct Synth : Audio::MPESynth<ProbeVoice>
{
    // The base class builds the voices and hands them `&log`, so the array exists by the time its
    // address is stored in the log. The log must outlive the synth.
    Synth (int numVoices, Log& log) : Audio::MPESynth<ProbeVoice> (numVoices, &log)
    {
        log.firstVoice = begin();
        log.voiceSize = sizeof (ProbeVoice);
        controllers.reserve (1024); // recording must not allocate while rendering
        programs.reserve (16);
    }

    void handleController (int channel, int controller, int value) override { controllers.push_back ({ channel, controller, value }); }
    void handleProgramChange (int channel, int program) override { programs.push_back ({ channel, program }); }

    std::vector<std::tuple<int, int, int>> controllers;
    std::vector<std::pair<int, int>> programs;
};

class MPESynths : public Testing::Test
{
protected:
    static juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;

        // Events at the same sample keep the order they are listed in, which the tests with
        // several events at 0 rely on.
        for (auto& [message, position] : events)
            midi.addEvent (message, position);

        return midi;
    }

    static void render (Synth& synth, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi = {})
    {
        synth.renderNextBlock (buffer, midi);
    }

    static juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
    static juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0); }

    static int activeVoices (Synth& synth)
    {
        int n = 0;

        for (auto& v : synth)
            n += v.isActive() ? 1 : 0;

        return n;
    }

    Log log;
};

TEST_F (MPESynths, NotesSoundFromTheSampleOfTheirEventsAcrossRatesAndBlockSizes)
{
    for (auto [rate, blockSize] : { std::pair { 44100.0, 64 }, { 48000.0, 480 }, { 96000.0, 1024 }, { 22050.0, 33 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
        Log blockLog;
        Synth synth (4, blockLog);
        synth.prepareToPlay (2, rate, blockSize);

        // With a block of 33 the note starts at 16. The first stretch may be shorter than 32
        // samples, so the start is still exact. Note 64 gives the level 64 / 128 = 0.5.
        const auto onAt = blockSize / 2;
        juce::AudioBuffer<float> out (2, blockSize);
        render (synth, out, midiOf ({ { on (1, 64), onAt } }));

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_FLOAT_EQ (out.getSample (c, i), i < onAt ? 0.0f : 0.5f) << "sample " << i;
            }
        }

        EXPECT_TRUE (synth.getVoice (0).active.load());

        // Released with a tail: the voice sounds from the note-off's sub-block to its end and
        // is free afterwards.
        render (synth, out, midiOf ({ { off (1, 64), onAt } }));
        EXPECT_FLOAT_EQ (out.getSample (0, blockSize - 1), 0.5f);
        EXPECT_FALSE (synth.getVoice (0).active.load());
        render (synth, out);
        EXPECT_FLOAT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    }
}

// The first split is at 1. The event at 20 comes 19 samples later, too close for a split of its
// own, and is applied at 1 as well; the one at 60 is 59 away and gets its own. Note 96 then adds
// 0.75 to the 0.75 already sounding.
TEST_F (MPESynths, EventsCloserThan32SamplesToTheLastSplitTakeEffectAtThatSplit)
{
    Synth synth (4, log);
    synth.prepareToPlay (1, 44100.0, 256);
    juce::AudioBuffer<float> out (1, 256);

    // The first stretch may be a single sample; later ones are at least 32 long.
    render (synth, out, midiOf ({ { on (1, 32), 1 }, { on (1, 64), 20 }, { on (1, 96), 60 } }));

    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 1), 0.75f);  // 32 and 64 both from sample 1
    EXPECT_FLOAT_EQ (out.getSample (0, 59), 0.75f);
    EXPECT_FLOAT_EQ (out.getSample (0, 60), 1.5f);  // 96 from its own time
}

TEST_F (MPESynths, AFullSynthStealsAVoiceAndStopsItWithoutTailOrDropsTheNote)
{
    for (auto stealing : { true, false })
    {
        Log stealLog;
        Synth synth (2, stealLog);
        synth.stealVoices = stealing;
        synth.prepareToPlay (1, 44100.0, 64);
        juce::AudioBuffer<float> out (1, 64);

        // Notes 40 and 60 fill both voices, so 50 has to steal one or be dropped. With stealing,
        // the log reads start, start, stop, start.
        render (synth, out, midiOf ({ { on (1, 40), 0 }, { on (1, 60), 0 }, { on (1, 50), 10 } }));

        if (stealing)
        {
            // Both held: the higher note goes first.
            ASSERT_EQ (stealLog.size, 4);
            EXPECT_EQ (stealLog.entries[2].event, Event::stoppedAtOnce);
            EXPECT_EQ (stealLog.entries[2].note, 60);
            EXPECT_EQ (stealLog.entries[3].event, Event::started);
            EXPECT_EQ (stealLog.entries[3].voice, stealLog.entries[2].voice);
            EXPECT_EQ (synth.getVoice (1).getNote().initialNote, 50);
        }
        else
        {
            EXPECT_EQ (stealLog.count (Event::started), 2);
            EXPECT_EQ (synth.getVoice (1).getNote().initialNote, 60);
        }
    }
}

TEST_F (MPESynths, ANoteOfASoundingPitchStealsTheOldestVoiceOfThatPitchFirst)
{
    Synth synth (3, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 64);

    // Voice 0 plays 40, voice 1 plays 50 (then released, still tailing), voice 2 plays 40 on
    // another channel; all three are busy when a new 40 arrives.
    auto midi = midiOf ({ { on (1, 40), 0 }, { on (1, 50), 0 }, { on (2, 40), 0 }, { off (1, 50), 0 }, { on (3, 40), 0 } });
    // Renders a single sample: the events all lie at 0 and are handled before any audio, so the
    // released 50 still has its tail when the new 40 looks for a voice.
    synth.renderNextBlock (out, midi, 0, 1);

    // The last two entries are the stop of the stolen voice and the start of the new note. Voice
    // 1, though already released, was passed over for the one with the same pitch.
    EXPECT_EQ (log.entries[(size_t) log.size - 2].event, Event::stoppedAtOnce);
    EXPECT_EQ (log.entries[(size_t) log.size - 2].voice, 0);
    EXPECT_EQ (synth.getVoice (0).getNote().midiChannel, 3);
}

TEST_F (MPESynths, WithoutAFreeOrReleasedVoiceTheOldestUnprotectedOneIsTaken)
{
    Synth synth (3, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 64);

    // 50 is neither the lowest (40) nor the highest (60) held note: it goes first.
    render (synth, out, midiOf ({ { on (1, 50), 0 }, { on (1, 40), 0 }, { on (1, 60), 0 }, { on (1, 55), 1 } }));
    EXPECT_EQ (synth.getVoice (0).getNote().initialNote, 55);
}

TEST_F (MPESynths, PreparingAgainAtTheSameRateSilencesEveryVoiceAtOnce)
{
    Synth synth (4, log);
    synth.prepareToPlay (2, 48000.0, 128);
    juce::AudioBuffer<float> out (2, 128);
    render (synth, out, midiOf ({ { on (1, 40), 0 }, { on (5, 41), 3 } }));
    ASSERT_EQ (activeVoices (synth), 2);

    synth.prepareToPlay (2, 48000.0, 128);
    EXPECT_EQ (activeVoices (synth), 0);
    // Four voices but two stops: the idle ones are left alone.
    EXPECT_EQ (log.count (Event::stoppedAtOnce), 2);
    EXPECT_EQ (log.count (Event::stoppedWithTail), 0);

    // A new rate releases the instrument's notes too: a later note-off finds nothing.
    render (synth, out, midiOf ({ { on (1, 40), 0 } }));
    synth.prepareToPlay (2, 44100.0, 128);
    EXPECT_EQ (activeVoices (synth), 0);
    EXPECT_EQ (synth.getNoteTracker().getNumTrackedNotes(), 0);
}

TEST_F (MPESynths, ARangeWithoutActiveVoicesIsReplacedBySilence)
{
    for (auto [rate, blockSize] : { std::pair { 44100.0, 64 }, { 96000.0, 512 } })
    {
        Synth synth (2, log);
        synth.prepareToPlay (2, rate, blockSize);
        juce::AudioBuffer<float> out (2, blockSize);

        // A level already in the buffer shows that the synth overwrites its range; audio left
        // untouched or added to would keep the 0.3.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (out.getWritePointer (c), 0.3f, blockSize);

        render (synth, out);
        EXPECT_FLOAT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    }
}

TEST_F (MPESynths, BlocksLongerThanPreparedRenderCompletely)
{
    Synth synth (2, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 300);
    render (synth, out, midiOf ({ { on (1, 64), 0 } }));

    // 300 samples are more than four prepared blocks of 64. A minimum of 0.5 means that no stretch
    // of them was left silent.
    EXPECT_FLOAT_EQ (juce::FloatVectorOperations::findMinimum (out.getReadPointer (0), 300), 0.5f);
}

TEST_F (MPESynths, ProgramChangesAndControllersReachTheirHooksBeforeTheInstrument)
{
    Synth synth (2, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 64);

    render (synth, out, midiOf ({ { juce::MidiMessage::programChange (10, 5), 0 },
                                  { juce::MidiMessage::controllerEvent (3, 7, 99), 1 },
                                  { juce::MidiMessage::midiClock(), 2 },
                                  { juce::MidiMessage::controllerEvent (1, 64, 127), 3 },
                                  { on (1, 40), 4 },
                                  { off (1, 40), 5 } }));

    EXPECT_EQ (synth.programs, (std::vector<std::pair<int, int>> { { 10, 5 } }));
    // Both controllers arrive here, the pedal too, although the instrument also handles it; the
    // clock message adds no entry.
    ASSERT_EQ (synth.controllers.size(), 2u);
    EXPECT_EQ (synth.controllers[0], std::make_tuple (3, 7, 99));

    // The sustain pedal reached the instrument: the note-off only lifts the key.
    EXPECT_EQ (log.count (Event::keyState), 1);
    EXPECT_EQ (log.count (Event::stoppedWithTail), 0);

    render (synth, out, midiOf ({ { juce::MidiMessage::controllerEvent (1, 64, 0), 0 } }));
    EXPECT_EQ (log.count (Event::stoppedWithTail), 1);
}

TEST_F (MPESynths, PitchBendReachesEveryActiveVoiceAsTheBendOfTheChangedNote)
{
    Synth synth (3, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 64);

    render (synth, out, midiOf ({ { on (1, 40), 0 }, { on (2, 50), 0 }, { juce::MidiMessage::pitchWheel (1, 16383), 1 } }));

    // The wheel is turned on channel 1 alone, yet both voices are told, and both read the full
    // upward bend of 2 semitones, the one on channel 2 included.
    EXPECT_EQ (log.count (Event::pitchbend), 2);
    EXPECT_NEAR (synth.getVoice (0).getNote().totalPitchbendInSemitones, 2.0, 1.0e-3);
    EXPECT_NEAR (synth.getVoice (1).getNote().totalPitchbendInSemitones, 2.0, 1.0e-3);
}

TEST_F (MPESynths, ASecondNoteOnOfASoundingNoteRetriggersIt)
{
    Synth synth (3, log);
    synth.prepareToPlay (1, 44100.0, 64);
    juce::AudioBuffer<float> out (1, 64);

    render (synth, out, midiOf ({ { on (1, 40), 0 }, { on (1, 40), 1 } }));

    // The old voice gets a tail and is still busy when the new note starts, so that note goes to
    // voice 1. The tracker holds one note, not two.
    ASSERT_EQ (log.size, 3);
    EXPECT_EQ (log.entries[1].event, Event::stoppedWithTail);
    EXPECT_EQ (log.entries[2].event, Event::started);
    EXPECT_EQ (log.entries[2].voice, 1);
    EXPECT_EQ (synth.getNoteTracker().getNumTrackedNotes(), 1);
}

TEST_F (MPESynths, RenderingNotesNeitherAllocatesNorFrees)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    for (auto [rate, blockSize] : { std::pair { 44100.0, 128 }, { 48000.0, 512 }, { 96000.0, 1024 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize));
        // The shared log fills up during these cases and then drops entries; nothing here reads
        // it.
        Synth synth (8, log);
        synth.prepareToPlay (2, rate, blockSize);
        juce::AudioBuffer<float> out (2, blockSize);

        // Many notes on many channels with bends, pedals and resets, built before counting.
        std::vector<juce::MidiBuffer> blocks (40);

        for (int b = 0; b < (int) blocks.size(); ++b)
        {
            // Twelve notes per block against eight voices force reuse and stealing. The note-offs
            // repeat the formula of the block before: b = 1, k = 0 plays note 7 on channel 2, and
            // block 2 releases just that one.
            for (int k = 0; k < 12; ++k)
            {
                const auto channel = 1 + (b + k) % 16;
                const auto note = (b * 7 + k * 11) % 128;
                const auto at = (k * blockSize) / 12;
                blocks[(size_t) b].addEvent (on (channel, note), at);
                blocks[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (channel, (b * 500) % 16384), at);
                // The pedal goes down in odd blocks and up in even ones, so note-offs meet both
                // states. The 480 pedal messages of a case fit the 1024 entries reserved for the
                // controller hook.
                blocks[(size_t) b].addEvent (juce::MidiMessage::controllerEvent (channel, 64, (b % 2) * 127), at);

                if (b > 0)
                    blocks[(size_t) b].addEvent (off (1 + (b - 1 + k) % 16, ((b - 1) * 7 + k * 11) % 128), at);
            }

            if (b % 10 == 9)
                blocks[(size_t) b].addEvent (juce::MidiMessage::allNotesOff (1), blockSize - 1);
        }

        // Counting starts once the synth, its output and the MIDI blocks exist, so their own
        // allocations stay out of the count.
        const Testing::AllocationCounter counter;

        for (auto& midi : blocks)
            synth.renderNextBlock (out, midi);

        EXPECT_EQ (counter.getCount(), 0);
    }
}
} // namespace
