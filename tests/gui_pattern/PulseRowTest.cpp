/*
 * Sends made-up mouse events to the views of pulses and checks the resulting steps, slices,
 * previews and names of undo steps. A single pizza takes the events itself, while a row passes
 * them on to the pulse under the pointer, so one stroke can edit several pulses. What an event
 * does depends on the brush in the UI state, which a test sets beforehand or even changes in the
 * middle of a stroke. Copy and paste go through one clipboard shared by all pulses. Some edits are
 * posted and run later, so those tests settle before they read the steps.
 */
#include "PatternRig.h"

#include "gui/pattern/BeatPizza.h"
#include "gui/pattern/BeatSlice.h"
#include "gui/pattern/Grid.h"
#include "gui/pattern/SeqDisplay.h"
#include "gui/pattern/StepHelpers.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;
using Kelvra::GUI::Sequencer::BeatPizza;
using Kelvra::GUI::Sequencer::ScaledPizza;
using Kelvra::GUI::Sequencer::SeqDisplay;
using Kelvra::GUI::Sequencer::SeqsDisplay;
namespace Helpers = Kelvra::GUI::Sequencer::Helpers;
using Kelvra::Sequencer::UIState::Brush;
using Kelvra::Sequencer::Modifiers::Bar;
using Kelvra::Sequencer::Modifiers::MusicalTime;
using Kelvra::Sequencer::Modifiers::TimedSteps;

namespace
{
// The views are members of this class and the state and host belong to its base, so the views are
// destroyed first, while what they refer to still exists.
class PulseViews : public PatternTest
{
protected:
    PulseViews()
    {
        // With these two values a painted step has note 36 + 1 = 37 and velocity 127 / 127 = 1.
        ui().getNoteNum = [] { return 1; };
        ui().velocityParam.setInt (127);
        // The clipboard is not part of the product state and outlives a test, so it is emptied
        // before and after each one.
        Helpers::getStepClipboard().clear();
    }

    ~PulseViews() override { Helpers::getStepClipboard().clear(); }

    // The number is read when an event arrives, so a change applies to the next drag of a stroke
    // already under way.
    void brush (Brush b) { ui().currentBrush = (int32_t) b; }

    /** A pizza of pulse (0, 0), 100 x 100, in the editor's stand-in. */
    BeatPizza& showPizza()
    {
        // Replacing the pizza deletes the previous one, which also leaves the host. A reference
        // from an earlier call must not be used after this.
        pizza = std::make_unique<BeatPizza> (pulse (0, 0), ui());
        host.addAndMakeVisible (*pizza);
        // At this height one pixel of a vertical drag is a hundredth of the pizza.
        pizza->setBounds (0, 0, 100, 100);
        return *pizza;
    }

    /** The row of lane 0 of a pattern of two 4/4 bars, 800 x 100: cells of 100 x 100. */
    SeqDisplay& showRow()
    {
        // The bar is added only when it is missing, so a second call keeps the eight pulses on
        // which the cell positions rest.
        if (pattern().time.bars.size() < 2)
            pattern().insertBar (0);

        row = std::make_unique<SeqDisplay> (*pattern().lanes[0], pattern().time, ui());
        host.setSize (800, 300);
        host.addAndMakeVisible (*row);
        // The row sits 100 pixels down in the host, so its coordinates differ from the host's. The
        // stroke points below are in the row's.
        row->setBounds (0, 100, 800, 100);
        return *row;
    }

    /** The centre of cell i of the row. */
    static juce::Point<float> cell (int i) { return { 100.0f * (float) i + 50.0f, 50.0f }; }

    /** A stroke over the row through `points`, pressed at the first and released at the last. */
    void stroke (SeqDisplay& shown, std::initializer_list<juce::Point<float>> points)
    {
        // There must be at least one point, since the first is read without a check. It is also
        // sent as a drag, one that does not move.
        const auto from = *points.begin();
        shown.mouseDown (mouseEventAt (shown, from));

        for (auto p : points)
            shown.mouseDrag (dragEvent (shown, from, p));

        // The release carries no modifiers, because the button is no longer down at that moment.
        shown.mouseUp (dragEvent (shown, from, *(points.end() - 1), {}));
    }

