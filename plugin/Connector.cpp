/*
 * Lets widgets and listeners use one handle type for host parameters, plain flags and other
 * parameters. The constructors either borrow a parameter or wrap the source in one they own, and
 * every forwarding call then goes through the raw pointer, with a neutral answer when it is null.
 * A listener copies such a handle and compares its value on each timer tick with the one it saw
 * last, calling back on a difference.
 */
#include "plugin/Connector.h"

#include "foundation/Singleton.h"
#include "plugin/Forwarders.h"
#include "plugin/ParamHolder.h"

#include <cmath>

namespace Kelvra::Parameters
{
Connector::Connector (Parameter* owned) : Connector (std::unique_ptr<Parameter> (owned)) {}

// Relies on param being declared before owner: the pointer is read first and only then moved away.
// With the members swapped, param would be null.
Connector::Connector (std::unique_ptr<Parameter> owned)
    : param (owned.get()), owner (std::move (owned))
{
}

Connector::Connector (Parameter& borrowed) : param (&borrowed) {}

Connector::Connector (juce::AudioProcessorParameter& hostParameter)
    : Connector (std::make_unique<AudioParamForwarderBase> (hostParameter))
{
}

// The holder must already give a parameter, since its pointer is dereferenced here.
Connector::Connector (Audio::ParamHolderBase& holder) : Connector (*holder.get()) {}

Connector::Connector (bool& flag) : Connector (std::make_unique<BoolRef> (flag)) {}
Connector::Connector (Atomic<bool>& flag) : Connector (std::make_unique<BoolRef> (flag)) {}

// An empty connector is a programming error; it answers neutral values rather than crash.
float Connector::getValue() const { return param != nullptr ? param->getValue() : 0.0f; }
void Connector::setValue (float normalised) { if (param != nullptr) param->setValue (normalised); }
void Connector::setInt (int value) { if (param != nullptr) param->setInt (value); }
void Connector::setBool (bool value) { if (param != nullptr) param->setBool (value); }
void Connector::setPlainValue (float plain) { if (param != nullptr) param->setPlainValue (plain); }
juce::String Connector::getName() const { return param != nullptr ? param->getName() : juce::String(); }

juce::String Connector::getTextForValue (float normalised) const
{
    return param != nullptr ? param->getTextForValue (normalised) : juce::String();
}

juce::String Connector::getText() const { return param != nullptr ? param->getText() : juce::String(); }
void Connector::setText (const juce::String& text) { if (param != nullptr) param->setText (text); }
void Connector::setValueNotifying (float normalised) { if (param != nullptr) param->setValueNotifying (normalised); }

MenuItems::Item Connector::getMenuChoices() const
{
    // The qualified call runs the base class version on this object; an unqualified one would call
    // this method again without end.
    return param != nullptr ? param->getMenuChoices() : Parameter::getMenuChoices();
}

float Connector::getPlainValue() const { return param != nullptr ? param->getPlainValue() : 0.0f; }
int Connector::getInt() const { return param != nullptr ? param->getInt() : 0; }
bool Connector::getBool() const { return param != nullptr && param->getBool(); }
bool Connector::isUndoable() const { return param != nullptr && param->isUndoable(); }
// An empty connector counts as continuous, not as having zero steps.
int Connector::getNumSteps() const { return param != nullptr ? param->getNumSteps() : continuous; }
float Connector::getDefaultValue() const { return param != nullptr ? param->getDefaultValue() : 0.0f; }
bool Connector::isInGesture() const { return param != nullptr && param->isInGesture(); }
void Connector::beginGesture() { if (param != nullptr) param->beginGesture(); }
void Connector::endGesture() { if (param != nullptr) param->endGesture(); }

//==============================================================================
void ConnectedState::setValueNotifying (float normalised)
{
    // Exactly 0.5 still counts as off and leaves the connected parameter alone.
    if (normalised > 0.5f)
        connector.setInt (value);
}

//==============================================================================
Listener::Listener (const Connector& connectorToWatch, const CallbackFunc& callbackToUse, bool callNow)
    : connector (connectorToWatch),
      callback (callbackToUse),
      timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { tick(); } }, false)
{
    // Taken before any callback, so the first tick does not report the starting value as a change.
    // With callNow the callback runs inside this constructor, so everything it uses must exist by
    // then.
    last = connector.getValue();

    if (callNow)
        callback();
}

Listener::~Listener() = default;

void Listener::tick()
{
    const auto now = connector.getValue();

    // A value that is not a number is never a change; a number after one is.
    if (std::isnan (now) || now == last)
        return;

    // Stored before the callback, so getLastValue is current inside it, and a change the callback
    // itself makes to the parameter is found on the next tick.
    last = connector.getValue();
    Events::SharedTimer::wakeFromAnyThread();
    callback();
}
} // namespace Kelvra::Parameters
