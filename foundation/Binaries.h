#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

namespace Kelvra::Binaries
{
/** The category of the interface art, fonts, impulse responses, factory archives and schemes. */
inline const juce::String binaryDataCategory { "BinaryData" };
/** The category of the factory drum samples. */
inline const juce::String factorySamplesCategory { "TaktivaFactorySamples" };
/** The category of the factory MIDI files. */
inline const juce::String midiFilesCategory { "MidiFiles" };

/** An embedded file: its name, size and bytes inside the compiled data (never owned, never
    written). The empty resource (no name, size 0, null data) means "not found". */
struct Resource
{
    juce::String name;
    int size = 0;
    const char* data = nullptr;
};

/** Names one embedded file by its file name and category. */
struct ResourceRef
{
    juce::String name;
    juce::String category;
};

/** File name to resource, ordered by code point (case-sensitive). */
using ResourceMap = std::map<juce::String, Resource>;

/** The lookup of one generated data unit: the data of a resource name, with its size written to
    the int (null and 0 for a name the unit does not hold). */
using NamedResourceLookup = std::function<const char* (const char* resourceName, int& size)>;

/** Any thread: the embedded file of that category and file name, or the empty resource. */
Resource getResource (const juce::String& fileName, const juce::String& category);

/** Any thread: the embedded file the pair names, or the empty resource. */
Resource getResource (const ResourceRef& ref);

/** Any thread: every file of a category in ascending code-point order of their names; empty for
    a category that is not registered. */
const ResourceMap& getResources (const juce::String& category);

/** Static initialisation only: adds `count` entries of a generated unit to the category. A file
    name given twice names one entry, which takes the later data. */
void registerResources (const char* const* resourceNames,
                        const char* const* fileNames,
                        int count,
                        const NamedResourceLookup& namedResourceLookup,
                        const juce::String& category);

/** Static initialisation only: creates the empty registry when there is none yet. */
void createRegistry();
} // namespace Kelvra::Binaries
