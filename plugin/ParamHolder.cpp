/*
 * Builds host parameters, keeps them alive until someone else takes them, and saves them in named
 * groups. A holder gets its parameter from a HolderFactory and deletes it unless release was
 * called. A ParamList refers to holders by identifier and to sub-lists by name through raw
 * pointers, so these must outlive their use by the list; holders passed to addOwned are the
 * exception. Registration comes before reflect, which resets, then visits the sub-lists, then the
 * list's own parameters.
 */
#include "plugin/ParamHolder.h"

#include "foundation/Reflector.h"

namespace Kelvra::Audio
{
ParamHolderBase::~ParamHolderBase()
{
    // After release the new owner deletes the parameter; deleting it here as well would free it
    // twice. A holder that was never released still owns it.
    if (! released)
        delete param;
}

juce::String ParamHolderBase::getParameterID() const
{
    // The cast gives null both for a null parameter and for one of a type without an identifier,
    // so both cases end in the empty string.
    if (auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (get()))
        return hostedParameter->getParameterID();

    return {};
}

void ParamHolderBase::reflect (Reflector& r)
{
    // A holder without a parameter writes and reads nothing.
    if (auto* parameter = get())
        r.value ("Value", *parameter);
}

//==============================================================================
namespace Detail
{
    namespace
    {
        // The version hint is part of how a host identifies a parameter in some plug-in formats,
        // so changing the 1 can break existing sessions and automation.
        juce::ParameterID idOf (const juce::String& id) { return { id, 1 }; }
    } // namespace

    juce::AudioParameterFloat* HolderFactory<juce::AudioParameterFloat>::make (const juce::String& id,
                                                                              const juce::String& name,
                                                                              float minimum,
                                                                              float maximum,
                                                                              float defaultValue)
    {
        // The braces build a NormalisableRange, which selects the four-argument overload below.
        return make (id, name, { minimum, maximum, 0.01f }, defaultValue);
    }

    juce::AudioParameterFloat* HolderFactory<juce::AudioParameterFloat>::make (const juce::String& id,
                                                                              const juce::String& name,
                                                                              juce::NormalisableRange<float> range,
                                                                              float defaultValue)
    {
        return new juce::AudioParameterFloat (idOf (id), name, std::move (range), defaultValue);
    }

    juce::AudioParameterBool* HolderFactory<juce::AudioParameterBool>::make (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        // The object is a SwitchParameter although callers see the JUCE base type, so its
        // overrides apply through virtual calls only.
        return new SwitchParameter (idOf (id), name, defaultValue);
    }

    juce::AudioParameterInt* HolderFactory<juce::AudioParameterInt>::make (const juce::String& id,
                                                                          const juce::String& name,
                                                                          int minimum,
                                                                          int maximum,
                                                                          int defaultValue)
    {
        return new juce::AudioParameterInt (idOf (id), name, minimum, maximum, defaultValue);
    }

    juce::AudioParameterChoice* HolderFactory<juce::AudioParameterChoice>::make (const juce::String& id,
                                                                                const juce::String& name,
                                                                                const juce::StringArray& choices,
                                                                                int defaultIndex)
    {
        return new juce::AudioParameterChoice (idOf (id), name, choices, defaultIndex);
    }

    VolumeParameter* HolderFactory<VolumeParameter>::make (const juce::String& id, float minDb, float maxDb, float centreDb)
    {
        // Only the name and the 0 dB default are filled in here; the longer overload does the
        // construction.
        return make (id, "Volume", minDb, maxDb, centreDb, 0.0f);
    }

    VolumeParameter* HolderFactory<VolumeParameter>::make (const juce::String& id,
                                                           const juce::String& name,
                                                           float minDb,
                                                           float maxDb,
                                                           float centreDb,
                                                           float defaultDb)
    {
        return new VolumeParameter (idOf (id), name, minDb, maxDb, centreDb, defaultDb);
    }

    PercentVolumeParam* HolderFactory<PercentVolumeParam>::make (const juce::String& id,
                                                                 const juce::String& name,
                                                                 float minDb,
                                                                 float maxDb,
                                                                 float centreDb,
                                                                 float defaultDb)
    {
        return new PercentVolumeParam (idOf (id), name, minDb, maxDb, centreDb, defaultDb);
    }

