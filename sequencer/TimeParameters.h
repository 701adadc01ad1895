#pragma once

#include "plugin/Parameter.h"
#include "sequencer/NoteEvents.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The parameters through which the user sets the sequencer's time: the tempo, the swing amount and
// its reference note value (all three owned by the transport), and the numerator and denominator
// of one bar of a pattern.

namespace Kelvra::Sequencer
{
/** The tempo in quarter notes per minute, 1 to 999, skewed so that 150 BPM sits in the middle of
    the normalised range. The value is one atomic float: the message thread writes it through the
    parameter, the audio thread writes it while a host supplies the tempo. */
class BPMParameter : public Parameters::WithOwnGesture<>
{
public:
    static constexpr float minimum = 1.0f;
    static constexpr float maximum = 999.0f;
    static constexpr float interval = 0.0001f;
    static constexpr float skew = 0.36446768f;

    /** ((bpm - 1) / 998, limited to 0..1) raised to the skew. */
    float getValue() const override;
    /** Stores the tempo the normalised value stands for, without snapping. */
    void setValueNotifying (float normalised) override;
    /** The whole-number part of the tempo: 120.7 shows as "120". */
    juce::String getText() const override;
    /** The number the text starts with, snapped to the interval and limited to 1..999. */
    void setText (const juce::String& text) override;
    float getPlainValue() const override { return getBpm(); }
    /** 100 BPM. */
    float getDefaultValue() const override;
    bool isUndoable() const override { return true; }
    /** Saves the tempo with its fraction (to the interval, "133.9") under "value"; loading reads
        any saved text through setText, so whole-number texts of older files still load. */
    void reflect (Reflector& r) override;

    /** Any thread: the tempo in BPM. */
    float getBpm() const noexcept { return bpm.get(); }
    /** Any thread: stores a tempo as it is (the transport copies a host's tempo this way). */
    void setBpm (float newBpm) noexcept { bpm.set (newBpm); }

    /** The tempo as the text it is saved as: up to four decimals, no trailing zeros. */
    static juce::String toSavedText (float bpm);

private:
    Atomic<float> bpm { 100.0f };
};

/** The swing amount, a signed percentage from -200 to 200 (0 is straight), shown as "-50%". */
class SwingParam : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    /** The integer the normalised value stands for, followed by "%". */
    juce::String getText (float normalised, int maximumLength) const override;
    /** The number the text starts with ("%" ignored), limited to -200..200, normalised. */
    float getValueForText (const juce::String& text) const override;
};

namespace Modifiers
{
    /** An integer of a bar edited as a parameter; every change runs `onChange`. Message thread. */
    class MusicalTimeParam : public Parameters::WithOwnGesture<Parameters::IntLike>
    {
    public:
        MusicalTimeParam (int32_t& valueToEdit, std::function<void()> changeFunc)
            : target (valueToEdit), onChange (std::move (changeFunc))
        {
        }

        int readInt() const override { return target; }
        /** Stores a new value (brought into the range first) and runs onChange; writing the
            current value changes and runs nothing. */
        void writeInt (int value) override;

    private:
        int32_t& target;
        std::function<void()> onChange;
    };

    /** A bar's numerator: 1 to 32 pulses, default 4. */
    class NumParam : public MusicalTimeParam
    {
    public:
        using MusicalTimeParam::MusicalTimeParam;

        juce::NormalisableRange<float> getRange() const override { return { 1.0f, 32.0f, 1.0f }; }
        float getDefaultValue() const override;
        bool isUndoable() const override { return true; }
    };

    /** A bar's denominator, chosen among 16, 8, 4 and 2 (normalised 0, 1/3, 2/3 and 1). Message
        thread. */
    class DenumParam : public Parameters::WithOwnGesture<>
    {
    public:
        DenumParam (int32_t& denominator, std::function<void()> changeFunc)
            : target (denominator), onChange (std::move (changeFunc))
        {
        }

        /** The normalised index of the denominator; 0 for a denominator that is not a choice. */
        float getValue() const override;
        /** Index = the whole-number part of 3 × the value, so only 1.0 selects 2; a new
            denominator runs onChange. */
        void setValueNotifying (float normalised) override;
        juce::String getText() const override { return juce::String (target); }
        float getPlainValue() const override { return (float) target; }
        /** 0.75, which selects 4. */
        float getDefaultValue() const override { return 0.75f; }
        bool isUndoable() const override { return true; }

    private:
        int32_t& target;
        std::function<void()> onChange;
    };

    /** The numerator and denominator parameters of one bar of a MusicalTime. A change of either
        tells the MusicalTime (signatureChanged, barsChanged, then onBarChange with the bar's index,
        its value before the change and its new value). The bar and its MusicalTime must outlive
        this. Message thread. */
    struct BarParams
    {
        BarParams (MusicalTime& time, Bar& bar);

        std::unique_ptr<NumParam> num;
        std::unique_ptr<DenumParam> denum;
    };
} // namespace Modifiers
} // namespace Kelvra::Sequencer
