/*
 * Drives sliders, knobs, faders, scroll bars and the tempo field by calling their mouse handlers
 * directly, then checks the parameter, its gesture and the recorded undo steps. A press opens a
 * gesture, drags change the parameter at once, and the release closes the gesture and leaves one
 * step named after the parameter. Steps are recorded only if the control sits below an editor that
 * holds the undo history, so controls are added to one where steps matter. Changes made elsewhere
 * reach the controls later, which is why tests pump messages or call resized() themselves.
 */
#include "gui_kit/ControlFixture.h"
#include "gui_kit/KitMouse.h"

#include "gui/kit/Sliders.h"
#include "gui/kit/UpdateContainer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Steps = std::vector<std::string>;

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftWithAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

/** A wheel event at its own moment (the slider ignores a second event of the same moment). */
juce::MouseEvent wheelEvent (juce::Component& c, int moment)
{
    // `moment` is in milliseconds on top of the clock, so calls with 0 and 100 get different times
    // even within the same millisecond.
    const auto time = juce::Time (juce::Time::currentTimeMillis() + moment);
    const juce::Point<float> at { 10.0f, 10.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, at, time, 0, false);
}

juce::MouseWheelDetails wheelUp()
{
    // The braces zero the remaining fields, which would otherwise hold indeterminate values.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    return wheel;
}

class Sliders : public Testing::Test
{
protected:
    // Adding the slider to the editor gives it an undo holder above it, and without one no steps
    // would be recorded.
    void SetUp() override
    {
        editor.addAndMakeVisible (*slider);
        slider->setBounds (0, 0, 40, 40);
    }

    /** Presses at (20, 200), moves to (20, 200 - up) and releases there. */
    void drag (float up, juce::ModifierKeys buttons = left)
    {
        // The handlers are called directly, so the press may lie far outside the 40 by 40 slider,
        // which leaves room to drag either way.
        slider->mouseDown (mouseEventAt (*slider, { 20.0f, 200.0f }, buttons));
        slider->mouseDrag (mouseEventAt (*slider, { 20.0f, 200.0f - up }, buttons));
        slider->mouseUp (mouseEventAt (*slider, { 20.0f, 200.0f - up }, buttons));
    }

    // Declared before the slider and so destroyed after it, because a slider destroyed during a
    // drag still closes the gesture on the editor's parameter.
    Testing::UndoEditor editor;
    // Held by pointer so that a test can destroy it in the middle of a drag.
    std::unique_ptr<TransparentSlider> slider = std::make_unique<TransparentSlider> (editor.level);
};
} // namespace

TEST_F (Sliders, ADragMovesTheParameterAsOneGestureAndOneNamedStep)
{
    EXPECT_FLOAT_EQ (static_cast<float> (slider->getValue()), 0.25f) << "the slider starts at the parameter";

    slider->mouseDown (mouseEventAt (*slider, { 20.0f, 200.0f }));
    EXPECT_TRUE (editor.level.isInGesture());
    slider->mouseDrag (mouseEventAt (*slider, { 20.0f, 150.0f }));
    slider->mouseDrag (mouseEventAt (*slider, { 20.0f, 75.0f }));
    // The distance counts from the press, not from the last move: 200 - 75 = 125 pixels of the 250
    // that make the full range, added to the 0.25 at the start.
    EXPECT_NEAR (editor.state.level, 0.75f, 1.0e-5f) << "125 pixels up are half the range";
    // The parameter has already moved, but the step is recorded only at the release.
    EXPECT_TRUE (editor.steps().empty());
    slider->mouseUp (mouseEventAt (*slider, { 20.0f, 75.0f }));

    EXPECT_FALSE (editor.level.isInGesture());
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));
    editor.undo.undo();
    EXPECT_FLOAT_EQ (editor.state.level, 0.25f);
}

