/*
 * Turns incoming MIDI into note callbacks and lets a synthesiser voice render into part of a
 * buffer. Each message is sorted to a handler that changes one packed table of notes, kept oldest
 * first, and then passes the listener a copy of the note, so a callback finds the table already
 * updated. Bend, pressure, timbre and sustain are also remembered per channel, because they may
 * arrive before the note they shape. Channels count from 1 and the per-channel arrays from 0, so a
 * handler checks or clamps the channel before it indexes them.
 */
#include "sampler/MPESynth.h"

namespace Kelvra::Audio
{
//==============================================================================
LegacyNoteTracker::LegacyNoteTracker()
{
    lastPitchbend.fill (juce::MPEValue::centreValue());
    lastPressure.fill (juce::MPEValue::minValue());
    lastTimbre.fill (juce::MPEValue::centreValue());
    // The marker 0xff cannot be a 7-bit data byte, so "no low part received yet" stays distinct
    // from a received low part of 0.
    pressureLowBits.fill (noLowBits);
    timbreLowBits.fill (noLowBits);
}

bool LegacyNoteTracker::usesChannel (int midiChannel) const noexcept
{
    // The test for 1 to 16 comes on top of the legacy range because callers index 16-entry arrays
    // with midiChannel - 1.
    return midiChannel >= 1 && midiChannel <= 16 && getLegacyModeChannelRange().contains (midiChannel);
}

juce::MPENote* LegacyNoteTracker::find (int midiChannel, int midiNoteNumber) noexcept
{
    // noteOn removes an entry of the same channel and number before it adds one, so the first
    // match is the one wanted.
    for (int i = 0; i < numNotes; ++i)
        if (notes[(size_t) i].midiChannel == midiChannel && notes[(size_t) i].initialNote == midiNoteNumber)
            return &notes[(size_t) i];

    return nullptr;
}

void LegacyNoteTracker::removeAt (int index) noexcept
{
    // Later entries shift down instead of the last one filling the gap: update takes the newest
    // held note by position, so the order of age must survive. The index must be below numNotes.
    // Removing index 1 of 4 moves entries 2 and 3 to 1 and 2.
    for (int i = index; i + 1 < numNotes; ++i)
        notes[(size_t) i] = notes[(size_t) i + 1];

    --numNotes;
}

void LegacyNoteTracker::setTotalPitchbend (juce::MPENote& note) const noexcept
{
    // The signed bend runs from -1 to 1, so with a range of 2 semitones a bend of 0.5 gives 1
    // semitone.
    note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) getLegacyModePitchbendRange();
}

