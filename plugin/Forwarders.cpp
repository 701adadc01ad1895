/*
 * Passes calls between two kinds of parameter interface and the host parameter that holds the real
 * value, so no forwarder keeps a copy of it. One kind finds the concrete parameter type by casting
 * and sends integers and menu picks through shared helpers that notify the host. The other wraps
 * an inner parameter, asks it on each call and relays its value and gesture callbacks to its own
 * listeners. Both register as listeners on construction and unregister on destruction, which ties
 * their lifetime to the target's.
 */
#include "plugin/Forwarders.h"

#include "plugin/ParamHolder.h"
#include "plugin/ProcessorBase.h"

namespace Kelvra::Parameters
{
namespace
{
    juce::AudioParameterInt* asInt (juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<juce::AudioParameterInt*> (parameter);
    }

    juce::AudioParameterChoice* asChoice (juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<juce::AudioParameterChoice*> (parameter);
    }

    // The integer a parameter holds (it only ever stores whole numbers).
    int currentInt (const juce::AudioParameterInt& parameter)
    {
        return parameter.get();
    }

    // Setting the value already held sends no notification. Otherwise the integer is first mapped
    // into the parameter's range: with a range of 0 to 10, a value of 4 is sent as 0.4.
    void setIntNotifying (juce::AudioParameterInt& parameter, int value)
    {
        if (currentInt (parameter) != value)
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (value)));
    }
} // namespace

//==============================================================================
AudioParamForwarderBase::AudioParamForwarderBase (juce::AudioProcessorParameter& hostParameter)
    : ForwarderBase (hostParameter)
{
    parameter->addListener (this);
}

AudioParamForwarderBase::~AudioParamForwarderBase()
{
    // The host parameter outlives this object and keeps a plain pointer to it, which would dangle
    // without this call.
    parameter->removeListener (this);
}

float AudioParamForwarderBase::getValue() const { return parameter->getValue(); }
void AudioParamForwarderBase::setValue (float normalised)
{
    if (isStorable (normalised))
        parameter->setValue (normalised);
}

// Tries the concrete types in turn, since each takes an integer in its own way. An integer
// parameter stays silent when the value is unchanged, while a choice index wraps and notifies even
// when it is already selected.
void AudioParamForwarderBase::setInt (int value)
{
    if (auto* intParameter = asInt (parameter))
        setIntNotifying (*intParameter, value);
    else if (auto* noteParameter = dynamic_cast<Audio::NoteParameter*> (parameter))
        *noteParameter = value;
    else if (auto* choiceParameter = asChoice (parameter))
        setChoiceIndex (*choiceParameter, value);
    else
        setPlainValue (static_cast<float> (value));
}

juce::String AudioParamForwarderBase::getTextForValue (float normalised) const
{
    return parameter->getText (normalised, 30);
}

juce::String AudioParamForwarderBase::getText() const { return parameter->getCurrentValueAsText(); }

// The parameter's own parser yields a normalised value, which then passes the same storable check
// as a value set directly.
void AudioParamForwarderBase::setText (const juce::String& text)
{
    setValueNotifying (parameter->getValueForText (text));
}

void AudioParamForwarderBase::setValueNotifying (float normalised)
{
    if (isStorable (normalised))
        parameter->setValueNotifyingHost (normalised);
}

MenuItems::Item AudioParamForwarderBase::getMenuChoices() const
{
    if (auto* intParameter = asInt (parameter))
        return getMenuChoicesFor (*intParameter);

    if (auto* choiceParameter = asChoice (parameter))
        return getMenuChoicesFor (*choiceParameter);

    return Parameter::getMenuChoices();
}

int AudioParamForwarderBase::getInt() const
{
    if (auto* intParameter = asInt (parameter))
        return currentInt (*intParameter);

    if (auto* noteParameter = dynamic_cast<const Audio::NoteParameter*> (parameter))
        return noteParameter->get();

    if (auto* choiceParameter = asChoice (parameter))
        return choiceParameter->getIndex();

    return truncateToInt (parameter->getValue());
}

int AudioParamForwarderBase::getNumSteps() const { return parameter->getNumSteps(); }
float AudioParamForwarderBase::getDefaultValue() const { return parameter->getDefaultValue(); }
// The flag behind isInGesture is not set here; it changes when the host parameter calls this
// object back as its listener.
void AudioParamForwarderBase::beginGesture() { parameter->beginChangeGesture(); }
void AudioParamForwarderBase::endGesture() { parameter->endChangeGesture(); }

void AudioParamForwarderBase::parameterGestureChanged (int, bool gestureIsStarting)
{
    inGesture.exchange (gestureIsStarting);
}

//==============================================================================
AudioChoiceForwarder::AudioChoiceForwarder (juce::AudioParameterChoice& choiceParameter)
    : AudioParamForwarderBase (choiceParameter), choice (&choiceParameter)
{
}

void AudioChoiceForwarder::setInt (int index) { setChoiceIndex (*choice, index); }
MenuItems::Item AudioChoiceForwarder::getMenuChoices() const { return getMenuChoicesFor (*choice); }
int AudioChoiceForwarder::getInt() const { return choice->getIndex(); }

juce::String AudioChoiceForwarder::getChoiceText (int index) const
{
    return juce::isPositiveAndBelow (index, choice->choices.size()) ? choice->choices[index] : juce::String();
}

