#include "plugin/PluginProcessor.h"

#include "foundation/JsonReflector.h"
#include "foundation/SharedObjects.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"
#include "plugin/PluginState.h"
#include "plugin/StateBlob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kelvra::Audio::Plugin
{
namespace
{
    constexpr Reflector::Context blobContext { Reflector::Context::wholeState, Reflector::Context::originStateBlob };

    const char* const flatParamsKey = "FlatParams";

    /** Gives `parameter` the normalised value `target` as it reads it back. A parameter keeps a
        value of its own range, so what it reads back after being set is not always what it was
        set to; a value it read back once is found again among the floats next to it. */
    void setReadingBack (juce::AudioProcessorParameter& parameter, float target)
    {
        parameter.setValue (target);

        auto below = target;
        auto above = target;

        for (int step = 0; step < 256 && parameter.getValue() != target; ++step)
        {
            below = std::nextafter (below, -1.0f);
            above = std::nextafter (above, 2.0f);

            for (const auto candidate : { below, above })
            {
                if (candidate < 0.0f || candidate > 1.0f)
                    continue;

                parameter.setValue (candidate);

                if (parameter.getValue() == target)
                    return;
            }
        }

        if (parameter.getValue() != target)
            parameter.setValue (target);
    }
} // namespace

/** Lets a load posted to the message thread find out whether its processor still has a state. The
    lock makes the processor's destruction wait for a load that is running. */
struct SharedBase::LoadGate
{
    juce::CriticalSection lock;
    SharedBase* owner = nullptr;
};

SharedBase::SharedBase() : SharedBase (getDefaultBuses()) {}

/** The state as the message thread last saw it, for host threads: its document, user samples
    held by reference in `shared`. Never changed once made. */
struct SharedBase::KeptState
{
    nlohmann::json document;
    SharedObjects::List::Ptr shared { new SharedObjects::List() };
};

SharedBase::SharedBase (const BusesProperties& buses)
    : ProcessorBase (buses),
      gate (std::make_shared<LoadGate>())
{
    gate->owner = this;
    addListener (&parameterWatch);
    keeper = std::make_unique<Events::Listener> (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { keepStateFollowing(); } }, false);
}

void SharedBase::keepStateFollowing()
{
    // Counted in 10 ms periods: a slower tick stands for several.
    const auto periods = Singleton::get<Events::SharedTimer>().getPeriodsThisTick();
    ticksSinceKept += periods;
    ticksSinceChecked += periods;

    if (ticksSinceKept >= editedStateTicks && stateChanges.load (std::memory_order_acquire) != keptChanges)
    {
        keepStateCurrent();
        return;
    }

    if (ticksSinceChecked < checkInterval || ProcessorBase::state == nullptr)
        return;

    // Nothing told: only a change no one tells of saves again.
    ticksSinceChecked = 0;

    if (! isKeptStateCurrent())
        keepStateCurrent();
    else if (getActiveEditor() != nullptr)
        checkInterval = checkedStateTicks;
    else
        checkInterval = std::min (2 * checkInterval, (int) quietCheckedStateTicks);
}

SharedBase::~SharedBase()
{
    keeper.reset();
    editWatch.reset();
    removeListener (&parameterWatch);
    detachState();
}

void SharedBase::watchEdits (Events::Broadcaster& edits)
{
    editWatch = std::make_unique<Events::Listener> (edits, CallbackFunc { [this] { noteStateChanged(); } }, false);
}

// Called while the bases are constructed too, when `beforeSaving` is not yet the derived class's
// own: a class whose hook (or whose constructor) changes what is saved calls this again at the end
// of its constructor, before a host can ask for the state.
void SharedBase::keepStateCurrent()
{
    Events::SharedTimer::wakeFromAnyThread();
    ticksSinceKept = 0;
    ticksSinceChecked = 0;
    checkInterval = checkedStateTicks;
    keptChanges = stateChanges.load (std::memory_order_acquire);

    if (ProcessorBase::state == nullptr)
        return;

    auto next = std::make_shared<KeptState>();
    uint64_t print = 0;

    try
    {
        // The print first: what other threads change between the two (atomics) makes the kept
        // document newer than its print, never older, so the next check saves it again.
        print = fingerprintState();
        const SharedObjects::Scope scope (*next->shared);
        next->document = saveDocument();
    }
    catch (...)
    {
        return; // the previous one stays, and the next check tries again
    }

    keptPrint = print;
    ++keptSaves;

    std::shared_ptr<const KeptState> previous = std::move (next);

    {
        const juce::SpinLock::ScopedLockType sl (keptLock);
        std::swap (kept, previous);
    }
}

