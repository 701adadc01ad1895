/*
 * Checks how the trigger mode is kept between runs in a JSON file. Shutting the singletons down
 * ends a run and writes the file; the next access to the settings creates them again and reads it.
 * A test that supplies its own file therefore has to write it after a shutdown and before that
 * access. Content that can't be used must still leave a valid mode.
 */
#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "processor/GlobalSettings.h"

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
/** Each test stands for one run of the program: the settings are read at first use and written
    when the singletons are destroyed. */
class GlobalSettingsFile : public Testing::Test
{
protected:
    // Ends whatever run is still open, so that the first access in the test reads the settings
    // anew.
    void SetUp() override { Singleton::ShutdownDeleter::shutdownNow(); }
    void TearDown() override { Singleton::ShutdownDeleter::shutdownNow(); }

    static void writeFile (const juce::String& text)
    {
        ASSERT_TRUE (Files::writeTextFile (GlobalSettings::getFile(), text));
    }
};

TEST_F (GlobalSettingsFile, WithoutAFileTheModeIsOnAndTheFileIsWrittenAtShutdown)
{
    ASSERT_FALSE (GlobalSettings::getFile().exists());
    EXPECT_EQ (Singleton::get<GlobalSettings>().trigger.type.get(), Trigger::on);
    EXPECT_FALSE (GlobalSettings::getFile().exists()) << "written only at shutdown";

    Singleton::ShutdownDeleter::shutdownNow();

    EXPECT_EQ (Json::loadFromFile (GlobalSettings::getFile()), nlohmann::json::parse (R"({ "Trigger": { "type": 1 } })"));
}

TEST_F (GlobalSettingsFile, AChangedModeIsThereInTheNextRun)
{
    Singleton::get<GlobalSettings>().trigger.type = Trigger::off;
    Singleton::ShutdownDeleter::shutdownNow();

    EXPECT_EQ (Singleton::get<GlobalSettings>().trigger.getMode(), Trigger::off);
}

TEST_F (GlobalSettingsFile, TheFileDecidesTheModeAndAnythingUnreadableLeavesItOn)
{
    struct Case
    {
        const char* content;
        int type;
        Trigger::Types mode;
    };

    // A string is converted to a number first: "2" gives 2, but "loud" gives 0, which is itself a
    // valid type and so means stop. Numbers outside 0 to 2, such as 7 and -1, fall back to on, as
    // do missing entries and broken JSON.
    const Case cases[] = {
        { R"({ "Trigger": { "type": 0 } })", 0, Trigger::stop },
        { R"({ "Trigger": { "type": 2 } })", 2, Trigger::off },
        { R"({ "Trigger": { "type": "2" } })", 2, Trigger::off },
        { R"({ "Trigger": { "type": "loud" } })", 0, Trigger::stop },
        { R"({ "Trigger": { "type": 7 } })", 1, Trigger::on },
        { R"({ "Trigger": { "type": -1 } })", 1, Trigger::on },
        { R"({ "Trigger": { } })", 1, Trigger::on },
        { R"({ "Other": { "type": 2 } })", 1, Trigger::on },
        { "{}", 1, Trigger::on },
        { "[]", 1, Trigger::on },
        { "null", 1, Trigger::on },
        { "{ \"Trigger\": ", 1, Trigger::on },
        { "", 1, Trigger::on },
    };

    for (const auto& c : cases)
    {
        // The shutdown comes first because it writes the previous case's settings; after writeFile
        // it would overwrite this case's content.
        Singleton::ShutdownDeleter::shutdownNow();
        writeFile (c.content);

        const auto& trigger = Singleton::get<GlobalSettings>().trigger;
        EXPECT_EQ (trigger.type.get(), c.type) << c.content;
        EXPECT_EQ (trigger.getMode(), c.mode) << c.content;
    }
}

TEST_F (GlobalSettingsFile, AFolderInTheFilesPlaceLeavesTheModeOn)
{
    ASSERT_TRUE (GlobalSettings::getFile().createDirectory());
    EXPECT_EQ (Singleton::get<GlobalSettings>().trigger.type.get(), Trigger::on);
}
} // namespace
