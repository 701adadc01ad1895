#include "foundation/Binaries.h"

#include <memory>
#include <vector>

namespace Kelvra::Binaries
{
namespace Detail
{
    // Defined beside the registering initialisers of the generated units (resources/, linked into
    // every program; a build tool that registers only some categories defines them itself).
    // Referring to them here makes a program that lacks the initialisers fail to link instead of
    // running with an empty registry.
    extern const bool binaryDataRegistered;
    extern const bool factorySamplesRegistered;
    extern const bool midiFilesRegistered;

    [[maybe_unused]] __attribute__ ((used)) const bool* const linkedInitialisers[] = {
        &binaryDataRegistered, &factorySamplesRegistered, &midiFilesRegistered
    };
} // namespace Detail

namespace
{
    // Orders texts by code point, so that names differing only in case stay apart and walks
    // visit digits, then capitals, then small letters.
    using Registry = std::map<juce::String, ResourceMap>;

    // Constant-initialised, so it can be filled from any static initialiser, whatever the order
    // of the translation units.
    std::unique_ptr<Registry> registry;

    Registry& getRegistry()
    {
        if (registry == nullptr)
            createRegistry();

        return *registry;
    }

    const ResourceMap emptyCategory;

    // Each byte is one character: the generated tables hold plain bytes.
    juce::String fromLatin1 (const char* text)
    {
        std::vector<juce::juce_wchar> characters;
        for (auto* c = text; c != nullptr && *c != 0; ++c)
            characters.push_back ((juce::juce_wchar) (unsigned char) *c);

        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }
} // namespace

void createRegistry()
{
    if (registry == nullptr)
        registry = std::make_unique<Registry>();
}

void registerResources (const char* const* resourceNames,
                        const char* const* fileNames,
                        int count,
                        const NamedResourceLookup& namedResourceLookup,
                        const juce::String& category)
{
    auto& entries = getRegistry()[category];

    for (int i = 0; i < count; ++i)
    {
        const auto fileName = fromLatin1 (fileNames[i]);
        auto& entry = entries[fileName];
        entry.name = fileName;
        entry.data = namedResourceLookup != nullptr ? namedResourceLookup (resourceNames[i], entry.size)
                                                    : nullptr;

        if (entry.data == nullptr)
            entry.size = 0;
    }
}

Resource getResource (const juce::String& fileName, const juce::String& category)
{
    if (registry == nullptr)
        return {};

    const auto found = registry->find (category);
    if (found == registry->end())
        return {};

    const auto entry = found->second.find (fileName);
    if (entry == found->second.end())
        return {};

    return entry->second;
}

Resource getResource (const ResourceRef& ref)
{
    return getResource (ref.name, ref.category);
}

const ResourceMap& getResources (const juce::String& category)
{
    if (registry == nullptr)
        return emptyCategory;

    const auto found = registry->find (category);
    return found != registry->end() ? found->second : emptyCategory;
}
} // namespace Kelvra::Binaries