    std::unique_ptr<BeatPizza> pizza;
    std::unique_ptr<SeqDisplay> row;
};

/** Counts the change notifications of a pulse. */
struct Notifications
{
    // The callback keeps the address of this object, so it must not be moved or copied. Lists of
    // them therefore hold pointers.
    explicit Notifications (Kelvra::Sequencer::Modifiers::StepPulseSequencer& p)
        : listener (p, CallbackFunc { [this] { ++count; } }, false)
    {
    }

    // Declared before the listener, so it is set up before a callback can count and outlives the
    // listener on destruction.
    int count = 0;
    Events::Listener listener;
};
} // namespace

TEST_F (PulseViews, ASliceDragSetsTheCountFromOneToFortyTwo)
{
    brush (Brush::slice);
    // The press alone splits the pulse to this number, from 2 steps to 4, and the drag then starts
    // from there.
    ui().sliceNumber = 4;
    auto& p = pulse (0, 0);
    setSteps (p, { {}, {} });
    auto& shown = showPizza();
    const juce::Point<float> press { 50.0f, 50.0f };

    shown.mouseDown (mouseEventAt (shown, press));
    EXPECT_EQ (p.steps.size(), 4u);
    EXPECT_EQ (shown.slices.size(), 4u);

    const struct
    {
        float dx, dy; // pixels from the press, positive downwards
        size_t count;
    } cases[] = {
        { 0.0f, -50.0f, 8 },   // half the height up: 1 + floor (41 * (3 / 41 + 0.1))
        { 30.0f, 0.0f, 4 },    // sideways: the press's count
        { 0.0f, 1000.0f, 1 },  // far down
        { 0.0f, -1000.0f, 42 }, // far up
        { 0.0f, 10.0f, 3 },    // a tenth down: 1 + floor (41 * (3 / 41 - 0.02))
    };

    // Each drag is measured from the press and not from the drag before it, so the cases don't
    // build on each other: 3 steps follow directly after 42. The full height of the pizza moves
    // the position by 0.2, so 50 pixels move it by 0.1.
    for (const auto& c : cases)
    {
        shown.mouseDrag (dragEvent (shown, press, press + juce::Point<float> (c.dx, c.dy)));
        EXPECT_EQ (p.steps.size(), c.count) << c.dx << ", " << c.dy;
        EXPECT_EQ (shown.slices.size(), c.count);
    }

    shown.mouseUp (mouseEventAt (shown, press, {}));

    // With ctrl the press keeps the count and a sideways drag keeps it too, for every count.
    for (int n = 1; n <= 42; ++n)
    {
        // The count becomes a position, (n - 1) / 41, and is turned back with a floor. A rounding
        // error just below a whole number would lose a step, and that could happen for some counts
        // only, so each one is tried.
        p.setNumSteps (n);
        const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        // Without ctrl this press would split the pulse to 4 again.
        shown.mouseDown (mouseEventAt (shown, press, ctrl));
        shown.mouseDrag (dragEvent (shown, press, press + juce::Point<float> (40.0f, 0.0f), ctrl));
        shown.mouseUp (mouseEventAt (shown, press, {}));
        ASSERT_EQ ((int) p.steps.size(), n);
    }
}

TEST_F (PulseViews, AStrokeThatBecomesASliceDragStartsFromThePulsesCount)
{
    auto& p = pulse (0, 0);
    setSteps (p, { {}, {}, {} });
    auto& shown = showPizza();
    const juce::Point<float> press { 30.0f, 50.0f };

    // Pressed with the note brush (which switches the step under the pointer), turned into a
    // slice drag on the way: no jump to 42 steps, the count moves from 3 by the drag from where
    // the brush changed.
    brush (Brush::note);
    shown.mouseDown (mouseEventAt (shown, press));
    shown.mouseDrag (dragEvent (shown, press, press + juce::Point<float> (0.0f, 10.0f)));
    brush (Brush::slice);
    shown.mouseDrag (dragEvent (shown, press, press + juce::Point<float> (0.0f, 20.0f)));
    // The first drag with the new brush only fixes the starting point, 20 pixels below the press,
    // and leaves the count alone.
    EXPECT_EQ (p.steps.size(), 3u);
    shown.mouseDrag (dragEvent (shown, press, press + juce::Point<float> (0.0f, -30.0f)));
    // From 20 below to 30 above is 50 pixels, so the count is 1 + floor (41 * (2 / 41 + 0.1)) = 1
    // + floor (6.1) = 7.
    EXPECT_EQ (p.steps.size(), 7u) << "half the height up from 3";
    shown.mouseUp (mouseEventAt (shown, press, {}));

    // The stroke stays one undo step under its first name, although two brushes worked in it.
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Pizza action" }));
}