//==============================================================================
void LegacyNoteTracker::processNextMidiEvent (const juce::MidiMessage& message)
{
    if (message.isNoteOn (true))
    {
        // A note-on of velocity 0 means note-off in MIDI and carries no release velocity, so the
        // middle value 64 is used.
        if (message.getVelocity() == 0)
            noteOff (message.getChannel(), message.getNoteNumber(), juce::MPEValue::from7BitInt (64));
        else
            noteOn (message.getChannel(), message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isNoteOff (false))
    {
        noteOff (message.getChannel(), message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    }
    else if (message.isResetAllControllers() || message.isAllNotesOff())
    {
        // Both messages are themselves controllers (121 and 123), so they are tested before the
        // general controller branch, whose switch would ignore them.
        resetChannel (message.getChannel());
    }
    else if (message.isPitchWheel())
    {
        pitchbend (message.getChannel(), juce::MPEValue::from14BitInt (message.getPitchWheelValue()));
    }
    else if (message.isChannelPressure())
    {
        pressure (message.getChannel(), juce::MPEValue::from7BitInt (message.getChannelPressureValue()));
    }
    else if (message.isController())
    {
        const auto channel = message.getChannel();
        const auto value = message.getControllerValue();
        const auto index = (size_t) juce::jlimit (0, 15, channel - 1);

        switch (message.getControllerNumber())
        {
            case 64: sustainPedal (channel, message.isSustainPedalOn()); break;
            case 66: sostenutoPedal (channel, message.isSostenutoPedalOn()); break;
            case 70:
                // With a low part stored, the two halves form one 14-bit value: low 5 and high 64
                // give 5 + (64 << 7) = 8197. Without one, the 7-bit value is used alone.
                pressure (channel, pressureLowBits[index] == noLowBits ? juce::MPEValue::from7BitInt (value)
                                                                        : juce::MPEValue::from14BitInt (pressureLowBits[index] + (value << 7)));
                break;
            case 74:
                timbre (channel, timbreLowBits[index] == noLowBits ? juce::MPEValue::from7BitInt (value)
                                                                    : juce::MPEValue::from14BitInt (timbreLowBits[index] + (value << 7)));
                break;
            // Storing the low part sends no callback; it takes effect with the next controller 70
            // and stays in use until replaced.
            case 102: pressureLowBits[index] = (juce::uint8) value; break;
            case 106: timbreLowBits[index] = (juce::uint8) value; break;
            default: break;
        }
    }
    // Polyphonic aftertouch belongs to an MPE master channel, which legacy mode has none of.
}

void LegacyNoteTracker::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    if (! usesChannel (midiChannel) || midiNoteNumber < 0 || midiNoteNumber > 127)
        return;

    const auto index = (size_t) midiChannel - 1;
    // The note starts with the channel's remembered values, so a wheel moved before the key was
    // pressed still counts.
    juce::MPENote note (midiChannel,
                        midiNoteNumber,
                        velocity,
                        lastPitchbend[index],
                        lastPressure[index],
                        lastTimbre[index],
                        sustained[index] ? juce::MPENote::keyDownAndSustained : juce::MPENote::keyDown);
    setTotalPitchbend (note);

    // A second note-on of a sounding note retriggers it.
    if (auto* playing = find (midiChannel, midiNoteNumber))
    {
        playing->keyState = juce::MPENote::off;
        playing->noteOffVelocity = juce::MPEValue::from7BitInt (64);
        // The copy must come before removeAt, which moves later entries into the slot that the
        // pointer refers to.
        const auto released = *playing;
        removeAt ((int) (playing - notes.data()));

        if (listener != nullptr)
            listener->noteReleased (released);
    }

    // Checked after the retrigger has freed its entry, so a sounding note can be struck again even
    // when all 256 places are taken.
    if (numNotes >= maxNotes)
        return;

    notes[(size_t) numNotes++] = note;

    if (listener != nullptr)
        listener->noteAdded (note);
}

void LegacyNoteTracker::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    if (numNotes == 0 || ! usesChannel (midiChannel))
        return;

    auto* note = find (midiChannel, midiNoteNumber);

    if (note == nullptr)
        return;

    // A note held by a pedal stays in the table as sustained until the pedal rises; otherwise it
    // becomes off and is removed below.
    note->keyState = note->keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
    note->noteOffVelocity = velocity;
    const auto changed = *note;

    if (changed.keyState == juce::MPENote::off)
        removeAt ((int) (note - notes.data()));

    if (listener == nullptr)
        return;

    if (changed.keyState == juce::MPENote::off)
        listener->noteReleased (changed);
    else
        listener->noteKeyStateChanged (changed);
}

void LegacyNoteTracker::pitchbend (int midiChannel, juce::MPEValue value)
{
    update (midiChannel, Dimension::pitchbend, value);
}

void LegacyNoteTracker::pressure (int midiChannel, juce::MPEValue value)
{
    update (midiChannel, Dimension::pressure, value);
}

void LegacyNoteTracker::timbre (int midiChannel, juce::MPEValue value)
{
    update (midiChannel, Dimension::timbre, value);
}

void LegacyNoteTracker::polyAftertouch (int, int, juce::MPEValue) {}

void LegacyNoteTracker::sustainPedal (int midiChannel, bool isDown)
{
    pedal (midiChannel, isDown, false);
}

void LegacyNoteTracker::sostenutoPedal (int midiChannel, bool isDown)
{
    pedal (midiChannel, isDown, true);
}

