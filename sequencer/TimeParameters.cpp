/*
 * Converts the tempo, the swing and a bar's signature between normalised values, plain numbers and
 * text. Tempo edits by value or by text both end in setBpm, and NaN leaves the tempo alone. Bar
 * edits write into the bar through a reference, then run a callback that reaches barChanged, which
 * reports the old and new signature.
 */
#include "sequencer/TimeParameters.h"

#include "foundation/Reflector.h"

#include <cmath>

namespace Kelvra::Sequencer
{
float BPMParameter::getValue() const
{
    // setBpm stores a tempo unchecked; below 1 the base would be negative and pow would give NaN,
    // so it is limited first.
    const auto proportion = juce::jlimit (0.0, 1.0, ((double) getBpm() - minimum) / (maximum - minimum));
    return (float) std::pow (proportion, (double) skew);
}

void BPMParameter::setValueNotifying (float normalised)
{
    if (std::isnan (normalised))
        return;

    const auto x = juce::jlimit (0.0, 1.0, (double) normalised);
    // Inverse of getValue: 0.5 becomes 0.5^2.744 = 0.149 of the range, which is 150 BPM.
    setBpm ((float) (minimum + (maximum - minimum) * std::pow (x, 1.0 / (double) skew)));
}

juce::String BPMParameter::getText() const
{
    return juce::String (Parameters::truncateToInt (getBpm()));
}

void BPMParameter::setText (const juce::String& text)
{
    const auto v = (double) Parameters::parseLeadingNumber (text);

    if (std::isnan (v))
        return;

    // Steps are counted from the minimum and the limit comes last, so 2000 ends at 999.
    const auto snapped = minimum + (double) interval * std::floor ((v - minimum) / (double) interval + 0.5);
    setBpm ((float) juce::jlimit ((double) minimum, (double) maximum, snapped));
}

float BPMParameter::getDefaultValue() const
{
    return 0.43078282f;
}

juce::String BPMParameter::toSavedText (float tempo)
{
    auto text = juce::String ((double) tempo, 4);

    // Without a point the zeros belong to the number: 120.0000 may become 120, but 120 must not
    // become 12.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

void BPMParameter::reflect (Reflector& r)
{
    if (r.isLoading())
        Parameter::reflect (r);
    else
        r.setValue ("value", Reflector::Value::fromText (toSavedText (getBpm())));
}

//==============================================================================
juce::String SwingParam::getText (float normalised, int) const
{
    return juce::String ((int) convertFrom0to1 (normalised)) + "%";
}

float SwingParam::getValueForText (const juce::String& text) const
{
    const auto& plainRange = getNormalisableRange();
    const auto v = Parameters::parseLeadingNumber (text);

    // "-50%" gives 0.375; text without a number counts as 0% and gives 0.5.
    return convertTo0to1 (std::isnan (v) ? 0.0f : juce::jlimit (plainRange.start, plainRange.end, v));
}

namespace Modifiers
{
    void MusicalTimeParam::writeInt (int value)
    {
        value = wrapToRange (value);

        if (value == target)
            return;

        target = value;

        if (onChange)
            onChange();
    }

    float NumParam::getDefaultValue() const
    {
        return getRange().convertTo0to1 (4.0f);
    }

    namespace
    {
        constexpr int32_t denominators[] = { 16, 8, 4, 2 };
    }

    float DenumParam::getValue() const
    {
        for (int i = 0; i < 4; ++i)
            if (denominators[i] == target)
                return (float) i / 3.0f;

        return 0.0f;
    }

    void DenumParam::setValueNotifying (float normalised)
    {
        if (std::isnan (normalised))
            return;

        // 0.75 gives 2.25, so index 2 and denominator 4. Limiting before the cast keeps huge
        // values from overflowing the int.
        const auto index = juce::jlimit (0, 3, (int) (juce::jlimit (0.0f, 1.0f, normalised) * 3.0f));
        const auto value = denominators[index];

        if (value == target)
            return;

        target = value;

        if (onChange)
            onChange();
    }

    namespace
    {
        /** Runs after a numerator or denominator was stored in `bar`: tells the bar list, then
            reports the change from `saved` to the new value, which becomes the saved one. */
        void barChanged (MusicalTime& time, Bar& bar, Bar& saved)
        {
            time.signatureChanged.broadcast();
            time.barsChanged.broadcast();

            int index = -1;

            for (size_t i = 0; i < time.bars.size(); ++i)
            {
                // Compared by address, because several bars can hold the same signature; without a
                // match the index stays -1.
                if (&time.bars[i] == &bar)
                {
                    index = (int) i;
                    break;
                }
            }

            if (time.onBarChange)
                time.onBarChange (index, saved, bar);

            // Updated after the callback, so going from 4/4 to 3/4 to 3/8 reports 4/4, then 3/4,
            // as the old value.
            saved = bar;
        }
    } // namespace

    BarParams::BarParams (MusicalTime& time, Bar& bar)
    {
        // Both parameters share this copy; with one each, a denominator edit could report an
        // outdated numerator.
        auto saved = std::make_shared<Bar> (bar);
        auto onChange = [&time, &bar, saved] { barChanged (time, bar, *saved); };

        num = std::make_unique<NumParam> (bar.num, onChange);
        denum = std::make_unique<DenumParam> (bar.denum, onChange);
    }
} // namespace Modifiers
} // namespace Kelvra::Sequencer