TEST_F (Sliders, AltGivesTheDefaultAndReleasingItDuringADragRestoresTheDraggedValue)
{
    // A press and release without movement, so the change to 0.5 comes from Alt alone.
    drag (0.0f, leftWithAlt);
    EXPECT_FLOAT_EQ (editor.state.level, 0.5f);
    EXPECT_EQ (editor.steps(), (Steps { "Level" })) << "an Alt click is a step that can be undone";
    editor.undo.undo();
    EXPECT_FLOAT_EQ (editor.state.level, 0.25f);

    slider->mouseDown (mouseEventAt (*slider, { 20.0f, 200.0f }));
    slider->mouseDrag (mouseEventAt (*slider, { 20.0f, 175.0f }));
    // 25 pixels are a tenth of the range, which takes 0.25 to 0.35.
    EXPECT_NEAR (editor.state.level, 0.35f, 1.0e-5f);
    slider->modifierKeysChanged (leftWithAlt);
    EXPECT_FLOAT_EQ (editor.state.level, 0.5f);
    // The mouse hasn't moved since, so the slider must have kept the dragged value while Alt was
    // showing the default.
    slider->modifierKeysChanged (left);
    EXPECT_NEAR (editor.state.level, 0.35f, 1.0e-5f);
    slider->mouseUp (mouseEventAt (*slider, { 20.0f, 175.0f }));
    // The Alt click was undone above and no longer counts. The one step is that of this drag, and
    // pressing Alt in the middle of it adds none.
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));
}

TEST_F (Sliders, TheRightButtonOnlyCallsItsCallback)
{
    int rightClicks = 0;
    slider->onRightClick = [&] { ++rightClicks; };

    // With the left button this drag would have added 0.4, so an unchanged level shows that the
    // whole sequence was left alone, and the callback runs once for it.
    drag (100.0f, right);

    EXPECT_EQ (rightClicks, 1);
    EXPECT_FLOAT_EQ (editor.state.level, 0.25f);
    EXPECT_FALSE (editor.level.isInGesture());
    EXPECT_TRUE (editor.steps().empty());
}

TEST_F (Sliders, TheWheelMovesTheParameterAtOnceAsOneStepPerMove)
{
    slider->mouseWheelMove (wheelEvent (*slider, 0), wheelUp());
    EXPECT_GT (editor.state.level, 0.25f) << "not only at the next press";
    const auto afterOne = editor.state.level;
    slider->mouseWheelMove (wheelEvent (*slider, 100), wheelUp());

    EXPECT_GT (editor.state.level, afterOne);
    // Each wheel move opens and closes a gesture of its own, so two moves are two steps and
    // neither leaves a gesture open.
    EXPECT_EQ (editor.steps(), (Steps { "Level", "Level" }));
    EXPECT_FALSE (editor.level.isInGesture());
}

TEST_F (Sliders, ASliderDestroyedInTheMiddleOfADragClosesItsGestureAndItsStep)
{
    slider->mouseDown (mouseEventAt (*slider, { 20.0f, 200.0f }));
    slider->mouseDrag (mouseEventAt (*slider, { 20.0f, 150.0f }));
    // No mouseUp will ever come, so the destructor has to end what the press began.
    slider.reset();

    EXPECT_FALSE (editor.level.isInGesture());
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));

    // Later edits are steps of their own, not swallowed by a transaction left open.
    juce::Component child;
    // The action is stored through this component, which has to be below the editor for the step
    // to reach its history.
    editor.addChildComponent (child);
    Undo::storeAction (child, "Other");
    EXPECT_EQ (editor.steps(), (Steps { "Level", "Other" }));
}

TEST_F (Sliders, ChangesMadeElsewhereMoveTheSliderAndNoHolderMeansNoSteps)
{
    int followed = 0;
    // This slider is never added to the editor, so it has no undo holder above it.
    TransparentSlider loose (editor.level, [&] { ++followed; });
    loose.setBounds (0, 0, 40, 40);
    // The callback has already run once before the parameter changes, so the change below brings
    // the count to 2.
    EXPECT_EQ (followed, 1);

    editor.level.setValueNotifying (0.9f);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return std::abs (slider->getValue() - 0.9) < 1.0e-6; }));
    // Waits for the loose slider as well, since the drag below has to start from the new value.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return followed == 2; }));

    loose.mouseDown (mouseEventAt (loose, { 20.0f, 200.0f }));
    loose.mouseDrag (mouseEventAt (loose, { 20.0f, 225.0f }));
    loose.mouseUp (mouseEventAt (loose, { 20.0f, 225.0f }));
    // 25 pixels down take a tenth of the range off 0.9. The parameter changes as usual; only the
    // step is missing.
    EXPECT_NEAR (editor.state.level, 0.8f, 1.0e-5f);
    EXPECT_TRUE (editor.steps().empty());
}

