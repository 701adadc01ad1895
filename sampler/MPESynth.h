#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace Kelvra::Audio
{
/** Turns MIDI into the note callbacks of an MPE instrument in legacy mode (every channel carries
    ordinary notes, each note remembers its channel), as JUCE's own instrument does, but keeps its
    notes in a fixed table: handling a message on the audio thread never allocates or locks.
    Notes beyond the table's capacity are ignored. */
class LegacyNoteTracker : public juce::MPEInstrument
{
public:
    static constexpr int maxNotes = 256;

    LegacyNoteTracker();

    /** Construction: the one listener that receives the note callbacks. */
    void setListener (juce::MPEInstrument::Listener* newListener) noexcept { listener = newListener; }

    /** Audio thread. */
    void processNextMidiEvent (const juce::MidiMessage& message) override;
    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;
    void pressure (int midiChannel, juce::MPEValue value) override;
    void timbre (int midiChannel, juce::MPEValue value) override;
    void polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value) override;
    void sustainPedal (int midiChannel, bool isDown) override;
    void sostenutoPedal (int midiChannel, bool isDown) override;

    /** Audio thread or while not playing: releases every note (key state off, note-off velocity
        64) with a noteReleased callback each, newest first. */
    void releaseAll();

    /** The number of notes held now. */
    int getNumTrackedNotes() const noexcept { return numNotes; }

private:
    enum class Dimension { pitchbend, pressure, timbre };

    bool usesChannel (int midiChannel) const noexcept;
    juce::MPENote* find (int midiChannel, int midiNoteNumber) noexcept;
    void removeAt (int index) noexcept;
    void update (int midiChannel, Dimension dimension, juce::MPEValue value);
    void pedal (int midiChannel, bool isDown, bool isSostenuto);
    void resetChannel (int midiChannel);
    void setTotalPitchbend (juce::MPENote& note) const noexcept;

    static constexpr juce::uint8 noLowBits = 0xff;

    juce::MPEInstrument::Listener* listener = nullptr;
    std::array<juce::MPENote, maxNotes> notes;
    int numNotes = 0;

    std::array<juce::MPEValue, 16> lastPitchbend;
    std::array<juce::MPEValue, 16> lastPressure;
    std::array<juce::MPEValue, 16> lastTimbre;
    std::array<juce::uint8, 16> pressureLowBits;
    std::array<juce::uint8, 16> timbreLowBits;
    std::array<bool, 16> sustained {};
};

/** The base of every voice of an MPESynth: renders through a view of the synthesiser's scratch
    buffer and publishes its active state atomically after every render. */
class MPESynthVoice : public juce::MPESynthesiserVoice
{
public:
    MPESynthVoice() = default;
    ~MPESynthVoice() override = default;

    /** True while the current note is valid (channel 1 to 16, initial note below 128). */
    bool isActive() const override { return currentlyPlayingNote.isValid(); }

    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}

    void renderNextBlock (juce::AudioBuffer<double>&, int, int) override {}

    /** Audio thread: renders `numSamples` samples from `startSample` of `output` through a view of
        that range, then stores the active state in `active`. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    /** Audio thread: by default the concrete voice's render. */
    virtual void renderVoice (juce::AudioBuffer<float>& view) { render (view); }

    /** Audio thread: the concrete voice's render of one sub-block (the view covers exactly it). */
    virtual void render (juce::AudioBuffer<float>& view) = 0;

    /** Before playing, never while the audio thread renders. */
    virtual void prepareToPlay (int numChannels, double sampleRate, int blockSize);

    /** Only voices with their own renderVoice consult it. */
    virtual bool clearsNoteWhenFinished() const { return true; }

    /** Audio thread (the synthesiser): the note this voice plays. */
    const juce::MPENote& getNote() const noexcept { return currentlyPlayingNote; }
    void setNote (const juce::MPENote& note) noexcept { currentlyPlayingNote = note; }

    /** Audio thread (the synthesiser): makes the voice free at once. */
    void clearNote() noexcept { clearCurrentNote(); }

    /** Mirrors isActive after every render, for other threads. */
    std::atomic<bool> active { false };
};

