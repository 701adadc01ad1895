// A factory archive of any bytes, unpacked as a preset kind unpacks its own the first time it is
// used: nothing is written outside the kind's factory folder, the factory folder is afterwards
// either the one it was or a complete copy of the archive, no hidden unpack folder stays beside
// it, and every preset the folder then lists loads or is refused without harm.

#include "FuzzSupport.h"

#include "plugin/Presets.h"

#include <map>
#include <set>

using namespace Kelvra;

namespace
{
/** A preset kind whose factory archive is the input and whose folders lie under one root. */
class ArchiveKind : public Presets::Base
{
public:
    ArchiveKind (const juce::File& rootToUse, const uint8_t* data, size_t size)
        : root (rootToUse), bytes (reinterpret_cast<const char*> (data), size)
    {
    }

    juce::File getUserFolder() const override { return root.getChildFile ("User"); }
    juce::File getFactoryFolder() const override { return root.getChildFile ("Data").getChildFile ("Factory"); }
    juce::File getDevFolder() const override { return root.getChildFile ("No Developer"); }
    juce::String getTypeName() const override { return "Taktiva Fuzz"; }

    Binaries::Resource getFactoryArchive() const override
    {
        return { "Fuzz.zip", (int) bytes.size(), bytes.data() };
    }

private:
    juce::File root;
    std::string bytes;
};

/** Every file and folder under `folder`, leaving out `except` and not following links. */
void listEverything (const juce::File& folder, const juce::File& except, std::set<juce::String>& paths)
{
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (child == except)
            continue;

        paths.insert (child.getFullPathName());

        if (child.isDirectory() && ! child.isSymbolicLink())
            listEverything (child, except, paths);
    }
}

std::set<juce::String> listEverything (const juce::File& folder, const juce::File& except)
{
    std::set<juce::String> paths;
    listEverything (folder, except, paths);
    return paths;
}

/** What a complete unpack of `bytes` into `folder` leaves: each file entry's path and length (a
    later entry of the same path replaces an earlier one; top folders whose name holds "MACOS" are
    dropped). Empty when the bytes are no archive. */
std::map<juce::String, juce::int64> expectedFiles (const std::string& bytes, const juce::File& folder)
{
    std::map<juce::String, juce::int64> files;
    juce::ZipFile zip (new juce::MemoryInputStream (bytes.data(), bytes.size(), false), true);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto path = entry->filename.replaceCharacter ('\\', '/');

        if (path.isEmpty() || path.endsWithChar ('/') || entry->isSymbolicLink)
            continue;

        const auto file = folder.getChildFile (path);
        const auto relative = file.getRelativePathFrom (folder);

        if (relative.containsChar ('/') && relative.upToFirstOccurrenceOf ("/", false, false).contains ("MACOS"))
            continue;

        files[file.getFullPathName()] = (juce::int64) entry->uncompressedSize;
    }

    return files;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto root = home.getChildFile ("archives");
    root.deleteRecursively();

    ArchiveKind kind (root, data, size);
    const auto factory = kind.getFactoryFolder();
    const auto previous = factory.getChildFile ("Previous.json");
    factory.createDirectory();
    previous.replaceWithText ("{\"product\": \"Taktiva Fuzz\", \"version\": \"1.2.16\"}");

    const auto outside = listEverything (home, root);
    kind.extractFactoryArchive();
    Fuzzing::require (listEverything (home, root) == outside, "nothing is written outside the kind's folders");

    // Beside the factory folder nothing but the factory folder stays.
    Fuzzing::require (factory.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 1,
                      "no hidden unpack folder stays beside the factory folder");

    // Either the folder it was, or the archive whole.
    if (! previous.existsAsFile())
    {
        const auto expected = expectedFiles (std::string (reinterpret_cast<const char*> (data), size), factory);
        Fuzzing::require (! expected.empty() || factory.getNumberOfChildFiles (juce::File::findFiles, "*") == 0, "a replaced factory folder comes from an archive");

        for (const auto& [path, length] : expected)
            Fuzzing::require (juce::File (path).existsAsFile() && juce::File (path).getSize() == length,
                              "a replaced factory folder holds every file of the archive whole");
    }
    else
    {
        Fuzzing::require (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 1, "a kept factory folder is the one it was");
    }

    // Whatever the folder lists loads or is refused, and a refusal changes nothing.
    auto& list = kind.getPresetList();
    list.rebuild();

    for (size_t i = 0; i < list.entries.size() && i < 8; ++i)
    {
        nlohmann::json before;
        kind.saveToJson (before, {});

        if (kind.load (list.entries[i].file).is_null())
        {
            nlohmann::json after;
            kind.saveToJson (after, {});
            Fuzzing::require (after == before, "a refused preset leaves the kind as it was");
        }
    }

    Fuzzing::dispatchPending();
    return 0;
}
