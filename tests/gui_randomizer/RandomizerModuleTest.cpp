/*
 * Drives a randomizer module with simulated clicks and knob drags, then compares the stored
 * settings with the keys, texts and pictures shown. The rig owns the state, the root is laid over
 * it, and the module edits the randomizer preset inside it, so a test can write a setting directly
 * and read a gesture's effect from the same place. Clicks are hit-tested from the root, which lets
 * an overlay catch them. Editing settings must leave the root's list of undo steps empty, while
 * loading a preset must add one.
 */
#include "gui_widgets/ProductFixture.h"
#include "processor/ProcessorRig.h"

#include "gui/kit/DropDownMenu.h"
#include "gui/sound/RandomizerModule.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::boundsInRoot;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Slices = std::vector<int32_t>;

/** The randomizer module on its "SoundsModule" rectangle of a stand-in editor over a product state. */
class RandomizerTest : public Testing::Test
{
protected:
    // The members declared further down are already built when this body runs, so show() finds the
    // rig and the root ready.
    RandomizerTest() { show(); }

    Audio::Plugins::Taktiva::State& state() { return rig.state(); }
    Audio::Plugins::Taktiva::Randomizer::Preset& preset() { return state().sequencer.randomizer; }
    RandomizeSettings& settings() { return preset().settings; }

    /** A new module, as the editor builds one whenever the randomize brush is chosen. */
    void show()
    {
        // The old module goes before the new one is built; assignment alone would destroy it
        // afterwards, with two modules over one preset for a moment. References into the module
        // have to be fetched again after show().
        module.reset();
        module = std::make_unique<RandomizerModule> (preset());
        root.addAndMakeVisible (*module);
        GUI::Utils::placeByFractions (*module, root.getScheme().getDimension ("SoundsModule"));
    }

    /** A click where a user would click on `target`: sent to whatever lies on top at its centre. */
    void clickAt (juce::Component& target)
    {
        // The hit test starts at the root, so the component that gets the click need not be
        // `target`: when an overlay covers it, the overlay is hit. The dimming test depends on
        // this.
        const auto centre = boundsInRoot (root, target).getCentre();
        auto* hit = root.getComponentAt (centre.toInt());
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE (hit, nullptr);
        const auto local = hit->getLocalPoint (&root, centre);
        hit->mouseDown (mouseEventAt (*hit, local));
        hit->mouseUp (mouseEventAt (*hit, local));
        Testing::pumpTicks (3);
    }

    /** A vertical drag on a knob by `rise` of its whole range. */
    static void turn (KnobishSlider& knob, float rise)
    {
        auto& s = knob.slider;
        // A drag of 250 pixels counts as the whole range. Up is negative y, so a rise of 0.5 drags
        // 125 pixels up and a negative rise drags down.
        const auto c = s.getLocalBounds().getCentre().toFloat();
        Testing::dragOn (s, c, c.translated (0.0f, -250.0f * rise));
        Testing::pumpTicks (2);
    }

    // Copies the list, so a snapshot taken before a click does not change with it. Order and
    // duplicates are kept, and the tests compare both.
    Slices slices() const { return { rig.state().sequencer.randomizer.settings.possibleSlices.begin(), rig.state().sequencer.randomizer.settings.possibleSlices.end() }; }
    Slices notes() { return { settings().possibleNotes.begin(), settings().possibleNotes.end() }; }

    /** The counts of the keys of the page shown. */
    Slices keysShown()
    {
        Slices counts;

        // Null entries are skipped, so a page with fewer keys gives a shorter list, such as the
        // six counts 37 to 42 of the last one.
        for (auto& key : module->slice.getPage()->keys)
            if (key != nullptr)
                counts.push_back (key->number);

        return counts;
    }

    // The order of these members matters: the root is built from the rig's state, and destruction
    // runs backwards, so the module goes while the root and the state still exist. `mutable` lets
    // the const slices() reach a non-const state.
    mutable Testing::ProcessorRig rig;
    Testing::ProductRoot root { state() };
    std::unique_ptr<RandomizerModule> module;
};

