#include "PresetTestSupport.h"

#include "foundation/Singleton.h"
#include "support/LogCapture.h"

#include <cstdlib>
#include <string_view>
#include <thread>

using namespace Kelvra;
using Testing::TestKit;

namespace
{
class FactoryArchives : public Testing::Test
{
protected:
    FactoryArchives()
    {
        // Each test stands for a process of its own.
        Singleton::get<Presets::Initializer::Store>().initializers.clear();

        const auto preset = Testing::presetText ("Taktiva Kit", "0.0.0");
        archive = Testing::makeArchive ({ { "Rock/Heavy.json", preset },
                                          { "Rock/Soft/Brushes/Quiet.json", preset },
                                          { "Rock/.DS_Store", "Finder" },
                                          { ".DS_Store", "Finder" },
                                          { "__MACOSX/Rock/._Heavy.json", "resource fork" },
                                          { "__MACOSX/._Rock", "resource fork" } });
    }

    /** Every file below `folder`, hidden ones included, relative to it. */
    static std::vector<std::string> allFiles (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*");
        std::vector<juce::File> list (files.begin(), files.end());
        auto paths = Testing::relativePaths (list, folder);
        std::sort (paths.begin(), paths.end());
        return paths;
    }

    /** The names in the data folder: the kinds' folders and nothing left over by unpacking. */
    static std::vector<std::string> dataFolderNames()
    {
        std::vector<std::string> names;

        for (const auto& f : Files::getDataFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.push_back (f.getFileName().toStdString());

        std::sort (names.begin(), names.end());
        return names;
    }

    /** `archive` with the length its directory gives its first file raised by ten bytes, as in a
        damaged archive: that file unpacks shorter than the archive says. */
    static juce::MemoryBlock claimingMore (juce::MemoryBlock archive)
    {
        auto* bytes = static_cast<juce::uint8*> (archive.getData());

        for (size_t i = 0; i + 46 <= archive.getSize(); ++i)
        {
            if (juce::ByteOrder::littleEndianInt (bytes + i) == 0x02014b50) // a directory entry
            {
                const auto length = juce::ByteOrder::littleEndianInt (bytes + i + 24) + 10;

                for (int b = 0; b < 4; ++b)
                    bytes[i + 24 + (size_t) b] = (juce::uint8) (length >> (8 * b));

                break;
            }
        }

        return archive;
    }

    /** `archive` with every occurrence of the entry name `placeholder` (in the local headers and
        the directory) replaced by `name`, bytes of the same length that need not be valid UTF-8. */
    static juce::MemoryBlock named (juce::MemoryBlock archive, const std::string& placeholder, const std::string& name)
    {
        auto* bytes = static_cast<char*> (archive.getData());
        const std::string_view all (bytes, archive.getSize());

        for (auto at = all.find (placeholder); at != std::string_view::npos; at = all.find (placeholder, at + 1))
            std::copy (name.begin(), name.end(), bytes + at);

        return archive;
    }

    const std::vector<std::string> unpacked { ".DS_Store", "Rock/.DS_Store", "Rock/Heavy.json", "Rock/Soft/Brushes/Quiet.json" };
    juce::MemoryBlock archive;
};

TEST_F (FactoryArchives, TheFirstUseOfAKindReplacesItsFactoryFolderByTheArchiveWithoutMacMetadata)
{
    TestKit kit;
    kit.archive = archive;
    kit.tempo = 80.0;

    const auto factory = kit.getFactoryFolder();
    Testing::writeFile (factory.getChildFile ("Stale.json"), Testing::presetText ("Taktiva Kit", "0.0.0"));

    const auto& first = kit.getInitializer();
    EXPECT_EQ (first["tempo"], 80.0) << "the object's content at its first use";
    EXPECT_EQ (first["product"], "Taktiva Kit");

    EXPECT_EQ (allFiles (factory), unpacked);
    EXPECT_TRUE (kit.getUserFolder().isDirectory());
    EXPECT_EQ (dataFolderNames(), (std::vector<std::string> { "Kits" }));
    EXPECT_EQ (Testing::relativePaths (kit.getFactoryTree().getFiles (true), factory),
               (std::vector<std::string> { "Rock/Heavy.json", "Rock/Soft/Brushes/Quiet.json" }));

    // Another object of the kind in the same process takes the same document and unpacks nothing.
    factory.getChildFile ("Rock/Heavy.json").deleteFile();
    TestKit second;
    second.archive = archive;
    second.tempo = 99.0;
    EXPECT_EQ (&second.getInitializer(), &first);
    EXPECT_EQ (second.getInitializer()["tempo"], 80.0);
    EXPECT_FALSE (factory.getChildFile ("Rock/Heavy.json").exists());
}

TEST_F (FactoryArchives, AKindReadsTheArchiveItNamesFromTheEmbeddedFiles)
{
    Presets::Base base;
    const auto ref = base.getFactoryArchiveName();
    EXPECT_EQ (ref.name, "FactoryPresets.zip");
    EXPECT_EQ (ref.category, "BinaryData");
    EXPECT_EQ (base.getFactoryArchive().data, Binaries::getResource (ref).data);

    base.getInitializer();
    EXPECT_TRUE (base.getFactoryFolder().isDirectory());
    EXPECT_TRUE (base.getUserFolder().isDirectory());
}

TEST_F (FactoryArchives, InitialiseUnpacksAndThenLoadsTheInitialPresetFile)
{
    struct WithInitialFile : TestKit
    {
        juce::File getInitialPresetFile() const override { return getFactoryFolder().getChildFile ("Tutorial/Start.json"); }
    } kit;

    kit.archive = Testing::makeArchive ({ { "Tutorial/Start.json", Testing::presetText ("Taktiva Kit", "0.0.0", "id", 87.0) } });
    kit.initialise();
    EXPECT_EQ (kit.tempo, 87.0);
    EXPECT_EQ (kit.name, "Start");
    EXPECT_EQ (kit.getInitializer()["tempo"], 120.0) << "taken before the initial file was loaded";
}

TEST_F (FactoryArchives, ADeveloperFolderTakesTheFactoryFolderPlaceAndIsNeverTouched)
{
    const auto developer = Files::getDevFolder().getChildFile ("Presets");
    const auto kitFolder = developer.getChildFile ("Taktiva Kit");
    Testing::writeFile (kitFolder.getChildFile ("Mine/Work.json"), Testing::presetText ("Taktiva Kit", "0.0.0"));

    TestKit kit;
    kit.archive = archive;
    EXPECT_EQ (kit.getFactorySource(), kitFolder);

    kit.getInitializer();
    EXPECT_EQ (allFiles (kitFolder), (std::vector<std::string> { "Mine/Work.json" }));
    EXPECT_FALSE (kit.getFactoryFolder().exists());
    EXPECT_EQ (Testing::relativePaths (kit.getFactoryTree().getFiles (true), kitFolder),
               (std::vector<std::string> { "Mine/Work.json" }));
    EXPECT_EQ (kit.getPresetList().entries.size(), 1u);
}

TEST_F (FactoryArchives, AnArchiveThatCannotBeUnpackedCompletelyLeavesThePreviousFolderWholeAndSaysWhy)
{
    const auto preset = Testing::presetText ("Taktiva Kit", "0.0.0");
    juce::MemoryBlock garbage ("not a zip archive", 17);
    const auto twoPresets = [&preset] (const std::string& second) {
        return Testing::makeArchive ({ { "Jazz/Brushes.json", preset }, { second, preset } });
    };

    // A name that is not well-formed UTF-8 is refused before anything is unpacked: JUCE measures
    // text by decoding it, so a file named with an overlong zero or a five-byte form makes the
    // listing of its folder write past the end of the name it allocates.
    const struct
    {
        const char* what;
        juce::MemoryBlock archive;
        const char* reason; // what the log says, or nothing when there is nothing to unpack
    } cases[] = {
        // "Pop" is a file, so the folder the second entry needs cannot be made.
        { "a failing entry", Testing::makeArchive ({ { "Jazz/Brushes.json", preset }, { "Pop", "file" }, { "Pop/Dance.json", preset } }), "Failed to create target folder" },
        { "an entry its data cannot fill (a damaged archive)", claimingMore (twoPresets ("Pop/Dance.json")), "where the archive says" },
        { "an entry outside the folder", twoPresets ("../Escaped.json"), "outside the target directory" },
        { "a name ending in a lone lead byte", named (twoPresets ("Pop/Dances_"), "Pop/Dances_", "Pop/Dances\xc3"), "name is not valid UTF-8: \"Pop/Dances\\xc3\"" },
        { "a name ending in a cut three-byte sequence", named (twoPresets ("Rock/Heav__"), "Rock/Heav__", "Rock/Heav\xe2\x82"), "name is not valid UTF-8: \"Rock/Heav\\xe2\\x82\"" },
        { "a name with a stray continuation byte", named (twoPresets ("Pop/Fad_.json"), "Pop/Fad_.json", "Pop/Fad\x80.json"), "name is not valid UTF-8" },
        { "a name with an overlong zero", named (twoPresets ("Pop/__-long-after-a-zero.json"), "Pop/__", std::string ("Pop/\xc0\x80", 6)), "name is not valid UTF-8: \"Pop/\\xc0\\x80-long" },
        { "a name with a five-byte form", named (twoPresets ("Pop/_____-long-after-it.json"), "Pop/_____", "Pop/\xf8\x88\x80\x80\x80"), "name is not valid UTF-8" },
        { "a name with a surrogate", named (twoPresets ("Pop/___.json"), "Pop/___", "Pop/\xed\xa0\x80"), "name is not valid UTF-8" },
        { "bytes that are no archive", garbage, "not a ZIP archive" },
        { "no archive", {}, "" },
    };

    for (const auto& c : cases)
    {
        TestKit kit;
        kit.archive = c.archive;
        const auto factory = kit.getFactoryFolder();
        Testing::writeFile (factory.getChildFile ("Old/Kept.json"), preset);

        Testing::LogCapture log;
        kit.extractFactoryArchive();
        EXPECT_EQ (allFiles (factory), (std::vector<std::string> { "Old/Kept.json" })) << c.what;
        EXPECT_EQ (dataFolderNames(), (std::vector<std::string> { "Kits" })) << c.what;

        if (*c.reason == 0)
        {
            EXPECT_TRUE (log.lines.isEmpty()) << c.what << ": " << log.all();
        }
        else
        {
            EXPECT_TRUE (log.all().startsWith ("The factory archive FactoryKits.zip was not unpacked: ")) << c.what << ": " << log.all();
            EXPECT_TRUE (log.all().contains (c.reason)) << c.what << ": " << log.all();
        }
    }

    TestKit kit;
    kit.archive = garbage;
    EXPECT_EQ (kit.getInitializer()["product"], "Taktiva Kit") << "the first-use document is there all the same";
}

TEST_F (FactoryArchives, ProcessesUnpackingAtOnceLeaveOneCompleteFolderAndNothingElse)
{
    const auto factory = TestKit().getFactoryFolder();

    // Each thread stands for a process starting up: its own preset object, the same folders.
    std::vector<std::unique_ptr<TestKit>> kits;

    for (int i = 0; i < 4; ++i)
    {
        kits.push_back (std::make_unique<TestKit>());
        kits.back()->archive = archive;
    }

    // The ZIP reader converts entry times to local time. Without TZ the C library reloads its
    // zone on every conversion, under a lock of its own that the thread checker cannot see; with
    // TZ naming the default zone it loads it once (here, before the threads start).
    const bool setZone = std::getenv ("TZ") == nullptr;

    if (setZone)
        ::setenv ("TZ", ":/etc/localtime", 0);

    kits.front()->extractFactoryArchive(); // a run before: the threads replace its folder
    Testing::writeFile (factory.getChildFile ("Stale.json"), "{}");

    std::vector<std::thread> starts;

    for (auto& kit : kits)
        starts.emplace_back ([&kit] {
            for (int round = 0; round < 5; ++round)
                kit->extractFactoryArchive();
        });

    for (auto& t : starts)
        t.join();

    if (setZone)
        ::unsetenv ("TZ");

    EXPECT_EQ (allFiles (factory), unpacked);
    EXPECT_EQ (dataFolderNames(), (std::vector<std::string> { "Kits" }));
}
// A start killed while unpacking leaves its hidden folders beside the factory folder; the next
// start removes them, and nothing else of the data folder.
TEST_F (FactoryArchives, LeftoversOfAnInterruptedUnpackAreRemovedAtTheNextStart)
{
    const auto preset = Testing::presetText ("Taktiva Kit", "0.0.0");
    const auto data = Files::getDataFolder();
    Testing::writeFile (data.getChildFile (".Kits-0b5c2a.tmp/Rock/Heavy.json"), preset);
    Testing::writeFile (data.getChildFile (".Kits-77d1e0.old/Old/Kept.json"), preset);
    Testing::writeFile (data.getChildFile (".Presets-4f00aa.tmp/Half.json"), preset); // another kind's
    Testing::writeFile (data.getChildFile ("Global.json"), "{}");

    TestKit kit;
    kit.archive = archive;
    kit.extractFactoryArchive();

    EXPECT_EQ (allFiles (kit.getFactoryFolder()), unpacked);
    EXPECT_EQ (dataFolderNames(), (std::vector<std::string> { ".Presets-4f00aa.tmp", "Global.json", "Kits" }));
}
} // namespace
