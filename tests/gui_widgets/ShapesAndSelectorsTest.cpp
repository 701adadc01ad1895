/*
 * These tests check the drawn shapes and the small selectors of the product editor, by reading
 * snapshot pixels, asking which component lies at a point and sending mouse events. Painting is
 * tested right after a change, without pumping. The actions of arrows and switches are posted by a
 * click, so those tests pump until the value or text has changed. The choice selector steps the
 * editor's `mode` parameter, whereas the up/down arrows and the trigger switch hold values of
 * their own that leave the undo history alone.
 */
#include "gui_widgets/WidgetFixture.h"

#include "gui/editor/KnobishSlider.h"
#include "gui/editor/NextPrevOSCWidget.h"
#include "gui/editor/SelectionRects.h"
#include "gui/editor/UpDownWidget.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;

namespace
{
using Steps = std::vector<std::string>;

/** The colour of the knob-like slider's gradient at height y of h. */
juce::Colour gradientAt (float y, float h)
{
    // The gradient spans the component's whole height, not the filled part, so a row has the same
    // colour at any value. The proportion is 0 at the top and 1 at the bottom: y = 55.5 of 100
    // gives a mix of 0.555.
    return juce::Colour (KnobishSlider::gradientTopColour).interpolatedWith (juce::Colour (KnobishSlider::gradientBottomColour), y / h);
}

// Colour channels may differ by 3 of 255, which allows for rounding in the gradient and the
// rendering. Alpha must match exactly, as it is what separates a drawn pixel from an empty one.
void expectColourNear (juce::Colour actual, juce::Colour expected)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 3) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 3) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 3) << actual.toDisplayString (true);
    EXPECT_EQ (actual.getAlpha(), expected.getAlpha()) << actual.toDisplayString (true);
}

// Each test gets a fresh editor, which outlives the widgets created as locals in the test body.
class ProductShapes : public Testing::Test
{
protected:
    Testing::WidgetEditor editor;
};
} // namespace

TEST_F (ProductShapes, TheKnobishSliderFillsItsCircleFromTheBottomToTheValueInsideItsRing)
{
    KnobishSlider knob (editor.level);
    editor.addAndMakeVisible (knob);

    // A default colour is transparent black, the value a snapshot holds where nothing was painted.
    const juce::Colour none;
    const juce::Colour ring (KnobishSlider::ringColour);

    struct Case
    {
        int width, height;
        float value;
        int x, y;
        bool filled;
    };

    // The points are picked to tell shapes apart. Pixel (8, 8) is about 59 from the centre of a
    // circle of radius 50, so it stays empty. In the 200 x 100 ellipse, (20, 50) is inside, though
    // a centred circle of diameter 100 would span only x = 50 to 150. For (20, 10) the ellipse sum
    // is about 0.63 + 0.62 = 1.25, above 1 and so outside.
    const Case cases[] {
        { 100, 100, 0.0f, 50, 90, false }, // nothing is filled at 0
        { 100, 100, 0.5f, 50, 45, false }, // the fill's top edge is at half the height
        { 100, 100, 0.5f, 50, 55, true },
        { 100, 100, 1.0f, 50, 20, true }, // the whole circle at 1
        { 100, 100, 1.0f, 8, 8, false },   // outside the circle
        { 200, 100, 1.0f, 20, 10, false }, // a wide slider is an ellipse, not a circle
        { 200, 100, 1.0f, 20, 50, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.value) + ", pixel "
                      + juce::String (c.x) + ", " + juce::String (c.y));
        // One knob serves all the cases, so both size and value are set each time; nothing may
        // remain from the case before.
        knob.setSize (c.width, c.height);
        editor.level.setValueNotifying (c.value);
        // The half pixel takes the gradient at the pixel's centre, where it is sampled: row 20 of
        // 100 is compared with the mix at 20.5 / 100.
        expectColourNear (Testing::pixelOf (knob, c.x, c.y), c.filled ? gradientAt ((float) c.y + 0.5f, (float) c.height) : none);
    }

    // At value 0 the inside is empty, so the ring's pixels cannot be confused with the fill. Rows
    // 1 and 98 lie within the 2.5 pixels of stroke that show at either end, and row 4 is already
    // past them.
    knob.setSize (100, 100);
    editor.level.setValueNotifying (0.0f);
    expectColourNear (Testing::pixelOf (knob, 50, 1), ring);
    expectColourNear (Testing::pixelOf (knob, 50, 98), ring);
    expectColourNear (Testing::pixelOf (knob, 50, 4), none); // only the inner half of the 5-pixel stroke shows
}

