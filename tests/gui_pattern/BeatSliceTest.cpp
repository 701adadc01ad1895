/*
 * Shows the steps of one pulse as wedges of an 80 x 80 disc and checks how they are painted and
 * edited, through pixels, step values and undo records. The tests fill a pulse, show it, then send
 * mouse events or move the play head and read back the steps or a snapshot. The fixture fixes what
 * the brush paints, so edited steps have one known value. Steps have to be set before the pizza is
 * shown, because its constructor adds one slice for each step present at that moment.
 */
#include "PatternRig.h"

#include "gui/pattern/BeatSlice.h"

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI;
using Kelvra::GUI::Sequencer::BeatSlice;
using Kelvra::Sequencer::UIState::Brush;

namespace
{
/** A pulse's steps as a pizza of step slices, 80 x 80, in the editor's stand-in. */
struct StepPizza : Circular::Pizza
{
    StepPizza (StepPulseSequencer& pulse, Kelvra::Sequencer::UIState::State& ui)
    {
        for (int i = 0; i < (int) pulse.steps.size(); ++i)
            addSlice<BeatSlice> (pulse, i, ui);
    }

    // The reference cast throws if the slice is of another type, so a wrong setup ends the test
    // instead of going on. `i` has to be below the number of steps.
    BeatSlice& slice (int i) { return dynamic_cast<BeatSlice&> (*slices[(size_t) i]); }
};

class StepSlice : public PatternTest
{
protected:
    StepSlice()
    {
        // Pad 1 and velocity 127 make the brush paint { 37, true, 1.0f }: note 36 + 1 and velocity
        // 127 / 127.
        ui().getNoteNum = [] { return 1; };
        ui().velocityParam.setInt (127);
    }

    // Destroys the pizza of an earlier call, so a reference from that call must not be used
    // afterwards. The disc is centred at (40, 40) with a radius of 40, which the points and pixels
    // in the tests rely on.
    StepPizza& show (StepPulseSequencer& p)
    {
        pizza = std::make_unique<StepPizza> (p, ui());
        host.addAndMakeVisible (*pizza);
        pizza->setBounds (0, 0, 80, 80);
        return *pizza;
    }

    juce::Colour colour (const char* key) { return host.getScheme().getColour (key); }

    /** The colour painted well inside step `i` of `n` (half way out, in the middle of its angle). */
    juce::Colour pixelOfStep (int i, int n)
    {
        // Scale 1 keeps image pixels equal to component coordinates.
        const auto image = pizza->createComponentSnapshot (pizza->getLocalBounds(), true, 1.0f);
        // Angles run clockwise from twelve o'clock, and the added pi moves the start to six
        // o'clock, where step 0 begins. Step 0 of 4 is read at 225 degrees, which is pixel (23,
        // 57), bottom left.
        const auto angle = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (float) n + juce::MathConstants<float>::pi;
        const auto point = juce::Point<float> (40.0f, 40.0f).getPointOnCircumference (24.0f, angle);
        return image.getPixelAt (juce::roundToInt (point.x), juce::roundToInt (point.y));
    }

    void brush (Brush b) { ui().currentBrush = (int32_t) b; }

    // Being a member of the derived fixture, the pizza is destroyed before anything PatternTest
    // itself holds.
    std::unique_ptr<StepPizza> pizza;
};

// Compares alpha as well as the colour channels, with room for rounding when colours are blended.
// The 8-bit channels become int before the subtraction, so a negative difference does not wrap
// around.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace

TEST_F (StepSlice, AStepIsPaintedInItsPadsColourFadedByItsVelocity)
{
    auto& p = pulse (0, 0);
    setSteps (p, { { 37, true, 1.0f }, { 30, true, 1.0f }, { 60, true, 1.0f }, { 37, false, 1.0f } });
    show (p);

    EXPECT_TRUE (near (pixelOfStep (0, 4), colour ("SnareColor")));
    EXPECT_TRUE (near (pixelOfStep (1, 4), colour ("KickColor"))) << "below the first pad";
    EXPECT_TRUE (near (pixelOfStep (2, 4), colour ("FX3Color"))) << "above the last pad";
    EXPECT_EQ (pixelOfStep (3, 4).getAlpha(), 0) << "an off step is not filled";

    const auto base = colour ("SnareColor");
    // Velocity moves only the alpha, from 0x4C at 0 to the colour's own at 1. An opaque colour at
    // 0.5 gets (255 + 76) / 2 = 165.
    EXPECT_EQ (BeatSlice::getFillColour (base, 1.0f), base);
    EXPECT_EQ (BeatSlice::getFillColour (base, 0.0f), base.withAlpha ((juce::uint8) 0x4C));
    EXPECT_EQ (BeatSlice::getFillColour (base, 0.5f).getAlpha(), (base.getAlpha() + 0x4C) / 2);
}

TEST_F (StepSlice, ThePlayHeadLightsTheStepItIsInWhite)
{
    auto& p = pulse (0, 0);
    setSteps (p, { { 37, true, 1.0f }, { 37, false, 1.0f } });
    show (p);

    const auto white = [] (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); };
    const auto snare = colour ("SnareColor");
    const auto none = juce::Colours::transparentBlack;