//==============================================================================
TEST (Knobs, TheHandleTurnsFromMinus120To120DegreesAboutItsCentre)
{
    Testing::UndoEditor editor;
    KnobWithBackground knob ({ "SampleKnobBack.svg", "BinaryData" }, editor.level, { "SampleKnobHandle.svg", "BinaryData" });
    editor.addAndMakeVisible (knob);
    // The knob is 60 by 40, so the handle has to turn about 30, 20 in the knob's own coordinates.
    knob.setBounds (10, 10, 60, 40);

    for (const auto& [value, degrees] : { std::pair { 0.0f, -120.0f }, { 0.5f, 0.0f }, { 1.0f, 120.0f } })
    {
        editor.level.setValueNotifying (value);
        knob.knob.resized(); // what the parameter listener does at the next tick

        // The angle runs evenly over 240 degrees: -120 + 240 * value.
        const auto expected = juce::AffineTransform::rotation (juce::degreesToRadians (degrees), 30.0f, 20.0f);
        const auto t = knob.knob.handle.getTransform();
        EXPECT_NEAR (t.mat00, expected.mat00, 1.0e-5f) << value;
        EXPECT_NEAR (t.mat01, expected.mat01, 1.0e-5f) << value;
        // The first two numbers hold the rotation, while these hold the shift in pixels that keeps
        // the centre in place, hence the wider tolerance.
        EXPECT_NEAR (t.mat02, expected.mat02, 1.0e-4f) << value;
        EXPECT_NEAR (t.mat12, expected.mat12, 1.0e-4f) << value;
    }

    // A change of the parameter turns the handle within a tick.
    editor.level.setValueNotifying (0.0f);
    // The loop left the handle at 120 degrees, where mat01 is minus this sine. At -120 degrees the
    // sign is the opposite, so the condition can't hold before the handle has turned.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return std::abs (knob.knob.handle.getTransform().mat01 - std::sin (juce::degreesToRadians (120.0f))) < 1.0e-5f; }));

    // The knob's slider takes the mouse above its handle and background.
    EXPECT_EQ (knob.getComponentAt (30, 20), &knob.knob.slider);
    EXPECT_EQ (knob.knob.handle.getFileName(), "SampleKnobHandle.svg");
    EXPECT_EQ (knob.knob.handle.placement, Placement::centred);
}

TEST (Faders, HandlesSlideWithTheParameter)
{
    Testing::UndoEditor editor;
    VerticalSliderHandle vertical (editor.level, { "MiniSliderHandle.svg", "BinaryData" });
    HorizontalSliderHandle horizontal (editor.level, { "MiniSliderHandle.svg", "BinaryData" });
    vertical.setSize (20, 100);
    horizontal.setSize (200, 20);
    // Needed for getComponentAt below, which finds only visible components.
    horizontal.setVisible (true);

    struct Case
    {
        float value, top, left;
    };

    // The handle travels over the track less its own length. The vertical top is (1 - value) *
    // (100 - 10), so 0.5 gives 45; the horizontal left is value * (200 - 20), so 0.5 gives 90.
    for (const auto& c : { Case { 0.5f, 45.0f, 90.0f }, Case { 0.0f, 90.0f, 0.0f }, Case { 1.0f, 0.0f, 180.0f } })
    {
        editor.level.setValueNotifying (c.value);
        vertical.resized();
        horizontal.resized();

        EXPECT_EQ (Testing::placedBounds (vertical.image), (juce::Rectangle<float> (0.0f, c.top, 20.0f, 10.0f))) << c.value;
        EXPECT_EQ (Testing::placedBounds (horizontal.image), (juce::Rectangle<float> (c.left, 0.0f, 20.0f, 20.0f))) << c.value;
    }

    EXPECT_EQ (horizontal.getComponentAt (100, 10), &horizontal.slider);
    bool self = true, children = true;
    vertical.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "the vertical handle is only a picture";
}