TEST_F (PulseViews, APressAppliesThePulseWideBrushes)
{
    const StepSpec a { 37, true, 1.0f }, b { 38, false, 0.5f }, c { 39, true, 0.25f };

    // An empty list of names means that the brush must not record an undo step, as for copy, which
    // leaves the pulse alone.
    const struct
    {
        Brush brush;
        std::vector<StepSpec> after;
        std::vector<juce::String> steps;
    } cases[] = {
        { Brush::slice, { a, b }, { "Split" } }, // slice number 2
        { Brush::copy, { a, b, c }, {} },
        { Brush::paste, { {}, {} }, { "Paste Circle" } }, // the clipboard holds two plain steps
        { Brush::rotateRight, { c, a, b }, { "Shift Beat" } },
        { Brush::rotateLeft, { b, c, a }, { "Shift Beat" } },
        { Brush::mirror, { c, b, a }, { "Reverse Beat" } },
    };

    ui().sliceNumber = 2;
    auto& p = pulse (0, 0);

    for (const auto& k : cases)
    {
        // Another pulse fills the clipboard with two steps. That gives paste a known content, and
        // a clipboard of three afterwards can only come from the copy brush.
        setSteps (pulse (1, 0), { {}, {} });
        Helpers::copySteps (pulse (1, 0));
        setSteps (p, { a, b, c });
        auto& shown = showPizza();
        brush (k.brush);
        // The host keeps the names from all cases so far, so only those added after this point are
        // compared.
        const auto before = host.steps();

        shown.mouseDown (mouseEventAt (shown, { 50.0f, 50.0f }));
        shown.mouseUp (mouseEventAt (shown, { 50.0f, 50.0f }, {}));
        // An edit that was posted during the press has not run before this.
        settle();

        const auto label = (int) k.brush;
        const auto now = host.steps();
        EXPECT_EQ (stepsOf (p), k.after) << label;
        EXPECT_EQ (shown.slices.size(), k.after.size()) << label;
        EXPECT_EQ (std::vector<juce::String> (now.begin() + (long) before.size(), now.end()), k.steps) << label;
        EXPECT_EQ (Helpers::getStepClipboard().size(), k.brush == Brush::copy ? 3u : 2u) << label;
    }

    // Randomize draws with the product's step-randomizer settings.
    state.sequencer.randomizer.settings.slice = true;
    // A single possible count makes the random result certain: the three steps left by the last
    // case become five.
    state.sequencer.randomizer.settings.possibleSlices = { 5 };
    brush (Brush::randomize);
    auto& shown = showPizza();
    shown.mouseDown (mouseEventAt (shown, { 50.0f, 50.0f }));
    shown.mouseUp (mouseEventAt (shown, { 50.0f, 50.0f }, {}));
    settle();
    EXPECT_EQ (p.steps.size(), 5u);
    EXPECT_EQ (host.steps().back(), "Randomize Pizza");
}

TEST_F (PulseViews, ARightClickOpensTheStepMenuAndChangesNothing)
{
    auto& p = pulse (0, 0);

    for (auto b : { Brush::slice, Brush::paste, Brush::note, Brush::fillAndClear })
    {
        setSteps (p, { { 37, true, 1.0f }, {} });
        auto& shown = showPizza();
        brush (b);
        // The menu opens as a child of the host, so one more child than now means that it is
        // showing.
        const auto windows = host.getNumChildComponents();

        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        shown.mouseDown (mouseEventAt (shown, { 30.0f, 50.0f }, right));
        // With the left button and the slice brush, a drag of this length would change the count.
        shown.mouseDrag (dragEvent (shown, { 30.0f, 50.0f }, { 30.0f, 0.0f }, right));
        shown.mouseUp (mouseEventAt (shown, { 30.0f, 50.0f }, {}));

        EXPECT_EQ (host.getNumChildComponents(), windows + 1) << "the menu opens in the editor";
        EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { { 37, true, 1.0f }, {} })) << (int) b;
        juce::PopupMenu::dismissAllActiveMenus();
        // The menu closes some time after the call. Waiting here keeps it out of the count that
        // the next brush starts from.
        ASSERT_TRUE (pumpUntil ([&] { return host.getNumChildComponents() == windows; }));
    }

    EXPECT_TRUE (host.steps().empty());
}