    // Each of the two steps holds its start but not its end: 0.5 lights the second step and 1.0
    // lights neither. White is stronger on a step that is on (0xCC) than on one that is off
    // (0x66), and state 1 lights nothing whatever the position.
    const struct
    {
        int state;
        double position;
        juce::Colour first, second;
    } cases[] = {
        { 0, 0.1, white (0xCC), none }, { 0, 0.75, snare, white (0x66) }, { 1, 0.1, snare, none },
        { 0, 0.5, snare, white (0x66) }, { 0, 1.0, snare, none },
    };

    for (const auto& c : cases)
    {
        p.playHead->state = c.state;
        p.playHead->position = c.position;
        pumpTicks (2);

        const auto first = pixelOfStep (0, 2), second = pixelOfStep (1, 2);
        EXPECT_TRUE (near (first, c.first)) << c.state << " at " << c.position << ": " << first.toDisplayString (true);
        // A fully transparent pixel is matched by alpha alone, because its colour channels carry
        // no visible meaning.
        EXPECT_TRUE (second.getAlpha() == 0 ? c.second.getAlpha() == 0 : near (second, c.second))
            << c.state << " at " << c.position << ": " << second.toDisplayString (true);
    }

    // A step of no length is never lit.
    EXPECT_FALSE (Kelvra::GUI::Sequencer::NotePlayHeadListenerBase::isInside (0, 0.5, { 0.5, 0.0 }));
}

TEST_F (StepSlice, TheNoteBrushTogglesAndPaintsTheChosenStateAlongTheStroke)
{
    brush (Brush::note);
    const auto pad = StepSpec { 37, true, 1.0f };

    // The press decides the state and the drag spreads it, without toggling each crossed step on
    // its own. In the last case the press turns step 0 off, so the crossed step also ends off,
    // with the brush's note 37 in place of 40.
    const struct
    {
        const char* what;
        StepSpec pressed, crossed;
        StepSpec pressedAfter, crossedAfter;
    } cases[] = {
        { "an off step turns on", {}, {}, pad, pad },
        { "another pad's step takes the brush pad", { 40, true, 0.5f }, {}, pad, pad },
        { "the brush pad's step turns off", pad, { 40, true, 0.5f }, { 37, false, 1.0f }, { 37, false, 1.0f } },
    };

    for (const auto& c : cases)
    {
        auto& p = pulse (0, 0);
        setSteps (p, { c.pressed, c.crossed });
        auto& shown = show (p);

        // The slices get the events directly, because a pizza keeps a drag with the slice that was
        // pressed. Of the two halves, (20, 40) lies in step 0 on the left and (60, 40) in step 1
        // on the right.
        shown.slice (0).mouseDown (mouseEventAt (shown, { 20.0f, 40.0f }));
        shown.slice (1).mouseDrag (mouseEventAt (shown, { 60.0f, 40.0f }));

        EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { c.pressedAfter, c.crossedAfter })) << c.what;
    }

    // A painted step shows the pad's colour at once.
    auto& p = pulse (0, 0);
    setSteps (p, { {}, {} });
    auto& shown = show (p);
    // No ticks run between this press and the snapshot, so a slice that picked up its colour only
    // on a tick would still look empty.
    shown.slice (1).mouseDown (mouseEventAt (shown, { 60.0f, 40.0f }));
    EXPECT_TRUE (near (pixelOfStep (1, 2), colour ("SnareColor")));
}

TEST_F (StepSlice, TheVelocityBrushFollowsTheDragWithinATenthAndOne)
{
    brush (Brush::velocity);
    auto& p = pulse (0, 0);

    // A drag gives before - dy, limited to 0.1 to 1: 0.5 dragged down by 0.25 gives 0.25, and 0.05
    // dragged down by 0.01 gives 0.04, raised to 0.1. Without a drag even 0.05 stays as it is, so
    // the lower limit applies to drags only.
    const struct
    {
        float before;
        float dy; // in heights of the slice, positive downwards
        float after;
    } cases[] = { { 0.5f, -0.5f, 1.0f }, { 0.5f, -3.0f, 1.0f }, { 0.5f, 0.25f, 0.25f }, { 0.5f, 3.0f, 0.1f }, { 0.05f, 0.01f, 0.1f },
                  { 0.05f, 0.0f, 0.05f }, { 0.6f, 0.0f, 0.6f } };
    size_t moved = 0;

    for (const auto& c : cases)
    {
        setSteps (p, { { 37, true, c.before }, { 37, true, 1.0f } });
        auto& shown = show (p);
        auto& slice = shown.slice (0);
        const auto updates = host.updates;

        // The slice is called without going through its pizza, so the test opens and closes the
        // transaction around the stroke itself.
        host.undo.beginTransaction();
        slice.mouseDown (mouseEventAt (shown, { 20.0f, 40.0f }));
        if (c.dy != 0.0f)
            slice.mouseDrag (dragEvent (shown, { 20.0f, 40.0f }, { 20.0f, 40.0f + c.dy * 80.0f }));
        host.undo.endTransaction ("Sequencer");

        EXPECT_NEAR (p.steps[0].event.velocity, c.after, 1.0e-5f) << c.before << " by " << c.dy;
        EXPECT_EQ (p.steps[1].event.velocity, 1.0f);
        EXPECT_EQ (host.updates > updates, c.dy != 0.0f) << c.before << " by " << c.dy;
        moved += c.dy != 0.0f ? 1 : 0;
    }

    // Every drag marked its transaction changed; a press without a move records nothing.
    EXPECT_EQ (host.steps().size(), moved);

    // A quieter step is painted fainter.
    setSteps (p, { { 37, true, 0.2f }, { 37, true, 1.0f } });
    show (p);
    EXPECT_LT (pixelOfStep (0, 2).getAlpha(), pixelOfStep (1, 2).getAlpha());
}

