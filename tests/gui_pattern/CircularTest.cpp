#include "PatternRig.h"

#include "gui/pattern/BeatSlice.h"
#include "gui/pattern/Circular.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;

namespace
{
/** A plain pizza of `count` equal wedges. */
struct Wedges : Circular::Pizza
{
    explicit Wedges (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto& slice = addSlice<Circular::Slice>();
            slice.start = (float) i / (float) count;
            slice.length = 1.0f / (float) count;
        }
    }

    /** The index of the slice that takes a press at the point, -1 for none. */
    int sliceAt (juce::Point<int> point)
    {
        for (size_t i = 0; i < slices.size(); ++i)
            if (slices[i]->acceptsPoint (point))
                return (int) i;

        return -1;
    }
};

class CircularPizza : public PatternTest
{
};
} // namespace

TEST_F (CircularPizza, APointHitsTheWedgeWhoseAngleHoldsItAndNothingOutsideTheDisc)
{
    // 100 x 60: a disc of radius 30 centred at (50, 30). Wedge 0 starts at six o'clock and the
    // wedges follow clockwise: bottom left, top left, top right, bottom right.
    Wedges pizza (4);
    pizza.setSize (100, 60);

    const struct
    {
        juce::Point<int> point;
        int slice;
    } cases[] = {
        { { 40, 40 }, 0 }, { { 40, 20 }, 1 }, { { 60, 20 }, 2 }, { { 60, 40 }, 3 },
        // Either side of the wedge edges at twelve and three o'clock.
        { { 49, 5 }, 1 }, { { 51, 5 }, 2 }, { { 77, 29 }, 2 }, { { 77, 31 }, 3 },
        // Inside the rectangle, outside the disc: a corner, and beyond the rim on the long side.
        { { 3, 3 }, -1 }, { { 82, 30 }, -1 }, { { 18, 30 }, -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (pizza.sliceAt (c.point), c.slice) << c.point.toString();
        EXPECT_EQ (pizza.acceptsPoint (c.point), c.slice >= 0) << c.point.toString();
    }
}

TEST_F (CircularPizza, SliceShapesFollowTheirLengthAndRadii)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 60.0f);
    const juce::Point<float> centre (30.0f, 30.0f), nearRim (30.0f, 3.0f);

    // A whole turn without an inner radius is a full disc, holding its centre and the rim.
    const auto disc = Circular::makeSlicePath (area, 0.0f, 1.0f, {});
    EXPECT_TRUE (disc.contains (centre));
    EXPECT_TRUE (disc.contains (nearRim));
    EXPECT_FALSE (disc.contains ({ 2.0f, 2.0f }));

    // A ring leaves its hole out.
    const auto ring = Circular::makeSlicePath (area, 0.0f, 1.0f, { 0.5f, 1.0f });
    EXPECT_FALSE (ring.contains (centre));
    EXPECT_TRUE (ring.contains (nearRim));

    // Nothing for no length or a band without width.
    EXPECT_TRUE (Circular::makeSlicePath (area, 0.0f, 0.0f, {}).isEmpty());
    EXPECT_TRUE (Circular::makeSlicePath (area, 0.0f, 0.5f, { 0.7f, 0.7f }).isEmpty());

    Circular::Pizza empty;
    empty.setSize (60, 60);
    EXPECT_FALSE (empty.acceptsPoint ({ 30, 30 }));
}

TEST_F (CircularPizza, APressOnAStepKeepsItsStrokeAndBecomesOneUndoStep)
{
    auto& p = pulse (0, 0);
    setSteps (p, { {}, {}, {}, {} });

    Circular::Pizza pizza;
    for (int i = 0; i < 4; ++i)
        pizza.addSlice<GUI::Sequencer::BeatSlice> (p, i, ui());
    host.addAndMakeVisible (pizza);
    pizza.setBounds (0, 0, 60, 60);

    // Press on step 0 (bottom left) with the note brush, drag over step 2 (top right): the drag
    // stays with step 0, so step 2 is not painted.
    pizza.mouseDown (mouseEventAt (pizza, { 20.0f, 40.0f }));
    pizza.mouseDrag (mouseEventAt (pizza, { 40.0f, 20.0f }));
    pizza.mouseUp (mouseEventAt (pizza, { 40.0f, 20.0f }, {}));

    EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { { 36, true, 100.0f / 127.0f }, {}, {}, {} }));
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Pizza action" }));
    EXPECT_EQ (host.updates, 1);

    // A press outside the disc reaches no step and records nothing.
    pizza.mouseDown (mouseEventAt (pizza, { 1.0f, 1.0f }));
    pizza.mouseUp (mouseEventAt (pizza, { 1.0f, 1.0f }, {}));
    EXPECT_EQ (pizza.forwarder.getCurrent(), nullptr);
    EXPECT_EQ (host.steps().size(), 1u);
}
