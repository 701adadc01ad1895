#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "processor/RandomizerPreset.h"

#include <nlohmann/json.hpp>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;
using Kelvra::Sequencer::Modifiers::StepRandomize;

namespace
{
class RandomizerPresets : public Testing::Test
{
protected:
    /** A preset document of this kind holding `content` as its "Randomize". */
    static nlohmann::json documentWith (nlohmann::json content)
    {
        return { { "version", "1.2.16" }, { "product", "Taktiva Step Randomizer" }, { "Randomize", std::move (content) } };
    }

    static nlohmann::json sliceList (std::initializer_list<int> counts)
    {
        auto list = nlohmann::json::array();
        for (auto n : counts)
            list.push_back ({ { "value", n } });
        return list;
    }

    Randomizer::Preset preset;
};
} // namespace

TEST_F (RandomizerPresets, SliceKeysSwitchTheirCountInAndOutOfTheList)
{
    auto& slices = preset.settings.possibleSlices;
    EXPECT_EQ (slices, (Vector<int32_t> { 2, 4, 8 }));

    Randomizer::SliceParam six (preset.settings, 6), four (preset.settings, 4);
    EXPECT_EQ (six.getValue(), 0.0f);
    EXPECT_EQ (four.getValue(), 1.0f);
    EXPECT_EQ (six.getDefaultValue(), 0.0f);
    EXPECT_TRUE (six.isUndoable());

    six.setValueNotifying (1.0f);
    EXPECT_EQ (slices, (Vector<int32_t> { 2, 4, 8, 6 }));
    six.setValueNotifying (1.0f);
    EXPECT_EQ (slices, (Vector<int32_t> { 2, 4, 8, 6 }));
    EXPECT_EQ (six.getValue(), 1.0f);

    slices.push_back (4);
    four.setValueNotifying (0.0f);
    EXPECT_EQ (slices, (Vector<int32_t> { 2, 8, 6 })) << "every occurrence goes";
    EXPECT_EQ (four.getValue(), 0.0f);
}

TEST_F (RandomizerPresets, VelocityEndsPushEachOtherAndShowAsMidiVelocities)
{
    auto& range = preset.settings.velocityRange;
    Randomizer::VelocityMinParam minimum (preset.settings);
    Randomizer::VelocityMaxParam maximum (preset.settings);
    EXPECT_EQ (minimum.getDefaultValue(), 0.0f);
    EXPECT_EQ (maximum.getDefaultValue(), 1.0f);
    EXPECT_EQ (maximum.getText(), "127");

    range = { 0.3f, 0.6f };
    minimum.setValueNotifying (0.9f);
    EXPECT_FLOAT_EQ (range.start, 0.9f);
    EXPECT_FLOAT_EQ (range.end, 0.9f);

    range = { 0.5f, 0.8f };
    maximum.setValueNotifying (0.2f);
    EXPECT_FLOAT_EQ (range.start, 0.2f);
    EXPECT_FLOAT_EQ (range.end, 0.2f);

    maximum.setValueNotifying (0.5f);
    EXPECT_EQ (maximum.getText(), "63");
    EXPECT_FLOAT_EQ (range.start, 0.2f) << "raising the end leaves the start";
    EXPECT_EQ (minimum.getText(), "25");
}