//==============================================================================
MenuItems::Item getMenuChoicesFor (juce::AudioParameterInt& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto start = truncateToInt (range.start);
    const auto end = truncateToInt (range.end);
    auto menu = MenuItems::Item::makeSubmenu ({});

    // Starting from the larger end also handles a range whose start lies above its end. A range of
    // 1 to 3 gives 3, 2, 1.
    for (auto value = juce::jmax (start, end); value >= juce::jmin (start, end); --value)
    {
        // The callbacks keep this pointer and read the parameter when they are called, not when
        // the menu is built, so the parameter must outlive the menu.
        auto* target = &parameter;
        menu.children.push_back (MenuItems::Item::makeEntry (juce::String (value),
                                                             [target, value] { setIntNotifying (*target, value); },
                                                             [target, value] { return currentInt (*target) == value; }));
    }

    return menu;
}

MenuItems::Item getMenuChoicesFor (juce::AudioParameterChoice& parameter)
{
    auto menu = MenuItems::Item::makeSubmenu ({});

    for (auto index = parameter.choices.size() - 1; index >= 0; --index)
        menu.children.push_back (createMenuChoiceFor (parameter, index, parameter.choices[index]));

    return menu;
}

MenuItems::Item createMenuChoiceFor (juce::AudioParameterChoice& parameter, int index, const juce::String& text)
{
    auto* target = &parameter;
    return MenuItems::Item::makeEntry (
        text,
        [target, index] {
            // Picking the selected entry sends nothing, unlike setChoiceIndex. Otherwise the index
            // is normalised: index 1 of three choices becomes 0.5.
            if (target->getIndex() != index)
                target->setValueNotifyingHost (target->convertTo0to1 (static_cast<float> (index)));
        },
        [target, index] { return target->getIndex() == index; });
}

void setChoiceIndex (juce::AudioParameterChoice& parameter, int index)
{
    const auto last = juce::jmax (0, parameter.choices.size() - 1);

    // This is no modulo: with three choices, 3 and 7 both give 0, while -1 and -5 both give 2.
    // With no choices, last is 0 and every index ends as 0.
    if (index > last)
        index = 0;

    if (index < 0)
        index = last;

    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (index)));
}
} // namespace Kelvra::Parameters

//==============================================================================
namespace Kelvra::Audio
{
ForwardingParameter::ForwardingParameter (const juce::ParameterID& id, ParamHolderBase& holder)
    : juce::HostedAudioProcessorParameter (id.getVersionHint()),
      parameterID (id.getParamID()),
      inner (holder.get())
{
    jassert (inner != nullptr);

    // JUCE gives a parameter a non-negative index once a processor takes it, so a negative index
    // means it has no owner yet.
    if (inner->getParameterIndex() < 0)
    {
        privateOwner = std::make_unique<ProcessorBase>();
        privateOwner->addParameter (inner);
        // The private processor deletes the parameter from now on, so the holder has to let go of
        // it.
        holder.release();
    }

    inner->addListener (this);
}

ForwardingParameter::~ForwardingParameter()
{
    // This must come first: resetting the private processor deletes an adopted inner parameter,
    // which could then no longer be reached.
    inner->removeListener (this);
    privateOwner.reset();
}

juce::String ForwardingParameter::getName (int maximumStringLength) const
{
    return name.isNotEmpty() ? name : inner->getName (maximumStringLength);
}

float ForwardingParameter::getValue() const { return inner->getValue(); }
void ForwardingParameter::setValue (float newValue)
{
    // A host may hand in anything; a value that is no number leaves the parameter as it is.
    if (Parameters::isStorable (newValue))
        inner->setValue (newValue);
}
float ForwardingParameter::getDefaultValue() const { return inner->getDefaultValue(); }
juce::String ForwardingParameter::getLabel() const { return inner->getLabel(); }
int ForwardingParameter::getNumSteps() const { return inner->getNumSteps(); }
bool ForwardingParameter::isDiscrete() const { return inner->isDiscrete(); }
bool ForwardingParameter::isBoolean() const { return inner->isBoolean(); }

juce::String ForwardingParameter::getText (float normalisedValue, int maximumStringLength) const
{
    return inner->getText (normalisedValue, maximumStringLength);
}

float ForwardingParameter::getValueForText (const juce::String& text) const { return inner->getValueForText (text); }
bool ForwardingParameter::isOrientationInverted() const { return inner->isOrientationInverted(); }
bool ForwardingParameter::isAutomatable() const { return inner->isAutomatable(); }
bool ForwardingParameter::isMetaParameter() const { return inner->isMetaParameter(); }
juce::AudioProcessorParameter::Category ForwardingParameter::getCategory() const { return inner->getCategory(); }
juce::String ForwardingParameter::getCurrentValueAsText() const { return inner->getCurrentValueAsText(); }
juce::StringArray ForwardingParameter::getAllValueStrings() const { return inner->getAllValueStrings(); }

void ForwardingParameter::parameterValueChanged (int, float newValue)
{
    // Sends just the notification, because the inner parameter already holds the value and
    // setValueNotifyingHost would write it again. The ignored index is the inner parameter's, not
    // this forwarder's.
    sendValueChangedMessageToListeners (newValue);
}

juce::String ForwardingParameter::getSavedText() const
{
    if (const auto* exact = dynamic_cast<const Serializing::ExactText*> (inner))
        return exact->getSavedText();

    return inner->getText (inner->getValue(), 500);
}

std::optional<uint64_t> ForwardingParameter::getSavedKey() const
{
    return Serializing::getSavedKeyOf (*inner);
}

void ForwardingParameter::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Raised on the forwarder itself, so the host sees the gesture on the parameter it knows. Each
    // start needs its matching end.
    if (gestureIsStarting)
        beginChangeGesture();
    else
        endChangeGesture();
}
} // namespace Kelvra::Audio
