/*
 * Converts between the values of host parameters, the text a user sees or types, and the text that
 * is saved. Free functions do the decibel, range and note name arithmetic, and the parameter
 * classes build on them. Saving a volume or frequency first tries the display text, then searches
 * for a more precise one, testing each candidate by simulating a load; if none comes back exactly,
 * the display text is saved after all. Notes need no search, but carry an extra state, no note,
 * stored as -1 beside the range the host sees.
 */
#include "plugin/AudioParameters.h"

#include "plugin/Parameter.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace Kelvra::Audio
{
namespace
{
    // log2(10) / 20, which turns 10 to the power dB / 20 into a single exp2: -6.02 dB gives
    // exp2(-0.9999), about 0.5.
    constexpr float log2Of10Over20 = 0.1660964f;
    constexpr float lnHalf = -0.6931472f;
    constexpr float silenceDb = -100.0f;

    // Rounds down where C++ division rounds towards zero: -1 / 12 is 0 with remainder -1, so the
    // result is -1. The divisor must be positive.
    int floorDiv (int value, int divisor)
    {
        const auto quotient = value / divisor;
        return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
    }
} // namespace

float decibelsToGain (float decibels)
{
    return decibels > silenceDb ? std::exp2 (decibels * log2Of10Over20) : 0.0f;
}

float gainToDecibels (float gain)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative gains.
    if (! (gain > 0.0f))
        return silenceDb;

    return juce::jmax (silenceDb, 20.0f * std::log10 (gain));
}

// JUCE raises the proportion of the range to the power of the skew, so the skew solves p^skew =
// 0.5 for the centre's proportion p. For 0 to 4 with centre 1, p is 0.25 and the skew 0.5.
juce::NormalisableRange<float> makeCentredRange (float start, float end, float centre)
{
    const auto low = juce::jmin (start, end);
    const auto high = juce::jmax (start, end);
    auto skew = 1.0f;

    // A centre on or beyond an end would mean the logarithm of zero or a negative number, or a
    // division by zero; the range then stays linear.
    if (low < centre && centre < high)
        skew = lnHalf / std::log ((centre - low) / (high - low));

    return { low, high, 0.0f, skew };
}

//==============================================================================
VolumeParameter::VolumeParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  float minDb,
                                  float maxDb,
                                  float centreDb,
                                  float defaultDb)
    : juce::AudioParameterFloat (parameterID,
                                 parameterName,
                                 makeCentredRange (decibelsToGain (minDb), decibelsToGain (maxDb), decibelsToGain (centreDb)),
                                 decibelsToGain (defaultDb),
                                 juce::AudioParameterFloatAttributes()
                                     .withStringFromValueFunction ([] (float gain, int) { return gainToText (gain); })
                                     .withValueFromStringFunction ([] (const juce::String& text) { return textToGain (text); }))
{
}

juce::String VolumeParameter::gainToText (float gain)
{
    return juce::String (gainToDecibels (gain), 2) + " dB";
}

float VolumeParameter::textToGain (const juce::String& text)
{
    // In double precision, so that a saved text with enough decimals names exactly one gain.
    const auto decibels = text.getDoubleValue();
    // Silence is shown as "-100.00 dB", and this comparison turns that text back into a gain of
    // exactly 0.
    return decibels > (double) silenceDb ? (float) std::pow (10.0, decibels / 20.0) : 0.0f;
}

namespace
{
    /** Whether loading `text` into the parameter would give it exactly the value it has now. */
    bool loadsBackExactly (const juce::RangedAudioParameter& parameter, const juce::String& text)
    {
        // The trip to the plain value and back applies the rounding a load would, since JUCE's
        // float parameter stores the plain value and not the normalised one.
        const auto loaded = parameter.convertTo0to1 (parameter.convertFrom0to1 (parameter.getValueForText (text)));
        return loaded == parameter.getValue();
    }

