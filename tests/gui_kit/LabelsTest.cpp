/*
 * Checks labels and controls that mirror a value held elsewhere: a string, a parameter or an
 * atomic flag. Changes to the source are picked up through the message loop, so the tests pump
 * messages until the control shows the new value, and pump a little longer where a late or
 * repeated callback would be a fault. Changes made in the control are expected back in the source.
 * Text size is measured from painted pixels, inside a reference component whose size sets the
 * scale.
 */
#include "support/TestSupport.h"

#include "gui/kit/Labels.h"
#include "gui/kit/RelativeLayout.h"

#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** The height in pixels of what a component paints (rows holding a pixel that is not transparent). */
int inkHeight (juce::Component& component)
{
    // Goes through the rows from the top: the first inked row fixes the top and each later one
    // moves the bottom, so rows 5 to 14 give 10. Gaps between them are counted in, and nothing
    // painted gives 0. Alpha up to 64 is ignored, which leaves out faint smoothed edges.
    const auto image = component.createComponentSnapshot (component.getLocalBounds());
    int top = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }

    return top < 0 ? 0 : bottom - top + 1;
}

class TextLabels : public Testing::Test
{
protected:
    TextLabels()
    {
        editor.setSize (960, 540);
        editor.addAndMakeVisible (view);
        view.setBounds (0, 0, 400, 300);
    }

    // Declared before the view, so the child is destroyed before its parent.
    Utils::BoundsReferenceComp editor;
    juce::Component view;
};

TEST_F (TextLabels, TextHeightFollowsTheReferenceNotTheLabel)
{
    CustomLabel low, high;

    for (auto* label : { &low, &high })
    {
        // Capital H has no part below the baseline and a flat top, so its inked height tracks the
        // font size closely.
        label->setText ("HHH");
        view.addAndMakeVisible (*label);
    }

    low.setBounds (0, 0, 200, 30);
    high.setBounds (0, 0, 200, 120);
    const auto atDefaultSize = inkHeight (low);

    EXPECT_GT (atDefaultSize, 8);
    EXPECT_NEAR (inkHeight (high), atDefaultSize, 1) << "the label's own height does not matter";

    // Doubles the reference from 960 by 540 while the labels keep their bounds, so any growth of
    // the text comes from the reference. The tolerance below doubles as well, since a rounding
    // error of one pixel is scaled too.
    editor.setSize (1920, 1080);
    EXPECT_NEAR (inkHeight (high), 2 * atDefaultSize, 2) << "twice the reference, twice the text";
}

TEST_F (TextLabels, DynamicLabelFollowsItsString)
{
    juce::String source ("one");
    DynamicLabel label (source);
    EXPECT_EQ (label.text, "one");

    // A plain assignment notifies nobody; the label has to notice it by itself while messages run.
    // The string must therefore outlive the label.
    source = "two";
    ASSERT_TRUE (Testing::pumpUntil ([&] { return label.text == "two"; }));
}

TEST_F (TextLabels, ParamValueShowsTheValueAndCommitsTypingOnReturnEscapeAndFocusLoss)
{
    struct Case
    {
        const char* how;
        std::function<void (juce::TextEditor&)> end;
    };

    // The handlers are called directly, so no window needs the real keyboard focus.
    const Case cases[] = {
        { "return", [] (juce::TextEditor& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
        { "escape", [] (juce::TextEditor& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "focus lost", [] (juce::TextEditor& e) { e.focusLost (juce::Component::focusChangedDirectly); } },
    };

    for (const auto& c : cases)
    {
        // A new parameter for each case, so a value committed by one cannot make the next succeed.
        // 0.25, 0.5 and 0.75 are exact in binary, which allows comparing for equality.
        Parameters::Default parameter (0.25f);
        Labels::ParamValue value { Parameters::Connector (parameter) };
        view.addAndMakeVisible (value);
        value.setBounds (0, 0, 100, 20);
        EXPECT_EQ (value.text, "0.25") << c.how;

        parameter.setValueNotifying (0.5f);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return value.text == "0.5"; })) << c.how;

        int shown = 0, hidden = 0;
        value.onEditorShown = [&] { ++shown; };
        value.onEditorHidden = [&] { ++hidden; };
        value.showTextEditor();
        ASSERT_TRUE (value.isTyping());
        // This is the label's text editor and hides the fixture's member of the same name. It must
        // not be used once typing has ended.
        auto& editor = *value.getEditor();
        EXPECT_EQ (editor.getText(), "0.5");
        EXPECT_EQ (editor.getHighlightedText(), "0.5") << "the whole text is selected";
        EXPECT_EQ (editor.getBounds(), value.getLocalBounds());
        EXPECT_EQ (shown, 1);

        editor.setText ("0.75");
        c.end (editor);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! value.isTyping(); })) << c.how;
        // Escape commits as well, where one might expect it to restore the old value.
        EXPECT_EQ (parameter.getValue(), 0.75f) << c.how;
        // Ending the edit can also cost the editor its focus, so this waits to see whether the
        // hidden callback runs a second time.
        Testing::pumpFor (30);
        EXPECT_EQ (hidden, 1) << c.how;
    }
}

TEST_F (TextLabels, StringEditorKeepsItsStringInStepBothWays)
{
    juce::String name ("Init");
    StringEditor editor;
    editor.setTextRef (name);
    EXPECT_EQ (editor.getText(), "Init");

    name = "Boom Bap"; // before the filled editor's own change message has come back
    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.getText() == "Boom Bap"; }));

    // The second argument makes the editor send its change message, through which the string is
    // updated.
    editor.setText ("Bebop", true);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return name == "Bebop"; }));
    // Gives the editor time to fall back to the older string, if the two directions were to work
    // against each other.
    Testing::pumpFor (30);
    EXPECT_EQ (editor.getText(), "Bebop");
}

TEST_F (TextLabels, AtomicToggleFollowsItsFlagWithoutClicking)
{
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    };

    Atomic<bool> flag { false };
    AtomicToggleButton button ("Live", flag);
    Clicks clicks;
    button.addListener (&clicks);

    // Synchronous notification reaches the listeners before the call returns, so flag and click
    // count can be read straight away.
    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (flag.get()) << "a click stores the state at once";
    EXPECT_EQ (clicks.count, 1);
    Testing::pumpTicks (2); // the flag's listener has seen it on

    flag.set (false);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! button.getToggleState(); }));
    EXPECT_EQ (clicks.count, 1) << "no click for a change made elsewhere";
    // The listener is declared after the button and dies first, while the button keeps a plain
    // pointer to it.
    button.removeListener (&clicks);
}
} // namespace
