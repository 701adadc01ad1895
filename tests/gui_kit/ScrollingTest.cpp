/*
 * Checks how a shared Scrolling::State is turned into the position and size of content inside a
 * Scrolling::Comp. Tests set zoom and scroll as values from 0 to 1, then either call resized() to
 * apply them at once or pump messages and let the comp follow by itself. The rest covers copies of
 * the state, and Scrolling::Object, which bundles content with a comp.
 */
#include "support/TestSupport.h"
#include "KitMouse.h"

#include "gui/kit/Scrolling.h"

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
class ScrollingAndZoom : public Testing::Test
{
protected:
    // The expected rectangles in the tests are worked out from this size of 1000 by 500.
    ScrollingAndZoom() { comp.setSize (1000, 500); }

    juce::Rectangle<float> contentBounds() const { return Testing::placedBounds (content); }

    // The comp refers to the state and the content, so both are declared before it and outlive it.
    Scrolling::State state;
    juce::Component content;
    Scrolling::Comp comp { content, state };
};

TEST_F (ScrollingAndZoom, ContentIsPlacedFromZoomAndScrollOnBothAxes)
{
    struct Case
    {
        float zoomX, scrollX, zoomY, scrollY;
        juce::Rectangle<float> expected;
        const char* what;
    };

    // Zoom grows evenly from 1 at 0 to 10 at 1, so 0.5 gives 5.5 and a width of 5500. The 4500
    // that don't fit are shifted out by the scroll position: 0.5 gives x = -2250. The vertical
    // axis runs the other way, with 1 at the top.
    const Case cases[] = {
        { 0.0f, 0.7f, 0.0f, 0.3f, { 0, 0, 1000, 500 }, "zoom 1 shows everything whatever the positions" },
        { 0.5f, 0.5f, 0.0f, 1.0f, { -2250, 0, 5500, 500 }, "zoom 5.5 half scrolled" },
        { 0.5f, 1.0f, 0.0f, 1.0f, { -4500, 0, 5500, 500 }, "scrolled to the end: right edges meet" },
        { 0.0f, 0.0f, 1.0f, 1.0f, { 0, 0, 1000, 5000 }, "vertical position 1 shows the top" },
        { 0.0f, 0.0f, 1.0f, 0.0f, { 0, -4500, 1000, 5000 }, "vertical position 0 shows the bottom" },
    };

    for (const auto& c : cases)
    {
        state.zoomX.setValueNotifying (c.zoomX);
        state.scrollX.setValueNotifying (c.scrollX);
        state.zoomY.setValueNotifying (c.zoomY);
        state.scrollY.setValueNotifying (c.scrollY);
        // Applies the values at once, without waiting for a timer tick.
        comp.resized();

        const auto placed = contentBounds();
        EXPECT_NEAR (placed.getX(), c.expected.getX(), 0.01f) << c.what;
        EXPECT_NEAR (placed.getY(), c.expected.getY(), 0.01f) << c.what;
        EXPECT_NEAR (placed.getWidth(), c.expected.getWidth(), 0.01f) << c.what;
        EXPECT_NEAR (placed.getHeight(), c.expected.getHeight(), 0.01f) << c.what;
    }
}

TEST_F (ScrollingAndZoom, AxisNotFollowedKeepsItsFullSizeAtTheStart)
{
    comp.followsHorizontal = false;
    state.zoomX.setValueNotifying (0.5f);
    state.scrollX.setValueNotifying (0.5f);
    state.zoomY.setValueNotifying (0.5f);
    state.scrollY.setValueNotifying (0.0f);
    comp.resized();

    // The height is 5.5 times 500, or 2750, and position 0 shows its bottom, so y is 500 - 2750 =
    // -2250. The same zoom on the horizontal axis has no effect.
    EXPECT_EQ (contentBounds(), juce::Rectangle<float> (0, -2250, 1000, 2750));
}

TEST_F (ScrollingAndZoom, CompFollowsTheStateWithinATimerTickAndAllCompsMoveTogether)
{
    juce::Component otherContent;
    Scrolling::Comp other (otherContent, state);
    other.setSize (300, 100);

    state.zoomX.setValueNotifying (1.0f);
    state.scrollX.setValueNotifying (1.0f);

    // Nothing calls resized() here, so the comp has to notice the change itself. At zoom 10 the
    // end is at 1000 - 10000 = -9000.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return contentBounds().getX() < -8999.0f; }));
    EXPECT_NEAR (contentBounds().getX(), -9000.0f, 0.01f);
    // Not waited for separately, so the other comp must have moved by then too. Its own width of
    // 300 gives 300 - 3000 = -2700.
    EXPECT_NEAR (Testing::placedBounds (otherContent).getX(), -2700.0f, 0.01f);
}

TEST_F (ScrollingAndZoom, ACompSmallerThanAPixelLeavesItsContentAlone)
{
    content.setBounds (1, 2, 3, 4);
    comp.setSize (0, 500);
    state.zoomX.setValueNotifying (0.5f);
    comp.resized();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST_F (ScrollingAndZoom, CopiesCompareByValuesAndKeepTheirScrollOnTheirOwnZoom)
{
    state.zoomX.setValueNotifying (0.5f);
    state.scrollX.setValueNotifying (1.0f);

    Scrolling::State copy (state);
    EXPECT_TRUE (copy == state);
    // The scroll position holds a pointer to its zoom. Copied as it is, it would still point into
    // the original state.
    EXPECT_EQ (copy.scrollX.zoom, &copy.zoomX);
    // The plain value is counted in visible widths: at zoom 5.5, 4.5 of them lie outside, and
    // position 1 shifts by them all.
    EXPECT_FLOAT_EQ (copy.scrollX.getPlainValue(), -4.5f);

    copy.zoomX.maxZoom = 3.0f;
    EXPECT_TRUE (copy == state) << "the maximum zoom is not compared";
    copy.scrollY.setValueNotifying (0.25f);
    EXPECT_FALSE (copy == state);
}

TEST_F (ScrollingAndZoom, ObjectGivesItsCompTheWholeAreaAndLetsClicksThrough)
{
    Scrolling::Object<juce::Label> object (state, "label", "text");
    state.zoomX.setValueNotifying (0.5f);
    object.setSize (200, 100);
    // getComponentAt passes over components that are not visible, and JUCE components start out
    // hidden.
    object.setVisible (true);

    EXPECT_EQ (object.comp.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_NEAR (Testing::placedBounds (object.content).getWidth(), 1100.0f, 0.01f);
    EXPECT_EQ (object.content.getText(), "text");
    EXPECT_EQ (object.getComponentAt (10, 10), &object.content);

    Scrolling::Object<juce::Component> nothing (state);
    nothing.setSize (100, 100);
    nothing.setVisible (true);
    // With the content out of the way, a null result shows that neither the object nor its comp
    // catches the click.
    nothing.content.setInterceptsMouseClicks (false, false);
    EXPECT_EQ (nothing.getComponentAt (10, 10), nullptr) << "no part of the object takes the click";
}
} // namespace