TEST_F (StepSlice, TheFillBrushFillsFromAnOffStepAndClearsFromAnOnStep)
{
    brush (Brush::fillAndClear);
    auto& p = pulse (0, 0);
    const auto filled = StepSpec { 37, true, 1.0f };

    setSteps (p, { {}, { 40, true, 0.5f }, {} });
    auto& shown = show (p);
    // These strokes go through the pizza, which supplies the undo step. With three steps of 120
    // degrees, the point at nine o'clock lies in step 0, which is off, so every step is filled,
    // the one with note 40 included.
    shown.mouseDown (mouseEventAt (shown, { 20.0f, 40.0f }));
    shown.mouseUp (mouseEventAt (shown, { 20.0f, 40.0f }, {}));
    EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { filled, filled, filled }));
    EXPECT_TRUE (near (pixelOfStep (2, 3), colour ("SnareColor")));

    // Three o'clock lies in step 2, which is on by now, so this stroke clears.
    shown.mouseDown (mouseEventAt (shown, { 60.0f, 40.0f }));
    shown.mouseUp (mouseEventAt (shown, { 60.0f, 40.0f }, {}));
    EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { { 37, false, 1.0f }, { 37, false, 1.0f }, { 37, false, 1.0f } }));
    pumpTicks (2);
    EXPECT_EQ (pixelOfStep (0, 3).getAlpha(), 0);

    // Each stroke is one step of the pizza's.
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Pizza action", "Pizza action" }));
}

TEST_F (StepSlice, TheOutlineFollowsWhetherAnyStepOfThePulseIsOn)
{
    auto& p = pulse (0, 0);
    setSteps (p, { {}, {} });
    show (p);

    // Just right of the edge at twelve o'clock, where only the outlines are drawn.
    const auto edge = [this] {
        return pizza->createComponentSnapshot (pizza->getLocalBounds(), true, 1.0f).getPixelAt (40, 20);
    };
    // Alpha is levelled out first, because a thin outline may cover the pixel only in part.
    const auto sameRgb = [] (juce::Colour a, juce::Colour b) { return near (a.withAlpha (1.0f), b.withAlpha (1.0f), 8); };

    EXPECT_TRUE (sameRgb (edge(), colour ("BeatSlice_Outline_Off"))) << edge().toDisplayString (true);

    // Switched on without any notification (as a fill from the menu does): the next paint shows
    // the pulse's outline as on.
    p.steps[0].enabled = true;
    pumpTicks (2);
    EXPECT_TRUE (sameRgb (edge(), colour ("BeatSlice_Outline"))) << edge().toDisplayString (true);
}

TEST_F (StepSlice, AHoveredStepDrawsItsOutlineTwiceAsWide)
{
    auto& p = pulse (0, 0);
    setSteps (p, { { 37, true, 1.0f }, {} });
    auto& shown = show (p);

    // Pixels of the right half's rim at three o'clock, from the edge inwards: how many show the
    // outline's colour.
    const auto outlinePixels = [this] {
        // Step 1 is off and has no fill, so the pixels counted along this row come from its
        // outline.
        const auto image = pizza->createComponentSnapshot (pizza->getLocalBounds(), true, 1.0f);
        int count = 0;
        for (int x = 79; x > 60; --x)
            if (image.getPixelAt (x, 40).getAlpha() > 0x40)
                ++count;
        return count;
    };

    const auto plain = outlinePixels();
    shown.mouseMove (mouseEventAt (shown, { 60.0f, 40.0f }));
    EXPECT_TRUE (shown.slice (1).hovered);
    const auto hovered = outlinePixels();
    EXPECT_GT (hovered, plain);

    // x = 90 lies beyond the 80 pixel width, so the pointer has left the pizza.
    shown.mouseExit (mouseEventAt (shown, { 90.0f, 40.0f }));
    EXPECT_FALSE (shown.slice (1).hovered);
    EXPECT_EQ (outlinePixels(), plain);
}
