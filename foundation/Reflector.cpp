/*
 * Turns named fields into tagged values when saving and back when loading, with the rules for
 * reading a value of another kind. Each Reflector::value overload asks isLoading() once: a saver
 * gets the field through setValue, a loader is asked with getValue and the stored kind decides the
 * conversion. A false result while loading means the field was left untouched. Integer and bool
 * fields share readInt, float goes through double, and text numbers go through parsers that do not
 * use the C locale. The base class supplies do-nothing defaults, so a concrete saver or loader
 * overrides just its own half.
 */
#include "foundation/Reflector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Kelvra
{
//==============================================================================
ReflectorBase::Value ReflectorBase::Value::fromBool (bool b)
{
    // In each factory only the member matching `kind` is filled; the others keep their defaults,
    // so a reader must look at `kind` before it takes a member.
    Value v;
    v.kind = boolKind;
    v.boolValue = b;
    return v;
}

ReflectorBase::Value ReflectorBase::Value::fromInt (int64_t i)
{
    Value v;
    v.kind = intKind;
    v.intValue = i;
    return v;
}

ReflectorBase::Value ReflectorBase::Value::fromDouble (double d)
{
    Value v;
    v.kind = doubleKind;
    v.doubleValue = d;
    return v;
}

ReflectorBase::Value ReflectorBase::Value::fromText (std::string utf8)
{
    Value v;
    v.kind = textKind;
    v.text = std::move (utf8);
    return v;
}

juce::String ReflectorBase::Value::toString() const
{
    switch (kind)
    {
        case boolKind:
            return boolValue ? "1" : "0";
        case intKind:
            return juce::String (intValue);
        case doubleKind:
        {
            char buffer[64] {};
            // Without a precision to_chars writes the shortest digits that read back as the same
            // double (0.1 gives "0.1"), whatever the locale. It adds no terminator, so the length
            // comes from `result.ptr`.
            const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, doubleValue);
            return juce::String (buffer, (size_t) (result.ptr - buffer));
        }
        case textKind:
            // The length is in bytes, not characters, because `text` is UTF-8.
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        case noneKind:
            break;
    }

    return {};
}

//==============================================================================
Reflector* ReflectorBase::getChild (const std::string&) { return nullptr; }
Reflector* ReflectorBase::getChildAt (int) { return nullptr; }
// A reflector with no notion of arrays treats a list element as an ordinary named child.
Reflector* ReflectorBase::getArrayChild (const std::string& name) { return getChild (name); }
void ReflectorBase::setValue (const std::string&, const Value&) {}

void ReflectorBase::setParameterValue (const std::string& name, const juce::AudioProcessorParameter& parameter)
{
    // ExactText is unrelated to the parameter class, so this is a cross-cast at run time; null
    // means the parameter offers no exact text and its display text, at most 500 characters, is
    // saved.
    const auto* exact = dynamic_cast<const Serializing::ExactText*> (&parameter);
    setValue (name, Value::fromText (exact != nullptr ? exact->getSavedText() : parameter.getText (parameter.getValue(), 500)));
}

std::optional<uint64_t> Serializing::getSavedKeyOf (const juce::AudioProcessorParameter& parameter)
{
    // An ExactText parameter without a key gives none here rather than falling through to the
    // value's bits, since its saved text need not follow from the value alone.
    if (const auto* exact = dynamic_cast<const ExactText*> (&parameter))
        return exact->getSavedKey();

    // Saved as the display text of its value: the value tells every such text apart.
    return keyOf (parameter.getValue());
}