bool SharedBase::isKeptStateCurrent()
{
    try
    {
        return fingerprintState() == keptPrint;
    }
    catch (...)
    {
        return false;
    }
}

uint64_t SharedBase::fingerprintState()
{
    if (printer == nullptr)
        printer = std::make_unique<Serializing::Fingerprint> (blobContext);

    auto& print = *printer;
    print.restart();

    // What saveDocument writes: the state's reflect (user samples by reference, so by the
    // identity of the objects referred to), then every host parameter's value.
    beforeSaving();
    const SharedObjects::List::Ptr shared (new SharedObjects::List());

    {
        const SharedObjects::Scope scope (*shared);
        ProcessorBase::state->reflect (print);
    }

    print.add ((uint64_t) shared->size());

    for (int i = 0; i < shared->size(); ++i)
        print.add ((uint64_t) shared->identityOf (i));

    for (auto* parameter : getParameters())
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto value = hosted->getValue();
            const auto saved = std::isfinite (value) ? value : hosted->getDefaultValue();
            uint32_t bits;
            std::memcpy (&bits, &saved, sizeof (bits));
            print.add ((uint64_t) bits);
        }
    }

    return print.get();
}

void SharedBase::callWithState (std::function<void()> job)
{
    if (Threads::isMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        job();
        return;
    }

    Threads::callOnMessageThread (CallbackFunc { [weakGate = std::weak_ptr<LoadGate> (gate), job = std::move (job)]
                                                 {
                                                     const auto gateNow = weakGate.lock();

                                                     if (gateNow == nullptr)
                                                         return;

                                                     const juce::ScopedLock sl (gateNow->lock);

                                                     if (gateNow->owner != nullptr && gateNow->owner->ProcessorBase::state != nullptr)
                                                         job();
                                                 } });
}

void SharedBase::rememberParameterValues()
{
    const auto& parameters = getParameters();
    toldValues.resize ((size_t) parameters.size());

    for (int i = 0; i < parameters.size(); ++i)
        toldValues[(size_t) i] = parameters[i]->getValue();
}

void SharedBase::tellHostOfChangedParameters()
{
    const auto& parameters = getParameters();

    for (int i = 0; i < parameters.size() && (size_t) i < toldValues.size(); ++i)
    {
        const auto value = parameters[i]->getValue();

        if (value != toldValues[(size_t) i])
        {
            toldValues[(size_t) i] = value;
            parameters[i]->sendValueChangedMessageToListeners (value);
        }
    }
}

void SharedBase::tellHostOfLoad()
{
    keepStateCurrent();
    tellHostOfChangedParameters();
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}.withNonParameterStateChanged (true));
}

void SharedBase::detachState()
{
    const juce::ScopedLock sl (gate->lock);
    gate->owner = nullptr;
    ProcessorBase::state = nullptr;
}

nlohmann::json SharedBase::saveDocument()
{
    beforeSaving();
    Json::Saver saver (blobContext, "");
    ProcessorBase::state->reflect (saver);

    nlohmann::json document;
    saver.write (document);
    document[flatParamsKey] = saveFlatParams();
    return document;
}

nlohmann::json SharedBase::saveFlatParams()
{
    auto flat = nlohmann::json::object();

    for (auto* parameter : getParameters())
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            // Never a non-number (it would be written as null): the default stands in for it.
            const auto value = hosted->getValue();
            flat[hosted->getParameterID().toStdString()] = static_cast<double> (std::isfinite (value) ? value : hosted->getDefaultValue());
        }
    }

    return flat;
}