/** The stealing policy of the drum synthesisers: the oldest voice playing the new note's pitch,
    else the oldest released voice, else the oldest voice whose key is up, else the oldest one;
    the lowest and the highest held notes are taken last, the highest first. */
struct DefaultVoiceStealer
{
    /** The number of voices the policy considers at most. */
    static constexpr int maxVoices = 128;

    /** Audio thread: the voice to steal for `noteToStart`, or null when there are no voices. */
    template <typename Voice>
    Voice* operator() (int voiceCount, Voice* voices, const juce::MPENote& noteToStart) const
    {
        voiceCount = juce::jlimit (0, maxVoices, voiceCount);

        if (voiceCount == 0 || voices == nullptr)
            return nullptr;

        std::array<int, maxVoices> order;
        int low = -1, top = -1;

        for (int i = 0; i < voiceCount; ++i)
        {
            // Insertion by note-on time, oldest first; equal times keep array order.
            int j = i;

            while (j > 0 && voices[i].noteOnTime < voices[order[(size_t) j - 1]].noteOnTime)
            {
                order[(size_t) j] = order[(size_t) j - 1];
                --j;
            }

            order[(size_t) j] = i;

            if (isReleased (voices[i]))
                continue;

            const auto note = voices[i].getNote().initialNote;

            if (low < 0 || note < voices[low].getNote().initialNote)
                low = i;

            if (top < 0 || note > voices[top].getNote().initialNote)
                top = i;
        }

        if (low == top)
            top = -1;

        const auto pick = [&] (auto&& accept) -> Voice* {
            for (int k = 0; k < voiceCount; ++k)
                if (accept (order[(size_t) k]))
                    return voices + order[(size_t) k];

            return nullptr;
        };
        const auto unprotected = [&] (int i) { return i != low && i != top; };

        if (noteToStart.isValid())
            if (auto* v = pick ([&] (int i) { return voices[i].getNote().initialNote == noteToStart.initialNote; }))
                return v;

        if (auto* v = pick ([&] (int i) { return unprotected (i) && isReleased (voices[i]); }))
            return v;

        if (auto* v = pick ([&] (int i) {
                const auto state = voices[i].getNote().keyState;
                return unprotected (i) && state != juce::MPENote::keyDown && state != juce::MPENote::keyDownAndSustained;
            }))
            return v;

        if (auto* v = pick (unprotected))
            return v;

        return voices + (top >= 0 ? top : low);
    }

private:
    template <typename Voice>
    static bool isReleased (const Voice& voice)
    {
        return voice.isActive() && voice.getNote().keyState == juce::MPENote::off;
    }
};

namespace Detail
{
    /** Constructed before the synthesiser base, which needs the instrument at its construction. */
    struct NoteTrackerHolder
    {
        LegacyNoteTracker tracker;
    };
} // namespace Detail

/** A synthesiser of a fixed array of voices of one type on JUCE's MPE synthesiser base: MIDI is
    split into sub-blocks between its events, notes start, stop and steal voices, and every active
    voice renders into a scratch buffer that is added to the output. Nothing allocates or locks on
    the audio thread. */
template <typename Voice, typename Stealer = DefaultVoiceStealer>
class MPESynth : private Detail::NoteTrackerHolder, public juce::MPESynthesiserBase
{
public:
    /** Construction (any thread but the audio thread): `numVoices` voices, each built in place from
        `voiceArgs`. The instrument runs in legacy mode on channels 1 to 16 with a pitch-bend
        range of 2 semitones. */
    template <typename... VoiceArgs>
    explicit MPESynth (int numVoices, const VoiceArgs&... voiceArgs)
        : juce::MPESynthesiserBase (tracker),
          voiceCount (juce::jmax (0, numVoices))
    {
        tracker.setListener (this);

        auto* memory = static_cast<Voice*> (::operator new (sizeof (Voice) * (size_t) juce::jmax (1, voiceCount),
                                                            std::align_val_t (alignof (Voice))));
        std::memset (static_cast<void*> (memory), 0, sizeof (Voice) * (size_t) juce::jmax (1, voiceCount));

        int built = 0;

        try
        {
            for (; built < voiceCount; ++built)
                new (memory + built) Voice (voiceArgs...);
        }
        catch (...)
        {
            for (int i = 0; i < built; ++i)
                memory[i].~Voice();

            ::operator delete (memory, std::align_val_t (alignof (Voice)));
            throw;
        }

        voices = memory;
        enableLegacyMode (2, juce::Range<int> (1, 17));
    }

