/*
 * Checks the row of bar headers above a pattern and the timeline's lines. Tests set the pattern's
 * bars, build the module from them and then look at positions, hit areas, undo steps or pixels. A
 * header's share of the row follows its bar's length in quarter notes, and its width decides how
 * much it shows, from numbers with buttons down to numbers that are transparent but can still be
 * dragged. Edits are made with mouse events on the headers' own parts and read back from the
 * pattern.
 */
#include "ModuleRig.h"

#include "gui/editor/HeaderButtons.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Sequencer::Modifiers::Bar;

namespace
{
class BarHeaderRow : public PatternModuleRig
{
protected:
    /** The pattern's bars become `bars` (every lane fitted to them), then the module is built. */
    void build (const std::vector<Bar>& bars)
    {
        pattern().time.bars.assign (bars.begin(), bars.end());
        for (auto& lane : pattern().lanes)
            lane->setBars (pattern().time.bars);

        // Qualified because this overload hides the base's build(). It runs after the bars and
        // lanes are set, so the module starts out with them. A test may call it again, and must
        // then fetch its headers anew.
        PatternModuleRig::build();
    }

    BarHeaders& row() { return module->headers.content; }
    // The index has to be below the number of bars; nothing checks it here.
    BarHeader& header (size_t i) { return *row().headers[i]; }
};
} // namespace

TEST_F (BarHeaderRow, HeadersShareTheRowByBarLengthAndShowWhatTheirWidthAllows)
{
    using Mode = HeaderMode;
    // On a row of 1600 pixels the headers are 1600, 400, 100 and about 27 wide for 1, 4, 16 and 60
    // equal bars, which leads through the four modes. In the mixed case 4/4 is 4 quarters long and
    // 7/8 is 3.5, so they share the row as 4 / 7.5 and 3.5 / 7.5.
    const struct
    {
        std::vector<Bar> bars;
        std::vector<double> shares; // of the row, per header (the last repeats)
        Mode mode;                  // of the first header
    } cases[] = {
        { std::vector<Bar> (1), { 1.0 }, Mode::full },
        { std::vector<Bar> (4), { 0.25 }, Mode::divided },
        { std::vector<Bar> (16), { 1.0 / 16.0 }, Mode::stacked },
        { std::vector<Bar> (60), { 1.0 / 60.0 }, Mode::hidden },
        { { Bar { 4, 4 }, Bar { 7, 8 } }, { 4.0 / 7.5, 3.5 / 7.5 }, Mode::full },
    };

    for (const auto& c : cases)
    {
        build (c.bars);
        const auto label = c.bars.size();
        const auto width = (double) row().getWidth();
        ASSERT_NEAR (width, 1600.0, 1.0) << "the row at 1920 x 1080";
        ASSERT_EQ (row().headers.size(), c.bars.size()) << label;

        double x = 0.0;
        for (size_t i = 0; i < c.bars.size(); ++i)
        {
            // Beyond the end of the list the last share counts again, so sixteen equal bars need
            // one entry.
            const auto share = c.shares[std::min (i, c.shares.size() - 1)];
            const auto placed = placedBounds (header (i));
            // Each place is compared with the running sum of the shares, so rounding errors that
            // add up along the row would show: the last of 60 headers must start at 59 / 60 *
            // 1600, about 1573.3.
            EXPECT_NEAR (placed.getX(), x * width, 0.5) << label << " header " << i;
            EXPECT_NEAR (placed.getWidth(), share * width, 0.5) << label << " header " << i;
            x += share;
        }

        const auto& contents = header (0).contents;
        EXPECT_EQ (contents.mode, c.mode) << label;
        EXPECT_EQ (contents.buttons.getComp() != nullptr, c.mode == Mode::full) << label;
        EXPECT_EQ (contents.divider.getComp() != nullptr, c.mode == Mode::full || c.mode == Mode::divided) << label;
        // Hidden numbers are made transparent rather than invisible, since JUCE finds no invisible
        // component under the mouse and the drags below would be lost.
        EXPECT_EQ (contents.numerator.getAlpha(), c.mode == Mode::hidden ? 0.0f : 1.0f) << label;

        const auto num = placedBounds (contents.numerator), den = placedBounds (contents.denominator);
        // Gives the innermost component at that point, which lies inside a number, so the checks
        // ask for a parent and not for the number itself.
        const auto hit = [&] (juce::Point<float> p) { return header (0).getComponentAt (p.roundToInt()); };
        EXPECT_TRUE (contents.numerator.isParentOf (hit (num.getCentre()))) << label << ": each number has its own place to drag";
        EXPECT_TRUE (contents.denominator.isParentOf (hit (den.getCentre()))) << label;
        if (c.mode == Mode::stacked || c.mode == Mode::hidden)
            EXPECT_LT (num.getCentreY(), den.getCentreY()) << label << ": numerator above";
        else
            EXPECT_LT (num.getCentreX(), den.getCentreX()) << label << ": numerator left";
    }
}

