/*
 * Covers the list of presets a kit offers and the parameter that steps through it. The list joins
 * factory and user files, is kept once built, and is rebuilt on the message thread after a save,
 * so tests either write their files before first asking for it or pump messages until it changes.
 * The parameter maps a position in that list to a value from 0 to 1, and setting or stepping it
 * loads the preset found there.
 */
#include "PresetTestSupport.h"
#include "support/NamesInBytes.h"

using namespace Kelvra;
using Testing::TestKit;

namespace
{
class PresetLists : public Testing::Test
{
protected:
    /** Saves presets of `kit` named A, B, C... into the user folder (each with its own tempo). */
    void saveUserPresets (const std::vector<juce::String>& names)
    {
        for (const auto& n : names)
        {
            // The first letter's code makes each tempo distinct: "A" is 65, giving 165. A test can
            // then tell which file was really loaded.
            kit.tempo = 100.0 + n[0];
            // A failed ASSERT leaves only this helper; the calling test runs on.
            ASSERT_TRUE (kit.save (kit.getUserFolder().getChildFile (n)));
        }
    }

    std::vector<std::string> listedPaths()
    {
        std::vector<juce::File> files;

        for (const auto& entry : kit.getPresetList().entries)
            files.push_back (entry.file);

        // Paths are taken from the home folder because factory and user files share no nearer root
        // that the tests could name.
        return Testing::relativePaths (files, juce::File (getHome()));
    }

    TestKit kit;
};

TEST_F (PresetLists, FactoryPresetsComeFirstThenUserPresetsEachInTreeOrderAndOnlyValidFilesOfTheKind)
{
    const auto factory = kit.getFactoryFolder();
    const auto user = kit.getUserFolder();
    const auto valid = Testing::presetText ("Taktiva Kit", "0.0.1");

    // Lower case on purpose: ordering by character code would put "beat" after "Rock", not between
    // "Ambient" and "Rock".
    Testing::writeFile (factory.getChildFile ("beat.json"), valid);
    Testing::writeFile (factory.getChildFile ("Ambient.json"), valid);
    Testing::writeFile (factory.getChildFile ("Rock/Deep/Low.json"), valid);
    Testing::writeFile (factory.getChildFile ("Rock/.DS_Store"), "metadata");
    Testing::writeFile (user.getChildFile ("Drums/A.json"), valid);
    Testing::writeFile (user.getChildFile ("B.json"), valid);
    Testing::writeFile (user.getChildFile ("Capitals.JSON"), valid);
    Testing::writeFile (user.getChildFile ("notes.txt"), valid);
    Testing::writeFile (user.getChildFile ("Whole state.json"), Testing::presetText ("Taktiva", "0.0.1"));
    Testing::writeFile (user.getChildFile ("Broken.json"), "{");

    // Sorted by path without regard to case, files and folders mixed.
    const auto factoryRoot = factory.getRelativePathFrom (juce::File (getHome())).toStdString();
    EXPECT_EQ (listedPaths(),
               (std::vector<std::string> { factoryRoot + "/Ambient.json",
                                           factoryRoot + "/beat.json",
                                           factoryRoot + "/Rock/Deep/Low.json",
                                           "Documents/Quenloft/Taktiva/Kits/B.json",
                                           "Documents/Quenloft/Taktiva/Kits/Drums/A.json" }));
    // The entry's id is read from the file's document.
    EXPECT_EQ (kit.getPresetList().entries[0].id, "1 Jan 2024 9:00:00");

    // The user tree the menus show holds folders and files of the kind only.
    const auto tree = Presets::getListTree (kit, user);
    // The tree goes by name and does not look inside: the broken file and the one of another
    // product appear here though the list drops them. Passing false leaves out subfolders, hence
    // no Drums/A.json.
    EXPECT_EQ (Testing::relativePaths (tree.getFiles (false), user),
               (std::vector<std::string> { "B.json", "Broken.json", "Whole state.json" }));
}

TEST_F (PresetLists, UserFilesAndFoldersWhoseNamesAreNotUtf8AreLeftOutAndEveryOtherPresetIsListed)
{
    const auto user = kit.getUserFolder();
    const auto valid = Testing::presetText ("Taktiva Kit", "0.0.1");
    Testing::writeFile (user.getChildFile ("A.json"), valid);
    Testing::writeFile (user.getChildFile ("Drums/B.json"), valid);

    // A Windows-1252 euro sign, an overlong zero, a five-byte form, a cut sequence, a surrogate.
    for (const std::string name : { "Price\x80 Kit", "Zero\xC0\x80", "Five\xF8\x88\x80\x80\x80", "Cut\xE2\x82", "Surrogate\xED\xA0\x80" })
    {
        // Each bad name is tried as a file, as a folder, and as the parent of a well-named file,
        // which must disappear along with its folder.
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (user, name + ".json", false, valid));
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (user, name, true));
        ASSERT_TRUE (Testing::makeEntryNamedInBytes (user, name + "/Inside.json", false, valid));
    }

    EXPECT_EQ (listedPaths(),
               (std::vector<std::string> { "Documents/Quenloft/Taktiva/Kits/A.json", "Documents/Quenloft/Taktiva/Kits/Drums/B.json" }));
    EXPECT_EQ (Testing::relativePaths (Presets::getListTree (kit, user).getFiles (true), user),
               (std::vector<std::string> { "A.json", "Drums/B.json" }));
}

