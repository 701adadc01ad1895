/*
 * Drives the column of lane boxes beside the pattern grid through real clicks, held keys and the
 * wheel, and checks the effect on the lanes and the undo records. The brush in effect decides
 * whether a box shows its panel of switches or an arrow that applies the brush to the whole lane.
 * Tests that change the brush or the pattern directly pump ticks before they look at the boxes,
 * while edits made by clicks are expected to show without them.
 */
#include "ModuleRig.h"

#include "gui/editor/PadSwitches.h"
#include "support/HeldKeys.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Plugins::Taktiva;

namespace
{
class LaneColumn : public PatternModuleRig
{
protected:
    LaneButtons& column() { return module->lanes.content.content; }
    LaneBoxSwitch& box (int lane) { return column().boxes[(size_t) lane]->content; }
    // A box has one face at a time, so this is null while the panel is shown, and panel() is null
    // while the arrow is. Faces can be swapped, so the tests fetch them again after a change.
    LaneOperateBackground* arrowFace (int lane) { return dynamic_cast<LaneOperateBackground*> (box (lane).face.getComp()); }
    LaneBox* panel (int lane) { return dynamic_cast<LaneBox*> (box (lane).face.getComp()); }

    void chooseBrush (Kelvra::Sequencer::UIState::Brush brush)
    {
        // Both values are set because the brush in effect can differ from the selected one while
        // keys are held, and goes back to the selected one on release. The ticks let the boxes
        // change their faces.
        ui().currentBrush = ui().selectedBrush = (int32_t) brush;
        pumpTicks (2);
    }
};
} // namespace

TEST_F (LaneColumn, EachBrushShowsItsFaceAndTheArrowAppliesItToTheWholeLane)
{
    using Kelvra::Sequencer::UIState::Brush;
    // Note 40 and velocity 0.5 make it visible that an edit moves or switches steps without
    // replacing their other values.
    const StepSpec on { 40, true, 0.5f }, off { 40, false, 0.5f };
    const std::vector<StepSpec> first { on, off, off, off };

    // With only slicing switched on and 5 as the only choice, the random result always has five
    // steps.
    auto& randomizer = state.sequencer.randomizer.settings;
    randomizer.noteOnOff = randomizer.noteNumbers = randomizer.velocity = false;
    randomizer.slice = true;
    randomizer.possibleSlices = { 5 };
    ui().sliceNumber = 3;

    // The single on step shows where each edit moves it: right goes from index 0 to 1, left wraps
    // from 0 to 3. Mirroring also ends at 3, so there the name of the undo step tells the two
    // apart.
    const struct
    {
        Brush brush;
        const char* step; // nullptr: the panel face, nothing to click
        std::vector<StepSpec> firstPulse;
        size_t otherPulseSteps;
    } cases[] = {
        { Brush::note, nullptr, first, 1 },
        { Brush::velocity, nullptr, first, 1 },
        { Brush::copy, nullptr, first, 1 },
        { Brush::paste, nullptr, first, 1 },
        { Brush::slice, "Split Lane", { on, off, off }, 3 },
        { Brush::rotateRight, "Shift Lane", { off, on, off, off }, 1 },
        { Brush::rotateLeft, "Shift Lane", { off, off, off, on }, 1 },
        { Brush::mirror, "Reverse Lane", { off, off, off, on }, 1 },
        { Brush::randomize, "Randomize Lane", {}, 5 },
        { Brush::fillAndClear, "Clear Lane", { off, off, off, off }, 1 },
    };

    build();

    for (const auto& c : cases)
    {
        const auto label = (int) c.brush;

        // Every case starts from the same steps, since slicing and randomizing change how many
        // there are. Lane 1 gets the click and lane 0 shows that its neighbour is left alone.
        for (int lane : { 0, 1 })
        {
            setSteps (pulse (lane, 0), first);
            for (size_t i = 1; i < pattern().lanes[(size_t) lane]->pulses.size(); ++i)
                setSteps (pulse (lane, (int) i), { off });
        }

        chooseBrush (c.brush);
        // Counted after the reset, so that only what the click records is measured.
        const auto before = host.steps().size();

        if (c.step == nullptr)
        {
            ASSERT_NE (panel (1), nullptr) << label;
            EXPECT_EQ (arrowFace (1), nullptr) << label;
            continue;
        }

        ASSERT_NE (arrowFace (1), nullptr) << label;
        click (arrowFace (1)->hitArea);

        ASSERT_EQ (host.steps().size(), before + 1) << label << ": one step, no wrapping one";
        EXPECT_EQ (host.steps().back(), c.step) << label;

        // Only the number of steps is fixed by the settings above, so their contents are not
        // compared.
        if (c.brush == Brush::randomize)
            EXPECT_EQ (pulse (1, 0).steps.size(), 5u) << label;
        else
            EXPECT_EQ (stepsOf (pulse (1, 0)), c.firstPulse) << label;

        // Pulse 3 started with a single step: 3 after slicing or 5 after randomizing proves the
        // edit went beyond the first pulse.
        EXPECT_EQ (pulse (1, 3).steps.size(), c.otherPulseSteps) << label << ": every pulse of the lane";
        EXPECT_EQ (stepsOf (pulse (0, 0)), first) << label << ": the other lanes stay";
    }

    // Held keys choose the brush in effect: ctrl (slice) turns every box to its arrow, releasing
    // it turns them back.
    chooseBrush (Brush::note);
    HeldKeys keys;
    keys.holdModifiers (juce::ModifierKeys::ctrlModifier);
    pumpTicks (2);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_NE (arrowFace (lane), nullptr) << lane;
    // The note brush is still the selected one, so the panels have to return without choosing it
    // again.
    keys.releaseAll();
    pumpTicks (2);
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_NE (panel (lane), nullptr) << lane;
}

