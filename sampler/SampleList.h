#pragma once

#include "foundation/Binaries.h"
#include "foundation/Containers.h"
#include "sampler/Samples.h"

#include <map>

namespace Kelvra::Audio::DrumSampler
{
struct Layer;
}

namespace Kelvra::Audio::DrumSampler::Sample
{
/** The factory samples sorted into groups by instrument and variant: the group key is a file
    name's INST tag, followed by "-" and its TYPE tag when that is not empty ("BD-Body", "Clap").
    Keys and the samples within a group are in code-point order of their texts (so "B…" comes
    before "a…"). Entry 0 of every group is a `None` source; the others are shared `Binary` sources
    that layers taking a sample from the list share. Every source is registered with the garbage
    collector. Built once as `Singleton::get<List>()`; message thread. */
class List
{
public:
    using Group = Vector<RefCounted<Base>>;

    /** The factory samples embedded in "TaktivaFactorySamples". */
    List();

    /** The resources of a map (file name to resource, in code-point order) as sources of
        `category`. */
    List (const Binaries::ResourceMap& resources, const juce::String& category);

    /** The group of `key`; a key without samples gets a new group holding one `None` entry, which
        is added to the list. Never empty. */
    const Group& getGroup (const juce::String& key);

    /** The position in the group of the layer's category of the first entry with the same path
        as the layer's sample; 0 when none has it (a user sample, a file, a sample of another
        group). */
    int indexOf (const Layer& layer);

    /** Gives the layer entry `index` of the group of its category (its buffer is rebuilt); does
        nothing when the group has no such entry. */
    void assignSample (Layer& layer, int index);

    /** Every group key, in order. */
    juce::StringArray getKeys() const;

    /** The group key of a factory file name. */
    static juce::String getGroupKey (const juce::String& fileName);

private:
    Group& findOrAdd (const juce::String& key);

    std::map<juce::String, Group> groups;
};
} // namespace Kelvra::Audio::DrumSampler::Sample
