#include "support/EditorHarness.h"

#include "gui/editor/About.h"
#include "gui/pattern/PatternModule.h"
#include "gui/pattern/RightSideMenu.h"
#include "gui/sound/RandomizerModule.h"
#include "gui/sound/SoundsModuleHolder.h"
#include "sequencer/UIState.h"

using namespace Kelvra;
using Testing::EditorHarness;

namespace
{
class MainView : public Testing::Test
{
};

/** Where a component placed with fractional bounds really lies in its parent. */
juce::Rectangle<float> placed (const juce::Component& component)
{
    return component.getBounds().toFloat().transformedBy (component.getTransform());
}

void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const juce::String& what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f) << what;
}

void selectBrush (Audio::Plugins::Taktiva::State& state, int brush)
{
    Sequencer::UIState::BrushParam (state.uiState).setInt (brush);
}

TEST_F (MainView, EveryChildSitsOnItsDesignRectangleAtBothSizes)
{
    struct Row
    {
        const char* id;
        juce::Rectangle<float> design;
    };

    const Row rows[] = {
        { "TopToolbar_Background", { 10, 10, 1900, 80 } }, { "RightSideMenu", { 1740, 100, 170, 687 } },
        { "KitModule", { 10, 787, 594, 283 } },            { "SoundsModule", { 614, 787, 972, 283 } },
        { "MasterModule", { 1596, 787, 314, 283 } },       { "SequencerArea", { 10, 100, 1731, 687 } },
        { "NewLaneButton", { 10, 100, 90, 70 } },          { "AboutWindow", { 500, 200, 900, 600 } },
        { "BottomModules", { 0, 786, 1920, 350 } },        { "ResizeArrow", { 1855, 1015, 65, 65 } },
        { "Overlays", { 0, 0, 1920, 1080 } },
    };

    EditorHarness ui;

    for (const float scale : { 1.0f, 0.5f })
    {
        ui.setSize (juce::roundToInt (1920 * scale), juce::roundToInt (1080 * scale));
        auto& main = ui.getMain();
        ASSERT_EQ (main.getWidth(), juce::roundToInt (1920 * scale));

        for (const auto& row : rows)
        {
            auto* child = EditorHarness::findIn (main, row.id);
            ASSERT_NE (child, nullptr) << row.id;
            EXPECT_EQ (child->getParentComponent(), &main) << row.id;
            expectNear (placed (*child), row.design * scale, juce::String (row.id) + " at " + juce::String (scale));
        }
    }

    // The sequencer slot at 960 x 540 is a fractional placement.
    expectNear (placed (*ui.find ("SequencerArea")), { 5.0f, 50.0f, 865.5f, 343.5f }, "SequencerArea");

    // Back to front as added; every child visible.
    juce::StringArray order;

    for (auto* child : ui.getMain().getChildren())
    {
        order.add (child->getComponentID());
        EXPECT_TRUE (child->isVisible()) << child->getComponentID();
    }

    EXPECT_EQ (order.joinIntoString (" "),
               "BottomModules TopToolbar_Background RightSideMenu KitModule SoundsModule MasterModule SequencerArea "
               "NewLaneButton AboutWindow Overlays ResizeArrow");

    // Smaller than a pixel: nothing moves.
    auto& main = ui.getMain();
    const auto before = placed (main.kitModule);
    main.setSize (0, 0);
    EXPECT_EQ (placed (main.kitModule), before);
}

TEST_F (MainView, ANewPatternListOrCurrentPatternRebuildsThePatternViewsOnly)
{
    EditorHarness ui;
    auto& main = ui.getMain();
    auto& state = ui.getState();

    ASSERT_NE (dynamic_cast<GUI::Plugins::Taktiva::RightSideMenu*> (main.rightSlot.getComp()), nullptr);
    ASSERT_NE (dynamic_cast<GUI::Plugins::Taktiva::PatternModule*> (main.sequencerSlot.getComp()), nullptr);

    juce::Component::SafePointer<juce::Component> menu (main.rightSlot.getComp()), module (main.sequencerSlot.getComp()),
        bottom (main.bottomSlot.getComp());

    state.sequencer.patterns.insertPattern (1);
    EXPECT_EQ (menu.getComponent(), nullptr);
    EXPECT_EQ (module.getComponent(), nullptr);
    EXPECT_NE (bottom.getComponent(), nullptr);
    EXPECT_NE (main.rightSlot.getComp(), nullptr);
    EXPECT_NE (main.sequencerSlot.getComp(), nullptr);

    // Selecting pattern B goes through the live-slot queue and the audio thread.
    menu = main.rightSlot.getComp();
    module = main.sequencerSlot.getComp();
    state.sequencer.patterns.live->queueSlot (1);
    ui.processBlock();
    ASSERT_TRUE (ui.pumpUntil ([&] { return menu.getComponent() == nullptr; }, 2000));
    EXPECT_EQ (module.getComponent(), nullptr);
    EXPECT_EQ (state.sequencer.patterns.live->currentSlot.get(), 1);
    EXPECT_NE (bottom.getComponent(), nullptr);
}