TEST_F (BarHeaderRow, TheNarrowestHeadersStillTakeDragsOnBothNumbers)
{
    build (std::vector<Bar> (60));
    auto& h = header (10);
    ASSERT_EQ (h.contents.mode, HeaderMode::hidden);

    // A quarter and three quarters of the height are the middles of the two halves, where the
    // stacked numbers lie.
    const auto top = h.getComponentAt (h.getWidth() / 2, h.getHeight() / 4);
    const auto bottom = h.getComponentAt (h.getWidth() / 2, h.getHeight() * 3 / 4);
    EXPECT_TRUE (h.contents.numerator.isParentOf (top));
    EXPECT_TRUE (h.contents.denominator.isParentOf (bottom));

    // A drag up on the lower half changes the denominator, and only it; the row is laid out
    // again, not built again.
    const auto widthBefore = placedBounds (h).getWidth();
    auto& slider = h.contents.denominator.slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (mouseEventAt (slider, centre));
    // The slider gets its events directly, as a press, a move of 200 pixels up and a release at
    // the same place.
    slider.mouseDrag (mouseEventAt (slider, centre - juce::Point<float> (0.0f, 200.0f)));
    slider.mouseUp (mouseEventAt (slider, centre - juce::Point<float> (0.0f, 200.0f)));
    pumpTicks (2);

    // The new value is left open; it only has to differ from the 4 it started with.
    EXPECT_NE (pattern().time.bars[10].denum, 4);
    EXPECT_EQ (pattern().time.bars[10].num, 4);
    EXPECT_EQ (row().headers[10].get(), &h) << "a new signature lays the headers out again, it builds none";
    // The denominator changes the bar's length and so its share. With an 8, for example, the bar
    // would be 2 quarters long among 238 and shrink from about 26.7 to 13.4 pixels.
    EXPECT_NE (placedBounds (h).getWidth(), widthBefore);
}

TEST_F (BarHeaderRow, HeaderButtonsRunTheBarActionsAsOneStepEach)
{
    build ({ Bar { 4, 4 }, Bar { 3, 4 } });
    // The numerators are enough to tell the bars apart, since the test starts with 4 and 3 over
    // the same denominator.
    const auto signatures = [this] {
        std::vector<int> nums;
        for (const auto& bar : pattern().time.bars)
            nums.push_back (bar.num);
        return nums;
    };
    // Looked up again for each case, because the bar actions change the headers. An ASSERT can't
    // be used in a function that returns a value, so the caller checks for null once more.
    const auto buttonsOf = [this] (size_t i) {
        auto* buttons = dynamic_cast<HeaderButtons*> (header (i).contents.buttons.getComp());
        EXPECT_NE (buttons, nullptr) << i;
        return buttons;
    };

    // Each case goes on from the result of the one before: 4 3 becomes 4 3 3, then 4 3 again, then
    // 4 4 3.
    const struct
    {
        size_t bar;
        int button; // 0 insert, 1 delete, 2 duplicate
        const char* step;
        std::vector<int> after;
    } cases[] = {
        { 1, 2, "Duplicate Bar", { 4, 3, 3 } },
        { 2, 1, "Delete Bar", { 4, 3 } },
        { 0, 0, "Insert Bar", { 4, 4, 3 } },
    };

    for (const auto& c : cases)
    {
        auto* buttons = buttonsOf (c.bar);
        ASSERT_NE (buttons, nullptr);
        const auto before = host.steps().size();

        // The plus button is pressed on its inner toggle; the other two have a separate hit area.
        if (c.button == 0)
            click (buttons->plus.toggle.toggle);
        else
            click (c.button == 1 ? buttons->remove.hitArea : buttons->duplicate.hitArea);

        EXPECT_EQ (signatures(), c.after) << c.step;
        ASSERT_EQ (host.steps().size(), before + 1) << c.step;
        EXPECT_EQ (host.steps().back(), c.step);
        EXPECT_EQ (row().headers.size(), c.after.size()) << c.step << ": the headers follow at once";
    }

    // At 960 x 540 a user sees and hits each button: an image of at least 14 pixels on an area of
    // at least 18, clear of the other buttons and of the numbers.
    host.setSize (960, 540);
    // The module has to be placed again for the new size of the host before anything is measured.
    // With the bars 4, 4 and 3 the first header takes 4 / 11 of the row and must still have its
    // buttons.
    place();
    auto* shown = buttonsOf (0);
    ASSERT_NE (shown, nullptr);
    auto& contents = header (0).contents;
    // The areas already in use, in the coordinates of `contents`: first the two numbers, then each
    // button once it has been checked.
    std::vector<juce::Rectangle<int>> taken { contents.getLocalArea (&contents.numerator, contents.numerator.getLocalBounds()),
                                              contents.getLocalArea (&contents.denominator, contents.denominator.getLocalBounds()) };

    const struct
    {
        juce::Component& area;
        // The plus button is its own hit area and image, while the others have a component for
        // each.
        juce::Component& image;
    } shownButtons[] = { { shown->plus, shown->plus }, { shown->remove.hitArea, shown->remove.display }, { shown->duplicate.hitArea, shown->duplicate.display } };

    for (const auto& b : shownButtons)
    {
        // The parts have different parents, so their bounds are brought into one coordinate system
        // before they are compared.
        const auto area = contents.getLocalArea (&b.area, b.area.getLocalBounds());
        const auto image = contents.getLocalArea (&b.image, b.image.getLocalBounds());
        EXPECT_GE (std::min (area.getWidth(), area.getHeight()), 18) << area.toString();
        EXPECT_GE (std::min (image.getWidth(), image.getHeight()), 14) << image.toString();
        EXPECT_TRUE (contents.getLocalBounds().contains (area)) << area.toString();

        for (const auto& other : taken)
            EXPECT_FALSE (area.intersects (other)) << area.toString() << " " << other.toString();
        // Added only after its own check, so a button is never compared with itself and each pair
        // is compared once.
        taken.push_back (area);
    }
}

