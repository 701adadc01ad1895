/*
 * Sorts resources into groups by the tags in their file names and lets a layer find or take an
 * entry by position. Both layer functions and getGroup end in findOrAdd, so even a lookup can add
 * a group to the map.
 */
#include "sampler/SampleList.h"

#include "foundation/GarbageCollector.h"
#include "sampler/Pads.h"

namespace Kelvra::Audio::DrumSampler::Sample
{
List::List() : List (Binaries::getResources (Binaries::factorySamplesCategory), Binaries::factorySamplesCategory)
{
}

List::List (const Binaries::ResourceMap& resources, const juce::String& category)
{
    for (const auto& entry : resources)
    {
        const auto& fileName = entry.first;
        // Appending in the map's order is what keeps a group sorted; nothing sorts it later.
        findOrAdd (getGroupKey (fileName)).push_back (Events::makeCollected<Binary> (fileName, category));
    }
}

juce::String List::getGroupKey (const juce::String& fileName)
{
    const auto tags = parseTags (fileName);
    const auto find = [&tags] (const char* key)
    {
        const auto found = tags.find (key);
        return found != tags.end() ? found->second : juce::String();
    };

    // A missing tag reads as empty text, so TYPE "Body" without INST gives "-Body", and neither
    // tag gives an empty key.
    auto key = find ("INST");
    const auto type = find ("TYPE");

    if (type.isNotEmpty())
        key << "-" << type;

    return key;
}

const List::Group& List::getGroup (const juce::String& key)
{
    return findOrAdd (key);
}

List::Group& List::findOrAdd (const juce::String& key)
{
    auto found = groups.find (key);

    // Adding a group to a std::map leaves references to the other groups valid, so one returned
    // earlier survives this insertion.
    if (found == groups.end())
        found = groups.emplace (key, Group { Events::makeCollected<None>() }).first;

    return found->second;
}

int List::indexOf (const Layer& layer)
{
    const auto source = layer.holder.source;

    if (source == nullptr)
        return 0;

    const auto& group = getGroup (layer.category);
    const auto path = source->getPath();

    // Paths are compared rather than pointers, so a separate source object for the same sample
    // still matches.
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->getPath() == path)
            return (int) i;

    return 0;
}

void List::assignSample (Layer& layer, int index)
{
    const auto& group = getGroup (layer.category);

    if (index >= 0 && index < (int) group.size())
        layer.holder.setSource (group[(size_t) index]);
}

juce::StringArray List::getKeys() const
{
    juce::StringArray keys;

    for (const auto& entry : groups)
        keys.add (entry.first);

    return keys;
}
} // namespace Kelvra::Audio::DrumSampler::Sample
