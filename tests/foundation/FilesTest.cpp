/*
 * Runs the file helpers on real entries below the test's home folder: where the application's
 * folders lie, writing files whole, sorted trees, flat listings and recursive deletion. Small
 * fixture helpers create the entries and read raw bytes back, so encodings and endings are
 * compared exactly. Names that are not UTF-8 are made from bytes by a support function, and the
 * listing and deletion tests share one list of them. Failure cases look at the reported result and
 * also at what is still on disk.
 */
#include "support/NamesInBytes.h"
#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/FolderListing.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Kelvra;

namespace
{
class FilesAndFolders : public Testing::Test
{
protected:
    // Missing parent folders are made on the way, so "Unpacked/a/b/c.json" also gives a and b. An
    // entry that already exists is left as it is.
    juce::File make (const juce::String& relativePath, bool asFolder = false) const
    {
        const auto f = getHome().getChildFile (relativePath);

        if (asFolder)
            f.createDirectory();
        else
            f.create();

        return f;
    }

    static std::string bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        // The size is passed along so that zero bytes in the file survive; the text writer's tests
        // depend on seeing them.
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }
};

TEST_F (FilesAndFolders, FoldersLieBelowTheUsersLocationsAndAreNotCreated)
{
    const auto commonData = juce::File ("/opt/Quenloft/Taktiva");

    // On a machine that has this folder the common location would be chosen, so the user's path is
    // only expected where it is absent.
    if (! commonData.isDirectory())
    {
        EXPECT_EQ (Files::getDataFolder(), getHome().getChildFile (".config/Quenloft/Taktiva"));
    }

    EXPECT_EQ (Files::getDocumentsFolder(), getHome().getChildFile ("Documents/Quenloft/Taktiva"));
    EXPECT_EQ (Files::getDevFolder(), getHome().getChildFile ("Desktop/QuenloftDev"));
    // Asking for a path must not create it.
    EXPECT_FALSE (Files::getDocumentsFolder().exists());
    EXPECT_FALSE (Files::getDevFolder().exists());
}

TEST_F (FilesAndFolders, TheCommonDataFolderIsChosenOnlyWhenItExists)
{
    const auto common = getHome().getChildFile ("common");
    const auto user = getHome().getChildFile ("user");
    make ("user/Quenloft/Taktiva", true);

    EXPECT_EQ (Files::Detail::chooseDataFolder (common, user), user.getChildFile ("Quenloft/Taktiva"));
    // With neither folder present the answer is still the user's location, so a first start has a
    // path to create.
    EXPECT_EQ (Files::Detail::chooseDataFolder (common, getHome().getChildFile ("nobody")),
               getHome().getChildFile ("nobody/Quenloft/Taktiva"));

    make ("common/Quenloft/Taktiva", true);
    // Both folders exist now, and the common one wins.
    EXPECT_EQ (Files::Detail::chooseDataFolder (common, user), common.getChildFile ("Quenloft/Taktiva"));
}

TEST_F (FilesAndFolders, WritingATextFileReplacesItWholeAndCreatesItsFolders)
{
    const auto target = getHome().getChildFile ("a/b/c/settings.json");
    ASSERT_TRUE (Files::writeTextFile (target, "a much longer first text"));
    // Shorter than the first text, so any remainder of the earlier content would show in the
    // bytes.
    ASSERT_TRUE (Files::writeTextFile (target, juce::String::fromUTF8 ("n\xc3\xa9w")));
    // One byte for n, two for the accented letter, one for w and a closing zero make 5. The length
    // is given because the string would otherwise end before the zero.
    EXPECT_EQ (bytesOf (target), std::string ("n\xc3\xa9w\0", 5));

    ASSERT_TRUE (Files::writeTextFile (target, {}));
    // An empty text still writes its closing zero.
    EXPECT_EQ (bytesOf (target), std::string ("\0", 1));

    // Nothing but the file is left in its folder.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (FilesAndFolders, WritingATextFileReportsFailureAndLeavesWhatWasThere)
{
    const auto folder = make ("folder.json", true);
    make ("folder.json/inside.txt");
    // The target is a folder with something in it, which must not be replaced by a file.
    EXPECT_FALSE (Files::writeTextFile (folder, "text"));
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());

    const auto plain = make ("plain.txt");
    // The parent is a plain file, so the folder needed for the target cannot be made.
    EXPECT_FALSE (Files::writeTextFile (plain.getChildFile ("below.txt"), "text"));
    EXPECT_TRUE (plain.existsAsFile());

    EXPECT_FALSE (Files::writeTextFile (juce::File(), "text"));
}

