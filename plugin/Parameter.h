#pragma once

#include "foundation/Atomic.h"
#include "plugin/MenuItems.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <cmath>
#include <functional>
#include <type_traits>

namespace Kelvra
{
class Reflector;
}

namespace Kelvra::Parameters
{
/** The one interface every control binds to: a normalised value in 0..1, a plain value in the
    parameter's own unit, integer and boolean views, text for display and typing, a menu of
    choices, a default, whether interface edits become undo steps, and a gesture bracket for
    drags. Each kind decides where its value lives. Message thread unless a kind says otherwise. */
class Parameter
{
public:
    virtual ~Parameter() = default;

    /** The normalised value. */
    virtual float getValue() const = 0;
    /** Stores a normalised value (by default the same as setValueNotifying). */
    virtual void setValue (float normalised);
    /** By default the plain value of `value`. */
    virtual void setInt (int value);
    /** 1.0 for true, 0.0 for false, through setValueNotifying. */
    virtual void setBool (bool value);
    /** By default plain and normalised values are the same. */
    virtual void setPlainValue (float plain);
    /** Saves the text of the current value under "value"; loading applies a stored text through
        setText and leaves the parameter as it is when there is none. */
    virtual void reflect (Reflector& r);
    /** Name used elsewhere as the name of the undo step an edit makes; empty by default. */
    virtual juce::String getName() const;
    /** The text of a normalised value; empty by default. */
    virtual juce::String getTextForValue (float normalised) const;
    /** The current value as text: by default the plain value with at most six significant digits. */
    virtual juce::String getText() const;
    /** By default sets the plain value to the number the text starts with (0 when none). */
    virtual void setText (const juce::String& text);
    /** Really stores a normalised value. */
    virtual void setValueNotifying (float normalised) = 0;
    /** A submenu of choices (empty by default), listed highest value first. */
    virtual MenuItems::Item getMenuChoices() const;
    /** By default the normalised value. */
    virtual float getPlainValue() const;
    /** The plain value truncated toward zero. */
    virtual int getInt() const;
    /** True when the normalised value is above 0.5 (0.5 itself is off). */
    virtual bool getBool() const;
    /** Whether edits made through the interface become undo steps. */
    virtual bool isUndoable() const = 0;
    /** The number of steps; the largest int means continuous. */
    virtual int getNumSteps() const;
    /** The normalised default; 0 by default. */
    virtual float getDefaultValue() const;
    virtual bool isInGesture() const = 0;
    virtual void beginGesture() = 0;
    virtual void endGesture() = 0;

    static constexpr int continuous = INT_MAX;
};

/** Text of a plain value as parameters show it by default: at most six significant digits,
    no trailing zeros (2.5, 100, 0.1, 1.23457e+06). */
juce::String formatPlainValue (float plain);

/** The decimal number a text starts with (leading spaces skipped, optional sign and exponent);
    0 when it starts with none. */
float parseLeadingNumber (const juce::String& text);

/** `value` as an int, truncated toward zero and limited to the int range (0 for NaN). */
int truncateToInt (double value);

/** False for NaN and the infinities: a parameter never stores such a value and keeps the one it
    has instead (a host, a hand-edited file or a typed "nan" can offer one). */
inline bool isStorable (double value) { return std::isfinite (value); }

/** A parameter kind with a gesture flag of its own: begin sets it, end clears it. */
template <typename Base = Parameter>
class WithOwnGesture : public Base
{
public:
    using Base::Base;

    bool isInGesture() const override { return inGesture; }
    void beginGesture() override { inGesture = true; }
    void endGesture() override { inGesture = false; }

private:
    bool inGesture = false;
};

//==============================================================================
/** An integer parameter within a range; every integer written outside the range wraps to the
    opposite end of it. */
class IntLike : public Parameter
{
public:
    float getValue() const override;
    void setValueNotifying (float normalised) override;
    void setInt (int value) override;
    void setPlainValue (float plain) override;
    float getPlainValue() const override;
    juce::String getText() const override;

    /** The integer range (returned by value). */
    virtual juce::NormalisableRange<float> getRange() const = 0;
    /** The stored integer. */
    virtual int readInt() const = 0;
    /** Stores an integer, brought into the range first. */
    virtual void writeInt (int value) = 0;

protected:
    /** Past the top gives the start, below the start gives the top, anything else itself. */
    int wrapToRange (int value) const;
};

//==============================================================================
/** A float value owned by the parameter itself. */
class Default : public WithOwnGesture<>
{
public:
    Default() = default;
    explicit Default (float initial) : value (initial) {}

    float getValue() const override { return value; }
    void setValueNotifying (float normalised) override
    {
        if (isStorable (normalised))
            value = normalised;
    }
    bool isUndoable() const override { return true; }

private:
    float value = 0.0f;
};

/** A bool value owned by the parameter itself. */
class DefaultBool : public WithOwnGesture<>
{
public:
    DefaultBool() = default;
    explicit DefaultBool (bool initial) : value (initial) {}