TEST_F (PulseViews, ThePastePreviewShowsUnderThePointerWhileThePasteBrushIsInForce)
{
    pattern().insertBar (0);
    SeqsDisplay grid (pattern(), ui());
    host.setSize (800, 400);
    host.addAndMakeVisible (grid);
    // The strip above the grid stays free, so the pointer has somewhere to go outside it at the
    // end.
    grid.setBounds (0, 100, 800, 300);
    auto& shown = grid.getRow (0);
    auto& holder = *shown.holders[2];

    // What the clipboard holds when the preview appears: three steps.
    setSteps (pulse (1, 0), { { 37, true, 1.0f }, {}, {} });
    Helpers::copySteps (pulse (1, 0));

    // This moves the real pointer, hence the screen coordinates, and the ticks give the cells time
    // to notice where it is.
    const auto pointAt = [&] (juce::Point<int> screen) {
        juce::Desktop::setMousePosition (screen);
        pumpTicks (3);
    };
    const auto centreOf = [] (ScaledPizza& cell) { return cell.localPointToGlobal (cell.getLocalBounds().getCentre()); };

    brush (Brush::note);
    pointAt (centreOf (holder));
    EXPECT_EQ (holder.getPreview(), nullptr);

    brush (Brush::paste);
    // The pointer rests and no mouse event is sent: choosing the brush has to be enough to bring
    // up the preview.
    pumpTicks (3);
    ASSERT_NE (holder.getPreview(), nullptr) << "the paste brush chosen with the pointer over the cell";
    EXPECT_EQ (holder.getPreview()->getPizza().slices.size(), 3u);
    EXPECT_NEAR (holder.getPreview()->slot.getAlpha(), 0.5f, 0.01f);
    // The cell's own pizza is made fully transparent, not removed, so it can come back when the
    // preview goes.
    EXPECT_EQ (holder.pizza.getAlpha(), 0.0f);
    EXPECT_EQ (holder.getPreview()->getPizza().getBounds(), holder.pizza.getBounds().withZeroOrigin());
    // Only the cell under the pointer has a preview.
    for (auto& other : shown.holders)
        EXPECT_EQ (other->getPreview() != nullptr, other.get() == &holder);

    pointAt (centreOf (*shown.holders[3]));
    EXPECT_EQ (holder.getPreview(), nullptr) << "the pointer moved on";
    EXPECT_EQ (holder.pizza.getAlpha(), 1.0f);
    ASSERT_NE (shown.holders[3]->getPreview(), nullptr);

    brush (Brush::velocity);
    pumpTicks (3);
    EXPECT_EQ (shown.holders[3]->getPreview(), nullptr) << "another brush";

    // An empty clipboard previews one switched-off step over the whole pulse.
    Helpers::getStepClipboard().clear();
    brush (Brush::paste);
    pumpTicks (3);
    ASSERT_NE (shown.holders[3]->getPreview(), nullptr);
    // The preview draws a pulse of its own, so the real one keeps its steps.
    const auto& preview = shown.holders[3]->getPreview()->pulse;
    ASSERT_EQ (preview.steps.size(), 1u);
    EXPECT_FALSE (preview.steps[0].enabled);
    EXPECT_EQ (preview.steps[0].time.length, 1.0);

    // The grid starts at y = 100, so this point lies in the strip above it.
    pointAt (host.localPointToGlobal (juce::Point<int> (400, 50)));
    EXPECT_EQ (shown.holders[3]->getPreview(), nullptr) << "the pointer left the grid";
}