// Page p, counted from 0, starts at count 9 * p + 1. The list keeps the order in which counts were
// added, so most checks compare it unsorted.
TEST_F (RandomizerTest, SliceKeysPagesAllAndClearEditTheListOfCountsWithoutUndoSteps)
{
    auto& area = module->slice;
    settings().possibleSlices = { 2, 4, 8 };
    EXPECT_EQ (keysShown(), (Slices { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

    // A lit key removes its count, duplicates included; an unlit one appends it once.
    settings().possibleSlices = { 2, 4, 2, 8 };
    // On the first page keys[i] stands for count i + 1: keys[1] is 2, which is listed twice here,
    // and keys[6] is 7.
    clickAt (module->slice.getPage()->keys[1]->key.toggle);
    EXPECT_EQ (slices(), (Slices { 4, 8 }));
    clickAt (module->slice.getPage()->keys[6]->key.toggle);
    EXPECT_EQ (slices(), (Slices { 4, 8, 7 }));
    EXPECT_TRUE (module->slice.getPage()->keys[6]->key.toggle.getValue());

    // The previous arrow on the first page does nothing.
    clickAt (area.previous.toggle);
    EXPECT_EQ (settings().currentPage, 0);

    // "All" appends only what the page's counts lack in the list: 4, 8, 7 stay in front, then 1,
    // 2, 3, 5, 6, 9 follow.
    clickAt (area.all.hitArea.toggle);
    EXPECT_EQ (slices(), (Slices { 4, 8, 7, 1, 2, 3, 5, 6, 9 }));
    clickAt (area.next.toggle);
    EXPECT_EQ (settings().currentPage, 1);
    EXPECT_EQ (keysShown(), (Slices { 10, 11, 12, 13, 14, 15, 16, 17, 18 }));
    // The second click finds all nine counts present and must add none. A duplicate would survive
    // the sorting below and make the list longer than 18.
    clickAt (area.all.hitArea.toggle);
    clickAt (area.all.hitArea.toggle);
    auto sorted = slices();
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (sorted, (Slices { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 }));

    // The last page offers only the counts a pulse can take, and goes no further.
    for (int i = 0; i < 5; ++i)
        clickAt (area.next.toggle);
    // Five clicks from page 1 would lead to 6, but the page stops at 4, whose first count is 4 * 9
    // + 1 = 37.
    EXPECT_EQ (settings().currentPage, 4);
    EXPECT_EQ (keysShown(), (Slices { 37, 38, 39, 40, 41, 42 }));
    // With the list emptied first, the next check shows that "All" adds the counts of the current
    // page and of no other.
    settings().possibleSlices = {};
    clickAt (area.all.hitArea.toggle);
    EXPECT_EQ (slices(), (Slices { 37, 38, 39, 40, 41, 42 }));

    // "Clear" empties every page's counts.
    settings().possibleSlices = { 1, 20, 40 };
    // The counts 1, 20 and 40 belong to pages 0, 2 and 4, while page 4 is the one shown.
    clickAt (area.clear.hitArea.toggle);
    EXPECT_TRUE (slices().empty());

    // A stored page out of range shows its nearest end, and either arrow starts from there.
    for (const auto& [stored, shown, afterPrev] : std::vector<std::tuple<int, int, int>> { { -3, 0, 0 }, { 9, 4, 3 } })
    {
        // A stored 9 is shown as 4, and the previous arrow then writes 3 rather than 8. A stored
        // -3 is shown as 0, and the arrow writes 0, as no page comes before it.
        settings().currentPage = stored;
        show();
        EXPECT_EQ (keysShown().front(), shown * 9 + 1) << stored;
        clickAt (module->slice.previous.toggle);
        EXPECT_EQ (settings().currentPage, afterPrev) << stored;
    }

    EXPECT_TRUE (root.steps().empty());
}

// The page is kept in the settings and not in the module, so it outlives the rebuild: two clicks
// lead to page 2, which starts at 2 * 9 + 1 = 19.
TEST_F (RandomizerTest, ANewModuleShowsTheSettingsAsTheyWereLeftIncludingThePage)
{
    clickAt (module->slice.next.toggle);
    clickAt (module->slice.next.toggle);
    clickAt (module->step.fillEmpty.toggle.toggle);
    show();
    EXPECT_EQ (keysShown().front(), 19);
    EXPECT_TRUE (module->step.fillEmpty.toggle.toggle.getValue());
    EXPECT_TRUE (root.steps().empty());
}

TEST_F (RandomizerTest, DrumAllAndClearAndTheStepControlsChangeTheSettings)
{
    // A duplicate and a number above 15 are put in on purpose. "All" must leave exactly 0 to 15 in
    // order, unlike the slice area, where existing entries keep their places in front.
    settings().possibleNotes = { 3, 3, 20 };
    clickAt (module->drum.all.hitArea.toggle);
    EXPECT_EQ (notes(), (Slices { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
    clickAt (module->drum.all.hitArea.toggle);
    EXPECT_EQ (notes().size(), 16u);
    clickAt (module->drum.clear.hitArea.toggle);
    EXPECT_TRUE (notes().empty());

    EXPECT_EQ (module->step.chance.connector.getText(), "50%");
    EXPECT_EQ (module->step.spacing.handle.connector.getText(), "0%");
    // From 0.5 a whole range upwards would pass the end, so the value stops at 1.
    turn (module->step.chance, 1.0f);
    EXPECT_FLOAT_EQ (settings().triggerChance, 1.0f);
    EXPECT_EQ (module->step.chance.connector.getText(), "100%");
    // Whole percentages only, whatever the drag.
    turn (module->step.chance, -0.255f);
    // The drag takes 0.255 off 1.0, which gives about 0.745; the setting holds the whole
    // percentage 0.75.
    EXPECT_FLOAT_EQ (settings().triggerChance, 0.75f);
    EXPECT_EQ (module->step.chance.connector.getText(), "75%");

    // The spacing knob runs from 0 to 1 but its text from -100% to 100%, as 2 * value - 1: 0 reads
    // -100%, 0.5 reads 0% and 0.75 reads 50%. Values set without a drag are rounded to whole
    // percentages too, so 0.7512 is stored as 0.75.
    module->step.spacing.handle.connector.setValue (0.0f);
    EXPECT_EQ (module->step.spacing.handle.connector.getText(), "-100%");
    module->step.spacing.handle.connector.setValue (0.7512f);
    EXPECT_FLOAT_EQ (settings().spacing, 0.75f);
    EXPECT_EQ (module->step.spacing.handle.connector.getText(), "50%");

    EXPECT_FALSE (settings().onlyFillEmpty);
    clickAt (module->step.fillEmpty.toggle.toggle);
    EXPECT_TRUE (settings().onlyFillEmpty);
    EXPECT_TRUE (root.steps().empty());
}

// The knob being turned wins and pushes the other along, so the range never ends up reversed.
TEST_F (RandomizerTest, VelocityKnobsKeepTheMinimumAtMostTheMaximum)
{
    auto& v = module->velocity;
    EXPECT_EQ (v.min.connector.getText(), "0");
    EXPECT_EQ (v.max.connector.getText(), "127");

    // Half of 127 is 63.5, and the text shows 63.
    turn (v.max, -0.5f);
    EXPECT_EQ (v.max.connector.getText(), "63");
    // The minimum rises from 0 to 0.8, past the maximum at 0.5, and takes it along to 0.8.
    turn (v.min, 0.8f);
    EXPECT_FLOAT_EQ (settings().velocityRange.start, 0.8f);
    EXPECT_FLOAT_EQ (settings().velocityRange.end, 0.8f);
    // The maximum falls from 0.8 to 0.2 and pulls the minimum down with it. The subtraction is not
    // exact in floats, hence the tolerance.
    turn (v.max, -0.6f);
    EXPECT_NEAR (settings().velocityRange.end, 0.2f, 1.0e-5f);
    EXPECT_NEAR (settings().velocityRange.start, 0.2f, 1.0e-5f);
    EXPECT_TRUE (root.steps().empty());
}

TEST_F (RandomizerTest, EachSwitchDimsExactlyItsAreaAndBlocksItsControls)
{
    // Returns a brightness, so a lower result means darker. The pixel comes from a picture of the
    // whole module, which includes an overlay above the control; subtracting the module's position
    // turns root coordinates into its own.
    const auto dark = [this] (juce::Component& c) {
        const auto p = boundsInRoot (root, c).getCentre().toInt() - module->getPosition();
        return Testing::pixelOf (*module, p.x, p.y).getBrightness();
    };

    struct Case
    {
        bool RandomizeSettings::*flag;
        std::function<ToggleOnOff&()> area;
        std::function<GUI::Shapes::BypassModuleComponent&()> overlay;
        std::function<juce::Component&()> control;
    };

    // The getters below refer to the module that exists now. The show() near the end destroys it,
    // so from there on `m` and `cases` must not be used, and the last check goes through `module`
    // again.
    RandomizerModule& m = *module;
    const Case cases[] = {
        { &RandomizeSettings::noteNumbers, [&]() -> ToggleOnOff& { return m.drum.toggle; }, [&]() -> auto& { return m.drumOverlay; },
          [&]() -> juce::Component& { return m.drum.all.hitArea.toggle; } },
        { &RandomizeSettings::slice, [&]() -> ToggleOnOff& { return m.slice.toggle; }, [&]() -> auto& { return m.sliceOverlay; },
          [&]() -> juce::Component& { return m.slice.clear.hitArea.toggle; } },
        { &RandomizeSettings::noteOnOff, [&]() -> ToggleOnOff& { return m.step.toggle; }, [&]() -> auto& { return m.stepOverlay; },
          [&]() -> juce::Component& { return m.step.fillEmpty.toggle.toggle; } },
        { &RandomizeSettings::velocity, [&]() -> ToggleOnOff& { return m.velocity.toggle; }, [&]() -> auto& { return m.velocityOverlay; },
          [&]() -> juce::Component& { return m.velocity.min.slider; } },
    };

    for (const auto& c : cases)
    {
        // These values and the brightness are read while the area is still on, to be compared once
        // it is off.
        const Slices slicesBefore = slices();
        const auto fillBefore = settings().onlyFillEmpty;
        const auto notesBefore = settings().possibleNotes.size();
        const float brightness = dark (c.control());
        EXPECT_EQ (c.overlay().getOverlay(), nullptr);
        EXPECT_EQ (c.area().toggle.display.getShownFileName(), "ToggleOn.svg");

        clickAt (c.area().toggle.toggle);
        EXPECT_FALSE (settings().*c.flag);
        // The overlay may come some ticks after the click, so the test waits for it before
        // measuring.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return c.overlay().getOverlay() != nullptr; }));
        // clickAt sends no leave event, so one is sent here before the picture's name is read.
        c.area().toggle.toggle.mouseExit (mouseEventAt (c.area().toggle.toggle, {}));
        EXPECT_EQ (c.area().toggle.display.getShownFileName(), "ToggleOff.svg");
        EXPECT_LT (dark (c.control()), brightness * 0.75f);

        // The control beneath takes no click; the other areas stay open.
        const auto centre = boundsInRoot (root, c.control()).getCentre().toInt();
        EXPECT_EQ (root.getComponentAt (centre), c.overlay().getOverlay());
        for (auto* other : { &m.drumOverlay, &m.sliceOverlay, &m.stepOverlay, &m.velocityOverlay })
            if (other != &c.overlay())
                EXPECT_EQ (other->getOverlay(), nullptr);
        clickAt (c.control());
        EXPECT_EQ (slices(), slicesBefore);
        EXPECT_EQ (settings().onlyFillEmpty, fillBefore);
        EXPECT_EQ (settings().possibleNotes.size(), notesBefore);

        // The switch has to stay reachable while its area is dimmed, since clickAt would otherwise
        // hit the overlay. Turning it on again leaves every area open for the next case.
        clickAt (c.area().toggle.toggle);
        EXPECT_TRUE (settings().*c.flag);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return c.overlay().getOverlay() == nullptr; }));
    }

    // A switch already off when the module is built dims its area from the start.
    settings().velocity = false;
    show();
    EXPECT_NE (module->velocityOverlay.getOverlay(), nullptr);
    EXPECT_TRUE (root.steps().empty());
}

// The file holds the count 4 while the live settings hold 2 and 3, so finding 4 afterwards proves
// the load. The kit's name must not change, as the randomizer is only one part of the state.
TEST_F (RandomizerTest, APresetFromTheMenuIsOneLoadPresetStepOfTheRandomizerOnly)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Only Fours.json");
    settings().possibleSlices = { 4 };
    settings().triggerChance = 1.0f;
    ASSERT_TRUE (preset().save (file));
    settings().possibleSlices = { 2, 3 };
    settings().triggerChance = 0.25f;
    const auto kitBefore = state().kit.name;

    // The menu's load goes where the module's own button sends it.
    ASSERT_TRUE (GUI::PresetControls::loadPresetFile (preset(), file, module.get()));
    EXPECT_EQ (root.steps(), (std::vector<std::string> { "Load Preset" }));
    EXPECT_EQ (slices(), (Slices { 4 }));
    EXPECT_EQ (state().kit.name, kitBefore);

    // The menu the button builds records its loads there too.
    int items = 0;
    const auto menu = module->presetButton.createPopup();
    // `true` makes the iterator enter submenus as well, so the entry is counted wherever it sits
    // in the menu.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items += it.getItem().text == "Init Preset" ? 1 : 0;
    EXPECT_EQ (items, 1);
    EXPECT_TRUE (Testing::pumpUntil ([this] { return module->presetButton.name.label.text == "Only Fours"; }));
}

// Each setting is narrowed to one possible outcome, which lets random results be compared exactly.
TEST_F (RandomizerTest, RandomizingWithTheModulesSettingsStaysWithinThem)
{
    // One count, one pad, velocities 0.5 to 0.5, chance from the knob.
    clickAt (module->slice.clear.hitArea.toggle);
    clickAt (module->slice.getPage()->keys[5]->key.toggle);
    ASSERT_EQ (slices(), (Slices { 6 }));
    clickAt (module->drum.clear.hitArea.toggle);
    settings().possibleNotes.push_back (3); // as the kit's drum pad 3 does under the randomize brush
    // The maximum comes down to 0.5 first and the minimum then rises to meet it, which leaves a
    // range of no width.
    turn (module->velocity.max, -0.5f);
    turn (module->velocity.min, 0.5f);

    for (const float chance : { 0.0f, 1.0f })
    {
        // A drag over the whole range ends at 0 or 1 wherever the knob stood before.
        turn (module->step.chance, chance > 0.5f ? 1.0f : -1.0f);
        ASSERT_FLOAT_EQ (settings().triggerChance, chance);

        // Repeated because one random round could pass by luck. A chance of 0 must enable no step
        // and a chance of 1 every step.
        for (int round = 0; round < 20; ++round)
        {
            Sequencer::Modifiers::StepPulseSequencer pulse;
            settings().randomize (pulse);
            ASSERT_EQ (pulse.steps.size(), 6u);

            for (const auto& step : pulse.steps)
            {
                EXPECT_EQ (step.enabled, chance > 0.5f);
                // Pad 3 comes out as note 39, which is 36 above its index.
                EXPECT_EQ (step.event.noteNum, 39);
                EXPECT_FLOAT_EQ (step.event.velocity, settings().velocityRange.start);
            }
        }
    }
}
} // namespace