    ~MPESynth() override
    {
        for (int i = 0; i < voiceCount; ++i)
            voices[i].~Voice();

        ::operator delete (voices, std::align_val_t (alignof (Voice)));
    }

    //==============================================================================
    /** Before playing and whenever the device set-up changes, never while rendering. */
    virtual void prepareToPlay (int numChannels, double rate, int blockSize)
    {
        renderBuffer.setSize (juce::jmax (0, numChannels), juce::jmax (0, blockSize), false, false, false);
        setCurrentPlaybackSampleRate (rate);

        for (auto& voice : *this)
            voice.prepareToPlay (numChannels, rate, blockSize);
    }

    /** Audio thread: renders the whole buffer from `midi`. */
    virtual void renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
    {
        renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    }

    /** Audio thread: renders `numSamples` samples from `startSample`, handling each MIDI event of
        that range at its time. A stretch before an event is rendered once it is at least one
        sample long at the start of the range and at least 32 samples long afterwards. */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int startSample, int numSamples)
    {
        auto previous = startSample;
        const auto end = startSample + numSamples;

        for (auto it = midi.findNextSamplePosition (startSample); it != midi.cend(); ++it)
        {
            const auto event = *it;

            if (event.samplePosition >= end)
                break;

            const auto minimum = previous == startSample ? 1 : minimumSubBlockSize;

            if (event.samplePosition >= previous + minimum)
            {
                renderNextSubBlock (buffer, previous, event.samplePosition - previous);
                previous = event.samplePosition;
            }

            // Messages of up to 8 bytes are held without allocating; longer ones (system
            // exclusive) carry nothing a synthesiser uses.
            if (event.numBytes > 0 && event.numBytes <= 8)
                handleMidiEvent (event.getMessage());
        }

        if (previous < end)
            renderNextSubBlock (buffer, previous, end - previous);
    }

    /** Audio thread: program changes and controllers reach their hooks, then every message goes
        to the instrument. */
    void handleMidiEvent (const juce::MidiMessage& message) override
    {
        const auto* data = message.getRawData();
        const auto size = message.getRawDataSize();

        if (size <= 0)
            return;

        const int status = data[0];
        const int channel = status < 0xf0 ? (status & 0x0f) + 1 : 0;

        if (status >= 0xc0 && status <= 0xcf)
            handleProgramChange (channel, size > 1 ? data[1] : 0);
        else if (status >= 0xb0 && status <= 0xbf)
            handleController (channel, size > 1 ? data[1] : 0, size > 2 ? data[2] : 0);

        instrument.processNextMidiEvent (message);
    }

    virtual void handleController (int /*channel*/, int /*controller*/, int /*value*/) {}
    virtual void handleProgramChange (int /*channel*/, int /*program*/) {}

    /** While not rendering: a new rate releases every note; in every case every active voice stops
        at once and every voice takes the rate. */
    void setCurrentPlaybackSampleRate (double newRate) override
    {
        if (newRate != getSampleRate()) // NOLINT: an exact change of rate
        {
            tracker.releaseAll();
            juce::MPESynthesiserBase::setCurrentPlaybackSampleRate (newRate);
        }

        for (auto& voice : *this)
            if (voice.isActive())
                voice.noteStopped (false);

        for (auto& voice : *this)
            voice.setCurrentSampleRate (newRate);
    }

    //==============================================================================
    /** Audio thread: starts a voice (a free one, else a stolen one) for the note. */
    void noteAdded (juce::MPENote note) override
    {
        if (auto* voice = chooseVoice (note))
            startVoice (*voice, note);
    }

    /** Audio thread: every active voice of the note, last to first, releases with a tail. */
    void noteReleased (juce::MPENote note) override
    {
        for (int i = voiceCount; --i >= 0;)
        {
            auto& voice = voices[i];

            if (voice.isActive() && voice.getNote().noteID == note.noteID)
            {
                voice.setNote (note);
                voice.noteStopped (true);
            }
        }
    }

    void notePressureChanged (juce::MPENote note) override
    {
        forVoicesOf (note, [] (Voice& v) { v.notePressureChanged(); });
    }

    void noteTimbreChanged (juce::MPENote note) override
    {
        forVoicesOf (note, [] (Voice& v) { v.noteTimbreChanged(); });
    }

    void noteKeyStateChanged (juce::MPENote note) override
    {
        forVoicesOf (note, [] (Voice& v) { v.noteKeyStateChanged(); });
    }

    /** Audio thread: per note when `perNotePitchbend` is set, otherwise every active voice takes
        the note's total bend. */
    void notePitchbendChanged (juce::MPENote note) override
    {
        if (perNotePitchbend)
        {
            forVoicesOf (note, [] (Voice& v) { v.notePitchbendChanged(); });
            return;
        }

        for (auto& voice : *this)
        {
            if (voice.isActive())
            {
                auto changed = voice.getNote();
                changed.totalPitchbendInSemitones = note.totalPitchbendInSemitones;
                voice.setNote (changed);
                voice.notePitchbendChanged();
            }
        }
    }

    void zoneLayoutChanged() override {}

    //==============================================================================
    int getNumVoices() const noexcept { return voiceCount; }
    Voice& getVoice (int index) noexcept { return voices[index]; }
    Voice* begin() noexcept { return voices; }
    Voice* end() noexcept { return voices + voiceCount; }

    /** The instrument's note table (tests and diagnostics). */
    const LegacyNoteTracker& getNoteTracker() const noexcept { return tracker; }

    /** Audio thread or while not playing: forgets every held note, each released to the voices
        playing it. */
    void releaseAllNotes() { tracker.releaseAll(); }

    bool perNotePitchbend = false;
    bool stopStolenVoice = true;
    bool stealVoices = true;

