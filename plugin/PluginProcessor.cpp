#include "plugin/PluginProcessor.h"

#include "foundation/JsonReflector.h"
#include "foundation/Threads.h"
#include "plugin/PluginState.h"
#include "plugin/StateBlob.h"

#include <cmath>

namespace Kelvra::Audio::Plugin
{
namespace
{
    constexpr Reflector::Context blobContext { Reflector::Context::wholeState, Reflector::Context::originStateBlob };

    const char* const flatParamsKey = "FlatParams";

    bool isAudioUnit (juce::AudioProcessor::WrapperType type)
    {
        return type == juce::AudioProcessor::wrapperType_AudioUnit || type == juce::AudioProcessor::wrapperType_AudioUnitv3;
    }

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

SharedBase::SharedBase (const BusesProperties& buses)
    : ProcessorBase (buses),
      gate (std::make_shared<LoadGate>())
{
    gate->owner = this;
}

SharedBase::~SharedBase()
{
    detachState();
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
    Json::Saver saver (blobContext, "");
    ProcessorBase::state->reflect (saver);

    nlohmann::json document;
    saver.write (document);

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

    document[flatParamsKey] = std::move (flat);
    return document;
}

void SharedBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (ProcessorBase::state == nullptr)
        return;

    juce::MemoryBlock blob;
    bool written = false;

    auto body = [this, &blob, &written] {
        try
        {
            if (ProcessorBase::state == nullptr)
                return;

            StateBlob::write (saveDocument(), blob);
            written = true;
        }
        catch (...)
        {
            // Nothing reaches the host; destData stays as it was.
        }
    };

    // Audio Units save on the calling thread; so does everyone when there is no message thread
    // to wait for.
    if (! Threads::isMessageThread()
        && (isAudioUnit (wrapperType) || juce::MessageManager::getInstanceWithoutCreating() == nullptr))
        body();
    else
        Threads::callOnMessageThreadAndBlock (body);

    if (written)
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
            applyFlatParams (*document, false);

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
        };

        Threads::callOnMessageThread (load);
    }
    catch (...)
    {
        // Nothing reaches the host.
    }
}
} // namespace Kelvra::Audio::Plugin