    FreqParameter* HolderFactory<FreqParameter>::make (const juce::String& id,
                                                       const juce::String& name,
                                                       float minHz,
                                                       float maxHz,
                                                       float centreHz,
                                                       float defaultHz)
    {
        return new FreqParameter (idOf (id), name, minHz, maxHz, centreHz, defaultHz);
    }

    NoteParameter* HolderFactory<NoteParameter>::make (const juce::String& id, const juce::String& name, int minNote, int maxNote)
    {
        return new NoteParameter (idOf (id), name, minNote, maxNote, -1);
    }
} // namespace Detail

//==============================================================================
ParamList::~ParamList() = default;

// Stored values are applied over the defaults, so the reset has to come first; after the loops it
// would wipe what was just loaded. It covers this list's own parameters, while a named sub-list
// resets itself when its own reflect runs in loading mode.
void ParamList::reflect (Reflector& r)
{
    if (r.isLoading())
        resetToDefaults();

    // Entries with the flag off or without a child are passed over, both when saving and when
    // loading.
    for (const auto& entry : named)
        if (entry.reflected && entry.child != nullptr)
            r.addChild (entry.name.toStdString(), *entry.child);

    // A parameter without an identifier cannot be keyed, so it is not stored.
    for (const auto& entry : hosted)
        if (entry.id.isNotEmpty())
            if (auto* parameter = entry.holder->get())
                r.value (entry.id.toStdString(), *parameter);
}

// The identifier is read once, here, and kept as the key for saving and lookup. Replacing in place
// keeps the entry's position, and with it the order in which parameters are saved. Parameters
// without an identifier share the empty key, so the list holds at most one of them.
void ParamList::addHosted (ParamHolderBase& holder)
{
    const auto id = holder.getParameterID();

    for (auto& entry : hosted)
    {
        if (entry.id == id)
        {
            entry.holder = &holder;
            return;
        }
    }

    hosted.push_back ({ id, &holder });
}

void ParamList::add (ParamList& child, const juce::String& name)
{
    if (name.isEmpty())
    {
        // The merge copies holder pointers as they are now: parameters registered in the child
        // later do not appear here, and its named sub-lists are not carried over. Going through
        // addHosted means a merged parameter replaces one with the same identifier.
        for (const auto& entry : child.hosted)
            addHosted (*entry.holder);

        return;
    }

    for (auto& entry : named)
    {
        if (entry.name == name)
        {
            entry.child = &child;
            // A replaced entry takes part in saving again, even if its flag had been turned off.
            entry.reflected = true;
            return;
        }
    }

    named.push_back ({ name, &child, true });
}

// Owning is separate from registering: a holder kept here is not saved, reset or found by
// identifier until addHosted is called for it too. The holder must not be null. The returned
// reference stays valid as the vector grows, because only the unique_ptr moves, not the holder.
ParamHolderBase& ParamList::addOwned (std::unique_ptr<ParamHolderBase> holder)
{
    ownedHolders.push_back (std::move (holder));
    return *ownedHolders.back();
}

void ParamList::resetToDefaults()
{
    for (const auto& entry : hosted)
    {
        auto* parameter = entry.holder->get();

        // A note parameter's default can be no note, which no normalised value names.
        if (auto* note = dynamic_cast<NoteParameter*> (parameter))
            note->resetToDefault();
        else if (parameter != nullptr)
            parameter->setValue (parameter->getDefaultValue());
    }
}

// The match is exact and covers this list alone; parameters inside named sub-lists have to be
// looked up there.
ParamHolderBase* ParamList::findHosted (const juce::String& id) const
{
    for (const auto& entry : hosted)
        if (entry.id == id)
            return entry.holder;

    return nullptr;
}

//==============================================================================
ParamHolder<ForwardingParameter>& addForwardingParameter (ParamList& owner, ParamHolderBase& inner, const juce::String& id)
{
    // ForwardingParameter has no factory of its own here, so these two arguments reach its
    // constructor unchanged.
    auto holder = std::make_unique<ParamHolder<ForwardingParameter>> (juce::ParameterID { id, 1 }, inner);
    // Taken before the move below leaves the unique_ptr empty; the holder itself stays at the same
    // address.
    auto& result = *holder;
    // An identifier such as "filter-mix" is shown as "filter mix", while the identifier itself
    // keeps its dashes.
    result->setName (id.replace ("-", " "));
    owner.addOwned (std::move (holder));
    return result;
}
} // namespace Kelvra::Audio