    float getValue() const override { return value ? 1.0f : 0.0f; }
    void setValueNotifying (float normalised) override
    {
        if (isStorable (normalised))
            value = normalised > 0.5f;
    }
    bool isUndoable() const override { return true; }

private:
    bool value = false;
};

/** The same kind, whose edits never become undo steps. */
template <typename Kind>
class Utility : public Kind
{
public:
    using Kind::Kind;

    bool isUndoable() const override { return false; }
};

/** A bool shared with the audio thread, inside a Kelvra::Atomic<bool> owned elsewhere. Writes are
    atomic exchanges; edits never become undo steps. */
class AtomicBool : public WithOwnGesture<>
{
public:
    explicit AtomicBool (Atomic<bool>& flag) : target (flag) {}

    float getValue() const override { return target.get() ? 1.0f : 0.0f; }
    void setValueNotifying (float normalised) override
    {
        if (isStorable (normalised))
            target.exchange (normalised > 0.5f);
    }
    bool isUndoable() const override { return false; }

private:
    Atomic<bool>& target;
};

/** A bool owned elsewhere. Over a plain bool it stores plainly; over a Kelvra::Atomic<bool> (read
    by the audio thread) every store is atomic. */
class BoolRef : public WithOwnGesture<>
{
public:
    explicit BoolRef (bool& target) : plain (&target) {}
    explicit BoolRef (Atomic<bool>& target) : shared (&target) {}

    float getValue() const override;
    void setValueNotifying (float normalised) override;
    bool isUndoable() const override { return true; }

private:
    bool* plain = nullptr;
    Atomic<bool>* shared = nullptr;
};

/** An integer owned elsewhere, within [rangeStart, rangeEnd]. */
template <typename IntType>
class IntRef : public WithOwnGesture<IntLike>
{
public:
    IntRef (IntType& value, float start, float end)
        : target (value), rangeStart (start), rangeEnd (end)
    {
    }

    juce::NormalisableRange<float> getRange() const override { return { rangeStart, rangeEnd }; }
    int readInt() const override { return static_cast<int> (target); }
    void writeInt (int value) override { target = static_cast<IntType> (wrapToRange (value)); }
    bool isUndoable() const override { return true; }

private:
    IntType& target;
    float rangeStart;
    float rangeEnd;
};

/** An integer owned by the parameter; subclasses give the range and whether edits are undoable. */
class DefaultInt : public WithOwnGesture<IntLike>
{
public:
    int readInt() const override { return value; }
    void writeInt (int newValue) override { value = wrapToRange (newValue); }

protected:
    int value = 0;
};

/** An integer behind a getter and a setter. Its normalised value is always 0 and setting a
    normalised value does nothing: it is read and written as an integer (getInt, setInt, text). */
class IntFunc : public WithOwnGesture<>
{
public:
    IntFunc (std::function<int()> getterToUse, std::function<void (int)> setterToUse)
        : getter (std::move (getterToUse)), setter (std::move (setterToUse))
    {
    }

    float getValue() const override { return 0.0f; }
    void setValueNotifying (float) override {}
    void setInt (int value) override { setter (value); }
    /** Stores the integer part, so its own text reads back. */
    void setPlainValue (float plain) override { setInt (truncateToInt (plain)); }
    float getPlainValue() const override { return static_cast<float> (getter()); }
    bool isUndoable() const override { return false; }

private:
    std::function<int()> getter;
    std::function<void (int)> setter;
};

/** A new IntFunc over an atomic integer (plain loads, atomic exchanges); the caller owns it, usually
    by handing it to a Connector. The atomic must outlive it. */
template <typename IntType>
IntFunc* createAtomicParam (Atomic<IntType>& atomic)
{
    static_assert (std::is_integral_v<IntType>);
    return new IntFunc ([&atomic] { return static_cast<int> (atomic.value.load (std::memory_order_relaxed)); },
                        [&atomic] (int value) { atomic.exchange (static_cast<IntType> (value)); });
}

/** A normalised float owned elsewhere, with a normalised default. */
template <typename FloatType>
class FloatLike : public Parameter
{
public:
    FloatLike (FloatType& target, float defaultNormalised) : value (target), defaultValue (defaultNormalised) {}

    float getValue() const override { return static_cast<float> (value); }
    void setValueNotifying (float normalised) override
    {
        if (isStorable (normalised))
            value = static_cast<FloatType> (normalised);
    }
    float getDefaultValue() const override { return defaultValue; }

protected:
    FloatType& value;
    float defaultValue;
};

/** A normalised float owned elsewhere, shown as its plain value (through `range`, snapped to the
    range's interval) followed by "%". It is never in a gesture. */
class PercentParam : public FloatLike<float>
{
public:
    PercentParam (float& target, juce::NormalisableRange<float> plainRange, float defaultNormalised)
        : FloatLike<float> (target, defaultNormalised), range (std::move (plainRange))
    {
    }

    /** Stores the value of the nearest legal plain value (a whole percent for an interval of 1). */
    void setValueNotifying (float normalised) override;
    float getPlainValue() const override;
    juce::String getText() const override;
    void setText (const juce::String& text) override;
    bool isUndoable() const override { return true; }
    bool isInGesture() const override { return false; }
    void beginGesture() override {}
    void endGesture() override {}

private:
    juce::NormalisableRange<float> range;
};
} // namespace Kelvra::Parameters
