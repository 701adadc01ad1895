#include "support/TestSupport.h"

#include "foundation/Files.h"

using namespace Kelvra;

namespace
{
class FilesAndFolders : public Testing::Test
{
protected:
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
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }
};

TEST_F (FilesAndFolders, FoldersLieBelowTheUsersLocationsAndAreNotCreated)
{
    const auto commonData = juce::File ("/opt/Quenloft/Taktiva");

    if (! commonData.isDirectory())
    {
        EXPECT_EQ (Files::getDataFolder(), getHome().getChildFile (".config/Quenloft/Taktiva"));
    }

    EXPECT_EQ (Files::getDocumentsFolder(), getHome().getChildFile ("Documents/Quenloft/Taktiva"));
    EXPECT_EQ (Files::getDevFolder(), getHome().getChildFile ("Desktop/QuenloftDev"));
    EXPECT_FALSE (Files::getDocumentsFolder().exists());
    EXPECT_FALSE (Files::getDevFolder().exists());
}

TEST_F (FilesAndFolders, TheCommonDataFolderIsChosenOnlyWhenItExists)
{
    const auto common = getHome().getChildFile ("common");
    const auto user = getHome().getChildFile ("user");
    make ("user/Quenloft/Taktiva", true);

    EXPECT_EQ (Files::Detail::chooseDataFolder (common, user), user.getChildFile ("Quenloft/Taktiva"));
    EXPECT_EQ (Files::Detail::chooseDataFolder (common, getHome().getChildFile ("nobody")),
               getHome().getChildFile ("nobody/Quenloft/Taktiva"));

    make ("common/Quenloft/Taktiva", true);
    EXPECT_EQ (Files::Detail::chooseDataFolder (common, user), common.getChildFile ("Quenloft/Taktiva"));
}

TEST_F (FilesAndFolders, WritingATextFileReplacesItWholeAndCreatesItsFolders)
{
    const auto target = getHome().getChildFile ("a/b/c/settings.json");
    ASSERT_TRUE (Files::writeTextFile (target, "a much longer first text"));
    ASSERT_TRUE (Files::writeTextFile (target, juce::String::fromUTF8 ("n\xc3\xa9w")));
    EXPECT_EQ (bytesOf (target), std::string ("n\xc3\xa9w\0", 5));

    ASSERT_TRUE (Files::writeTextFile (target, {}));
    EXPECT_EQ (bytesOf (target), std::string ("\0", 1));

    // Nothing but the file is left in its folder.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (FilesAndFolders, WritingATextFileReportsFailureAndLeavesWhatWasThere)
{
    const auto folder = make ("folder.json", true);
    make ("folder.json/inside.txt");
    EXPECT_FALSE (Files::writeTextFile (folder, "text"));
    EXPECT_TRUE (folder.getChildFile ("inside.txt").existsAsFile());

    const auto plain = make ("plain.txt");
    EXPECT_FALSE (Files::writeTextFile (plain.getChildFile ("below.txt"), "text"));
    EXPECT_TRUE (plain.existsAsFile());

    EXPECT_FALSE (Files::writeTextFile (juce::File(), "text"));
}

TEST_F (FilesAndFolders, AWriteThatFailsHalfwayKeepsTheEarlierFileWholeAndLeavesNothingBehind)
{
    const auto target = make ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("earlier"));

    const auto result = Files::writeFile (target, [] (juce::OutputStream& out) { return out.writeText ("half", false, false, nullptr) && false; });
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (target.getFullPathName())) << result.getErrorMessage();
    EXPECT_EQ (bytesOf (target), "earlier");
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

    const Files::Tree tree (root, "*.json", [] (const juce::File& f) { return f.getFileName() != "skip.json"; });

    std::vector<juce::String> names;

    for (const auto& child : tree.children)
        names.push_back (child.file.getFileName());

    EXPECT_EQ (names, (std::vector<juce::String> { "a", "A.json", "b.json", "empty" }));
    EXPECT_TRUE (tree.children[3].children.empty());

    EXPECT_EQ (tree.getFiles (false), (std::vector<juce::File> { root.getChildFile ("A.json"), root.getChildFile ("b.json") }));
    EXPECT_EQ (tree.getFiles (true),
               (std::vector<juce::File> { root.getChildFile ("a/inner.json"), root.getChildFile ("A.json"), root.getChildFile ("b.json") }));

    EXPECT_TRUE (Files::Tree (getHome().getChildFile ("missing"), "*.json").children.empty());
    EXPECT_TRUE (Files::Tree (root.getChildFile ("A.json"), "*.json").children.empty());
}
} // namespace
