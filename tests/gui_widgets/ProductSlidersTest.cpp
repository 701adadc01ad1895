/*
 * These tests place the product's sliders in a small editor at fixed sizes, check where their
 * parts lie, then press, drag or change the parameter and look at the result. Gestures go straight
 * to the slider component, and their effect on the state is read at once. Handles, meters, texts
 * and update requests follow later, so those checks pump the message loop until the expected
 * condition holds. The fixture's `level` parameter stands behind the faders, the mini slider and
 * the panner, while the measure slider uses the integer `mode`.
 */
#include "gui_widgets/WidgetFixture.h"

#include "gui/editor/ProductSliders.h"

#include <memory>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::placedBounds;

namespace
{
using Steps = std::vector<std::string>;

// The left button has to be named again, because a modifier argument replaces the helpers'
// default, and Alt alone would describe an event with no button down.
const juce::ModifierKeys leftWithAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

/** Where `inner` (a descendant) lies in `outer`'s coordinates, through the placing transforms. */
juce::Rectangle<float> boundsIn (const juce::Component& outer, const juce::Component& inner)
{
    // The starting rectangle already includes the inner component's own placement, so the walk
    // begins at its parent; starting at `inner` would apply that placement twice.
    auto r = placedBounds (inner);

    // Each ancestor's position is added before its transform is applied, as JUCE applies a
    // component's transform to its already positioned area. The walk stops before `outer`, whose
    // own position must not count. If `outer` is not an ancestor, the walk runs to the top and the
    // result is in the outermost parent's space.
    for (auto* c = inner.getParentComponent(); c != nullptr && c != &outer; c = c->getParentComponent())
        r = (r + c->getPosition().toFloat()).transformedBy (c->getTransform());

    return r;
}

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f);
}

// GoogleTest builds a new fixture for each test, so values, undo steps and update counts do not
// carry over. The sliders are locals of the test bodies and are therefore destroyed before the
// editor and levels they were given.
class ProductSliders : public Testing::Test
{
protected:
    Testing::WidgetEditor editor;
    Audio::LevelMeter levels;
};
} // namespace

TEST_F (ProductSliders, TheMasterFadersHandleRidesATenthOfTheTrackBandAndItsMetersStandBesideEachOther)
{
    MasterSliderNoLabel fader (editor.level, "Label", levels);
    editor.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 45, 240); // the track band is 72 to 216

    // The handle is 14.4 high, a tenth of the 144-pixel band, which leaves 129.6 pixels of travel.
    // Its top is 72 + (1 - value) * 129.6: at 0.5 that is 72 + 64.8 = 136.8, and at 0 it is 201.6,
    // so the handle's bottom edge ends exactly at 216.
    const struct
    {
        float value, handleTop;
    } cases[] { { 0.0f, 201.6f }, { 0.5f, 136.8f }, { 1.0f, 72.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        editor.level.setValueNotifying (c.value);
        // The handle moves after the notification, not within it, so its top is awaited first; the
        // full rectangle is compared once it has arrived.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return std::abs (boundsIn (fader, fader.handle.image).getY() - c.handleTop) < 0.01f; }));
        expectRect (boundsIn (fader, fader.handle.image), { 0.0f, c.handleTop, 45.0f, 14.4f });
    }

    expectRect (placedBounds (fader.background), { 0.0f, 72.0f, 45.0f, 144.0f });
    // Each meter takes 45 % of the 45-pixel width, 20.25 pixels. The right one starts at 55 %,
    // 24.75, leaving a gap of 4.5 pixels between them.
    expectRect (placedBounds (fader.leftMeter), { 0.0f, 72.0f, 20.25f, 144.0f });
    expectRect (placedBounds (fader.rightMeter), { 24.75f, 72.0f, 20.25f, 144.0f });
    expectRect (placedBounds (fader.slider), { 0.0f, 0.0f, 45.0f, 240.0f });
}

TEST_F (ProductSliders, TheMasterFaderIsDraggedAnywhereOnItAndTheMetersFollowTheLevels)
{
    // The drag below is relative, so it needs a known start: from 0, half the range must end at
    // 0.5.
    editor.state.level = 0.0f;
    MasterSliderNoLabel fader (editor.level, "Label", levels);
    editor.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 45, 240);

    EXPECT_EQ (fader.getComponentAt (20, 10), &fader.slider) << "the caption area above the track drags too";

    // The end point lies above the component. That works because the events are handed to the
    // slider directly, without a hit test.
    Testing::dragOn (fader.slider, { 20.0f, 10.0f }, { 20.0f, -115.0f });
    EXPECT_NEAR (editor.state.level, 0.5f, 1.0e-5f) << "125 pixels are half the range";
    // Press, drag and release together make a single undo step.
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));

    levels.left.exchange (0.5f);
    levels.right.exchange (2.0f);
    // Both levels are exact in binary, so they can be compared with ==. The right meter reports
    // 2.0 unclamped, although its drawing can fill no more than its height.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return fader.leftMeter.getLevel() == 0.5f && fader.rightMeter.getLevel() == 2.0f; }));

    EXPECT_TRUE (Testing::pixelOf (fader.leftMeter, 5, 130).isOpaque()) << "the left meter's lower half is lit";
    EXPECT_EQ (Testing::pixelOf (fader.leftMeter, 5, 20).getAlpha(), 0) << "its upper half is not";
    EXPECT_TRUE (Testing::pixelOf (fader.rightMeter, 5, 1).isOpaque()) << "a level above 1 fills the right meter to its top";
}

