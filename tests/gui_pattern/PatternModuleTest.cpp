/*
 * Drives a built pattern module by button clicks, wheel moves and direct writes to its scroll
 * state, then measures where the content ends up. Zoom and scroll are normalized parameters from 0
 * to 1 in the UI state, so they live outside the module and a rebuilt module picks them up again.
 * Tests that write them directly pump ticks before reading bounds, because the views place their
 * content from those values. The later tests change the lanes, bars or current slot instead and
 * check that the grid or the pattern lookup follows.
 */
#include "ModuleRig.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;
using Kelvra::GUI::Plugins::Taktiva::PatternModule;

namespace
{
class PatternModuleTest : public PatternModuleRig
{
protected:
    Scrolling::State& scrolling() { return ui().scrolling; }

    /** The area a scrolled object's content covers, in the object's coordinates. */
    template <typename T>
    static juce::Rectangle<float> contentOf (Scrolling::Object<T>& object)
    {
        // A negative x or y here means that the content has been scrolled to the left or upwards.
        return placedBounds (object.content);
    }
};
} // namespace

TEST_F (PatternModuleTest, ZoomButtonsStepTheZoomWithinItsRange)
{
    auto& m = build();

    // The module starts fully zoomed out and each click adds 0.05, so five clicks reach 0.25.
    for (int i = 0; i < 5; ++i)
        m.zoomXIn.click();
    EXPECT_NEAR (scrolling().zoomX.getValue(), 0.25f, 1.0e-5f);
    // The plain value is the zoom factor, 1 + 0.25 * (10 - 1) = 3.25.
    EXPECT_NEAR (scrolling().zoomX.getPlainValue(), 3.25f, 1.0e-4f);

    // Both values are normalized. The cases near an end check the clamp: 0.03 - 0.05 stops at 0
    // and 0.98 + 0.05 stops at 1, while the two from 0.5 show a full step in each direction.
    const struct
    {
        Plugins::Taktiva::ZoomButton& button;
        float from, to;
    } cases[] = {
        { m.zoomXOut, 0.0f, 0.0f }, { m.zoomXOut, 0.03f, 0.0f }, { m.zoomXIn, 0.98f, 1.0f },
        { m.zoomYIn, 0.5f, 0.55f }, { m.zoomYOut, 0.5f, 0.45f }, { m.zoomYIn, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Setting the start for each case keeps it independent of the clicks before it.
        c.button.param.setValue (c.from);
        c.button.click();
        EXPECT_NEAR (c.button.param.getValue(), c.to, 1.0e-5f) << c.from;
    }

    // The two axes have different ranges, so the same 0.05 step changes the factor by 0.3 down and
    // by 0.45 across.
    EXPECT_EQ (m.zoomYIn.param.maxZoom, 7.0f);
    EXPECT_EQ (m.zoomXIn.param.maxZoom, 10.0f);
}

TEST_F (PatternModuleTest, TheWheelScrollsAndZoomsByItsModifiersWithinZeroAndOne)
{
    using juce::ModifierKeys;

    // A vertical delta scrolls down the rows, alt redirects it across, and ctrl turns the scroll
    // into a zoom of the same axis. A horizontal delta counts the other way round: 0.1 takes 0.5
    // to 0.4. The last two cases overshoot, as with 0.5 + 3 = 3.5, and must stop at 0 or 1.
    const struct
    {
        float dx, dy;
        int mods;
        float zoomX, zoomY, scrollX, scrollY; // after, from 0.5 each
    } cases[] = {
        { 0.0f, 0.1f, 0, 0.5f, 0.5f, 0.5f, 0.6f },
        { 0.0f, 0.1f, ModifierKeys::altModifier, 0.5f, 0.5f, 0.6f, 0.5f },
        { 0.0f, 0.1f, ModifierKeys::ctrlModifier, 0.5f, 0.6f, 0.5f, 0.5f },
        { 0.0f, 0.1f, ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0.6f, 0.5f, 0.5f, 0.5f },
        { 0.1f, 0.0f, 0, 0.5f, 0.5f, 0.4f, 0.5f },
        { 0.1f, 0.0f, ModifierKeys::ctrlModifier, 0.4f, 0.5f, 0.5f, 0.5f },
        { -2.0f, 3.0f, 0, 0.5f, 0.5f, 1.0f, 1.0f },
        { 2.0f, -3.0f, ModifierKeys::ctrlModifier, 0.0f, 0.0f, 0.5f, 0.5f },
    };

    auto& m = build();
    auto& display = m.grid.content.display;
    // The loop below takes row 0, so there is nothing to test without one.
    ASSERT_FALSE (display.rows.empty());

    for (const auto& c : cases)
    {
        // The grid and its rows answer the wheel alike.
        for (auto* target : { static_cast<juce::Component*> (&display), static_cast<juce::Component*> (&display.getRow (0)) })
        {
            // All four go back to the middle for each target, otherwise the row would start from
            // what the display had already changed.
            for (auto* p : std::initializer_list<Parameters::Parameter*> { &scrolling().zoomX, &scrolling().zoomY, &scrolling().scrollX, &scrolling().scrollY })
                p->setValue (0.5f);

            juce::MouseWheelDetails wheel {};
            wheel.deltaX = c.dx;
            wheel.deltaY = c.dy;
            target->mouseWheelMove (mouseEventAt (*target, { 5.0f, 5.0f }, ModifierKeys (c.mods)), wheel);

            const auto label = juce::String (c.dx) + ", " + juce::String (c.dy) + " mods " + juce::String (c.mods);
            EXPECT_NEAR (scrolling().zoomX.getValue(), c.zoomX, 1.0e-5f) << label;
            EXPECT_NEAR (scrolling().zoomY.getValue(), c.zoomY, 1.0e-5f) << label;
            EXPECT_NEAR (scrolling().scrollX.getValue(), c.scrollX, 1.0e-5f) << label;
            EXPECT_NEAR (scrolling().scrollY.getValue(), c.scrollY, 1.0e-5f) << label;
        }
    }
}

TEST_F (PatternModuleTest, EachScrolledChildFollowsItsAxesAndARebuildKeepsThePlace)
{
    auto& m = build();
    const auto gridSize = m.grid.getBounds().toFloat();
    // The timeline lies exactly over the grid, which lets the contents of both be compared
    // directly further down.
    EXPECT_EQ (m.timeline.getBounds(), m.grid.getBounds());
    EXPECT_EQ (contentOf (m.grid), juce::Rectangle<float> (0.0f, 0.0f, gridSize.getWidth(), gridSize.getHeight()))
        << "at zoom 1 scrolling shows nothing else";

    // The two axes go to opposite ends, so an offset on either one would show.
    scrolling().scrollX.setValue (1.0f);
    scrolling().scrollY.setValue (0.0f);
    pumpTicks (2);
    EXPECT_EQ (contentOf (m.grid).getPosition(), juce::Point<float>()) << "at zoom 1 the scroll values have no effect";

    // Factor 2 across (1/9 of the range) and 3 down (1/3), scrolled to the end across and to the
    // middle down.
    scrolling().zoomX.setValue (1.0f / 9.0f);
    scrolling().zoomY.setValue (1.0f / 3.0f);
    scrolling().scrollX.setValue (1.0f);
    scrolling().scrollY.setValue (0.5f);
    pumpTicks (2);

    // The offset is the hidden part of the content times the scrolled share. Across, factor 2
    // hides one width and all of it is scrolled away, giving -w. Down, factor 3 hides two heights
    // and half of that is scrolled away, giving -h.
    const auto check = [&] (PatternModule& shown, const char* when) {
        const auto w = (float) shown.grid.getWidth(), h = (float) shown.grid.getHeight();
        const auto grid = contentOf (shown.grid);
        EXPECT_NEAR (grid.getWidth(), 2.0f * w, 0.5f) << when;
        EXPECT_NEAR (grid.getHeight(), 3.0f * h, 0.5f) << when;
        EXPECT_NEAR (grid.getX(), -w, 0.5f) << when;
        EXPECT_NEAR (grid.getY(), -h, 0.5f) << when;
        EXPECT_EQ (contentOf (shown.timeline), grid) << when;

        // The headers stretch across only, the lane column down only.
        const auto headers = contentOf (shown.headers);
        // The width is measured against the grid, not the headers themselves, since the header
        // columns have to line up with the grid's.
        EXPECT_NEAR (headers.getWidth(), 2.0f * w, 0.5f) << when;
        EXPECT_NEAR (headers.getX(), -w, 0.5f) << when;
        EXPECT_EQ (headers.getY(), 0.0f) << when;
        EXPECT_EQ (headers.getHeight(), (float) shown.headers.getHeight()) << when;

        const auto lanes = contentOf (shown.lanes);
        EXPECT_EQ (lanes.getWidth(), (float) shown.lanes.getWidth()) << when;
        EXPECT_EQ (lanes.getX(), 0.0f) << when;
        EXPECT_NEAR (lanes.getHeight(), 3.0f * (float) shown.lanes.getHeight(), 0.5f) << when;
    };

    check (m, "after zooming");
    // No parameter is set and no tick pumped here, so the new module has to take its place from
    // the state while it is being built.
    check (build(), "after a rebuild");
}

TEST_F (PatternModuleTest, TheScrollBarsShowTheVisibleShare)
{
    auto& m = build();
    scrolling().zoomY.setValue (1.0f / 6.0f); // factor 2
    scrolling().zoomX.setValue (3.0f / 9.0f); // factor 4

    // The vertical value runs from the bottom, with 1 at the top. At factor 2 the thumb fills half
    // the bar, so its top is (1 - scrollY) * 0.5, which gives 0.25 for 0.5.
    const struct
    {
        float scrollY;
        float top; // of the bar's height
    } cases[] = { { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 0.5f, 0.25f } };

    for (const auto& c : cases)
    {
        scrolling().scrollY.setValue (c.scrollY);
        scrolling().scrollX.setValue (1.0f);
        pumpTicks (2);

        const auto bar = m.scrollY.bar.getLocalBounds().toFloat();
        const auto thumb = placedBounds (m.scrollY.thumb);
        EXPECT_NEAR (thumb.getY(), c.top * bar.getHeight(), 1.0f) << c.scrollY;
        EXPECT_NEAR (thumb.getHeight(), bar.getHeight() / 2.0f, 1.0f);

        const auto across = placedBounds (m.scrollX.thumb);
        EXPECT_NEAR (across.getWidth(), (float) m.scrollX.bar.getWidth() / 4.0f, 1.0f);
        // Across, the value runs forwards: at 1 the quarter-wide thumb touches the right end of
        // the bar.
        EXPECT_NEAR (across.getRight(), (float) m.scrollX.bar.getWidth(), 1.0f);
    }
}

TEST_F (PatternModuleTest, TheGridHasARowPerLaneAndFollowsLanesAndBars)
{
    auto& m = build();
    auto& display = m.grid.content.display;
    ASSERT_EQ (pattern().lanes.size(), 3u);
    ASSERT_EQ (display.rows.size(), 3u);

    // The rows share the display's height evenly. This value holds for three lanes only and is
    // stale after the insertion below.
    const auto h = (float) display.getHeight() / 3.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (placedBounds (*display.rows[i]).getY(), (float) i * h, 0.5f);
        EXPECT_NEAR (placedBounds (*display.rows[i]).getHeight(), h, 0.5f);
    }

    // The bottom margin of the constants scheme.
    EXPECT_NEAR ((float) display.getHeight(), 0.981f * (float) m.grid.content.getHeight(), 1.0f);

    pattern().insertLane (3);
    // No tick is pumped in between, so the row has to be there as soon as the lane is inserted.
    EXPECT_EQ (display.rows.size(), 4u);

    // Taken before the insertion, because the new bar adds four pulses to the lane.
    const auto pulses = pattern().lanes[0]->pulses.size();
    pattern().insertBar (0);
    pumpTicks (2);
    ASSERT_EQ (display.getRow (0).holders.size(), pulses + 4);
    // The last cell still ends at the row's edge, so more pulses narrow the cells and do not run
    // past it.
    EXPECT_NEAR (placedBounds (*display.getRow (0).holders.back()).getRight(), (float) display.getRow (0).getWidth(), 0.5f);

    // A click on the grid, under the timeline and the scroll background, reaches the row that
    // forwards it to the pulse.
    auto& row = display.getRow (1);
    const auto cell = row.holders[2].get();
    // The lookup takes the host's coordinates, so the centre of the cell is converted first.
    const auto centre = host.getLocalPoint (cell, cell->getLocalBounds().getCentre());
    EXPECT_EQ (host.getComponentAt (centre), &row);
}

TEST_F (PatternModuleTest, ASlotPastTheEndShowsTheLastPattern)
{
    state.sequencer.patterns.insertPattern (1);
    // The slot lies far beyond the inserted pattern at index 1, which is then the one to show.
    state.sequencer.patterns.live->currentSlot = 9;
    // Comparing addresses proves that the lookup returns the stored container and not a copy.
    EXPECT_EQ (&PatternModule::findPattern (state), &state.sequencer.patterns.patterns[1]->container);

    state.sequencer.patterns.live->currentSlot = 0;
    EXPECT_EQ (&PatternModule::findPattern (state), &state.sequencer.patterns.patterns[0]->container);
}