TEST_F (PulseViews, EachPulseTakesItsCellByItsStartAndLength)
{
    // The row refers to the time and the lane, so both are declared first and outlive it.
    MusicalTime time;
    TimedSteps lane;
    SeqDisplay shown (lane, time, ui());
    host.addAndMakeVisible (shown);
    // At this width an eighth of the row is 60 pixels, the factor used in the checks.
    shown.setBounds (0, 0, 480, 40);

    const struct
    {
        const char* what;
        std::vector<Bar> bars;
        std::vector<juce::Rectangle<float>> cells; // x and width in eighths of the row
    } cases[] = {
        { "4/4", { { 4, 4 } }, { { 0, 0, 2, 1 }, { 2, 0, 2, 1 }, { 4, 0, 2, 1 }, { 6, 0, 2, 1 } } },
        { "6/8: sixths", { { 6, 8 } }, { { 0, 0, 4.0f / 3, 1 }, { 4.0f / 3, 0, 4.0f / 3, 1 }, { 8.0f / 3, 0, 4.0f / 3, 1 }, { 4, 0, 4.0f / 3, 1 }, { 16.0f / 3, 0, 4.0f / 3, 1 }, { 20.0f / 3, 0, 4.0f / 3, 1 } } },
        { "2/2 then 4/4: a half-note pulse keeps a quarter's width",
          { { 2, 2 }, { 4, 4 } },
          { { 0, 0, 1, 1 }, { 2, 0, 1, 1 }, { 4, 0, 1, 1 }, { 5, 0, 1, 1 }, { 6, 0, 1, 1 }, { 7, 0, 1, 1 } } },
    };

    for (const auto& c : cases)
    {
        // The bars must be in place before the lane is told, because the row reads them while it
        // rebuilds. In the last case each bar takes half the row: the two half-note pulses start
        // at 0 and 120 pixels but are only 60 wide, which leaves gaps.
        time.bars = c.bars;
        lane.setBars (time.bars); // the lane notifies: the row builds its cells again

        ASSERT_EQ (shown.holders.size(), c.cells.size()) << c.what;

        for (size_t i = 0; i < c.cells.size(); ++i)
        {
            const auto placed = placedBounds (*shown.holders[i]);
            EXPECT_NEAR (placed.getX(), c.cells[i].getX() * 60.0f, 0.01f) << c.what << " cell " << i;
            EXPECT_NEAR (placed.getWidth(), c.cells[i].getWidth() * 60.0f, 0.01f) << c.what << " cell " << i;
            EXPECT_EQ (placed.getY(), 0.0f);
            EXPECT_EQ (placed.getHeight(), 40.0f);

            // The pizza is inset by a tenth of its cell.
            const auto inset = placedBounds (shown.holders[i]->pizza);
            // A cell of 120 by 40 pixels gives a pizza of 96 by 32, placed at 12 and 4.
            EXPECT_NEAR (inset.getX(), placed.getWidth() * 0.1f, 0.01f) << c.what << " cell " << i;
            EXPECT_NEAR (inset.getWidth(), placed.getWidth() * 0.8f, 0.01f) << c.what << " cell " << i;
            EXPECT_NEAR (inset.getY(), 4.0f, 0.01f);
            EXPECT_NEAR (inset.getHeight(), 32.0f, 0.01f);
        }
    }
}

