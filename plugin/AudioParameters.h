#pragma once

#include "foundation/Reflector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace Kelvra::Audio
{
/** The gain of a decibel value: 10 to the power dB / 20; -100 dB and below is silence (0). */
float decibelsToGain (float decibels);

/** The decibels of a gain, floored at -100 (also for gains that are not positive). */
float gainToDecibels (float gain);

/** A range from `start` to `end` (either order) skewed so that `centre` sits at normalised 0.5. */
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre);

// The host parameter classes below are JUCE parameters: their values may be read and written from
// any thread through JUCE's parameter operations; they are built on the message thread.

/** A two-state host parameter that holds what it reports: a value set from a host (any number
    from 0 to 1) is kept as 1 when it is at least 0.5 and as 0 otherwise, so it reads back, saves
    and loads as the state it switches to. */
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    SwitchParameter& operator= (bool on)
    {
        juce::AudioParameterBool::operator= (on);
        return *this;
    }

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

/** A float host parameter over the linear gains between two decibel values, skewed so that the
    centre value sits in the middle. Its text is the decibel value with two decimals ("-6.02 dB");
    typed text is read as decibels. It is saved with as many decimals as it takes to load back
    the same value. */
class VolumeParameter : public juce::AudioParameterFloat,
                       public Serializing::ExactText
{
public:
    VolumeParameter (const juce::ParameterID& parameterID,
                     const juce::String& name,
                     float minDb,
                     float maxDb,
                     float centreDb,
                     float defaultDb);

    /** Sets a plain gain, notifying the host. */
    VolumeParameter& operator= (float gain)
    {
        juce::AudioParameterFloat::operator= (gain);
        return *this;
    }

    /** The text of a plain gain: "-6.02 dB", "-100.00 dB" for silence. */
    static juce::String gainToText (float gain);
    /** The gain of a typed decibel text (its leading number; 0 dB when there is none). */
    static float textToGain (const juce::String& text);

    /** The display text when it loads back as the current value, else the decibels with as many
        decimals as that takes. */
    juce::String getSavedText() const override;
    /** The gain's bits (every saved text here is made from the gain alone). */
    std::optional<uint64_t> getSavedKey() const override;
};

/** A volume parameter shown as its normalised position in percent ("79%"). Typed text is read as
    a percentage of the range, or as decibels when it says "dB". It is saved as a percentage with
    as many decimals as it takes to load back the same value (in decibels if none does). */
class PercentVolumeParam : public VolumeParameter
{
public:
    using VolumeParameter::VolumeParameter;

    PercentVolumeParam& operator= (float gain)
    {
        VolumeParameter::operator= (gain);
        return *this;
    }

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getSavedText() const override;
};

/** A float host parameter in hertz, skewed so that the centre frequency sits in the middle. Its text
    is whole hertz below 1000 ("440 Hz") and kilohertz with two decimals from 1000 on
    ("1.00 kHz"); typed text with a "k" ("2.5k", "2.50 kHz") is read as kilohertz. It is saved
    with as many decimals as it takes to load back the same value. */
class FreqParameter : public juce::AudioParameterFloat,
                      public Serializing::ExactText
{
public:
    FreqParameter (const juce::ParameterID& parameterID,
                   const juce::String& name,
                   float minHz,
                   float maxHz,
                   float centreHz,
                   float defaultHz);

    /** Sets a frequency, notifying the host. */
    FreqParameter& operator= (float hertz)
    {
        juce::AudioParameterFloat::operator= (hertz);
        return *this;
    }

    static juce::String frequencyToText (float hertz);
    static float textToFrequency (const juce::String& text);

    /** The display text when it loads back as the current value, else the hertz with as many
        decimals as that takes. */
    juce::String getSavedText() const override;
    /** The frequency's bits. */
    std::optional<uint64_t> getSavedKey() const override;
};

/** An integer host parameter over a range of notes (0..127 for the pads), shown as a note name
    ("C4" is note 60, "C-1" note 0), that can also hold no note at all (-1, any note below the
    range): a pad without a note answers none. The host sees the range; no note reads as its
    bottom there, and a value from the host always names a note. No note is saved as "None" and
    loads back as no note, and a parameter whose default is no note resets to no note. */
class NoteParameter : public juce::RangedAudioParameter,
                      public Serializing::ExactText
{
public:
    /** The value and the default start at `defaultNote` (-1: no note). */
    NoteParameter (const juce::ParameterID& parameterID,
                   const juce::String& name,
                   int minNote = 0,
                   int maxNote = 127,
                   int defaultNote = -1);

    /** Any thread: the note, or -1 for no note. */
    int get() const noexcept { return note.load(); }
    operator int() const noexcept { return get(); }

    /** Sets a note (below the range: no note), notifying the host when the value it sees changes. */
    NoteParameter& operator= (int newNote);

    /** Message thread: sets the default note and the value to `note`, notifying the host. */
    void setDefaultNote (int newDefault);
    int getDefaultNote() const noexcept { return defaultNote.load(); }

    /** Sets the default note (or no note), telling no one. */
    void resetToDefault();

    juce::Range<int> getRange() const noexcept { return { (int) range.start, (int) range.end }; }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getCurrentValueAsText() const override;

    juce::String getSavedText() const override;
    /** The note (-1 for none). */
    std::optional<uint64_t> getSavedKey() const override;
    bool loadSavedText (const juce::String& text) override;

    /** The name of a MIDI note ("Db4" for 61); empty above 127. */
    static juce::String noteToText (int note);

    /** The text of no note. */
    static constexpr const char* noNoteText = "None";

private:
    int toNote (float normalised) const;

    const juce::NormalisableRange<float> range;
    std::atomic<int> note;
    std::atomic<int> defaultNote;
};

/** The MIDI note a typed note name names ("C4" 60, "Db4" or "C#4" 61, "C-1" 0), not limited;
    letters default to C and the octave to 0. */
int noteNameToNote (const juce::String& text);

/** noteNameToNote as a normalised value of the note range 0..127 (limited to 0..1). */
float noteNameToNumber (const juce::String& text);
} // namespace Kelvra::Audio