TEST_F (LaneColumn, PanelsAddAndDeleteLanesAndFollowTheLaneCountAtOnce)
{
    build();
    ASSERT_EQ (column().boxes.size(), 3u);
    // Kept to recognise the lane by its address as its index changes. Once the lane is removed the
    // pointer is only compared, never followed.
    auto* middle = pattern().lanes[1].get();

    click (panel (0)->contents.add.button.toggle);
    ASSERT_EQ (pattern().lanes.size(), 4u);
    EXPECT_EQ (pattern().lanes[2].get(), middle) << "the new lane comes right after the clicked one";
    EXPECT_EQ (column().boxes.size(), 4u) << "the boxes follow the edit before the next tick";
    EXPECT_EQ (host.steps(), std::vector<juce::String> { "Add Lane" });

    // The insertion moved the middle lane from index 1 to 2, so this click deletes that lane.
    click (panel (2)->contents.remove.button.toggle);
    EXPECT_EQ (pattern().lanes.size(), 3u);
    EXPECT_EQ (std::find_if (pattern().lanes.begin(), pattern().lanes.end(), [&] (auto& l) { return l.get() == middle; }),
               pattern().lanes.end());
    EXPECT_EQ (column().boxes.size(), 3u);
    EXPECT_EQ (host.steps().back(), "Remove Lane");

    // The only lane is never deleted, and nothing is recorded.
    click (panel (0)->contents.remove.button.toggle);
    // Two deletions bring three lanes down to one. The undo count is taken after them, so the
    // third click has to leave both numbers unchanged.
    click (panel (0)->contents.remove.button.toggle);
    ASSERT_EQ (pattern().lanes.size(), 1u);
    const auto steps = host.steps().size();
    click (panel (0)->contents.remove.button.toggle);
    EXPECT_EQ (pattern().lanes.size(), 1u);
    EXPECT_EQ (host.steps().size(), steps);
}

TEST_F (LaneColumn, ShortBoxesGoCompactAndTallOnesSwitchTheLanesOwnFlags)
{
    build();
    // The height given to the host by the rig, which puts the limit at 0.12 * 1080 = 129.6 pixels.
    const auto referenceHeight = 1080.0f;

    // Three lanes are taller than 12 % of the editor; five are not.
    ASSERT_GT ((float) panel (0)->contents.getHeight(), 0.12f * referenceHeight);
    EXPECT_NE (panel (0)->contents.solo.getComp(), nullptr);
    EXPECT_NE (panel (0)->contents.mute.getComp(), nullptr);

    // The lanes are inserted directly in the pattern and not by a click, so the column gets ticks
    // to catch up.
    pattern().insertLane (3);
    pattern().insertLane (4);
    pumpTicks (2);
    ASSERT_EQ (column().boxes.size(), 5u);
    auto& compact = panel (4)->contents;
    EXPECT_LE ((float) compact.getHeight(), 0.12f * referenceHeight);
    EXPECT_EQ (compact.mode, LaneContents::compact);
    EXPECT_EQ (compact.solo.getComp(), nullptr);
    EXPECT_EQ (compact.mute.getComp(), nullptr);
    EXPECT_LT (compact.remove.getBounds().getCentreX(), compact.add.getBounds().getCentreX()) << "delete left of add";
    EXPECT_NEAR (compact.remove.getBounds().getCentreY(), compact.add.getBounds().getCentreY(), 1.0f);

    // Zooming down enlarges the boxes with the rows: the switches come back, on the same lane.
    ui().scrolling.zoomY.setValue (1.0f);
    pumpTicks (3);
    // Fetched again, since `compact` belongs to the box as it was before the zoom.
    auto& tall = panel (4)->contents;
    ASSERT_EQ (tall.mode, LaneContents::full);
    auto* solo = dynamic_cast<SoloButton*> (tall.solo.getComp());
    auto* mute = dynamic_cast<MuteButton*> (tall.mute.getComp());
    ASSERT_NE (solo, nullptr);
    ASSERT_NE (mute, nullptr);

    click (solo->toggle.toggle);
    click (mute->toggle.toggle);
    EXPECT_TRUE (pattern().lanes[4]->solo);
    EXPECT_TRUE (pattern().lanes[4]->mute);
    // The neighbouring lane stays untouched, so the switches act on the lane of their own box.
    EXPECT_FALSE (pattern().lanes[3]->solo);
}

TEST_F (LaneColumn, TheWheelOverABoxMovesTheGridOnce)
{
    build();
    ui().scrolling.zoomY.setValue (0.5f);
    ui().scrolling.scrollY.setValue (0.5f);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    // The wheel event starts at the innermost button, so it has to travel up through the box to
    // reach the scrolling.
    auto& area = panel (1)->contents.add.button.toggle;
    area.mouseWheelMove (mouseEventAt (area, { 2.0f, 2.0f }, {}), wheel);

    // One handling adds 0.1 to 0.5. If two components on the way up both applied it, the result
    // would be 0.7.
    EXPECT_NEAR (ui().scrolling.scrollY.getValue(), 0.6f, 1.0e-5f);
}
