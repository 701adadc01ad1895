/*
 * Follows single preset files through saving, validating and loading. Saving settles the file
 * name, stamps the header and clears the dirty flag only on success; loading from a file validates
 * the document first, while loading from JSON checks just its version. The fixture's kit is the
 * preset under test in all but the first test, and its user folder holds the files. A counter on
 * the two load broadcasters shows whether a load was announced and in which order.
 */
#include "PresetTestSupport.h"

#include <regex>

#include <unistd.h>

using namespace Kelvra;
using Testing::TestKit;

namespace
{
class PresetFiles : public Testing::Test
{
protected:
    /** Counts the notifications of a preset's two broadcasters. */
    struct LoadCounter
    {
        // Each notification appends a letter, so "ba" is one complete load, "baba" two, and an
        // empty string none. The callbacks hold `this`, so a counter must stay where it was built.
        explicit LoadCounter (Presets::Base& preset)
            : before (preset.beforeLoad, [this] { order += "b"; }, false),
              after (preset.afterLoad, [this] { order += "a"; }, false)
        {
        }

        // Declared before the listeners, so it is built before them and destroyed after them;
        // their callbacks write to it.
        std::string order;
        Events::Listener before, after;
    };

    // Only forms the path; nothing is created on disk.
    juce::File userFile (const juce::String& name) { return kit.getUserFolder().getChildFile (name); }