TEST_F (ProductShapes, TheKnobishSliderIsDraggedAnywhereAndFollowsItsParameter)
{
    KnobishSlider knob (editor.level);
    editor.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 60, 60);

    EXPECT_EQ (knob.getComponentAt (30, 30), &knob.slider) << "the drag surface lies on the value text";
    EXPECT_EQ (knob.value.colour, juce::Colour (KnobishSlider::textColour));

    // The drag is 62.5 pixels upward. No level is set beforehand, so the expected 0.5 also depends
    // on the level a new editor starts with.
    Testing::dragOn (knob.slider, { 30.0f, 30.0f }, { 30.0f, -32.5f });
    EXPECT_NEAR (editor.state.level, 0.5f, 1.0e-5f);
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));

    editor.level.setValueNotifying (0.2f);
    // The text is compared with the parameter's own, so the test does not depend on how the number
    // is formatted.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return knob.value.text == editor.level.getText(); }));
}

TEST_F (ProductShapes, FramesDrawTheirOutlineTwoPixelsWideAndTakeNoClicks)
{
    HoverRect hover;
    SelectedRect selected;
    ArmedRect armed;

    // The three frames have different types, so they are handled through a component pointer, each
    // beside the colour it should be drawn in.
    const struct
    {
        juce::Component* frame;
        juce::uint32 colour;
    } cases[] { { &hover, HoverRect::idleColour }, { &selected, SelectedRect::colour }, { &armed, ArmedRect::colour } };

    for (const auto& c : cases)
    {
        editor.addAndMakeVisible (*c.frame);
        c.frame->setBounds (10, 10, 40, 20);
        // In the 40 x 20 frame, x = 0 and x = 39 are the outermost columns, y = 1 is the second
        // row of the top line, and (20, 10) is well inside, where the frame must leave what is
        // below visible.
        expectColourNear (Testing::pixelOf (*c.frame, 0, 10), juce::Colour (c.colour));
        expectColourNear (Testing::pixelOf (*c.frame, 39, 10), juce::Colour (c.colour));
        expectColourNear (Testing::pixelOf (*c.frame, 20, 1), juce::Colour (c.colour));
        expectColourNear (Testing::pixelOf (*c.frame, 20, 10), juce::Colour());
        // The point is in the editor's coordinates, (10, 5) within the frame. Frames from earlier
        // rounds still lie at the same place, so they must let the click through too.
        EXPECT_EQ (editor.getComponentAt (20, 15), &editor) << "clicks reach what lies below";
    }
}

TEST_F (ProductShapes, AHoverFrameLightsWhileThePointerIsOverItsAreaRightAndBottomEdgesExcluded)
{
    HoverRect hover;
    editor.addAndMakeVisible (hover);
    hover.setBounds (10, 10, 40, 20);
    // A frame takes no clicks, so this test moves the main pointer itself instead of sending mouse
    // events to the component.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The pointer is placed in screen coordinates; adding the frame's origin lets the cases below
    // use the frame's own.
    const auto origin = hover.getScreenPosition().toFloat();

    // The area is half-open: with a size of 40 x 20, the point (39, 19) is the last one inside,
    // while x = 40 or y = 20 is already outside.
    const struct
    {
        juce::Point<float> at;
        bool hovered;
    } cases[] { { { 5.0f, 5.0f }, true }, { { 39.0f, 19.0f }, true }, { { 40.0f, 5.0f }, false }, { { 5.0f, 20.0f }, false }, { { -1.0f, 5.0f }, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        mouse.setScreenPosition (origin + c.at);
        // The frame notices the moved pointer with a delay, so the state is awaited before its
        // colour is read.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return hover.isHovered() == c.hovered; }, 500));
        expectColourNear (Testing::pixelOf (hover, 0, 10), juce::Colour (c.hovered ? HoverRect::hoveredColour : HoverRect::idleColour));
    }
}

TEST_F (ProductShapes, TheChoiceSelectorsArrowsStepAndTheParameterWrapsWhileItsTextShowsTheChoice)
{
    NextPrevOSCWidget selector (editor.mode); // 1 to 4, wrapping at both ends
    editor.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 200, 30);

    struct Case
    {
        int from;
        bool next;
        int to;
    };

    // Covers a plain step and a wrap in both directions. The last case leaves `mode` at 2, which
    // the check after the loop relies on.
    const Case cases[] { { 2, true, 3 }, { 4, true, 1 }, { 1, false, 4 }, { 3, false, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " next" : " previous"));
        // Writes the state directly, so the step must start from the value held there at the click
        // and not from one remembered by the selector.
        editor.state.mode = c.from;
        auto& toggle = c.next ? selector.next.toggle : selector.previous.toggle;
        Testing::clickOn (toggle, toggle.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (editor.state.mode, c.from) << "the click runs after the mouse event";
        ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.state.mode == c.to; }));
        EXPECT_TRUE (Testing::pumpUntil ([&] { return selector.text.text == juce::String (c.to); }));
    }

    auto& toggle = selector.next.toggle;
    // Sent as separate events because the press and the release need different points: x = 500 is
    // far outside the arrow.
    toggle.mouseDown (Testing::mouseEventAt (toggle, { 5.0f, 15.0f }));
    toggle.mouseUp (Testing::mouseEventAt (toggle, { 500.0f, 15.0f }));
    // Leaves time for a wrongly posted step to run; without the wait, the check would pass before
    // such a step could show.
    Testing::pumpFor (30);
    EXPECT_EQ (editor.state.mode, 2) << "a press released outside the arrow does nothing";
}

