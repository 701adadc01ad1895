#pragma once

#include "foundation/Broadcaster.h"
#include "plugin/ProcessorBase.h"
#include "plugin/StateEditor.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace Kelvra::Audio::Plugin
{
/** Saves the processor's state for the host as a state blob and restores it from one.

    Saving runs the state's reflect on the message thread; a host thread that asks waits for it.
    Loading reads the blob on the calling thread; from a thread other than the message thread it
    sets the host parameters from the blob's "FlatParams" at once, and in every case the document
    is applied to the state on the message thread (at once when called there, otherwise posted
    without waiting). A blob that does not qualify changes nothing and reports nothing. */
class SharedBase : public ProcessorBase
{
public:
    SharedBase();
    explicit SharedBase (const BusesProperties& buses);
    ~SharedBase() override;

    /** Any thread: replaces destData with the blob of the current state; untouched without one. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Any thread: restores the state from a blob (see the class comment); never throws. */
    void setStateInformation (const void* data, int sizeInBytes) override;

protected:
    /** Message thread, before the state loads: remembers every host parameter's value. */
    void rememberParameterValues();

    /** Message thread, after the state loaded: tells the host what changed and nothing else: each
        host parameter whose value changed through its normal notification, and that the state
        beyond the parameters changed (never a latency, parameter-information or program change). */
    void tellHostOfLoad();

    /** Message thread: from now on nothing (no posted load either) reaches the state. The layer
        that owns the state calls it before the state goes. */
    void detachState();

private:
    struct LoadGate;

    /** The state's document plus "FlatParams", the normalised values of the host parameters. */
    nlohmann::json saveDocument();
    /** True when a blob's document may be applied: an object whose version the state accepts and
        whose "FlatParams" (when present) hold only finite numbers, booleans or null. */
    bool canLoad (const nlohmann::json& document) const;
    /** Message thread: notifies the host of every parameter whose value differs from the one
        remembered, and remembers the new values. */
    void tellHostOfChangedParameters();

    /** Sets the host parameters named in "FlatParams" (null members are skipped) to the values
        they read back there, telling no one; `whereTheTextAgrees`: only those whose current text is the text of that
        value (after a load, the state's own members win where they say something else). */
    void applyFlatParams (const nlohmann::json& document, bool whereTheTextAgrees);

    std::shared_ptr<LoadGate> gate;
    std::vector<float> toldValues;

    JUCE_DECLARE_NON_COPYABLE (SharedBase)
};

/** Owns the state object and ties it to the processor: the state's parameters are published to
    the host, the state is initialised, and every load of the state (a state blob, a preset of the
    state's kind, an undo step) makes the host refresh its view of the plug-in. */
template <typename StateType>
class Base : public SharedBase
{
public:
    /** Message thread. */
    Base() : Base (getDefaultBuses()) {}

    explicit Base (const BusesProperties& buses) : SharedBase (buses)
    {
        ProcessorBase::state = &state;
        publishStateParameters();
        state.initialise();
    }

    ~Base() override { detachState(); }

    StateType state;

private:
    Events::Listener stateLoadingListener { state.beforeLoad, CallbackFunc { [this] { rememberParameterValues(); } }, false };
    Events::Listener stateLoadedListener { state.afterLoad, CallbackFunc { [this] { tellHostOfLoad(); } }, false };
};

/** The layer the product processor derives from. */
template <typename StateType>
class Processor : public Base<StateType>
{
public:
    using Base<StateType>::Base;
};

/** The concrete class the plug-in entry points and the standalone application create: the
    processor with its own editor, which is built on the processor's state inside the editor shell
    (StateEditor) every time the interface is opened. */
template <typename ProcessorType, typename EditorType>
class WithEditor : public ProcessorType
{
public:
    using ProcessorType::ProcessorType;

    /** Message thread: a new shell holding a new EditorType; the caller owns it. */
    juce::AudioProcessorEditor* createEditor() override { return new StateEditor<ProcessorType, EditorType> (*this); }
};
} // namespace Kelvra::Audio::Plugin