TEST_F (PresetLists, ASaveThroughThePresetShowsTheNewFileInItsListSoonAfter)
{
    saveUserPresets ({ "B", "D" });
    // Asking here builds the list, so the next save meets an existing one.
    ASSERT_EQ (kit.getPresetList().entries.size(), 2u);

    saveUserPresets ({ "C" });
    EXPECT_EQ (kit.getPresetList().entries.size(), 2u) << "rebuilt on the message thread, not at once";
    ASSERT_TRUE (Testing::pumpUntil ([this] { return kit.getPresetList().entries.size() == 3; }));
    // C sorts between B and D, so the rebuilt list has it at index 1, not at the end.
    EXPECT_EQ (kit.getPresetList().entries[1].file.getFileName(), "C.json");
    // C was the last preset saved, so the kit still carries its id.
    EXPECT_EQ (kit.getPresetList().entries[1].id, kit.id);
}

TEST_F (PresetLists, ThePresetParameterFindsTheCurrentPresetAndStepsWithWrapAround)
{
    saveUserPresets ({ "A", "B", "C", "D", "E" });
    Presets::Param param (kit);

    const auto current = [this] { return kit.name.toStdString(); };

    ASSERT_EQ (kit.load (kit.getUserFolder().getChildFile ("C.json"))["tempo"], 100.0 + 'C');
    // The value is the index divided by the count less one: C is at index 2 of five, so 2 / 4 =
    // 0.5.
    EXPECT_EQ (param.getValue(), 0.5f);

    // Positions round down: 0.99 * 4 = 3.96 selects index 3, which is D, and reads back as 3 / 4 =
    // 0.75.
    param.setValue (0.99f);
    EXPECT_EQ (current(), "D");
    EXPECT_EQ (kit.tempo, 100.0 + 'D');
    EXPECT_EQ (param.getValue(), 0.75f);

    param.setValueNotifying (1.0f);
    EXPECT_EQ (current(), "E");
    param.step (+1);
    EXPECT_EQ (current(), "A");
    param.step (-1);
    EXPECT_EQ (current(), "E");
    // From E at index 4, two steps back reach index 2, which is C.
    param.step (-2);
    EXPECT_EQ (current(), "C");

    // Not in the list (another name, or the same name saved at another time): -1, and the
    // arrows start at the ends.
    kit.name = "Init";
    EXPECT_EQ (param.getValue(), -1.0f);
    param.step (-1);
    EXPECT_EQ (current(), "E");
    // The name is still "E" from the step before; the changed id alone stops the match, so
    // stepping forward starts at A.
    kit.id = "another time";
    param.step (+1);
    EXPECT_EQ (current(), "A");
}

TEST_F (PresetLists, ThePresetParameterOverOneOrNoPresetsAndItsText)
{
    Presets::Param param (kit);
    // With no entries there is no index to wrap or scale, so both calls must return without
    // loading.
    param.step (+1);
    param.setValue (0.5f);
    EXPECT_EQ (kit.name, "Init") << "an empty list loads nothing";

    saveUserPresets ({ "Groove" });
    // The earlier calls met an empty list, so the new file appears only after the message thread
    // has rebuilt it. A single entry has the value 0, where dividing by the count less one would
    // divide by zero.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return param.getValue() == 0.0f; }));
    EXPECT_EQ (param.getText(), "Groove");

    kit.dirty = true;
    // The star marks unsaved changes in the text only; the preset's name stays as it is.
    EXPECT_EQ (param.getText(), "Groove*");
    EXPECT_TRUE (param.isUndoable());
    EXPECT_EQ (param.getNumSteps(), Parameters::Parameter::continuous);
    EXPECT_EQ (param.getName(), "");
}
} // namespace