TEST (Faders, AMiniSliderPressMovesTheValueToThePointersHeight)
{
    Testing::UndoEditor editor;
    VerticalSliderWithBackground mini (editor.level, { "MiniSliderBack.svg", "BinaryData" }, { "MiniSliderHandle.svg", "BinaryData" });
    editor.addAndMakeVisible (mini);
    mini.setBounds (0, 0, 20, 100);

    // The value is 1 - y / 100, so a press at 75 gives 0.25. No press asks for the value already
    // held, the first starting from 0.25, so four steps are expected.
    for (const auto& [y, value] : { std::pair { 0.0f, 1.0f }, { 50.0f, 0.5f }, { 100.0f, 0.0f }, { 75.0f, 0.25f } })
    {
        mini.slider.mouseDown (mouseEventAt (mini.slider, { 10.0f, y }));
        mini.slider.mouseUp (mouseEventAt (mini.slider, { 10.0f, y }));
        EXPECT_NEAR (editor.state.level, value, 1.0e-5f) << y;
    }

    EXPECT_EQ (mini.getComponentAt (10, 50), &mini.slider);
    EXPECT_EQ (editor.steps(), (Steps { "Level", "Level", "Level", "Level" }));
}

TEST (ScrollBars, TheThumbShowsTheVisibleShareAtTheScrollPositionAndScrollingRecordsNoSteps)
{
    Testing::UndoEditor editor;
    // The maximum zooms are 10 across and 7 down, so a zoom value of 0.5 means 1 + 9 * 0.5 = 5.5
    // and 1 + 6 * 0.5 = 4.
    Scrolling::State state (10.0f, 7.0f);
    juce::Component thumbX, thumbY;
    ScrollBars::HorizontalTransparent horizontal (state, thumbX);
    ScrollBars::VerticalTransparent vertical (state, thumbY);
    editor.addAndMakeVisible (horizontal);
    editor.addAndMakeVisible (vertical);
    horizontal.setBounds (0, 0, 200, 10);
    vertical.setBounds (0, 20, 10, 140);

    state.scrollX.position = 0.7f;
    horizontal.resized();
    EXPECT_EQ (Testing::placedBounds (thumbX), (juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 10.0f))) << "zoom 1 shows it all";

    // The fields are written directly, without setValueNotifying, so the bars have to pick up the
    // change by themselves while messages are pumped.
    state.zoomX.value = 0.5f; // zoom 5.5
    state.scrollX.position = 0.5f;
    state.zoomY.value = 0.5f; // zoom 4
    state.scrollY.position = 1.0f;
    // At zoom 4 a quarter of the 140 pixel track is visible, hence a thumb of 35.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return thumbY.getHeight() == 35; })) << "the bars follow the state";
    const auto x = Testing::placedBounds (thumbX);
    // The thumb is 200 / 5.5 wide, about 36.4, and half of the 163.6 left over lies before it.
    EXPECT_NEAR (x.getX(), 200.0f * (1.0f - 1.0f / 5.5f) * 0.5f, 1.0e-3f);
    EXPECT_NEAR (x.getWidth(), 200.0f / 5.5f, 1.0e-3f);
    EXPECT_EQ (Testing::placedBounds (thumbY), (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 35.0f))) << "position 1 is the top";

    // Dragging 50 pixels right scrolls a fifth of the way; up scrolls towards the top.
    horizontal.slider.mouseDown (mouseEventAt (horizontal.slider, { 100.0f, 5.0f }));
    EXPECT_EQ (horizontal.getComponentAt (100, 5), &horizontal.slider) << "the thumb takes no clicks";
    horizontal.slider.mouseDrag (mouseEventAt (horizontal.slider, { 150.0f, 5.0f }));
    horizontal.slider.mouseUp (mouseEventAt (horizontal.slider, { 150.0f, 5.0f }));
    // 50 of the 250 pixels for the full range add 0.2 to the 0.5 set above.
    EXPECT_NEAR (state.scrollX.position, 0.7f, 1.0e-5f);

    state.scrollY.position = 0.0f;
    // The position was written straight into the state and no messages are pumped here, so the
    // slider is set to match by hand. It sends no notification, so that this is not taken for a
    // scroll.
    vertical.slider.setValue (0.0, juce::dontSendNotification);
    vertical.slider.mouseDown (mouseEventAt (vertical.slider, { 5.0f, 100.0f }));
    vertical.slider.mouseDrag (mouseEventAt (vertical.slider, { 5.0f, 50.0f }));
    vertical.slider.mouseUp (mouseEventAt (vertical.slider, { 5.0f, 50.0f }));
    EXPECT_NEAR (state.scrollY.position, 0.2f, 1.0e-5f);

    // Both bars sit below the editor that holds the history, so the empty list is due to the
    // scroll positions and not to a missing holder.
    EXPECT_TRUE (editor.steps().empty());
}