TEST_F (BarHeaderRow, APressOnAHeaderOrItsNumbersOpensTheBarMenuButNotOnItsButtons)
{
    build ({ Bar {}, Bar {} });
    auto& h = header (1);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    auto* buttons = dynamic_cast<HeaderButtons*> (h.contents.buttons.getComp());
    ASSERT_NE (buttons, nullptr);

    // The buttons lie within the header but keep the press to themselves, so the last two rows
    // expect no menu.
    const struct
    {
        juce::Component* pressed;
        bool menu;
    } cases[] = {
        { &h, true },
        { &h.contents.numerator.slider, true },
        { &h.contents.denominator.slider, true },
        { &buttons->remove.hitArea, false },
        { &buttons->plus.toggle.toggle, false },
    };

    for (const auto& c : cases)
    {
        // An open menu shows up as one more child of the host. The count is taken again for each
        // case.
        const auto children = host.getNumChildComponents();
        // The header's handler is called directly, with an event that names the pressed part as
        // its component; that is how the header can tell its numbers from its buttons.
        h.mouseDown (mouseEventAt (*c.pressed, { 1.0f, 1.0f }, right));
        EXPECT_EQ (host.getNumChildComponents(), children + (c.menu ? 1 : 0)) << c.pressed->getComponentID();
        // The menu has to be gone before the next case counts the children.
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
    }
}

TEST_F (BarHeaderRow, TheTimelineDrawsBarLinesBeatLinesAndTheEnd)
{
    using Line = Timeline::Line;
    // `b` makes a bar line and `q` a beat line, at a position given as a fraction of the whole
    // pattern.
    const auto b = [] (double p) { return Line { p, true }; };
    const auto q = [] (double p) { return Line { p, false }; };

    // In the mixed case the pattern is 7.5 quarters long. The first bar has its beats 1 quarter
    // apart, the second, counted in eighths, 0.5 apart: 4.5 / 7.5, 5 / 7.5 and so on. The end gets
    // a bar line, and a pattern without bars keeps the single line at 0.
    const struct
    {
        std::vector<Bar> bars;
        bool beats;
        std::vector<Line> lines;
    } cases[] = {
        { { Bar {} }, true, { b (0), q (0.25), q (0.5), q (0.75), b (1) } },
        { { Bar {} }, false, { b (0), b (1) } },
        { { Bar { 4, 4 }, Bar { 7, 8 } },
          true,
          { b (0), q (1 / 7.5), q (2 / 7.5), q (3 / 7.5), b (4 / 7.5), q (4.5 / 7.5), q (5 / 7.5), q (5.5 / 7.5), q (6 / 7.5),
            q (6.5 / 7.5), q (7 / 7.5), b (1) } },
        { {}, true, { b (0) } },
    };

    for (const auto& c : cases)
    {
        Kelvra::Sequencer::Modifiers::Bars bars (c.bars.begin(), c.bars.end());
        const auto lines = Timeline::getLines (bars, c.beats);
        ASSERT_EQ (lines.size(), c.lines.size()) << c.bars.size();

        for (size_t i = 0; i < lines.size(); ++i)
        {
            // Positions such as 1 / 7.5 have no exact binary form, hence the tolerance.
            EXPECT_NEAR (lines[i].position, c.lines[i].position, 1.0e-9) << c.bars.size() << " line " << i;
            EXPECT_EQ (lines[i].bar, c.lines[i].bar) << c.bars.size() << " line " << i;
        }
    }

    // Over the grid: a faint line on each beat, nothing between beats, a full line at the bar.
    build ({ Bar {}, Bar {} });
    auto& overlay = module->timeline.content;
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    // Turns a fraction of the width into a pixel column of row 10; the limit keeps a position of 1
    // within the image.
    const auto at = [&] (double p) { return image.getPixelAt (juce::jlimit (0, image.getWidth() - 1, (int) (p * image.getWidth())), 10); };
    EXPECT_EQ (at (0.5).getAlpha(), 255);
    EXPECT_GT (at (0.125).getAlpha(), 0);
    EXPECT_LT (at (0.125).getAlpha(), 255);
    // Two bars of four beats put a beat on every eighth of the width: 0.125 is the second beat,
    // 0.5 the second bar, and 0.1875 lies halfway between two beats, where the overlay stays
    // transparent.
    EXPECT_EQ (at (0.1875).getAlpha(), 0);
}
