#pragma once

#include "foundation/Reflector.h"
#include "plugin/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace Kelvra::Audio
{
class ParamHolderBase;
}

namespace Kelvra::Parameters
{
/** Holds the object a forwarder passes its calls to (not owned). */
template <typename Target>
class ForwarderBase
{
public:
    explicit ForwarderBase (Target& target) : parameter (&target) {}
    virtual ~ForwarderBase() = default;

protected:
    Target* parameter;
};

/** A host parameter presented as a Parameter, so a knob, menu or label binds to it through a
    connector. Setting a value notifies the host; gestures go to the host parameter; it reports
    gestures begun by anyone on that parameter. The host parameter must outlive it. Message
    thread, except the gesture callback, which may come from a host thread. */
class AudioParamForwarderBase : public ForwarderBase<juce::AudioProcessorParameter>,
                                public Parameter,
                                private juce::AudioProcessorParameter::Listener
{
public:
    explicit AudioParamForwarderBase (juce::AudioProcessorParameter& hostParameter);
    ~AudioParamForwarderBase() override;

    float getValue() const override;
    /** Stores without telling the host or the parameter's listeners. */
    void setValue (float normalised) override;
    void setInt (int value) override;
    juce::String getTextForValue (float normalised) const override;
    juce::String getText() const override;
    void setText (const juce::String& text) override;
    void setValueNotifying (float normalised) override;
    MenuItems::Item getMenuChoices() const override;
    int getInt() const override;
    bool isUndoable() const override { return true; }
    int getNumSteps() const override;
    float getDefaultValue() const override;
    bool isInGesture() const override { return inGesture.load(); }
    void beginGesture() override;
    void endGesture() override;

    juce::AudioProcessorParameter& getHostParameter() const noexcept { return *parameter; }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool gestureIsStarting) override;

    std::atomic<bool> inGesture { false };
};

/** A forwarder over a choice parameter: integers are choice indices that wrap around. */
class AudioChoiceForwarder : public AudioParamForwarderBase
{
public:
    explicit AudioChoiceForwarder (juce::AudioParameterChoice& choiceParameter);

    void setInt (int index) override;
    MenuItems::Item getMenuChoices() const override;
    int getInt() const override;

    /** The text of a choice; empty for an index outside the choices. */
    virtual juce::String getChoiceText (int index) const;

private:
    juce::AudioParameterChoice* choice;
};

/** Message thread: every integer of the range, the top first, each ticked while the parameter
    holds it and setting it (notifying the host) when chosen. */
MenuItems::Item getMenuChoicesFor (juce::AudioParameterInt& parameter);

/** Message thread: every choice, the last first. */
MenuItems::Item getMenuChoicesFor (juce::AudioParameterChoice& parameter);

/** Message thread: an entry for one choice, ticked while it is selected, selecting it when chosen. */
MenuItems::Item createMenuChoiceFor (juce::AudioParameterChoice& parameter, int index, const juce::String& text);

/** Sets a choice index, notifying the host even when it is already selected; past the last
    choice gives the first, below the first gives the last. */
void setChoiceIndex (juce::AudioParameterChoice& parameter, int index);
} // namespace Kelvra::Parameters

namespace Kelvra::Audio
{
/** Publishes an inner host parameter to the host under another identifier and name. A parameter
    that no processor owns yet is adopted (and deleted with the forwarder); otherwise the inner
    parameter must live at least as long as the forwarder. Value changes and gestures of the inner
    parameter are passed on to the forwarder's own listeners (the host). */
class ForwardingParameter : public juce::HostedAudioProcessorParameter,
                            public Serializing::ExactText,
                            private juce::AudioProcessorParameter::Listener
{
public:
    /** Message thread. */
    ForwardingParameter (const juce::ParameterID& parameterID, ParamHolderBase& holder);
    ~ForwardingParameter() override;

    /** The display name; an empty name shows the inner parameter's name. */
    void setName (const juce::String& newName) { name = newName; }

    juce::AudioProcessorParameter& getInner() const noexcept { return *inner; }
    /** True when the forwarder owns (and will delete) its inner parameter. */
    bool ownsInner() const noexcept { return privateOwner != nullptr; }

    juce::String getParameterID() const override { return parameterID; }
    juce::String getName (int maximumStringLength) const override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override;
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;
    /** The inner parameter's saved text. */
    juce::String getSavedText() const override;
    /** The inner parameter's saved key, or its value's bits when it is saved as its display text. */
    std::optional<uint64_t> getSavedKey() const override;

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool gestureIsStarting) override;

    juce::String parameterID;
    juce::String name;
    juce::AudioProcessorParameter* inner;
    std::unique_ptr<juce::AudioProcessor> privateOwner;

    JUCE_DECLARE_NON_COPYABLE (ForwardingParameter)
};
} // namespace Kelvra::Audio