    /** A text that loads back as the parameter's value, made by `makeText` (number, decimals)
        from a number near `number`: the number itself with `firstDecimals` to `lastDecimals`
        decimals, then the floats next to it on either side (up to 16 steps) with `lastDecimals`.
        Loading does not keep every float as it is, so a neighbour may be the one that lands on
        the value. Empty when none does. */
    template <typename MakeText>
    juce::String findExactText (const juce::RangedAudioParameter& parameter, float number, int firstDecimals, int lastDecimals, MakeText&& makeText)
    {
        // Fewest decimals first, so the first match is also the shortest text of this number that
        // works.
        for (int decimals = firstDecimals; decimals <= lastDecimals; ++decimals)
        {
            const auto text = makeText ((double) number, decimals);

            if (loadsBackExactly (parameter, text))
                return text;
        }

        // Both walks start at the number itself and move one representable float further out per
        // step, so nearer neighbours are tried first.
        auto below = number;
        auto above = number;

        for (int step = 1; step <= 16; ++step)
        {
            below = std::nextafter (below, -std::numeric_limits<float>::infinity());
            above = std::nextafter (above, std::numeric_limits<float>::infinity());

            for (const auto candidate : { below, above })
            {
                const auto text = makeText ((double) candidate, lastDecimals);

                if (loadsBackExactly (parameter, text))
                    return text;
            }
        }

        return {};
    }

    /** The display text of the parameter's current value. */
    juce::String displayTextOf (const juce::AudioProcessorParameter& parameter)
    {
        // The call is virtual, so a percent volume yields its percentage here and not decibels.
        return parameter.getText (parameter.getValue(), 500);
    }

    juce::String findExactDecibelText (const VolumeParameter& parameter)
    {
        const auto gain = parameter.get();

        // Zero has no logarithm; the empty result sends the caller back to the display text.
        if (! (gain > 0.0f))
            return {};

        // Starts at three decimals because VolumeParameter has already tried two in its display
        // text. The logarithm is taken in double precision to give the later decimals meaning.
        return findExactText (parameter, gain, 3, 12, [] (double g, int decimals) { return juce::String (20.0 * std::log10 (g), decimals) + " dB"; });
    }
} // namespace

// A gain of 0.5 shows as "-6.02 dB", which reads back as about 0.50003, so the search has to go on
// to a text such as "-6.0206 dB".
juce::String VolumeParameter::getSavedText() const
{
    const auto display = displayTextOf (*this);

    if (loadsBackExactly (*this, display))
        return display;

    const auto exact = findExactDecibelText (*this);
    return exact.isNotEmpty() ? exact : display;
}

std::optional<uint64_t> VolumeParameter::getSavedKey() const
{
    return Serializing::keyOf (get());
}

//==============================================================================
juce::String PercentVolumeParam::getText (float normalisedValue, int) const
{
    return juce::String (juce::roundToInt (normalisedValue * 100.0f)) + "%";
}

juce::String PercentVolumeParam::getSavedText() const
{
    const auto display = displayTextOf (*this);

    if (loadsBackExactly (*this, display))
        return display;

    // JUCE declares getValue private in AudioParameterFloat, so it is called through the public
    // base class.
    const auto normalised = static_cast<const juce::AudioProcessorParameter&> (*this).getValue();
    // The search runs over the normalised position, not the gain, and starts at one decimal
    // because the display text was the whole percentage.
    auto exact = findExactText (*this, normalised, 1, 10, [] (double n, int decimals) { return juce::String (n * 100.0, decimals) + "%"; });

    // Decibels work as a last resort because getValueForText recognises "dB" and takes its other
    // branch.
    if (exact.isEmpty())
        exact = findExactDecibelText (*this);

    return exact.isNotEmpty() ? exact : display;
}

float PercentVolumeParam::getValueForText (const juce::String& text) const
{
    // A decibel text names a gain: find where that gain sits in the range.
    if (text.containsIgnoreCase ("db"))
        return getNormalisableRange().convertTo0to1 (textToGain (text));

    // "79%" gives 0.79, "150" is limited to 1, and text without a number gives 0.
    return (float) (juce::jlimit (0.0, 100.0, text.getDoubleValue()) * 0.01);
}