TEST_F (MainView, TheRandomizeBrushSwapsTheBottomModule)
{
    EditorHarness ui;
    auto& main = ui.getMain();
    auto& state = ui.getState();

    juce::Component::SafePointer<juce::Component> sounds (main.bottomSlot.getComp());
    ASSERT_NE (dynamic_cast<GUI::Plugins::Taktiva::SoundsModuleHolder*> (sounds.getComponent()), nullptr);

    // Another brush that also shows the sounds keeps the holder.
    selectBrush (state, 1);
    Testing::pumpTicks (2); // the brush is polled on the shared timer: the slot has surely seen it
    EXPECT_EQ (main.bottomSlot.getComp(), sounds.getComponent());

    selectBrush (state, 8);
    ASSERT_TRUE (ui.pumpUntil ([&] { return dynamic_cast<GUI::Plugins::Taktiva::RandomizerModule*> (main.bottomSlot.getComp()) != nullptr; }));
    EXPECT_EQ (sounds.getComponent(), nullptr);

    selectBrush (state, 0);
    ASSERT_TRUE (ui.pumpUntil ([&] { return dynamic_cast<GUI::Plugins::Taktiva::SoundsModuleHolder*> (main.bottomSlot.getComp()) != nullptr; }));

    // Holding "/" chooses the randomize brush for as long as it is held.
    ui.keys.hold ('/');
    ASSERT_TRUE (ui.pumpUntil ([&] { return dynamic_cast<GUI::Plugins::Taktiva::RandomizerModule*> (main.bottomSlot.getComp()) != nullptr; }));
    ui.keys.releaseAll();
    ASSERT_TRUE (ui.pumpUntil ([&] { return dynamic_cast<GUI::Plugins::Taktiva::SoundsModuleHolder*> (main.bottomSlot.getComp()) != nullptr; }));
}

TEST_F (MainView, TheAboutPanelFollowsItsSwitchAndStandsInFrontOfTheOverlays)
{
    EditorHarness ui;
    ui.setSize (1920, 1080);
    auto& state = ui.getState();
    auto& editor = ui.getEditor();

    // A veil that meets the About window: the panel still stands in front of it.
    state.sequencer.patterns.live->enable.set (false);
    ASSERT_TRUE (ui.pumpUntil ([&] { return ui.getMain().overlays.getSequencerVeil() != nullptr; }));

    state.params.showAbout.setValueNotifying (1.0f);
    GUI::Plugins::Taktiva::About* about = nullptr;
    ASSERT_TRUE (ui.pumpUntil ([&] {
        about = EditorHarness::findOfType<GUI::Plugins::Taktiva::About> (editor);
        return about != nullptr && about->isShowing() && ui.getMain().aboutPopup.isAttached();
    }));

    expectNear (editor.getLocalArea (about, about->getLocalBounds().toFloat()), { 500, 200, 900, 600 }, "About");
    auto* backdrop = ui.getMain().aboutPopup.getClickCatcher();
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->colour, juce::Colour (0x80000000));
    EXPECT_EQ (backdrop->getBounds(), editor.getLocalBounds());

    // Whatever the panel shows, a press on it reaches the pop-up's layers, not a veil of the main view.
    auto* hit = ui.componentAt (*about, { 100, 100 });
    ASSERT_NE (hit, nullptr);
    EXPECT_FALSE (ui.getMain().isParentOf (hit));

    // A click outside the panel lands on the backdrop: the panel goes and the switch turns off.
    ui.click (editor, juce::Point<float> { 100.0f, 1000.0f });
    ASSERT_TRUE (ui.pumpUntil ([&] { return EditorHarness::findOfType<GUI::Plugins::Taktiva::About> (editor) == nullptr; }));
    EXPECT_FALSE (state.params.showAbout.getBool());
    EXPECT_EQ (ui.getMain().aboutPopup.getClickCatcher(), nullptr);

    // The switch belongs to the state: an editor opened while it is on shows the panel at once.
    state.params.showAbout.setValueNotifying (1.0f);
    ui.open();
    EXPECT_TRUE (ui.pumpUntil ([&] { return EditorHarness::findOfType<GUI::Plugins::Taktiva::About> (ui.getEditor()) != nullptr; }));
}
} // namespace