protected:
    /** Audio thread: replaces the output's range with the sum of every active voice. */
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override
    {
        output.clear (startSample, numSamples);

        const auto scratchLength = renderBuffer.getNumSamples();

        if (scratchLength <= 0 || numSamples <= 0)
            return;

        // The scratch buffer holds one prepared block; a longer range renders in pieces.
        for (int offset = 0; offset < numSamples; offset += scratchLength)
        {
            const auto length = juce::jmin (scratchLength, numSamples - offset);

            for (auto& voice : *this)
            {
                if (! voice.isActive())
                    continue;

                renderBuffer.clear (0, length);
                voice.renderNextBlock (renderBuffer, 0, length);

                const auto channels = juce::jmin (renderBuffer.getNumChannels(), output.getNumChannels());

                for (int c = 0; c < channels; ++c)
                    output.addFrom (c, startSample + offset, renderBuffer, c, 0, length);
            }
        }
    }

    void renderNextSubBlock (juce::AudioBuffer<double>&, int, int) override {}

    /** Audio thread: the first inactive voice; when there is none and stealing is on, the voice the
        stealer picks, stopped without tail when `stopStolenVoice` is set; else null. */
    Voice* chooseVoice (const juce::MPENote& note)
    {
        for (auto& voice : *this)
            if (! voice.isActive())
                return &voice;

        if (! stealVoices)
            return nullptr;

        auto* stolen = stealer (voiceCount, voices, note);

        if (stolen != nullptr && stopStolenVoice)
            stolen->noteStopped (false);

        return stolen;
    }

    /** Audio thread: gives the voice the note and the next note-on time, then starts it. */
    void startVoice (Voice& voice, const juce::MPENote& note)
    {
        voice.setNote (note);
        voice.noteOnTime = noteOnCounter++;
        voice.noteStarted();
    }

    template <typename Fn>
    void forVoicesOf (const juce::MPENote& note, Fn&& fn)
    {
        for (auto& voice : *this)
        {
            if (voice.isActive() && voice.getNote().noteID == note.noteID)
            {
                voice.setNote (note);
                fn (voice);
            }
        }
    }

    static constexpr int minimumSubBlockSize = 32;

    int voiceCount = 0;
    Voice* voices = nullptr;
    juce::AudioBuffer<float> renderBuffer;
    juce::uint32 noteOnCounter = 0;
    Stealer stealer {};

    JUCE_DECLARE_NON_COPYABLE (MPESynth)
};
} // namespace Kelvra::Audio
