/*
 * Checks which parts of a plugin state each route carries: a whole-state blob holds the screen
 * record beside the parameters, while preset files and undo snapshots hold the parameters without
 * it. The fixture's state owns one hosted parameter and a screen record that tests can replace or
 * remove. Most tests set values, save by one route, move the values away and load them back, so
 * the order of those steps is what gives the checks their meaning.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"
#include "plugin/PluginState.h"
#include "plugin/Undo.h"

using namespace Kelvra;

namespace
{
// Overrides the default size but not the minimum, which is derived from it: half of 960 x 540
// gives the 480 x 270 expected below.
struct WideScreen : Presets::Screen
{
    bool drawsResizeCorner() const override { return false; }
    Dimensions<int> getDefaultSize() const override { return { 960, 540 }; }
};

struct TestParams : Audio::ParamList
{
    // Members are built before this body runs, so the list receives a finished holder.
    TestParams() { addHosted (gain); }

    Audio::ParamHolder<juce::AudioParameterFloat> gain { "Gain", "Gain", 0.0f, 1.0f, 0.5f };
};

struct TestState : Audio::Plugin::State<TestParams>
{
    // The state owns the record through `screen`; a later reset() deletes it, which is how a test
    // gets a state without one.
    TestState() { screen.reset (new WideScreen()); }
};

class PluginState : public Testing::Test
{
protected:
    // Used for both saving and loading, so that "Screen" is written to the blob and read back from
    // it.
    static constexpr Reflector::Context stateBlob { Reflector::Context::wholeState, Reflector::Context::originStateBlob };

    nlohmann::json saveBlob()
    {
        nlohmann::json document;
        state.saveToJson (document, stateBlob);
        return document;
    }

    TestState state;
};

TEST_F (PluginState, ScreenRecordsAnswerTheirSizeRules)
{
    const Presets::Screen base;
    EXPECT_EQ (base.getDefaultSize(), (Dimensions<int> { 800, 600 }));
    EXPECT_EQ (base.getMinimumSize(), (Dimensions<int> { 400, 300 }));
    EXPECT_EQ (base.getMaximumSize(), (Dimensions<int> { 0, 0 }));
    // -1 marks a side that has not been set; a record made from a blob with only a width keeps -1
    // as its height.
    EXPECT_EQ (base.size, (Dimensions<int> { -1, -1 }));
    EXPECT_EQ (base.scale, 1.0f);
    EXPECT_TRUE (base.isResizable() && base.keepsAspectRatio() && base.isConstrained() && base.drawsResizeCorner());

    const WideScreen wide;
    EXPECT_EQ (wide.getMinimumSize(), (Dimensions<int> { 480, 270 }));
    EXPECT_FALSE (wide.drawsResizeCorner());
}

TEST_F (PluginState, TheWindowSizeTravelsOnlyWithTheWholePluginState)
{
    state.screen->size = { 1200, 675 };
    state.params.gain->setValueNotifyingHost (0.25f);

    const auto blob = saveBlob();
    EXPECT_EQ (blob["Screen"]["Dimensions"]["width"], 1200);
    EXPECT_EQ (blob["Screen"]["Dimensions"]["height"], 675);
    // Parameter values are stored as text, unlike the window's sides, which are numbers.
    EXPECT_EQ (blob["Params"]["Gain"], "0.25");
    EXPECT_EQ (blob["product"], "Taktiva");

    ASSERT_TRUE (state.save (Files::getDocumentsFolder().getChildFile ("Presets/Wide")));
    const auto preset = Json::loadFromFile (Files::getDocumentsFolder().getChildFile ("Presets/Wide.json"));
    EXPECT_EQ (preset.count ("Screen"), 0u);
    EXPECT_EQ (preset["Params"]["Gain"], "0.25");

    // With 0 as its flags this context does not ask for the whole state, so the snapshot has
    // "Params" but no "Screen".
    Serializing::TreeSaver snapshot ({ 0, Reflector::Context::originUndo }, "Tree");
    state.reflect (snapshot);
    EXPECT_FALSE (snapshot.getTree().getChildWithName ("Screen").isValid());
    EXPECT_TRUE (snapshot.getTree().getChildWithName ("Params").isValid());

    // Loading the preset file leaves the window alone; loading the blob sets it.
    state.screen->size = { 1000, 600 };
    // Both values must differ from the saved ones, or a load that did nothing would pass.
    state.params.gain->setValueNotifyingHost (0.75f);
    EXPECT_FALSE (state.load (Files::getDocumentsFolder().getChildFile ("Presets/Wide.json")).is_null());
    EXPECT_EQ (state.screen->size, (Dimensions<int> { 1000, 600 }));
    EXPECT_FLOAT_EQ (state.params.gain->get(), 0.25f);

    state.loadFromJson (blob, stateBlob);
    EXPECT_EQ (state.screen->size, (Dimensions<int> { 1200, 675 }));
}

TEST_F (PluginState, ABlobWithPartOfTheScreenChangesOnlyThatPart)
{
    state.screen->size = { 1000, 600 };

    // The cases share one state and build on each other: 1000 x 600 becomes 1300 x 600, then 1300
    // x 700, which the empty object and null leave as it is. The height "700" shows that a number
    // given as text is read too. Reordering the cases changes the expected sizes.
    const struct
    {
        nlohmann::json screen;
        Dimensions<int> expected;
    } cases[] = {
        { { { "Dimensions", { { "width", 1300 } } } }, { 1300, 600 } },
        { { { "Dimensions", { { "height", "700" } } } }, { 1300, 700 } },
        { nlohmann::json::object(), { 1300, 700 } },
        { nullptr, { 1300, 700 } },
    };

    for (const auto& c : cases)
    {
        state.loadFromJson ({ { "version", "1.2.16" }, { "Screen", c.screen } }, stateBlob);
        EXPECT_EQ (state.screen->size, c.expected) << c.screen.dump();
    }

    // A blob without "Screen" keeps the size; one with it makes a record where there was none.
    state.loadFromJson ({ { "version", "1.2.16" }, { "name", "Other" } }, stateBlob);
    EXPECT_EQ (state.screen->size, (Dimensions<int> { 1300, 700 }));

    state.screen.reset();
    state.loadFromJson ({ { "version", "1.2.16" }, { "name", "Other" } }, stateBlob);
    EXPECT_EQ (state.screen, nullptr);
    state.loadFromJson ({ { "version", "1.2.16" }, { "Screen", { { "Dimensions", { { "width", 900 } } } } } }, stateBlob);
    ASSERT_NE (state.screen, nullptr);
    EXPECT_EQ (state.screen->size, (Dimensions<int> { 900, -1 }));
    // The record made by loading is the plain one with its 800 x 600 default, not the WideScreen
    // the state started with.
    EXPECT_EQ (state.screen->getDefaultSize(), (Dimensions<int> { 800, 600 }));

    // Without a record, saving writes "Screen" with nothing inside.
    state.screen.reset();
    EXPECT_TRUE (saveBlob()["Screen"].is_null());
}

TEST_F (PluginState, UndoRestoresTheParametersButNotTheWindowSize)
{
    // The manager is made while the gain is still 0.5, and that is the value undo returns to.
    Undo::Manager undo (state);
    state.params.gain->setValueNotifyingHost (0.8f);
    state.screen->size = { 1200, 675 };
    undo.beginTransaction();
    undo.markChanged();
    undo.endTransaction ("Gain");

    // This change belongs to no transaction: undo goes to 0.5 and redo to 0.8, so 0.1 does not
    // come back.
    state.params.gain->setValueNotifyingHost (0.1f);
    undo.undo();
    EXPECT_FLOAT_EQ (state.params.gain->get(), 0.5f);
    EXPECT_EQ (state.screen->size, (Dimensions<int> { 1200, 675 }));
    undo.redo();
    EXPECT_FLOAT_EQ (state.params.gain->get(), 0.8f);
}
} // namespace