//==============================================================================
FreqParameter::FreqParameter (const juce::ParameterID& parameterID,
                              const juce::String& parameterName,
                              float minHz,
                              float maxHz,
                              float centreHz,
                              float defaultHz)
    : juce::AudioParameterFloat (parameterID,
                                 parameterName,
                                 makeCentredRange (minHz, maxHz, centreHz),
                                 defaultHz,
                                 juce::AudioParameterFloatAttributes()
                                     .withStringFromValueFunction ([] (float hertz, int) { return frequencyToText (hertz); })
                                     .withValueFromStringFunction ([] (const juce::String& text) { return textToFrequency (text); }))
{
}

// A value of 999.995 reaches 1000 with the allowance and so shows as "1.00 kHz", never as "1000
// Hz".
juce::String FreqParameter::frequencyToText (float hertz)
{
    // A value read back from its own text can land a float's hair below the whole number that
    // text showed; without this allowance every save and load would lose one hertz.
    const auto wholeHertz = Parameters::truncateToInt (hertz + 0.01f);

    // What would show as 1000 Hz or more shows in kilohertz.
    if (hertz >= 1000.0f || wholeHertz >= 1000)
        return juce::String (hertz * 0.001f, 2) + " kHz";

    return juce::String (wholeHertz) + " Hz";
}

juce::String FreqParameter::getSavedText() const
{
    const auto display = displayTextOf (*this);

    if (loadsBackExactly (*this, display))
        return display;

    // The exact text stays in hertz at any size, as a "k" would make textToFrequency multiply by
    // 1000. 1234.5 shows as "1.23 kHz", which reads back as 1230, so "1234.5 Hz" is tried.
    const auto exact = findExactText (*this, get(), 1, 9, [] (double hertz, int decimals) { return juce::String (hertz, decimals) + " Hz"; });
    return exact.isNotEmpty() ? exact : display;
}

std::optional<uint64_t> FreqParameter::getSavedKey() const
{
    return Serializing::keyOf (get());
}

float FreqParameter::textToFrequency (const juce::String& text)
{
    const auto number = Parameters::parseLeadingNumber (text);
    return text.containsIgnoreCase ("k") ? number * 1000.0f : number;
}

//==============================================================================
NoteParameter::NoteParameter (const juce::ParameterID& parameterID,
                              const juce::String& parameterName,
                              int minNote,
                              int maxNote,
                              int defaultNoteToUse)
    : juce::RangedAudioParameter (parameterID, parameterName),
      range ((float) juce::jmin (minNote, maxNote), (float) juce::jmax (minNote, maxNote), 1.0f),
      note (defaultNoteToUse < juce::jmin (minNote, maxNote) ? -1 : juce::jlimit (juce::jmin (minNote, maxNote), juce::jmax (minNote, maxNote), defaultNoteToUse)),
      defaultNote (note.load())
{
}