TEST_F (FilesAndFolders, AWriteThatFailsHalfwayKeepsTheEarlierFileWholeAndLeavesNothingBehind)
{
    const auto target = make ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("earlier"));

    // Writes some text and then reports false whatever the stream said, which stands for a failure
    // after part of the data has gone out.
    const auto result = Files::writeFile (target, [] (juce::OutputStream& out) { return out.writeText ("half", false, false, nullptr) && false; });
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
    EXPECT_EQ (bytesOf (target), "earlier");
    // The target is the only entry in the home folder, so a leftover partial file would raise the
    // count.
    EXPECT_EQ (getHome().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    EXPECT_TRUE (Files::writeFile (target, [] (juce::OutputStream& out) { return out.writeText ("whole", false, false, nullptr); }).wasOk());
    EXPECT_EQ (bytesOf (target), "whole");
}

TEST_F (FilesAndFolders, CreateFolderMakesMissingFoldersOnly)
{
    const auto nested = getHome().getChildFile ("x/y/z");
    Files::createFolder (nested);
    EXPECT_TRUE (nested.isDirectory());

    const auto plain = make ("plain");
    // The name is taken by a file, which must stay a file; the empty path further down must simply
    // return.
    Files::createFolder (plain);
    EXPECT_TRUE (plain.existsAsFile());
    Files::createFolder (juce::File());
}

TEST_F (FilesAndFolders, FolderTreesSortByPathWithoutRegardToCaseAndKeepEverySubFolder)
{
    const auto root = make ("Presets", true);
    make ("Presets/b.json");
    make ("Presets/A.json");
    make ("Presets/notes.txt");
    make ("Presets/a", true);
    make ("Presets/a/inner.json");
    make ("Presets/empty", true);
    make ("Presets/empty/skip.json");

    // The wildcard drops notes.txt and the filter drops skip.json, which leaves the folder "empty"
    // without children but still in the tree.
    const Files::Tree tree (root, "*.json", [] (const juce::File& f) { return f.getFileName() != "skip.json"; });

    std::vector<juce::String> names;

    for (const auto& child : tree.children)
        names.push_back (child.file.getFileName());

    // Folders and files are sorted together: "a" comes before "A.json" because, case aside, it is
    // the beginning of it.
    EXPECT_EQ (names, (std::vector<juce::String> { "a", "A.json", "b.json", "empty" }));
    EXPECT_TRUE (tree.children[3].children.empty());

    EXPECT_EQ (tree.getFiles (false), (std::vector<juce::File> { root.getChildFile ("A.json"), root.getChildFile ("b.json") }));
    // The recursive list follows the tree's order, so the file inside folder a comes before its
    // parent's own files.
    EXPECT_EQ (tree.getFiles (true),
               (std::vector<juce::File> { root.getChildFile ("a/inner.json"), root.getChildFile ("A.json"), root.getChildFile ("b.json") }));

    EXPECT_TRUE (Files::Tree (getHome().getChildFile ("missing"), "*.json").children.empty());
    EXPECT_TRUE (Files::Tree (root.getChildFile ("A.json"), "*.json").children.empty());
}

// Names as a Windows machine or an old archive leaves them: JUCE's own listing writes past the end
// of the text it makes for some of these (a stray continuation byte, an overlong zero, a five-byte
// form).
const std::vector<std::string> namesNotUtf8 { "Price\x80 Kit.json", "Zero\xC0\x80.json", "Five\xF8\x88\x80\x80\x80.json",
                                              "Cut\xE2\x82.json",   "Caf\xE9.json",      "Surrogate\xED\xA0\x80.json" };

TEST_F (FilesAndFolders, TextIsWellFormedUtf8OnlyWithoutCutStrayOverlongSurrogateOrTooLargeSequences)
{
    // Valid limits stand beside the first invalid values: U+D7FF against a surrogate, U+10FFFF
    // against the value after it.
    const std::vector<std::pair<std::string, bool>> cases {
        { "", true },
        { "Plain name.json", true },
        { "Caf\xC3\xA9", true },              // U+00E9
        { "\xE2\x82\xAC", true },              // U+20AC
        { "\xED\x9F\xBF", true },              // U+D7FF, just below the surrogates
        { "\xF0\x9D\x84\x9E", true },          // U+1D11E
        { "\xF4\x8F\xBF\xBF", true },          // U+10FFFF
        { "\x80", false },                     // stray continuation byte
        { "Price\x80 Kit", false },
        { "\xC0\x80", false },                 // overlong zero
        { "\xC1\xBF", false },                 // overlong ASCII
        { "\xE0\x80\xAF", false },             // overlong three-byte form
        { "\xF0\x80\x80\xAF", false },         // overlong four-byte form
        { "\xED\xA0\x80", false },             // surrogate
        { "\xF4\x90\x80\x80", false },         // past U+10FFFF
        { "\xF8\x88\x80\x80\x80", false },     // five-byte form
        { "\xE2\x82", false },                 // cut at the end
        { "Caf\xE9.json", false },             // cut by the next character
        { "\xFF", false },
    };

    for (const auto& [text, wellFormed] : cases)
        EXPECT_EQ (Files::isWellFormedUtf8 (text.c_str()), wellFormed) << testing::PrintToString (text);
}