TEST_F (ProductSliders, APadFaderPutsItsMeterOnItsRectangleAndFollowsThePadsLevel)
{
    SliderMeter fader (levels.left, editor.level);
    editor.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 30, 135);

    // The meter is 20 pixels wide and centred in the 30-pixel fader, with 5 pixels free on either
    // side, while the slider covers the full width.
    expectRect (placedBounds (fader.meter), { 5.0f, 0.0f, 20.0f, 135.0f });
    expectRect (placedBounds (fader.slider), { 0.0f, 0.0f, 30.0f, 135.0f });
    EXPECT_EQ (fader.meter.getComponentID(), "VolumeMeter");

    levels.left.exchange (0.25f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return fader.meter.getLevel() == 0.25f; }));
}

TEST_F (ProductSliders, AMiniSliderTakesTheValueWherePressedAndTheHandleFollows)
{
    MiniSlider mini (editor.level, "Label");
    editor.addAndMakeVisible (mini);
    mini.setBounds (0, 0, 20, 100);
    auto& slider = mini.slider.slider;

    expectRect (placedBounds (mini.slider.background), { 5.8f, 0.0f, 10.0f, 100.0f });
    expectRect (placedBounds (mini.slider.handle), { 2.2f, 0.0f, 16.0f, 100.0f });

    // The press alone sets the value from its height: y = 0 of 100 gives 1, and y = 100 gives 0.
    // The state is read without pumping, so the slider must write it during the mouse events.
    Testing::clickOn (slider, { 10.0f, 0.0f });
    EXPECT_FLOAT_EQ (editor.state.level, 1.0f) << "a press at the very top gives the maximum without a drag";

    Testing::clickOn (slider, { 10.0f, 100.0f });
    EXPECT_FLOAT_EQ (editor.state.level, 0.0f);
    EXPECT_EQ (editor.steps(), (Steps { "Level", "Level" }));

    // The last click left the value at 0. This change does not come from the pointer, and the
    // handle's image must still go to the top.
    editor.level.setValueNotifying (1.0f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return placedBounds (mini.slider.handle.image).getY() == 0.0f; }));
}

TEST_F (ProductSliders, ThePannerIsDraggedSidewaysWithoutSnappingAndAltGivesItsDefault)
{
    editor.state.level = 0.0f;
    Panner panner (editor.level, "Label");
    editor.addAndMakeVisible (panner);
    panner.setBounds (0, 0, 50, 50);

    expectRect (placedBounds (panner.slider), { 0.0f, 2.0f, 50.0f, 20.0f });
    auto& slider = panner.slider.handle.slider;

    // The pointer moves 125 pixels to the right, half of the 250-pixel range, from 0 to the
    // centre. The next drag adds 2 / 250 = 0.008, which a slider that caught at 0.5 would swallow.
    Testing::dragOn (slider, { 10.0f, 10.0f }, { 135.0f, 10.0f });
    EXPECT_NEAR (editor.state.level, 0.5f, 1.0e-5f) << "right raises it; the centre is not a catch";
    Testing::dragOn (slider, { 10.0f, 10.0f }, { 12.0f, 10.0f });
    EXPECT_NEAR (editor.state.level, 0.508f, 1.0e-5f);

    // Moves the value away from the default, so that the 0.5 after the Alt click can only come
    // from the reset.
    editor.state.level = 0.9f;
    Testing::clickOn (slider, { 10.0f, 10.0f }, leftWithAlt);
    EXPECT_FLOAT_EQ (editor.state.level, 0.5f);
}

TEST_F (ProductSliders, AMeasureSliderAsksForAnUpdateOnEveryChangeFromAnywhereAndLetsClicksThroughItsText)
{
    MeasureSlider measure (editor.mode);
    editor.addAndMakeVisible (measure);
    measure.setBounds (0, 0, 40, 20);

    EXPECT_EQ (measure.getComponentAt (20, 10), &measure.slider);
    EXPECT_FLOAT_EQ (measure.value.heightFraction, 0.028f);
    // Gives any update posted during construction time to arrive; building the slider must not ask
    // for one. The counts below are running totals that start from this zero.
    Testing::pumpFor (30);
    EXPECT_EQ (editor.updates, 0);

    editor.mode.setInt (3); // the host or an undo step
    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.updates == 1; }));
    EXPECT_EQ (measure.value.text, "3");

    // The 250 pixels upward would carry the value beyond the top from 3; it stops at 4 instead of
    // wrapping round. This change is the second one, hence the total of 2.
    Testing::dragOn (measure.slider, { 20.0f, 10.0f }, { 20.0f, -240.0f });
    EXPECT_EQ (editor.state.mode, 4);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return editor.updates == 2; }));
}