TEST_F (ProductShapes, APressBetweenTheArrowsReachesTheMenuAndAPressOnAnArrowReachesTheArrow)
{
    NextPrevOSCWidget selector (editor.mode);
    editor.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 200, 40);

    // The menu button lies under the middle, while points 15 pixels from either end must find an
    // arrow's toggle instead.
    EXPECT_EQ (selector.getComponentAt (100, 20), &selector.menuButton);
    EXPECT_EQ (selector.getComponentAt (15, 20), &selector.previous.toggle);
    EXPECT_EQ (selector.getComponentAt (185, 20), &selector.next.toggle);
    EXPECT_EQ (selector.next.toggle.getComponentID(), "NextHitBox");

    // The toggle is larger than its arrow, but JUCE looks for children only at points inside their
    // parent. At y = -5 the point is outside the selector as well, so nothing is found and
    // neighbouring widgets keep their clicks.
    const auto hitArea = Testing::placedBounds (selector.next.toggle);
    EXPECT_LT (hitArea.getY(), 0.0f) << "the next arrow's hit area reaches above the arrow";
    EXPECT_GT (hitArea.getRight(), (float) selector.next.getWidth()) << "and beyond its right edge";
    EXPECT_EQ (selector.getComponentAt (185, -5), nullptr) << "but takes no clicks outside the arrow";
}

TEST_F (ProductShapes, SwitchesThatNothingReadsFlipTheirOwnValueWithoutUndoSteps)
{
    UpDownWidget arrows;
    TrigMode trigMode;
    editor.addAndMakeVisible (arrows);
    editor.addAndMakeVisible (trigMode);
    arrows.setBounds (0, 0, 20, 130);
    trigMode.setBounds (100, 0, 40, 40);

    // Of the height of 130, each arrow gets 60, with a gap of 10 between them.
    EXPECT_EQ (arrows.up.getBounds(), juce::Rectangle<int> (0, 0, 20, 60));
    EXPECT_EQ (arrows.down.getBounds(), juce::Rectangle<int> (0, 70, 20, 60));

    // The casts give both members the one pointer type that the braced list needs.
    for (auto* arrow : { static_cast<UpDownArrow*> (&arrows.up), static_cast<UpDownArrow*> (&arrows.down) })
    {
        auto& toggle = arrow->button.toggle;
        const auto image = arrow == &arrows.up ? "UpArrow.svg" : "DownArrow.svg";
        EXPECT_EQ (arrow->button.display.getShownFileName(), image);
        // Entering before pressing takes the button through its hover and pressed states, in which
        // a separate image could appear; the arrows keep the same one in all of them.
        toggle.mouseEnter (Testing::mouseEventAt (toggle, { 5.0f, 5.0f }));
        toggle.mouseDown (Testing::mouseEventAt (toggle, { 5.0f, 5.0f }));
        EXPECT_EQ (arrow->button.display.getShownFileName(), image) << "the same image while pressed";
        toggle.mouseUp (Testing::mouseEventAt (toggle, { 5.0f, 5.0f }));
        ASSERT_TRUE (Testing::pumpUntil ([&] { return arrow->value.getBool(); }));
        EXPECT_EQ (arrow->button.display.getShownFileName(), image) << "and once on";
    }

    auto& toggle = trigMode.toggle.toggle;
    EXPECT_EQ (trigMode.toggle.display.getShownFileName(), "TrigModeOff.svg");
    // No exit event follows, so the pointer still counts as over the switch after the click, and
    // the image to wait for is the hovered one of the on state.
    toggle.mouseEnter (Testing::mouseEventAt (toggle, { 5.0f, 5.0f }));
    Testing::clickOn (toggle, { 5.0f, 5.0f });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return trigMode.value.getBool(); }));
    EXPECT_TRUE (Testing::pumpUntil ([&] { return trigMode.toggle.display.getShownFileName() == "TrigModeHoverOn.svg"; }));

    // Checked last, after three switches have been flipped: none of them may have recorded a step.
    EXPECT_TRUE (editor.steps().empty());
}
