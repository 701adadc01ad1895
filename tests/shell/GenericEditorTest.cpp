/*
 * Checks an editor that builds itself from a processor's parameter list. Each automatable
 * parameter gets a cell with a name and a control, and the parameter's step count and value names
 * decide between a switch, a list and a knob. The tests look at the grid first, then at each
 * control alone, bound directly to a parameter, and last at how a cell reacts when its parameter
 * changes shape. Changes made in a control reach the parameter as gestures, while the way back to
 * the control can need the message loop.
 */
#include "ShellFixtures.h"

#include "plugin/GenericEditor.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::GUI::GenericEditor;

namespace
{
/** A host parameter of any shape. */
struct ShapedParameter : juce::HostedAudioProcessorParameter
{
    // Step count, names and automatability are set independently, so combinations can be made that
    // JUCE's ready parameter classes do not offer, such as 3 names for 10 steps. The fields stay
    // open for a test to alter later.
    ShapedParameter (juce::String idToUse, int stepsToUse, juce::StringArray stringsToUse = {}, bool automatable = true)
        : id (std::move (idToUse)), steps (stepsToUse), strings (std::move (stringsToUse)), canAutomate (automatable)
    {
    }

    juce::String getParameterID() const override { return id; }
    float getValue() const override { return value; }
    void setValue (float v) override { value = v; }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return id.substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override { return steps; }
    juce::StringArray getAllValueStrings() const override { return strings; }
    juce::String getText (float v, int) const override { return juce::String (v, 3); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
    bool isAutomatable() const override { return canAutomate; }

    juce::String id;
    int steps;
    juce::StringArray strings;
    bool canAutomate;
    float value = 0.0f;
};

// The names count from 1 while choice indices count from 0, so index 13 is "Choice 14".
juce::StringArray numbered (int count)
{
    juce::StringArray strings;

    for (int i = 0; i < count; ++i)
        strings.add ("Choice " + juce::String (i + 1));

    return strings;
}

// Builds an event that can be passed straight to a component's mouse handlers without a window. It
// counts as dragged as soon as `position` differs from `downAt`, so a click needs the same point
// for both.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, position != downAt };
}

class GenericEditor : public Testing::Test
{
protected:
    // The order of adding fixes the row numbers used in the tests, 0 for `power` up to 4 for
    // `fewNames`. The processor owns the parameters; the raw pointers are valid as long as it
    // lives. The last parameter cannot be automated and must not get a cell.
    GenericEditor()
    {
        processor.addParameter (power = new juce::AudioParameterBool ({ "power", 1 }, "Power", true));
        processor.addParameter (pair = new juce::AudioParameterInt ({ "pair", 1 }, "Pair", 0, 1, 0));
        processor.addParameter (choice = new juce::AudioParameterChoice ({ "choice", 1 }, "Choice", numbered (25), 13));
        processor.addParameter (level = new juce::AudioParameterFloat ({ "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
        processor.addParameter (fewNames = new ShapedParameter ("fewNames", 10, numbered (3)));
        processor.addParameter (new ShapedParameter ("hidden", 5, {}, false));
    }

    // Gives the control currently shown in a cell. The pointer is good only until the cell
    // rebuilds its control.
    juce::Component* controlOf (Editor& editor, int row)
    {
        return editor.scrollable.getPanel().rows[(size_t) row]->displayHolder.getComp();
    }

    Audio::ProcessorBase processor;
    juce::AudioParameterBool* power;
    juce::AudioParameterInt* pair;
    juce::AudioParameterChoice* choice;
    juce::AudioParameterFloat* level;
    ShapedParameter* fewNames;
};

TEST_F (GenericEditor, AutomatableParametersFillAGridOfCellsThatWrapsToTheWidth)
{
    Editor editor (processor);
    auto& panel = editor.scrollable.getPanel();
    ASSERT_EQ (panel.rows.size(), 5u);
    EXPECT_EQ (editor.getWidth(), 400);
    EXPECT_EQ (editor.getHeight(), 300);
    EXPECT_TRUE (editor.isResizable());

    // A width of 250 holds two cells of 100, so five cells need three lines and the fifth starts
    // the third line at y = 200.
    editor.setSize (250, 300);
    EXPECT_EQ (panel.getWidth(), 250);
    EXPECT_EQ (panel.getHeight(), 300);
    EXPECT_EQ (panel.rows[1]->getBounds(), juce::Rectangle<int> (100, 0, 100, 100));
    EXPECT_EQ (panel.rows[4]->getBounds(), juce::Rectangle<int> (0, 200, 100, 100));

    // A width of 80 is less than one cell, yet one column remains. Five cells then need a height
    // of 500, more than the 300 visible, which brings up the vertical scroll bar.
    editor.setSize (80, 300);
    EXPECT_EQ (panel.getHeight(), 500);
    EXPECT_EQ (panel.rows[4]->getBounds(), juce::Rectangle<int> (0, 400, 100, 100));
    EXPECT_TRUE (editor.scrollable.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (editor.scrollable.viewport.isHorizontalScrollBarShown());

    // The name takes the bottom fifth of a cell, the control the rest.
    auto& row = *panel.rows[0];
    EXPECT_EQ (row.nameLabel.getText(), "Power");
    EXPECT_EQ (row.displayHolder.getBounds(), juce::Rectangle<int> (0, 0, 100, 80));
    EXPECT_EQ (row.nameLabel.getBounds(), juce::Rectangle<int> (0, 80, 100, 20));
}

// Two steps are enough for a switch, even for an integer parameter. A list needs a name for each
// step: 25 names for 25 steps qualify, but 3 names for 10 steps would leave values without an
// entry and give a knob.
TEST_F (GenericEditor, EachParameterGetsTheControlItsShapeAsksFor)
{
    Editor editor (processor);

    EXPECT_NE (dynamic_cast<SwitchDisplay*> (controlOf (editor, 0)), nullptr) << "boolean";
    EXPECT_NE (dynamic_cast<SwitchDisplay*> (controlOf (editor, 1)), nullptr) << "two steps";
    EXPECT_NE (dynamic_cast<ChoiceDisplay*> (controlOf (editor, 2)), nullptr) << "named values";
    EXPECT_NE (dynamic_cast<SliderDisplay*> (controlOf (editor, 3)), nullptr) << "continuous";
    EXPECT_NE (dynamic_cast<SliderDisplay*> (controlOf (editor, 4)), nullptr) << "3 names for 10 steps";
}

TEST_F (GenericEditor, ASwitchShowsTheOnTextAboveTheOffTextAndSetsTheParameter)
{
    SwitchDisplay display (*power);
    display.setSize (100, 80);

    // The cast is needed because AudioParameterBool makes its getText override private, while the
    // base class offers it publicly.
    EXPECT_EQ (display.onButton.getButtonText(), static_cast<juce::AudioProcessorParameter&> (*power).getText (1.0f, 100));
    EXPECT_EQ (display.offButton.getButtonText(), static_cast<juce::AudioProcessorParameter&> (*power).getText (0.0f, 100));
    // The added 1 lets the two buttons touch: the upper one's bottom edge may equal the lower
    // one's top but not pass it.
    EXPECT_LT (display.onButton.getBoundsInParent().getBottom(), display.offButton.getBoundsInParent().getY() + 1);
    EXPECT_TRUE (display.onButton.getToggleState());

    // triggerClick only posts the click, so the result appears once messages have been pumped.
    // Waiting for the button state as well covers the way back from the parameter to the display.
    display.offButton.triggerClick();
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ! power->get() && display.offButton.getToggleState(); }));
    EXPECT_FALSE (display.onButton.getToggleState());
}

TEST_F (GenericEditor, AListSelectsTheRoundedChoiceAndSetsTheParameterInOneGesture)
{
    Testing::ChangeCounter gestures;
    processor.addListener (&gestures);

    ChoiceDisplay display (*choice);
    EXPECT_EQ (display.box.getNumItems(), 25);
    // Item ids are one above the choice index, because JUCE's ComboBox uses id 0 for no selection.
    // The default index 13 is therefore id 14.
    EXPECT_EQ (display.box.getSelectedId(), 14);

    // A value whose product with the step count falls just below 13 still shows item 14.
    ShapedParameter justBelow ("justBelow", 25, numbered (25));
    // Takes the next float below 13/24. Multiplied by 24 it comes out just under 13, so cutting
    // off the fraction would give index 12 and id 13, while rounding gives the right 14. The
    // assertion after it makes sure the product really falls short; otherwise this case would
    // prove nothing.
    justBelow.value = std::nextafter (13.0f / 24.0f, 0.0f);
    ASSERT_LT (justBelow.value * 24.0f, 13.0f);
    ChoiceDisplay below (justBelow);
    EXPECT_EQ (below.box.getSelectedId(), 14);

    // The synchronous notification sets the parameter before the call returns, so index and
    // gesture counts can be checked at once.
    display.box.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (choice->getIndex(), 4);
    EXPECT_EQ (gestures.gesturesBegun, 1);
    EXPECT_EQ (gestures.gesturesEnded, 1);

    // The counter is a local and the processor outlives it, so it must be taken off the listener
    // list before the test ends.
    processor.removeListener (&gestures);
}

TEST_F (GenericEditor, AKnobDragsInOneGestureResetsOnAltClickAndTakesTypedValues)
{
    Testing::ChangeCounter gestures;
    processor.addListener (&gestures);

    SliderDisplay display (*level);
    display.setSize (100, 80);
    EXPECT_EQ (display.valueLabel.getText(), level->getCurrentValueAsText());

    const juce::Point<float> centre (50.0f, 40.0f);
    display.mouseDown (mouseAt (display, centre, centre));
    // Screen y grows downwards, so negative offsets drag up and raise the value. Two drag steps
    // between one press and one release must still count as a single gesture.
    display.mouseDrag (mouseAt (display, centre.translated (0.0f, -20.0f), centre));
    display.mouseDrag (mouseAt (display, centre.translated (0.0f, -40.0f), centre));
    display.mouseUp (mouseAt (display, centre.translated (0.0f, -40.0f), centre));
    EXPECT_GT (level->get(), 0.55f);
    EXPECT_EQ (gestures.gesturesBegun, 1);
    EXPECT_EQ (gestures.gesturesEnded, 1);

    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // The drag has moved the level away from its default of 0.5, so finding 0.5 again shows that
    // the alt click reset it.
    display.mouseDown (mouseAt (display, centre, centre, alt));
    display.mouseUp (mouseAt (display, centre, centre, alt));
    EXPECT_FLOAT_EQ (level->get(), 0.5f);

    display.mouseDoubleClick (mouseAt (display, centre, centre));
    auto* typing = display.valueLabel.getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    typing->setText ("0.3", false);
    // Passing false keeps the typed text and commits it, where true would discard it. The
    // parameter has the value at once, but the slider follows through the message loop. Its check
    // allows a small difference because 0.3 as a float is not the same number as 0.3 as a double.
    display.valueLabel.hideEditor (false);
    EXPECT_FLOAT_EQ (level->get(), 0.3f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return std::abs (display.slider.getValue() - 0.3) < 1.0e-6; }));

    processor.removeListener (&gestures);
}

TEST_F (GenericEditor, ACellRebuildsItsControlOnlyWhenItsParametersShapeChanged)
{
    Editor editor (processor);
    auto* before = controlOf (editor, 4);

    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    // The notice alone must not replace the control: the same pointer shows that the cell compared
    // the shape and found it unchanged.
    EXPECT_EQ (controlOf (editor, 4), before);

    // Ten names now match the ten steps, so the next notice has to turn the knob into a list. The
    // result is checked without pumping messages, so the rebuild has to happen within the
    // notification.
    fewNames->strings = numbered (10);
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    EXPECT_NE (dynamic_cast<ChoiceDisplay*> (controlOf (editor, 4)), nullptr);
}
} // namespace