TEST_F (PulseViews, APasteStrokeOverFourPulsesPastesEachOnceAsOneStep)
{
    auto& shown = showRow();
    const std::vector<StepSpec> copied { { 37, true, 1.0f }, {}, { 38, true, 0.5f } };
    setSteps (pulse (1, 0), copied);
    Helpers::copySteps (pulse (1, 0));

    std::vector<std::unique_ptr<Notifications>> heard;
    for (int i = 0; i < 8; ++i)
        heard.push_back (std::make_unique<Notifications> (pulse (0, i)));

    brush (Brush::paste);
    const auto wiggle = juce::Point<float> (10.0f, 5.0f);
    // The stroke wiggles inside cells and returns to cell 0 after cell 1. Neither may paste a
    // second time, which the count of one notification below would reveal.
    stroke (shown, { cell (0), cell (0) + wiggle, cell (0), cell (1), cell (1) + wiggle, cell (0), cell (2), cell (3), cell (3) + wiggle });

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (heard[(size_t) i]->count, 1) << "pulse " << i;
        EXPECT_EQ (stepsOf (pulse (0, i)), copied) << "pulse " << i;
    }

    for (int i = 4; i < 8; ++i)
        EXPECT_EQ (heard[(size_t) i]->count, 0) << "pulse " << i;
    // A stroke over the row is one undo step, however many pulses it edits.
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Sequencer" }));

    // Randomizing over three pulses: each once, one step once the edits have run.
    state.sequencer.randomizer.settings.slice = true;
    state.sequencer.randomizer.settings.possibleSlices = { 6 };
    brush (Brush::randomize);
    stroke (shown, { cell (4), cell (4) + wiggle, cell (5), cell (6), cell (5) });
    settle();
    settle();

    for (int i = 4; i < 7; ++i)
        EXPECT_EQ (pulse (0, i).steps.size(), 6u) << "pulse " << i;
    EXPECT_EQ (heard[7]->count, 0);
    EXPECT_GT (heard[4]->count, 0);
    // One randomizing may notify more than once, so cell 4, entered once, serves as the measure
    // instead of the number 1.
    EXPECT_EQ (heard[5]->count, heard[4]->count) << "entered twice, randomized once";
    EXPECT_EQ (heard[6]->count, heard[4]->count);
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Sequencer", "Sequencer" }));
}

TEST_F (PulseViews, ANoteStrokePaintsEveryStepItCrossesAcrossPulses)
{
    for (int i = 0; i < 3; ++i)
        setSteps (pulse (0, i), { {}, {} });
    auto& shown = showRow();

    // Left and right halves of each disc: steps 0 and 1 of a two-step pulse (step 0 starts at six
    // o'clock and runs clockwise, through nine).
    const auto left = juce::Point<float> (-20.0f, 0.0f), right = juce::Point<float> (20.0f, 0.0f);
    // Clearing switches the step off but keeps the note and velocity that were painted.
    const StepSpec on { 37, true, 1.0f }, off { 37, false, 1.0f };

    brush (Brush::note);
    stroke (shown, { cell (0) + left, cell (0) + right, cell (1) + left, cell (2) + left });
    EXPECT_EQ (stepsOf (pulse (0, 0)), (std::vector<StepSpec> { on, on }));
    // The stroke never touches the right half of this disc, so its second step stays as it was.
    EXPECT_EQ (stepsOf (pulse (0, 1)), (std::vector<StepSpec> { on, {} }));
    EXPECT_EQ (stepsOf (pulse (0, 2)), (std::vector<StepSpec> { on, {} }));

    // Starting on an on step of the brush's pad clears.
    stroke (shown, { cell (1) + left, cell (0) + left });
    // The pressed step is on and has the brush's note, so the whole stroke clears, including the
    // step it reaches in the first pulse.
    EXPECT_EQ (stepsOf (pulse (0, 1)), (std::vector<StepSpec> { off, {} }));
    EXPECT_EQ (stepsOf (pulse (0, 0)), (std::vector<StepSpec> { off, on }));

    // A press between two discs reaches no pulse; its release still closes the transaction.
    stroke (shown, { { 100.0f, 50.0f }, { 102.0f, 50.0f } });
    // The pizzas are inset by 10 pixels, so around x = 100 there is a gap from 90 to 110 that
    // belongs to neither disc.
    EXPECT_EQ (shown.forwarder.getCurrent(), nullptr);
    // Three strokes but two names: the one between the discs edited nothing and leaves no undo
    // step.
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Pizza action", "Pizza action" }));

    // A velocity drag keeps to the pressed step, also across other pulses.
    brush (Brush::velocity);
    stroke (shown, { cell (0) + left, cell (1) + left + juce::Point<float> (0.0f, 40.0f) });
    // The disc is 80 pixels high, so 40 down take 0.5 off.
    EXPECT_NEAR (pulse (0, 0).steps[0].event.velocity, 0.5f, 1.0e-5f) << "half the disc's height down from 1";
    // The pointer ended over this pulse, but a velocity drag never changes its target.
    EXPECT_EQ (pulse (0, 1).steps[0].event.velocity, 1.0f);
}