namespace
{
/** A tempo of 20 to 300 beats a minute. */
class TempoParam : public Parameters::WithOwnGesture<>
{
public:
    // Inverse of setValueNotifying: 20 beats give 0, 300 give 1, and the starting 120 gives 100 /
    // 280, about 0.357.
    float getValue() const override { return (bpm - 20.0f) / 280.0f; }
    void setValueNotifying (float normalised) override { bpm = 20.0f + 280.0f * normalised; }
    float getPlainValue() const override { return bpm; }
    // Limits the tempo itself, so 999 becomes 300 and 5 becomes 20.
    void setPlainValue (float plain) override { bpm = juce::jlimit (20.0f, 300.0f, plain); }
    juce::String getName() const override { return "Tempo"; }
    // Lets the drag in the test below leave a step, which takes its name from getName().
    bool isUndoable() const override { return true; }

    float bpm = 120.0f;
};

// Holds the undo history and receives update requests in one component, so a slider placed below
// it finds both.
struct UpdatingEditor : Testing::UndoEditor, UpdateContainer
{
    void triggerUpdate() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST (Tempo, ADoubleClickOpensAFieldOfAtMostThreeDigitsAndEveryChangeAsksForAnUpdate)
{
    UpdatingEditor editor;
    TempoParam tempo;
    Sliders::BpmSlider bpm (tempo);
    editor.addAndMakeVisible (bpm);
    bpm.setBounds (0, 0, 80, 30);
    EXPECT_EQ (bpm.value.text, "120");

    // The event belongs to the inner slider but is handed to the BpmSlider around it, and the 2 is
    // the number of clicks.
    bpm.mouseDoubleClick (mouseEventAt (bpm.slider, { 40.0f, 15.0f }, left, 2)); // heard from the slider
    auto* field = bpm.value.getEditor();
    ASSERT_NE (field, nullptr);
    // The letter and the point are dropped, which leaves 1245, and the limit of three digits cuts
    // that to 124.
    field->insertTextAtCaret ("1x2.45");
    EXPECT_EQ (field->getText(), "124") << "digits only, three at most";
    // Takes over the text and ends typing, so `field` is not used after this line.
    field->onReturnKey();

    EXPECT_FLOAT_EQ (tempo.bpm, 124.0f);
    EXPECT_FALSE (bpm.value.isTyping());
    // The tempo has changed already, but the request for an update arrives only once messages are
    // pumped. Waiting for it here keeps it apart from the one the drag causes.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.updates == 1; }));

    // Dragging changes the tempo too: one step named by it, and another update.
    bpm.slider.mouseDown (mouseEventAt (bpm.slider, { 40.0f, 200.0f }));
    bpm.slider.mouseDrag (mouseEventAt (bpm.slider, { 40.0f, 150.0f }));
    bpm.slider.mouseUp (mouseEventAt (bpm.slider, { 40.0f, 150.0f }));
    EXPECT_GT (tempo.bpm, 124.0f);
    EXPECT_EQ (editor.steps(), (Steps { "Tempo" }));
    // The text also has to leave 124, which shows that the display follows a drag and not only
    // typing.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return editor.updates == 2 && bpm.value.text != "124"; }));
}
