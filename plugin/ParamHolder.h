#pragma once

#include "plugin/AudioParameters.h"
#include "plugin/Forwarders.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kelvra
{
class Reflector;
}

#include <memory>
#include <utility>
#include <vector>

namespace Kelvra::Audio
{
/** Owns one host parameter until a processor takes it over (`release`). Host parameters belong to
    the product state, not to the processor. Message thread. */
class ParamHolderBase
{
public:
    virtual ~ParamHolderBase();

    /** The held parameter. */
    virtual juce::AudioProcessorParameter* get() const { return param; }

    /** Another owner (a processor) has taken the parameter: the holder no longer deletes it. */
    void release() noexcept { released = true; }
    bool isReleased() const noexcept { return released; }

    /** The held parameter's host identifier; empty when it has none. */
    juce::String getParameterID() const;

    /** The parameter's display text under "Value"; loading sets it from a stored text through
        its own parser, telling no one. */
    void reflect (Reflector& r);

protected:
    explicit ParamHolderBase (juce::AudioProcessorParameter* parameter) : param (parameter) {}

private:
    bool released = false;
    juce::AudioProcessorParameter* param;

    JUCE_DECLARE_NON_COPYABLE (ParamHolderBase)
};

namespace Detail
{
    /** How a holder builds its parameter; every parameter gets version hint 1. Types without a
        factory of their own are built from the holder's arguments as they are. */
    template <typename T>
    struct HolderFactory
    {
        template <typename... Args>
        static T* make (Args&&... args)
        {
            return new T (std::forward<Args> (args)...);
        }
    };

    template <>
    struct HolderFactory<juce::AudioParameterFloat>
    {
        /** From minimum to maximum in steps of 0.01. */
        static juce::AudioParameterFloat* make (const juce::String& id, const juce::String& name, float minimum, float maximum, float defaultValue);
        static juce::AudioParameterFloat* make (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue);
    };

    template <>
    struct HolderFactory<juce::AudioParameterBool>
    {
        static juce::AudioParameterBool* make (const juce::String& id, const juce::String& name, bool defaultValue);
    };

    template <>
    struct HolderFactory<juce::AudioParameterInt>
    {
        static juce::AudioParameterInt* make (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue);
    };

    template <>
    struct HolderFactory<juce::AudioParameterChoice>
    {
        static juce::AudioParameterChoice* make (const juce::String& id, const juce::String& name, const juce::StringArray& choices, int defaultIndex);
    };

    template <>
    struct HolderFactory<VolumeParameter>
    {
        /** Named "Volume", default 0 dB. */
        static VolumeParameter* make (const juce::String& id, float minDb, float maxDb, float centreDb);
        static VolumeParameter* make (const juce::String& id, const juce::String& name, float minDb, float maxDb, float centreDb, float defaultDb);
    };

    template <>
    struct HolderFactory<PercentVolumeParam>
    {
        static PercentVolumeParam* make (const juce::String& id, const juce::String& name, float minDb, float maxDb, float centreDb, float defaultDb);
    };

    template <>
    struct HolderFactory<FreqParameter>
    {
        static FreqParameter* make (const juce::String& id, const juce::String& name, float minHz, float maxHz, float centreHz, float defaultHz);
    };

    template <>
    struct HolderFactory<NoteParameter>
    {
        /** Value and default note -1 (no note) until the owner sets them. */
        static NoteParameter* make (const juce::String& id, const juce::String& name, int minNote = 0, int maxNote = 127);
    };
} // namespace Detail

/** A holder of a T built from the given arguments (see Detail::HolderFactory for the forms), for
    example ParamHolder<VolumeParameter> volume { "Volume", -100.0f, 6.0f, -12.0f } or
    ParamHolder<FreqParameter> cutoff { "Cutoff", "Cutoff", 10.0f, 20000.0f, 2000.0f, 20000.0f }. */
template <typename T>
class ParamHolder : public ParamHolderBase
{
public:
    template <typename... Args>
    explicit ParamHolder (Args&&... args)
        : ParamHolderBase (Detail::HolderFactory<T>::make (std::forward<Args> (args)...))
    {
    }

    T* get() const override { return static_cast<T*> (ParamHolderBase::get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};

//==============================================================================
/** A group of host parameters that mirrors the structure of the state: parameters registered by
    identifier and sub-lists registered by name. Saved with each parameter's display text under its
    identifier and each sub-list as a child named after it; loading first resets every parameter of
    the list to its default. The list owns only the holders given to `addOwned`. Message thread. */
class ParamList
{
public:
    struct HostedEntry
    {
        juce::String id;
        ParamHolderBase* holder = nullptr;
    };

    struct NamedEntry
    {
        juce::String name;
        ParamList* child = nullptr;
        bool reflected = false;
    };

    ParamList() = default;
    virtual ~ParamList();

    /** Saves every sub-list as a child named after it and every parameter's display text under its
        identifier. Loading first resets every parameter of this list to its default, so one
        missing from the stored node ends at its default; a missing sub-list node leaves that
        sub-list as it was. */
    virtual void reflect (Reflector& r);

    /** Registers a parameter under its host identifier; a parameter registered earlier under the
        same identifier is replaced in place. */
    void addHosted (ParamHolderBase& holder);

    /** With a name: registers a sub-list saved as a child of that name (replacing one of the same
        name). With an empty name: merges the sub-list's parameters into this list, flat. */
    void add (ParamList& child, const juce::String& name);

    /** Keeps a holder that the list owns (the forwarders published to the host). */
    ParamHolderBase& addOwned (std::unique_ptr<ParamHolderBase> holder);

    /** Sets every registered parameter to its default, telling no one (views see it by polling). */
    void resetToDefaults();

    const std::vector<std::unique_ptr<ParamHolderBase>>& getOwnedHolders() const noexcept { return ownedHolders; }
    const std::vector<HostedEntry>& getHosted() const noexcept { return hosted; }
    const std::vector<NamedEntry>& getNamed() const noexcept { return named; }

    /** The registered parameter with this identifier, or null. */
    ParamHolderBase* findHosted (const juce::String& id) const;

private:
    // Destroyed in reverse: the named entries, the hosted entries, then the owned holders.
    std::vector<std::unique_ptr<ParamHolderBase>> ownedHolders;
    std::vector<HostedEntry> hosted;
    std::vector<NamedEntry> named;

    JUCE_DECLARE_NON_COPYABLE (ParamList)
};

/** Message thread: a new forwarder over `inner`'s parameter with host identifier `id` (version
    hint 1), named `id` with every "-" shown as a space, kept in `owner`'s owned holders. */
ParamHolder<ForwardingParameter>& addForwardingParameter (ParamList& owner, ParamHolderBase& inner, const juce::String& id);
} // namespace Kelvra::Audio