uint64_t Serializing::keyOf (float value) noexcept
{
    uint32_t bits;
    // Copying the bytes avoids reading a float through an integer pointer, which is undefined.
    // Bits differ where values compare equal: 0.0f and -0.0f give different keys.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

ReflectorBase::Value ReflectorBase::getValue (const std::string&) { return Value::none(); }
std::string ReflectorBase::getChildName (int) { return {}; }
int ReflectorBase::getNumChildren() { return 0; }
// True by default, so a loader that overrides neither this nor getNumChildren() reads as an empty
// list, and ChildContainerSerializer then empties a resizable container.
bool ReflectorBase::isListNode() { return true; }

//==============================================================================
namespace Serializing
{
    namespace
    {
        // A fixed set of characters, unlike isspace, which follows the C locale and is undefined
        // for negative char values such as UTF-8 bytes can have.
        bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

        const char* skipBlanks (const char* p, const char* end)
        {
            while (p < end && isBlank (*p))
                ++p;

            return p;
        }
    } // namespace

    int parseInteger (const std::string& text)
    {
        const auto* p = skipBlanks (text.data(), text.data() + text.size());
        const auto* end = text.data() + text.size();
        bool negative = false;

        // One sign at most is consumed: in "+-5" the minus is then no digit, and the result is 0.
        if (p < end && (*p == '+' || *p == '-'))
            negative = (*p++ == '-');

        if (p == end || *p < '0' || *p > '9')
            return 0;

        int64_t magnitude = 0;

        for (; p < end && *p >= '0' && *p <= '9'; ++p)
        {
            magnitude = magnitude * 10 + (*p - '0');

            // Testing after each digit keeps the 64-bit product from overflowing however long the
            // text is. One more than the maximum is let through so that "-2147483648" can be read.
            if (magnitude > (int64_t) std::numeric_limits<int32_t>::max() + 1)
                return 0;
        }

        const auto result = negative ? -magnitude : magnitude;

        // Refuses the one magnitude the loop let through when it has no minus sign: "2147483648"
        // gives 0.
        if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
            return 0;

        return (int) result;
    }

    double parseNumber (const std::string& text)
    {
        const auto* end = text.data() + text.size();
        const auto* p = skipBlanks (text.data(), end);

        // from_chars takes a minus sign but no plus sign.
        if (p + 1 < end && *p == '+' && *(p + 1) != '-' && *(p + 1) != '+')
            ++p;

        double result = 0.0;
        const auto parsed = std::from_chars (p, end, result, std::chars_format::general);

        // from_chars accepts "inf" and "nan" without an error, so the finite test is needed beside
        // the error code. "-0.5e1 dB" gives -5, the rest being ignored.
        if (parsed.ec != std::errc() || ! std::isfinite (result))
            return 0.0;

        return result;
    }

    void reflectValue (int& number, Reflector& r) { r.value ("value", number); }

    void reflect (juce::File& file, Reflector& r)
    {
        if (! r.isLoading())
        {
            r.setValue ("path", Reflector::Value::fromText (file.getFullPathName()));
            return;
        }

        // Unlike the value overloads, a missing or non-text path does not keep the old file: it
        // becomes an empty path and so the empty file.
        const auto stored = r.getValue ("path");
        const auto path = stored.kind == Reflector::Value::textKind ? stored.toString() : juce::String();
        file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
} // namespace Serializing

//==============================================================================
namespace
{
    int clampToInt (int64_t number)
    {
        return (int) juce::jlimit<int64_t> (std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), number);
    }

    /** A double read into an integer field: toward zero, clamped; NaN gives nothing. */
    bool doubleToInt (double number, int& out)
    {
        if (std::isnan (number))
            return false;

        // The limits are tested before the cast because converting an out-of-range double to int
        // is undefined. 3e9 gives 2147483647 and -2.7 gives -2.
        if (number <= (double) std::numeric_limits<int32_t>::min())
            out = std::numeric_limits<int32_t>::min();
        else if (number >= (double) std::numeric_limits<int32_t>::max())
            out = std::numeric_limits<int32_t>::max();
        else
            out = (int) number;

        return true;
    }

    /** A stored value read into an integer field; false when it gives nothing. */
    bool readInt (const ReflectorBase::Value& stored, int& field)
    {
        using Value = ReflectorBase::Value;

        switch (stored.kind)
        {
            case Value::intKind:
                // A stored number clamps, while text outside the range gives 0: 3000000000 is read
                // as 2147483647, but "3000000000" as 0.
                field = clampToInt (stored.intValue);
                return true;
            case Value::textKind:
                field = Serializing::parseInteger (stored.text);
                return true;
            case Value::boolKind:
                field = stored.boolValue ? 1 : 0;
                return true;
            case Value::doubleKind:
                return doubleToInt (stored.doubleValue, field);
            case Value::noneKind:
                break;
        }

        return false;
    }
} // namespace

bool Reflector::value (const std::string& name, juce::String& field)
{
    if (! isLoading())
    {
        setValue (name, Value::fromText (field));
        return true;
    }

    const auto stored = getValue (name);

    if (stored.kind != Value::textKind)
        return false;

    field = stored.toString();
    return true;
}

bool Reflector::value (const std::string& name, int& field)
{
    if (! isLoading())
    {
        setValue (name, Value::fromInt (field));
        return true;
    }

    return readInt (getValue (name), field);
}

bool Reflector::value (const std::string& name, bool& field)
{
    if (! isLoading())
    {
        setValue (name, Value::fromBool (field));
        return true;
    }

    const auto stored = getValue (name);

    if (stored.kind == Value::boolKind)
    {
        field = stored.boolValue;
        return true;
    }

    // Other kinds pass through the integer rules, so a stored 0.5 truncates to 0 and reads as
    // false, as do -1 and the text "true", which has no digits.
    int number = 0;

    if (! readInt (stored, number))
        return false;

    field = number > 0;
    return true;
}

bool Reflector::value (const std::string& name, double& field)
{
    if (! isLoading())
    {
        setValue (name, Value::fromDouble (field));
        return true;
    }

    const auto stored = getValue (name);

    switch (stored.kind)
    {
        case Value::doubleKind:
            field = stored.doubleValue;
            return true;
        case Value::textKind:
            field = Serializing::parseNumber (stored.text);
            return true;
        case Value::intKind:
            // Integers beyond 2^53 in magnitude may round here.
            field = (double) stored.intValue;
            return true;
        case Value::boolKind:
            field = stored.boolValue ? 1.0 : 0.0;
            return true;
        case Value::noneKind:
            break;
    }

    return false;
}

bool Reflector::value (const std::string& name, float& field)
{
    // Starts from the field because the same call also saves; widening is exact, so a finite field
    // comes back unchanged after a save.
    auto wide = (double) field;

    if (! value (name, wide))
        return false;

    // A double beyond the float's range would narrow to an infinity.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    field = (float) juce::jlimit (-largest, largest, wide);
    return true;
}

bool Reflector::value (const std::string& name, Version& field)
{
    if (! isLoading())
    {
        setValue (name, Value::fromText (field.toString()));
        return true;
    }

    const auto stored = getValue (name);

    if (stored.kind != Value::textKind)
        return false;

    field = Version::fromString (stored.toString());
    return true;
}

bool Reflector::value (const std::string& name, juce::AudioProcessorParameter& parameter)
{
    if (! isLoading())
    {
        setParameterValue (name, parameter);
        return true;
    }

    const auto stored = getValue (name);

    // Any kind but none is accepted, since toString() makes text of it: a stored integer 3 reaches
    // the parameter's parser as "3".
    if (stored.isNone())
        return false;

    // The exact text is tried first, as the display parser might round it; when loadSavedText
    // declines, the ordinary text parser below gets the same text.
    if (auto* exact = dynamic_cast<Serializing::ExactText*> (&parameter))
        if (exact->loadSavedText (stored.toString()))
            return true;

    // A text that reads as no number ("nan", "inf") leaves the parameter as it is.
    const auto normalised = parameter.getValueForText (stored.toString());

    if (! std::isfinite (normalised))
        return false;

    parameter.setValue (normalised);
    return true;
}
} // namespace Kelvra