    TestKit kit;
};

TEST_F (PresetFiles, ANewPresetSavedAtOnceWritesItsHeaderUnderTheNameItIsSavedAs)
{
    // A plain base object rather than the kit, so "product" has the base's value; only the folder
    // is borrowed from the kit.
    Presets::Base preset;
    // The given extension is replaced by .json, and the name without extension becomes the
    // preset's name.
    ASSERT_TRUE (preset.save (userFile ("My Groove.txt")));

    const auto file = userFile ("My Groove.json");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (userFile ("My Groove.txt").exists());

    // Read as raw bytes, because reading the file as text would not show the closing zero.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0) << "the text ends with one zero byte";

    const auto document = Json::loadFromFile (file);
    EXPECT_EQ (document["version"], "1.2.16");
    EXPECT_EQ (document["dirty"], false);
    EXPECT_EQ (document["product"], "Taktiva");
    EXPECT_EQ (document["name"], "My Groove");
    // The id is the time of saving as text, such as "1 Jan 2024 9:00:00"; day and hour may have
    // one digit.
    EXPECT_TRUE (std::regex_match (document["id"].get<std::string>(), std::regex (R"(\d{1,2} [A-Z][a-z]{2} \d{4} \d{1,2}:\d{2}:\d{2})")))
        << document["id"];
    EXPECT_EQ (document.count ("Screen"), 0u);

    EXPECT_EQ (preset.name, "My Groove");
    EXPECT_EQ (preset.id, juce::String (document["id"].get<std::string>()));
}

TEST_F (PresetFiles, ASuccessfulSaveLeavesThePresetCleanAndAFailedOneIsReportedAndChangesNothing)
{
    // Values that a successful save would overwrite, so any change made by a failed one shows.
    kit.dirty = true;
    kit.name = "Unsaved";
    kit.id = "before";

    // A folder stands where the file would go: the write fails and the folder stays as it was.
    const auto blocked = userFile ("Blocked.json");
    // Writing a file below Blocked.json turns that path into a folder, just where saving "Blocked"
    // would put its file.
    Testing::writeFile (blocked.getChildFile ("inside.txt"), "kept");

    // The answer says why, for the interface to show.
    const auto inTheWay = kit.save (userFile ("Blocked"));
    EXPECT_FALSE (inTheWay);
    EXPECT_TRUE (inTheWay.getErrorMessage().contains ("a folder of that name is in the way")) << inTheWay.getErrorMessage();
    EXPECT_TRUE (kit.dirty);
    EXPECT_EQ (kit.name, "Unsaved");
    EXPECT_EQ (kit.id, "before");
    EXPECT_EQ (blocked.getChildFile ("inside.txt").loadFileAsString(), "kept");

    // A file cannot be written below another file either.
    const auto belowAFile = kit.save (blocked.getChildFile ("inside.txt").getChildFile ("x"));
    EXPECT_FALSE (belowAFile);
    EXPECT_TRUE (belowAFile.getErrorMessage().contains ("Cannot create the folder")) << belowAFile.getErrorMessage();
    EXPECT_FALSE (kit.save (juce::File()));
    EXPECT_TRUE (kit.dirty);

    // A folder the user may not write to (root may write anywhere, so only for others).
    if (::geteuid() != 0)
    {
        const auto readOnly = userFile ("Locked");
        readOnly.createDirectory();
        readOnly.setReadOnly (true);
        const auto refused = kit.save (readOnly.getChildFile ("Kit"));
        // Made writable again before the checks, so that the folder can be removed afterwards
        // whatever they find.
        readOnly.setReadOnly (false);
        EXPECT_FALSE (refused);
        // The first letter is left out so that "Permission" and "permission" both match.
        EXPECT_TRUE (refused.getErrorMessage().contains ("ermission")) << refused.getErrorMessage();
    }

    ASSERT_TRUE (kit.save (userFile ("Saved")));
    EXPECT_FALSE (kit.dirty);
    EXPECT_EQ (kit.name, "Saved");
    EXPECT_EQ (Json::loadFromFile (userFile ("Saved.json"))["dirty"], false);
}

TEST_F (PresetFiles, ValidationNamesWhyADocumentIsRefused)
{
    // The format is the lowest version accepted: 0.2.3, 0.3.0 and 1.0.0 pass, while 0.2.2 and
    // 0.1.9 are refused.
    kit.format = Version::fromString ("0.2.3");

    // A missing version and one that is a number instead of text count as invalid. The product
    // must match exactly, including case, and anything but a JSON object is refused before its
    // fields matter.
    const struct
    {
        nlohmann::json document;
        const char* error;
    } cases[] = {
        { { { "product", "Taktiva Kit" }, { "version", "0.2.3" } }, "" },
        { { { "product", "Taktiva Kit" }, { "version", "0.3.0" } }, "" },
        { { { "product", "Taktiva Kit" }, { "version", "1.0.0" } }, "" },
        { { { "product", "Taktiva Kit" }, { "version", "0.2.2" } }, "Invalid Version" },
        { { { "product", "Taktiva Kit" }, { "version", "0.1.9" } }, "Invalid Version" },
        { { { "product", "Taktiva Kit" } }, "Invalid Version" },
        { { { "product", "Taktiva Kit" }, { "version", 1 } }, "Invalid Version" },
        { { { "product", "Taktiva" }, { "version", "0.2.3" } }, "Invalid Product" },
        { { { "product", "taktiva kit" }, { "version", "0.2.3" } }, "Invalid Product" },
        { { { "version", "0.2.3" } }, "Invalid Product" },
        { nlohmann::json::array ({ 1, 2 }), "Invalid Document" },
        { nlohmann::json(), "Invalid Document" },
        { "Taktiva Kit", "Invalid Document" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (kit.getValidationError (c.document), juce::String (c.error)) << c.document.dump();
        // An empty error text means valid, and validate() has to agree with it in each case.
        EXPECT_EQ (kit.validate (c.document), *c.error == 0) << c.document.dump();
    }
}

TEST_F (PresetFiles, AnOlderDocumentGivenToReflectLoadsNothingButStillNotifiesBeforeAndAfter)
{
    kit.format = Version::fromString ("0.2.3");
    LoadCounter counter (kit);

    // 0.2.2 lies below the format 0.2.3, so tempo, name and version keep their initial values
    // although both notifications go out.
    kit.loadFromJson (Json::parse (Testing::presetText ("Taktiva Kit", "0.2.2", "old", 90.0).c_str()), {});
    EXPECT_EQ (counter.order, "ba");
    EXPECT_EQ (kit.tempo, 120.0);
    EXPECT_EQ (kit.name, "Init");
    EXPECT_EQ (kit.version, Version::fromString ("1.2.16"));

    // "product" is not looked at here: only validation checks it.
    kit.loadFromJson (Json::parse (Testing::presetText ("Other", "0.3.0", "new", 90.0).c_str()), {});
    EXPECT_EQ (counter.order, "baba");
    EXPECT_EQ (kit.tempo, 90.0);
    EXPECT_EQ (kit.id, "new");
    // No file is involved here, so the name comes from the document.
    EXPECT_EQ (kit.name, "Stored");
    EXPECT_EQ (kit.version, Version::fromString ("0.3.0"));

    for (const auto& empty : { nlohmann::json(), nlohmann::json::object(), nlohmann::json::array() })
        kit.loadFromJson (empty, {});

    // The string is not reset between loads, so an unchanged "baba" proves that none of the three
    // empty documents added a letter.
    EXPECT_EQ (counter.order, "baba") << "empty documents notify nothing";
}

TEST_F (PresetFiles, LoadingTakesTheFileNameAndTheDocumentsVersionWhichTheNextSaveWrites)
{
    const auto file = userFile ("Groove.json");
    Testing::writeFile (file, Testing::presetText ("Taktiva Kit", "0.3.0", "id", 97.0));
    LoadCounter counter (kit);

    const auto document = kit.load (file);
    EXPECT_EQ (document["tempo"], 97.0);
    EXPECT_EQ (counter.order, "ba");
    EXPECT_EQ (kit.tempo, 97.0);
    EXPECT_EQ (kit.name, "Groove") << "the file's name wins over its \"name\"";
    EXPECT_EQ (kit.version, Version::fromString ("0.3.0"));

    ASSERT_TRUE (kit.save (userFile ("Again")));
    // The version loaded with the document is kept and written again; a preset that has loaded
    // nothing writes 1.2.16 instead.
    EXPECT_EQ (Json::loadFromFile (userFile ("Again.json"))["version"], "0.3.0");
}

TEST_F (PresetFiles, FilesThatAreNotPresetsOfThisKindLoadNothingAndNotifyNothing)
{
    // Needed for "Too old.json": its 0.2.2 is refused only because the format is higher.
    kit.format = Version::fromString ("0.2.3");
    const auto text = Testing::presetText ("Taktiva Kit", "0.2.3", "id", 60.0);

    // Each file breaks one rule and is otherwise acceptable, so a refusal can be traced to that
    // rule. Here it is the extension, which is compared with regard to case.
    Testing::writeFile (userFile ("Capitals.JSON"), text);
    Testing::writeFile (userFile ("Other extension.txt"), text);
    Testing::writeFile (userFile ("Another kind.json"), Testing::presetText ("Taktiva", "0.2.3", "id", 60.0));
    Testing::writeFile (userFile ("Too old.json"), Testing::presetText ("Taktiva Kit", "0.2.2", "id", 60.0));
    Testing::writeFile (userFile ("Not json.json"), "{ \"product\": ");
    userFile ("Folder.json").createDirectory();

    LoadCounter counter (kit);

    for (const auto* name : { "Capitals.JSON", "Other extension.txt", "Another kind.json", "Too old.json", "Not json.json",
                              "Folder.json", "Missing.json" })
        EXPECT_TRUE (kit.load (userFile (name)).is_null()) << name;

    EXPECT_TRUE (kit.load (juce::File()).is_null());
    EXPECT_EQ (counter.order, "");
    // The complete documents carry a tempo of 60, so a value still at 120 shows that none of them
    // was applied.
    EXPECT_EQ (kit.tempo, 120.0);
    EXPECT_EQ (kit.name, "Init");
}
} // namespace
