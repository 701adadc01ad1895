/*
 * Drives the editor's image buttons with simulated mouse moves, presses and clicks, and checks
 * which image file each one shows and how often its action runs. The button classes keep their
 * display and their clickable area in different places, so two helpers find these and the tests
 * can treat the buttons alike. Pointer positions are relative to the hit component, which makes
 * negative coordinates lie outside it. An action runs later than the release that triggers it, so
 * the message loop has to be pumped between a press and release pair and the check of its count.
 */
#include "support/EditorHarness.h"

#include "gui/editor/ImageButtons.h"
#include "gui/editor/LaneOperateBackground.h"

#include <functional>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Testing::EditorHarness;

namespace
{
class ImageButtons : public Testing::Test
{
};

/** The display of a button of the family. */
GUI::Buttons::ImageToggleDisplay& displayOf (juce::Component& button)
{
    if (auto* hitBox = dynamic_cast<HitBoxButton*> (&button))
        return hitBox->display;
    if (auto* plus = dynamic_cast<PlusButton*> (&button))
        return plus->toggle.display;
    if (auto* action = dynamic_cast<FilledActionButton*> (&button))
        return action->button.display;
    // The last kind is cast by reference: a button of none of the four kinds throws std::bad_cast
    // here instead of yielding a null display.
    return dynamic_cast<FilledSwitchButton&> (button).button.display;
}

/** Where the button takes clicks: its hit area. */
juce::Component& hitOf (juce::Component& button)
{
    if (auto* hitBox = dynamic_cast<HitBoxButton*> (&button))
        return hitBox->hitArea;
    return button;
}

// What a user sees in each pointer state, off and (for switches) on: normal, hovered, pressed.
TEST_F (ImageButtons, ShowTheImageOfTheirStateAndValue)
{
    EditorHarness ui;
    // Declared outside the loops so that it outlives each switch built on it.
    Atomic<bool> flag { false };

    struct Case
    {
        // A factory rather than a button, because each value of a case gets a newly built one.
        std::function<std::unique_ptr<juce::Component>()> make;
        std::array<const char*, 3> off;
        std::array<const char*, 3> on; // empty for action buttons
    };

    const CallbackFunc none;
    const Case cases[] = {
        { [&] { return std::make_unique<DeleteButton> (none); }, { "DeleteButtonOff.svg", "DeleteButtonHover.svg", "DeleteButtonHover.svg" }, {} },
        { [&] { return std::make_unique<DuplicateButton> (none); }, { "DuplicateOff.svg", "DuplicateHover.svg", "DuplicatePressed.svg" }, {} },
        { [&] { return std::make_unique<PlusButton> (none); }, { "AddLaneNoBackOff.svg", "AddLaneNoBackHover.svg", "AddLaneNoBackOn.svg" }, {} },
        { [&] { return std::make_unique<AddLaneButton> (none); }, { "LaneAddLaneOff.svg", "LaneAddLaneHover.svg", "LaneAddLanePressedOn.svg" }, {} },
        { [&] { return std::make_unique<DeleteLane> (none); }, { "LaneDeleteOff.svg", "LaneDeleteHover.svg", "LaneDeletePressedOn.svg" }, {} },
        { [&] { return std::make_unique<PatternButton> (flag); },
          { "BarPatternSwitchOff.svg", "BarPatternSwitchHoverOff.svg", "BarPatternSwitchOff.svg" },
          { "BarPatternSwitchOn.svg", "BarPatternSwitchHoverOn.svg", "BarPatternSwitchOn.svg" } },
    };

    for (const auto& c : cases)
    {
        for (const bool on : { false, true })
        {
            // An empty `on` list leaves its pointers null, which marks an action button: it has no
            // second value to test.
            if (on && c.on[0] == nullptr)
                continue;

            // Set before the button is made, so a switch starts out in the value under test and
            // needs no click to get there.
            flag = on;
            auto button = c.make();
            ui.getMain().addAndMakeVisible (*button);
            button->setBounds (300, 200, 120, 120);
            Testing::pumpTicks (2);
            auto& display = displayOf (*button);
            auto& hit = hitOf (*button);
            const auto centre = hit.getLocalBounds().toFloat().getCentre();
            const auto& expected = on ? c.on : c.off;
            const auto name = juce::String (typeid (*button).name()) + (on ? " on" : " off");

            // Forty pixels left of and above the hit area, so the first image is read without
            // hover, wherever the pointer was before.
            ui.moveTo (hit, { -40.0f, -40.0f });
            EXPECT_EQ (display.getShownFileName(), expected[0]) << name;
            ui.moveTo (hit, centre);
            EXPECT_EQ (display.getShownFileName(), expected[1]) << name;
            ui.press (hit, centre);
            EXPECT_EQ (display.getShownFileName(), expected[2]) << name;
            // Letting go outside keeps the press from counting as a click, so the images are
            // tested without running an action.
            ui.release (hit, { -40.0f, -40.0f });
            ui.moveTo (hit, { -40.0f, -40.0f });
            // Work still queued by the mouse events runs while the button exists; it is destroyed
            // at the end of this pass.
            Testing::pumpFor (20);
        }
    }
}

TEST_F (ImageButtons, ActionsRunOnceAfterAPressAndReleaseInsideTheirHitArea)
{
    EditorHarness ui;
    int runs = 0;
    DuplicateButton button (CallbackFunc { [&] { ++runs; } });
    ui.getMain().addAndMakeVisible (button);
    button.setBounds (300, 200, 160, 100);

    const auto hitCentre = button.hitArea.getLocalBounds().toFloat().getCentre();

    ui.press (button.hitArea, hitCentre);
    ui.release (button.hitArea, { -30.0f, -30.0f });
    Testing::pumpFor (20);
    EXPECT_EQ (runs, 0) << "released outside";

    ui.press (button.hitArea, hitCentre);
    ui.release (button.hitArea, hitCentre);
    // Still zero: the release only schedules the action, and the pump that follows lets it run.
    EXPECT_EQ (runs, 0) << "runs after the mouse event";
    Testing::pumpFor (20);
    EXPECT_EQ (runs, 1);

    ui.click (button.hitArea, hitCentre, true);
    EXPECT_EQ (runs, 2) << "right click";

    // Given no room, the children stay where they were.
    const auto hitBounds = button.hitArea.getBounds();
    button.setBounds (300, 200, 0, 0);
    EXPECT_EQ (button.hitArea.getBounds(), hitBounds);
}

TEST_F (ImageButtons, TheLaneOperationBoxOutlinesItselfUnderThePointerAndRunsItsAction)
{
    EditorHarness ui;
    int runs = 0;
    LaneOperateBackground box (CallbackFunc { [&] { ++runs; } });
    ui.getMain().addAndMakeVisible (box);
    box.setBounds (300, 200, 90, 60);

    // Takes a new snapshot on each call and reads a pixel one in from the left edge, halfway down
    // the 60 pixel height, where the outline is drawn.
    const auto outline = [&] { return box.createComponentSnapshot (box.getLocalBounds()).getPixelAt (1, 30); };
    // Moves the system pointer instead of sending events through the harness. The desktop expects
    // screen coordinates, hence the conversion, and the ticks give the box time to notice.
    const auto moveRealPointer = [&] (juce::Point<int> p) {
        juce::Desktop::setMousePosition (box.localPointToGlobal (p));
        Testing::pumpTicks (3);
    };

    // The real pointer may be anywhere when the test starts, so it is first put outside the box.
    moveRealPointer ({ -20, -20 });
    EXPECT_FALSE (box.isHovered());
    EXPECT_EQ (outline(), juce::Colour (57, 57, 91));

    moveRealPointer ({ 45, 30 });
    EXPECT_TRUE (box.isHovered());
    EXPECT_EQ (outline(), juce::Colour (105, 105, 172));

    moveRealPointer ({ -20, -20 });
    EXPECT_FALSE (box.isHovered());

    ui.click (box);
    EXPECT_EQ (runs, 1);
    ui.click (box, {}, true);
    EXPECT_EQ (runs, 2);
}
} // namespace
