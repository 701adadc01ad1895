#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Fingerprint.h"
#include "plugin/ProcessorBase.h"
#include "plugin/StateEditor.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvra::Audio::Plugin
{
/** Saves the processor's state for the host as a state blob and restores it from one.

    Saving on the message thread reflects the state at once. A host thread never waits for the
    message thread (which may itself be waiting for that host thread): it is answered with the
    state the message thread keeps for it, user samples held by reference and written out on the
    calling thread. The message thread refreshes it at once after every load, and at the next tick
    of the shared timer after an undo step, a change of a host parameter or any other change it is
    told of (`noteStateChanged`; at most every `editedStateTicks` ticks). It also compares a
    fingerprint of the state (a walk that builds nothing) with the one it kept, so that a change
    no one was told of reaches it too: every `checkedStateTicks` ticks while the editor is open or
    after a change, and with the editor closed at ever longer intervals while the state stays as
    it was, up to `quietCheckedStateTicks`. Nothing is saved again unless something changed.
    While a load a host thread handed in has not run yet, that load's document answers.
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

    /** Any thread: replaces destData with the blob of the current state (see the class comment);
        untouched without one. Never waits for the message thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** The shared timer's 10 ms periods (a slower tick counts for several) between two refreshes of the kept state after
        changes it is told of (a refresh costs a few milliseconds), and between two comparisons of
        the state's fingerprint with the kept one (a quarter of a millisecond each): at most, and at
        least with the editor closed and the state unchanged. */
    static constexpr int editedStateTicks = 10;
    static constexpr int checkedStateTicks = 50;
    static constexpr int quietCheckedStateTicks = 800;

    /** Message thread (or whichever thread owns the state while it is built): refreshes the state
        kept for host threads (see the class comment). */
    void keepStateCurrent();

    /** Any thread: the state changed; the kept state follows within `editedStateTicks` ticks. */
    void noteStateChanged() noexcept
    {
        stateChanges.fetch_add (1, std::memory_order_release);
        Events::SharedTimer::wakeFromAnyThread();
    }

    /** Message thread: whether the state is still the one kept, by its fingerprint (false when
        the walk fails). What the shared timer checks (see the class comment). */
    bool isKeptStateCurrent();

    /** Message thread: the number of times the kept state was saved (tests and diagnostics). */
    uint64_t getNumKeptStateSaves() const noexcept { return keptSaves; }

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

    /** Whichever thread saves the state (the message thread, or the thread that owns the state
        when there is no message loop), before it does. Nothing by default. */
    virtual void beforeSaving() {}

    /** Message thread: the kept state is refreshed soon after each notification of `edits`. */
    void watchEdits (Events::Broadcaster& edits);

    /** Any thread: runs `job` on the message thread, at once when called there (or when there is
        no message loop), otherwise posted without waiting; a job that finds the processor's state
        detached by then does not run. */
    void callWithState (std::function<void()> job);

private:
    struct LoadGate;
    struct KeptState;

    /** The state's document plus "FlatParams", the normalised values of the host parameters. */
    nlohmann::json saveDocument();
    /** Any thread: "FlatParams" of the host parameters' current values. */
    nlohmann::json saveFlatParams();
    /** Any thread: the document of the kept state with its user samples written out, or of the
        load waiting to run; null without either. */
    nlohmann::json answerFromKeptState();

    /** Notes, on any thread, that a host parameter changed. */
    struct ParameterWatch : juce::AudioProcessorListener
    {
        explicit ParameterWatch (SharedBase& ownerToTell) : owner (ownerToTell) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { owner.noteStateChanged(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        SharedBase& owner;
    };
    /** Message thread, on every tick of the shared timer: refreshes the kept state when it was
        told of a change or its check finds one (see the class comment). */
    void keepStateFollowing();
    /** Message thread: a fingerprint of what saveDocument would save now (it runs the same
        `beforeSaving` first), user samples counted by identity. */
    uint64_t fingerprintState();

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

    /** Held only to copy or replace the pointers below, never across a wait. */
    juce::SpinLock keptLock;
    std::shared_ptr<const KeptState> kept;
    std::shared_ptr<const nlohmann::json> waitingLoad;
    int ticksSinceKept = 0, ticksSinceChecked = 0, checkInterval = checkedStateTicks;
    std::atomic<uint32_t> stateChanges { 0 };
    uint32_t keptChanges = 0;
    uint64_t keptPrint = 0;
    uint64_t keptSaves = 0;
    std::unique_ptr<Serializing::Fingerprint> printer;
    ParameterWatch parameterWatch { *this };
    std::unique_ptr<Events::Listener> keeper, editWatch;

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
        watchEdits (state.edited);
        keepStateCurrent();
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