nlohmann::json SharedBase::answerFromKeptState()
{
    std::shared_ptr<const KeptState> keptNow;
    std::shared_ptr<const nlohmann::json> waiting;

    {
        const juce::SpinLock::ScopedLockType sl (keptLock);
        keptNow = kept;
        waiting = waitingLoad;
    }

    if (waiting != nullptr)
        return *waiting;

    if (keptNow == nullptr)
        return {};

    auto document = keptNow->document;
    keptNow->shared->expandReferences (document, blobContext);
    return document;
}

void SharedBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (ProcessorBase::state == nullptr)
        return;

    juce::MemoryBlock blob;

    try
    {
        // The message thread (or a calling thread with no message loop beside it) owns the state
        // and reflects it at once; any other thread answers from the state kept for it, since the
        // message thread may be waiting for that very thread.
        const auto ownsState = Threads::isMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr;
        const auto document = ownsState ? saveDocument() : answerFromKeptState();

        if (document.is_null())
            return;

        StateBlob::write (document, blob);
    }
    catch (...)
    {
        return; // nothing reaches the host; destData stays as it was
    }

    destData.swapWith (blob);
}

bool SharedBase::canLoad (const nlohmann::json& document) const
{
    if (! document.is_object() || ! ProcessorBase::state->acceptsVersionOf (document))
        return false;

    const auto found = document.find (flatParamsKey);

    if (found == document.end())
        return true;

    if (! found->is_object())
        return false;

    for (const auto& value : *found)
    {
        // null is what a non-number was saved as: that parameter keeps its value.
        if (value.is_boolean() || value.is_null())
            continue;

        if (! value.is_number() || ! std::isfinite (value.get<double>()))
            return false;
    }

    return true;
}

void SharedBase::applyFlatParams (const nlohmann::json& document, bool whereTheTextAgrees)
{
    const auto flat = document.find (flatParamsKey);

    if (flat == document.end())
        return;

    for (auto* parameter : getParameters())
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

        if (hosted == nullptr)
            continue;

        const auto member = flat->find (hosted->getParameterID().toStdString());

        if (member == flat->end() || member->is_null())
            continue;

        const auto value = member->is_boolean() ? (member->get<bool>() ? 1.0 : 0.0) : member->get<double>();
        const auto target = juce::jlimit (0.0f, 1.0f, static_cast<float> (value));

        if (whereTheTextAgrees && hosted->getText (target, 500) != hosted->getText (hosted->getValue(), 500))
            continue;

        setReadingBack (*hosted, target);
    }
}

void SharedBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (ProcessorBase::state == nullptr)
        return;

    try
    {
        // The whole blob is checked before anything of it is applied; the document is then
        // handed on as it is, never copied.
        const auto document = std::make_shared<const nlohmann::json> (StateBlob::read (data, sizeInBytes));

        if (! canLoad (*document))
            return;

        if (! Threads::isMessageThread())
        {
            applyFlatParams (*document, false);

            // Until the load has run, a host thread that asks for the state is answered with it.
            const juce::SpinLock::ScopedLockType sl (keptLock);
            waitingLoad = document;
        }

        auto load = [weakGate = std::weak_ptr<LoadGate> (gate), document] {
            const auto gateNow = weakGate.lock();

            if (gateNow == nullptr)
                return;

            const juce::ScopedLock sl (gateNow->lock);

            if (gateNow->owner == nullptr || gateNow->owner->ProcessorBase::state == nullptr)
                return;

            try
            {
                gateNow->owner->ProcessorBase::state->loadFromJson (*document, blobContext);

                // The host's values as it set them, where the state's own members agree with them:
                // a saved text names a value near some of them.
                gateNow->owner->applyFlatParams (*document, true);
                gateNow->owner->tellHostOfChangedParameters();
            }
            catch (...)
            {
                // A load that cannot finish leaves what it reached; nothing reaches the host.
            }

            // Kept again: the host's values came after the state's own load.
            auto& owner = *gateNow->owner;
            owner.keepStateCurrent();
            const juce::SpinLock::ScopedLockType kl (owner.keptLock);

            if (owner.waitingLoad == document)
                owner.waitingLoad = nullptr;
        };

        Threads::callOnMessageThread (load);
    }
    catch (...)
    {
        // Nothing reaches the host.
    }
}
} // namespace Kelvra::Audio::Plugin