TEST_F (RandomizerPresets, AFileHoldsEverySettingAndLoadsBackIntoAFreshPreset)
{
    EXPECT_EQ (preset.getUserFolder(), Files::getDocumentsFolder().getChildFile ("Step Randomizer"));
    EXPECT_EQ (preset.getFactoryFolder(), Files::getDataFolder().getChildFile ("Step Randomizer"));
    EXPECT_EQ (preset.getFactoryArchiveName().name, "RandomizerPresets.zip");
    EXPECT_EQ (preset.getFactoryArchiveName().category, "BinaryData");

    auto& s = preset.settings;
    s.triggerChance = 0.25f;
    s.noteOnOff = false;
    s.onlyFillEmpty = true;
    s.slice = false;
    s.possibleSlices = { 3, 12 };
    s.noteNumbers = false;
    s.possibleNotes = { 0, 4, 15 };
    s.velocity = false;
    s.velocityRange = { 0.5f, 0.75f };
    s.spacing = 0.125f;
    s.currentPage = 2;
    s.lastStepOn = true;

    const auto file = preset.getUserFolder().getChildFile ("Mine.json");
    ASSERT_TRUE (preset.save (file));

    const auto document = Json::loadFromFile (file);
    EXPECT_EQ (document["product"], "Taktiva Step Randomizer");
    const nlohmann::json expected = {
        { "noteOnOff", false }, { "onlyFillEmpty", true }, { "slice", false }, { "noteNumbers", false },
        { "velocity", false }, { "currentPage", 2 }, { "triggerChance", 0.25 }, { "spacing", 0.125 },
        { "possibleSlices", sliceList ({ 3, 12 }) }, { "possibleNotes", sliceList ({ 0, 4, 15 }) },
        { "velocityRange", { { "start", 0.5 }, { "end", 0.75 } } }
    };
    EXPECT_EQ (document["Randomize"], expected) << document["Randomize"].dump (4);

    Randomizer::Preset loaded;
    ASSERT_FALSE (loaded.load (file).is_null());
    const auto& l = loaded.settings;
    EXPECT_EQ (loaded.name, "Mine");
    EXPECT_EQ (l.triggerChance, 0.25f);
    EXPECT_FALSE (l.noteOnOff);
    EXPECT_TRUE (l.onlyFillEmpty);
    EXPECT_FALSE (l.slice);
    EXPECT_EQ (l.possibleSlices, (Vector<int32_t> { 3, 12 }));
    EXPECT_FALSE (l.noteNumbers);
    EXPECT_EQ (l.possibleNotes, (Vector<int32_t> { 0, 4, 15 }));
    EXPECT_FALSE (l.velocity);
    EXPECT_EQ (l.velocityRange.start, 0.5f);
    EXPECT_EQ (l.velocityRange.end, 0.75f);
    EXPECT_EQ (l.spacing, 0.125f);
    EXPECT_EQ (l.currentPage, 2);
    EXPECT_FALSE (l.lastStepOn) << "the randomizer's memory is not saved";
}

TEST_F (RandomizerPresets, LoadingKeepsWhatTheDocumentLeavesOutAndRefusesOtherKinds)
{
    auto& s = preset.settings;
    s.spacing = 0.7f;
    s.triggerChance = 0.9f;
    s.velocityRange = { 0.2f, 0.4f };

    // Some older files keep the continuity under "continuity": it is not read.
    preset.loadFromJson (documentWith ({ { "continuity", 0.1 }, { "triggerChance", 0.3 }, { "possibleSlices", sliceList ({ 5 }) } }), {});
    EXPECT_EQ (s.spacing, 0.7f);
    EXPECT_FLOAT_EQ (s.triggerChance, 0.3f);
    EXPECT_EQ (s.possibleSlices, (Vector<int32_t> { 5 }));
    EXPECT_FLOAT_EQ (s.velocityRange.start, 0.2f);
    EXPECT_FLOAT_EQ (s.velocityRange.end, 0.4f);

    // Inside a present range a missing key reads as 0; an end below the start ends at the start.
    preset.loadFromJson (documentWith ({ { "velocityRange", { { "end", 0.6 } } } }), {});
    EXPECT_EQ (s.velocityRange.start, 0.0f);
    EXPECT_FLOAT_EQ (s.velocityRange.end, 0.6f);
    preset.loadFromJson (documentWith ({ { "velocityRange", { { "start", 0.8 }, { "end", 0.3 } } } }), {});
    EXPECT_FLOAT_EQ (s.velocityRange.start, 0.8f);
    EXPECT_FLOAT_EQ (s.velocityRange.end, 0.8f);

    // A kit file (another product) changes nothing.
    const auto kitFile = getHome().getChildFile ("Kit.json");
    auto kitDocument = documentWith ({ { "triggerChance", 0.05 } });
    kitDocument["product"] = "Taktiva Kit";
    ASSERT_TRUE (Json::saveToFile (kitDocument, kitFile));
    EXPECT_TRUE (preset.load (kitFile).is_null());
    EXPECT_FLOAT_EQ (s.triggerChance, 0.3f);
}

TEST_F (RandomizerPresets, SliceCountsAndPagesOutsideTheirRangesAreBroughtIntoThemOnLoading)
{
    struct Case
    {
        std::initializer_list<int> stored;
        Vector<int32_t> loaded;
        int page, loadedPage;
    };

    const Case cases[] = {
        { { 1, 42, 7 }, { 1, 42, 7 }, 4, 4 },
        { { 0, 43, 45 }, { 1, 42, 42 }, 5, 4 },
        { { -3, 1000000 }, { 1, 42 }, -1, 0 },
        { {}, {}, 2147483647, 4 },
    };

    for (const auto& c : cases)
    {
        preset.loadFromJson (documentWith ({ { "possibleSlices", sliceList (c.stored) }, { "currentPage", c.page } }), {});
        EXPECT_EQ (preset.settings.possibleSlices, c.loaded) << "page " << c.page;
        EXPECT_EQ (preset.settings.currentPage, c.loadedPage);
    }
}
