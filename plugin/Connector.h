#pragma once

#include "foundation/Broadcaster.h"
#include "plugin/Parameter.h"

#include <memory>

namespace juce
{
class AudioProcessorParameter;
}

namespace Kelvra::Audio
{
class ParamHolderBase;
}

namespace Kelvra::Parameters
{
/** The handle widgets, listeners and actions copy around: itself a Parameter that forwards every
    call to the parameter it holds. It either owns that parameter (shared by all its copies; the
    last owning copy deletes it) or points at one owned elsewhere, which must outlive it. An empty
    connector answers neutral values and ignores writes. Message thread. */
class Connector : public Parameter
{
public:
    /** Refers to nothing. */
    Connector() = default;

    /** Takes ownership of a new parameter. */
    explicit Connector (Parameter* owned);
    /** Takes ownership of a parameter. */
    explicit Connector (std::unique_ptr<Parameter> owned);
    /** Points at a parameter owned elsewhere, without owning it. */
    Connector (Parameter& borrowed); // NOLINT: widgets take parameters as connectors
    /** Owns a new forwarder over a host parameter, which must outlive it. */
    Connector (juce::AudioProcessorParameter& hostParameter); // NOLINT
    /** Owns a new forwarder over the host parameter a holder gives. */
    Connector (Audio::ParamHolderBase& holder); // NOLINT
    /** Owns a new BoolRef over a bool owned elsewhere. */
    Connector (bool& flag); // NOLINT
    /** Owns a new BoolRef over an atomic bool; every store is atomic. */
    Connector (Atomic<bool>& flag); // NOLINT

    Connector (const Connector&) = default;
    Connector (Connector&&) noexcept = default;
    Connector& operator= (const Connector&) = default;
    Connector& operator= (Connector&&) noexcept = default;
    ~Connector() override = default;

    /** The parameter every call goes to; null when empty. */
    Parameter* get() const noexcept { return param; }
    bool isEmpty() const noexcept { return param == nullptr; }
    /** True when this copy shares the ownership of its parameter. */
    bool ownsParameter() const noexcept { return owner != nullptr; }

    float getValue() const override;
    void setValue (float normalised) override;
    void setInt (int value) override;
    void setBool (bool value) override;
    void setPlainValue (float plain) override;
    juce::String getName() const override;
    juce::String getTextForValue (float normalised) const override;
    juce::String getText() const override;
    void setText (const juce::String& text) override;
    void setValueNotifying (float normalised) override;
    MenuItems::Item getMenuChoices() const override;
    float getPlainValue() const override;
    int getInt() const override;
    bool getBool() const override;
    bool isUndoable() const override;
    int getNumSteps() const override;
    float getDefaultValue() const override;
    bool isInGesture() const override;
    void beginGesture() override;
    void endGesture() override;

private:
    Parameter* param = nullptr;
    std::shared_ptr<Parameter> owner;
};

//==============================================================================
/** Makes one value of an integer parameter look like a switch: on exactly while the connected
    parameter holds `value`; switching it on sets that value, switching it off does nothing. */
class ConnectedState : public Parameter
{
public:
    ConnectedState (Connector connected, int valueWhenOn) : connector (std::move (connected)), value (valueWhenOn) {}

    float getValue() const override { return connector.getInt() == value ? 1.0f : 0.0f; }
    void setValueNotifying (float normalised) override;
    bool isUndoable() const override { return connector.isUndoable(); }
    bool isInGesture() const override { return connector.isInGesture(); }
    void beginGesture() override { connector.beginGesture(); }
    void endGesture() override { connector.endGesture(); }

private:
    Connector connector;
    int value;
};

//==============================================================================
/** Calls back on the message thread when a parameter's normalised value changes, found by polling
    it on every tick of the shared 10 ms timer. A change and its return between two ticks goes
    unseen; several changes between ticks give one call; a value that is not a number is no
    change. It keeps its own copy of the connector, so an owned parameter outlives it. */
class Listener
{
public:
    /** Message thread. With `callNow` the callback also runs once during construction. */
    Listener (const Connector& connector, const CallbackFunc& callback, bool callNow);
    ~Listener();

    /** The normalised value seen last. */
    float getLastValue() const noexcept { return last; }

private:
    void tick();

    Connector connector;
    CallbackFunc callback;
    float last = 0.0f;
    Events::Listener timer; // detached first when destroyed

    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace Kelvra::Parameters