// Over 0 to 127, 0.47 gives 59.69 and so note 60. The result lies within the range, so this path
// cannot produce no note when the range starts at 0.
int NoteParameter::toNote (float normalised) const
{
    return juce::roundToInt (convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

NoteParameter& NoteParameter::operator= (int newNote)
{
    const auto limited = newNote < (int) range.start ? -1 : juce::jmin (newNote, (int) range.end);

    // The exchange stores and compares in one atomic step, so setting the note already held sends
    // nothing.
    if (note.exchange (limited) != limited)
    {
        // The host sees no note as the bottom of the range: tell it the value it sees now.
        const auto seen = getValue();
        // Only the listeners are told. JUCE's setValueNotifyingHost would also call setValue,
        // which would overwrite a stored -1 with the bottom note.
        sendValueChangedMessageToListeners (seen);
    }

    return *this;
}

void NoteParameter::setDefaultNote (int newDefault)
{
    // The default is stored before the value, so a listener called by the assignment already reads
    // the new default.
    defaultNote = newDefault < (int) range.start ? -1 : juce::jmin (newDefault, (int) range.end);
    *this = defaultNote.load();
}

void NoteParameter::resetToDefault()
{
    note = defaultNote.load();
}

float NoteParameter::getValue() const
{
    // Lifts -1 to the bottom of the range before converting: over 0 to 127, no note and note 0
    // both read as 0, and note 60 as about 0.472.
    return convertTo0to1 ((float) juce::jmax ((int) range.start, note.load()));
}

void NoteParameter::setValue (float newValue)
{
    note = toNote (newValue);
}

float NoteParameter::getDefaultValue() const
{
    return convertTo0to1 ((float) juce::jmax ((int) range.start, defaultNote.load()));
}

int NoteParameter::getNumSteps() const
{
    return (int) (range.end - range.start) + 1;
}

juce::String NoteParameter::getText (float normalisedValue, int) const
{
    // The same rounding the parameter stores with, so the text names the note it holds.
    return noteToText (toNote (normalisedValue));
}

float NoteParameter::getValueForText (const juce::String& text) const
{
    // The parsed note is unlimited, so it is clamped before converting: "C12" parses as 156 and
    // becomes 127.
    return convertTo0to1 (juce::jlimit (range.start, range.end, static_cast<float> (noteNameToNote (text))));
}

juce::String NoteParameter::getCurrentValueAsText() const
{
    // Going through getText would name the bottom note when there is none, since the normalised
    // value cannot tell the two apart.
    return getSavedText();
}

juce::String NoteParameter::getSavedText() const
{
    const auto current = get();
    return current < 0 ? juce::String (noNoteText) : noteToText (current);
}

std::optional<uint64_t> NoteParameter::getSavedKey() const
{
    // -1 becomes the largest 64-bit value, which no note shares.
    return (uint64_t) (int64_t) get();
}

bool NoteParameter::loadSavedText (const juce::String& text)
{
    // This text has to be caught before ordinary parsing, where the "e" in "None" would make it
    // note 16. Returning false leaves the note untouched.
    if (! text.trim().equalsIgnoreCase (noNoteText))
        return false;

    note = -1;
    return true;
}

juce::String NoteParameter::noteToText (int note)
{
    static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    if (note > 127)
        return {};

    // Note 61 gives octave 5 and index 1, hence "Db4". Rounding down keeps the index within 0 to
    // 11 for negative notes too.
    const auto octave = floorDiv (note, 12);
    return juce::String (names[note - octave * 12]) + juce::String (octave - 1);
}

//==============================================================================
int noteNameToNote (const juce::String& text)
{
    // The octave is the first run of digits, negative when a minus sign comes right before it.
    const auto bytes = text.toStdString();
    auto octave = 0;
    auto position = bytes.find_first_of ("0123456789");

    if (position != std::string::npos)
    {
        const auto negative = position > 0 && bytes[position - 1] == '-';

        // The limit stops the octave at 999999 at most, so the multiplication by 12 below cannot
        // overflow. The cast is needed because isdigit is undefined for negative char values.
        for (; position < bytes.size() && std::isdigit (static_cast<unsigned char> (bytes[position])) && octave < 100000; ++position)
            octave = octave * 10 + (bytes[position] - '0');

        if (negative)
            octave = -octave;
    }

    // Only the order of the letters kept matters: the first is the note and the second its
    // accidental, so "Bb" is B lowered to 10, not two notes.
    const auto letters = text.toLowerCase().retainCharacters ("abcdefg#");
    auto base = 0;

    if (letters.isNotEmpty())
    {
        // Semitones above C, indexed from "a".
        static const int bases[] = { 9, 11, 0, 2, 4, 5, 7 };
        const auto first = letters[0];

        if (first != '#')
            base = bases[first - 'a'];

        if (letters.length() > 1)
        {
            if (letters[1] == 'b')
                base -= 1;
            else if (letters[1] == '#')
                base += 1;
        }
    }

    // Octave -1 starts at note 0, hence the extra 12: "C4" is 0 + 48 + 12 = 60.
    return base + 12 * octave + 12;
}

float noteNameToNumber (const juce::String& text)
{
    // The factor is 1 / 127, so "C4" gives about 0.472; notes outside 0 to 127 end at 0 or 1.
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (noteNameToNote (text)) * 0.007874016f);
}
} // namespace Kelvra::Audio
