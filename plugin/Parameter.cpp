/*
 * Supplies the default behaviour of a control's parameter and the kinds that store integers,
 * booleans and percentages. The default setters for numbers, booleans and text all end in
 * setValueNotifying, so a kind can override that one method and inherit the rest. IntLike turns
 * this round: its writes meet in setInt and writeInt, and its normalised value is derived from the
 * integer. NaN and infinities are rejected before anything is stored, leaving the old value in
 * place.
 */
#include "plugin/Parameter.h"

#include "foundation/Reflector.h"

#include <cmath>

namespace Kelvra::Parameters
{
juce::String formatPlainValue (float plain)
{
    return juce::String (static_cast<double> (plain));
}

float parseLeadingNumber (const juce::String& text)
{
    return static_cast<float> (text.getDoubleValue());
}

int truncateToInt (double value)
{
    // NaN has to be caught first, since limiting does not remove it and converting it to int is
    // undefined.
    if (std::isnan (value))
        return 0;

    // Limiting comes before the cast because an out-of-range conversion is undefined too. 2.9
    // gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
    return static_cast<int> (juce::jlimit (static_cast<double> (INT_MIN), static_cast<double> (INT_MAX), std::trunc (value)));
}

//==============================================================================
void Parameter::setValue (float normalised) { setValueNotifying (normalised); }
void Parameter::setInt (int value) { setPlainValue (static_cast<float> (value)); }
// On an IntLike kind, true therefore selects the end of the range, not the integer 1.
void Parameter::setBool (bool value) { setValueNotifying (value ? 1.0f : 0.0f); }
void Parameter::setPlainValue (float plain) { setValue (plain); }

void Parameter::reflect (Reflector& r)
{
    if (! r.isLoading())
    {
        r.setValue ("value", Reflector::Value::fromText (getText()));
        return;
    }

    // A value stored as a number (a hand-edited file) is read as its text too.
    const auto stored = r.getValue ("value");

    // setText is virtual, so each kind reads back the format that its own getText wrote.
    if (! stored.isNone())
        setText (stored.toString());
}
juce::String Parameter::getName() const { return {}; }
juce::String Parameter::getTextForValue (float) const { return {}; }
juce::String Parameter::getText() const { return formatPlainValue (getPlainValue()); }
void Parameter::setText (const juce::String& text)
{
    if (const auto number = parseLeadingNumber (text); isStorable (number))
        setPlainValue (number);
}
MenuItems::Item Parameter::getMenuChoices() const { return MenuItems::Item::makeSubmenu ({}); }
float Parameter::getPlainValue() const { return getValue(); }
int Parameter::getInt() const { return truncateToInt (getPlainValue()); }
bool Parameter::getBool() const { return getValue() > 0.5f; }
int Parameter::getNumSteps() const { return continuous; }
float Parameter::getDefaultValue() const { return 0.0f; }

//==============================================================================
float IntLike::getValue() const
{
    return getRange().convertTo0to1 (static_cast<float> (readInt()));
}

void IntLike::setValueNotifying (float normalised)
{
    if (! isStorable (normalised))
        return;

    // The fraction is dropped, not rounded: in a range of 0 to 10, 0.37 becomes 3.7 and is stored
    // as 3.
    setInt (truncateToInt (getRange().convertFrom0to1 (normalised)));
}

void IntLike::setInt (int value) { writeInt (value); }
void IntLike::setPlainValue (float plain)
{
    if (isStorable (plain))
        setInt (truncateToInt (plain));
}
float IntLike::getPlainValue() const { return static_cast<float> (readInt()); }
juce::String IntLike::getText() const { return juce::String (readInt()); }

int IntLike::wrapToRange (int value) const
{
    const auto range = getRange();
    const auto low = truncateToInt (range.start);
    // A range whose end lies below its start collapses to the start, so low never exceeds high.
    const auto high = juce::jmax (low, truncateToInt (juce::jmax (range.end, range.start)));

    // This is a jump to the other end, not a modulo: in 0 to 7, both 8 and 20 give 0, and -1 gives
    // 7. Stepping one past an end therefore cycles.
    if (value > high)
        return low;

    if (value < low)
        return high;

    return value;
}

//==============================================================================
float BoolRef::getValue() const
{
    // Each constructor sets exactly one of the two pointers, so plain is valid whenever shared is
    // null.
    const auto on = shared != nullptr ? shared->get() : *plain;
    return on ? 1.0f : 0.0f;
}

void BoolRef::setValueNotifying (float normalised)
{
    if (! isStorable (normalised))
        return;

    const auto on = normalised > 0.5f;

    if (shared != nullptr)
        shared->exchange (on);
    else
        *plain = on;
}

//==============================================================================
void PercentParam::setValueNotifying (float normalised)
{
    // Snapping happens in plain units, then the result is converted back. With a range of 0 to 200
    // and an interval of 1, 0.503 becomes 100.6, snaps to 101 and is stored as 0.505.
    if (isStorable (normalised))
        value = range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised))));
}

float PercentParam::getPlainValue() const
{
    // The float is owned elsewhere and can be written without passing through the setter, so it is
    // snapped again on reading.
    return range.snapToLegalValue (range.convertFrom0to1 (value));
}

juce::String PercentParam::getText() const
{
    return formatPlainValue (getPlainValue()) + "%";
}

void PercentParam::setText (const juce::String& text)
{
    if (! isStorable (parseLeadingNumber (text)))
        return;

    // The number is taken in plain units and a trailing "%" is ignored: in a range of 0 to 200,
    // "45%" stores 0.225. Numbers outside the range end at its nearest limit.
    setValueNotifying (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (parseLeadingNumber (text))));
}
} // namespace Kelvra::Parameters