//==============================================================================
void LegacyNoteTracker::update (int midiChannel, Dimension dimension, juce::MPEValue value)
{
    if (midiChannel < 1 || midiChannel > 16)
        return;

    const auto index = (size_t) midiChannel - 1;
    auto& last = dimension == Dimension::pitchbend ? lastPitchbend : dimension == Dimension::pressure ? lastPressure : lastTimbre;
    // Stored before the exits below, so a value that arrives while no note sounds still reaches
    // the next note-on.
    last[index] = value;

    if (numNotes == 0 || ! usesChannel (midiChannel))
        return;

    // A channel-wide value moves the last note played on the channel whose key is still down.
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[(size_t) i];

        if (note.midiChannel != midiChannel
            || (note.keyState != juce::MPENote::keyDown && note.keyState != juce::MPENote::keyDownAndSustained))
            continue;

        auto& field = dimension == Dimension::pitchbend ? note.pitchbend : dimension == Dimension::pressure ? note.pressure : note.timbre;

        // An unchanged value ends the search without a callback; it must not fall through to an
        // older note.
        if (field == value)
            return;

        field = value;

        // The total is derived from the bend, so it is refreshed before the copy is taken: the
        // synthesiser reads the total from that copy.
        if (dimension == Dimension::pitchbend)
            setTotalPitchbend (note);

        const auto changed = note;

        if (listener != nullptr)
        {
            if (dimension == Dimension::pitchbend)
                listener->notePitchbendChanged (changed);
            else if (dimension == Dimension::pressure)
                listener->notePressureChanged (changed);
            else
                listener->noteTimbreChanged (changed);
        }

        return;
    }
}

void LegacyNoteTracker::pedal (int midiChannel, bool isDown, bool isSostenuto)
{
    if (! usesChannel (midiChannel))
        return;

    // Walking backwards means that removeAt shifts only entries already visited.
    for (int i = numNotes; --i >= 0;)
    {
        // The listener runs inside this loop and may shorten the table, so the index is checked
        // again.
        if (i >= numNotes)
            continue;

        auto& note = notes[(size_t) i];

        if (note.midiChannel != midiChannel)
            continue;

        // The else chain allows one transition per pedal event. On pedal up, a note whose key is
        // up ends, while one whose key is down returns to keyDown and goes on sounding.
        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && ! isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
            note.keyState = juce::MPENote::keyDown;

        const auto changed = note;

        if (changed.keyState == juce::MPENote::off)
            removeAt (i);

        if (listener == nullptr)
            continue;

        if (changed.keyState == juce::MPENote::off)
            listener->noteReleased (changed);
        else
            listener->noteKeyStateChanged (changed);
    }

    // Sustain also applies to notes that start later, so noteOn needs it remembered; sostenuto
    // holds just the notes present when it is pressed.
    if (! isSostenuto)
        sustained[(size_t) midiChannel - 1] = isDown;
}

void LegacyNoteTracker::resetChannel (int midiChannel)
{
    if (! usesChannel (midiChannel))
        return;

    for (int i = numNotes; --i >= 0;)
    {
        if (i >= numNotes || notes[(size_t) i].midiChannel != midiChannel)
            continue;

        auto released = notes[(size_t) i];
        // The state is set to off whatever it was, so a held pedal does not keep the note.
        released.keyState = juce::MPENote::off;
        released.noteOffVelocity = juce::MPEValue::from7BitInt (64);
        removeAt (i);

        if (listener != nullptr)
            listener->noteReleased (released);
    }
}

void LegacyNoteTracker::releaseAll()
{
    // The count is lowered before each callback and read again after it, so the loop ends on an
    // empty table even if the listener removes notes itself.
    while (numNotes > 0)
    {
        auto released = notes[(size_t) numNotes - 1];
        released.keyState = juce::MPENote::off;
        released.noteOffVelocity = juce::MPEValue::from7BitInt (64);
        --numNotes;

        if (listener != nullptr)
            listener->noteReleased (released);
    }
}

//==============================================================================
void MPESynthVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* const* channels = output.getArrayOfWritePointers(); // marks the output as not clear
    // The view shares the output's memory and copies no samples: with startSample 64, the voice's
    // sample 0 is the output's sample 64.
    juce::AudioBuffer<float> view (channels, output.getNumChannels(), startSample, numSamples);
    renderVoice (view);
    // Stored after rendering because a voice may clear its note while it renders, as LayerVoice
    // does at the end of its sample.
    active.store (isActive(), std::memory_order_release);
}

void MPESynthVoice::prepareToPlay (int, double, int) {}
} // namespace Kelvra::Audio