TEST_F (FilesAndFolders, ListingAFolderFindsTheKindsAskedMatchingWithoutRegardToCaseAndSkipsNamesThatAreNotUtf8)
{
    const auto root = make ("Presets", true);
    make ("Presets/good.json");
    make ("Presets/Upper.JSON");
    make ("Presets/.hidden.json");
    make ("Presets/notes.txt");
    make (juce::CharPointer_UTF8 ("Presets/Caf\xC3\xA9.json"));
    make ("Presets/sub.json", true);
    // JUCE makes the link at the path given as argument, pointing to the object it is called on.
    // This one leads to a folder, the next to nothing.
    ASSERT_TRUE (root.getChildFile ("sub.json").createSymbolicLink (root.getChildFile ("link"), false));
    ASSERT_TRUE (root.getChildFile ("missing").createSymbolicLink (root.getChildFile ("dangling.json"), false));

    for (const auto& name : namesNotUtf8)
    {
        // Each bad name is made once as a file and once as a folder, so neither kind may let one
        // through.
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (root, name));
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (root, "Folder " + name, true));
    }

    const auto names = [&root] (Files::Entries kinds, const juce::String& wildcard) {
        std::vector<juce::String> found;

        for (const auto& f : Files::listFolder (root, kinds, wildcard))
        {
            EXPECT_EQ (f.getParentDirectory(), root);
            found.push_back (f.getFileName());
        }

        // Sorted here so that the comparisons don't depend on the order in which the folder is
        // read. Capitals come before small letters.
        std::sort (found.begin(), found.end());
        return found;
    };

    const juce::String cafe = juce::CharPointer_UTF8 ("Caf\xC3\xA9.json");
    // The folder sub.json matches the wildcard but is not a file, while the link that leads
    // nowhere counts as one.
    EXPECT_EQ (names (Files::Entries::files, "*.json"), (std::vector<juce::String> { ".hidden.json", cafe, "Upper.JSON", "dangling.json", "good.json" }));
    EXPECT_EQ (names (Files::Entries::folders, "*"), (std::vector<juce::String> { "link", "sub.json" }));
    EXPECT_EQ (names (Files::Entries::both, "*"),
               (std::vector<juce::String> { ".hidden.json", cafe, "Upper.JSON", "dangling.json", "good.json", "link", "notes.txt", "sub.json" }));
    EXPECT_EQ (names (Files::Entries::both, "s*"), (std::vector<juce::String> { "sub.json" }));

    EXPECT_TRUE (Files::listFolder (root.getChildFile ("missing"), Files::Entries::both).empty());
    EXPECT_TRUE (Files::listFolder (root.getChildFile ("good.json"), Files::Entries::both).empty());
    EXPECT_TRUE (Files::listFolder (juce::File(), Files::Entries::both).empty());
}

TEST_F (FilesAndFolders, DeletingAFolderRemovesEverythingInsideEvenNamesThatAreNotUtf8ButNotWhatLinksPointTo)
{
    const auto outside = make ("Outside", true);
    make ("Outside/kept.json");

    const auto root = make ("Unpacked", true);
    make ("Unpacked/a/b/c.json");
    make ("Unpacked/.hidden");
    // The only way from the folder to the one beside it. Deletion must remove the link without
    // following it.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("to outside"), false));

    for (const auto& name : namesNotUtf8)
    {
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (root, name, false, "data"));
        // Placed one level down, so names that are not UTF-8 must be handled in subfolders as well
        // as at the top.
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (root.getChildFile ("a"), "Folder " + name, true));
    }

    EXPECT_TRUE (Files::deleteRecursively (root));
    EXPECT_FALSE (root.exists());
    EXPECT_TRUE (outside.getChildFile ("kept.json").existsAsFile());

    const auto single = make ("single.json");
    EXPECT_TRUE (Files::deleteRecursively (single));
    EXPECT_FALSE (single.exists());
    // Nothing to delete counts as success, as does the empty path.
    EXPECT_TRUE (Files::deleteRecursively (getHome().getChildFile ("missing")));
    EXPECT_TRUE (Files::deleteRecursively (juce::File()));
}
} // namespace
