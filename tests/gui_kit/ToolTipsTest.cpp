/*
 * Drives a control's value tooltip with hand-made mouse events and checks which label appears,
 * where it sits and what value it writes back. The fixture nests a control in an area and the area
 * in a small editor; a press makes the tooltip fetch a label from that editor, and the area's
 * layout places the pop-up. Handlers are called directly, so each test has to supply presses,
 * double clicks and releases in order. Changes that arrive through the message loop are awaited by
 * pumping.
 */
#include "support/TestSupport.h"
#include "KitMouse.h"

#include "gui/kit/Fonts.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/kit/ToolTips.h"

#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** Stands in for the product editor: it hosts pop-ups and makes the value labels. */
struct EditorLike : Utils::BoundsReferenceComp, PopupContainer, ToolTips::Holder
{
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }

    // Hands out a new heap object on each call and keeps no pointer to it, so the caller has to
    // take it over.
    juce::Component* createValueLabel (const Parameters::Connector& connector) override
    {
        ++made;
        return new ToolTips::ValueLabelWithBackground (connector);
    }

    juce::LookAndFeel_V4 lookAndFeel;
    // Lets a test tell a label that was replaced from one that stayed.
    int made = 0;
};

/** The control's owner: it lays the tooltip out above the control. */
struct Area : juce::Component
{
    void resized() override
    {
        ++layouts;

        // The area gets its first bounds before a tooltip is assigned, hence the null check. The
        // rectangle is relative to the control: y of -20 with a height of 20 ends exactly at the
        // control's top edge.
        if (tooltip != nullptr)
            tooltip->popup.placeInOwner ({ 0, -20, 60, 20 });
    }

    ToolTips::Label* tooltip = nullptr;
    int layouts = 0;
};

class ValueToolTips : public Testing::Test
{
protected:
    ValueToolTips()
    {
        editor.setSize (960, 540);
        editor.addAndMakeVisible (area);
        area.setBounds (100, 100, 200, 200);
        area.addAndMakeVisible (control);
        control.setBounds (20, 40, 60, 60);
        area.tooltip = &tooltip;
    }

    void press (juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        tooltip.mouseDown (Testing::mouseEventAt (control, { 5, 5 }, mods));
    }

    // The event carries no button, because the button is already up when a release is reported.
    void release() { tooltip.mouseUp (Testing::mouseEventAt (control, { 5, 5 }, {})); }
    void doubleClick() { tooltip.mouseDoubleClick (Testing::mouseEventAt (control, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2)); }

    // Null while no label is up, so tests assert on it before reading the value.
    ToolTips::ValueLabel* shown() const { return tooltip.getValueLabel(); }

    // Members are destroyed from last to first: the tooltip goes before the parameter and the
    // control it was built on, and the editor outlives everything placed in it.
    EditorLike editor;
    Area area;
    juce::Component control;
    Parameters::Default parameter { 0.5f };
    ToolTips::Label tooltip { control, Parameters::Connector (parameter) };
};

TEST_F (ValueToolTips, ValueLabelIsShownAboveTheInterfaceWhilePressed)
{
    EXPECT_EQ (tooltip.popup.getParentComponent(), &control);
    EXPECT_EQ (shown(), nullptr);

    press();
    ASSERT_NE (shown(), nullptr);
    EXPECT_EQ (shown()->value.text, "0.5");
    EXPECT_EQ (tooltip.popup.getParentComponent(), &editor) << "it lives in the pop-up container";
    EXPECT_EQ (tooltip.popup.getClickCatcher()->colour.getAlpha(), 0) << "behind it an invisible click catcher";
    // The control lies at (100 + 20, 100 + 40) = (120, 140) in the editor; 20 higher gives (120,
    // 120).
    EXPECT_EQ (Testing::placedBounds (tooltip.popup), juce::Rectangle<float> (120, 120, 60, 20)) << "placed by the control's owner";

    // The label need not follow the parameter within this call, so its text is polled for.
    parameter.setValueNotifying (0.75f); // a drag moves the value
    ASSERT_TRUE (Testing::pumpUntil ([&] { return shown()->value.text == "0.75"; }));

    release();
    EXPECT_EQ (shown(), nullptr);
    EXPECT_EQ (tooltip.popup.getClickCatcher(), nullptr);
}

TEST_F (ValueToolTips, RightButtonOrNoHolderShowsNothing)
{
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (shown(), nullptr);

    // This knob's only parent is a plain component outside the editor, so no holder can be found
    // among its ancestors.
    juce::Component elsewhere, knob;
    elsewhere.addAndMakeVisible (knob);
    ToolTips::Label lonely { knob, Parameters::Connector (parameter) };
    lonely.mouseDown (Testing::mouseEventAt (knob, { 1, 1 }));
    lonely.mouseDoubleClick (Testing::mouseEventAt (knob, { 1, 1 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_EQ (lonely.getValueLabel(), nullptr);
    EXPECT_EQ (editor.made, 0);
}

TEST_F (ValueToolTips, DoubleClickKeepsATextFieldWhoseValueIsCommittedOnReturn)
{
    // Each press makes a label and so does the double click, which gives the count of 3 checked
    // below.
    press();
    release();
    press();
    doubleClick();
    release();

    ASSERT_NE (shown(), nullptr) << "the release after a double click keeps the label";
    ASSERT_TRUE (shown()->value.isTyping());
    EXPECT_EQ (editor.made, 3) << "the double click replaced the label by a fresh one";

    auto& field = *shown()->value.getEditor();
    field.setText ("0.125");
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Return takes effect through the message loop; once the label is gone the parameter can be
    // read.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return shown() == nullptr; }));
    EXPECT_EQ (parameter.getValue(), 0.125f);
}

TEST_F (ValueToolTips, ClickOutsideWhileTypingCommitsTheTypedValue)
{
    doubleClick();
    ASSERT_NE (shown(), nullptr);
    shown()->value.getEditor()->setText ("0.25");

    auto* catcher = tooltip.popup.getClickCatcher();
    ASSERT_NE (catcher, nullptr);
    // Unlike the return key, a click on the catcher commits and closes within the call, so the
    // checks follow without pumping.
    catcher->mouseDown (Testing::mouseEventAt (*catcher, { 900, 500 }));

    EXPECT_EQ (shown(), nullptr);
    EXPECT_EQ (parameter.getValue(), 0.25f);
    // Lets pending messages run with the label already gone, so a late callback into it would
    // surface here.
    Testing::pumpFor (30);
}

TEST_F (ValueToolTips, LabelWithBackgroundDrawsTheValueOverItsImage)
{
    ToolTips::ValueLabelWithBackground label { Parameters::Connector (parameter) };
    label.setSize (120, 60);

    // JUCE orders children from back to front, so index 0 is the rearmost.
    ASSERT_EQ (label.getNumChildComponents(), 2);
    EXPECT_EQ (label.getChildComponent (0), &label.image) << "the image lies behind the value";
    EXPECT_EQ (label.image.getName(), "ToolTipBack.svg");
    EXPECT_TRUE (label.image.hasDrawing());
    EXPECT_EQ (label.image.getBounds(), label.getLocalBounds());
    EXPECT_EQ (label.value.getBounds(), label.getLocalBounds());
    EXPECT_FLOAT_EQ (label.value.heightFraction, 0.021f);
    EXPECT_EQ (label.value.font.getTypefacePtr(),
               Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData").getTypefacePtr());
    EXPECT_EQ (label.getComponentAt (10, 10), nullptr) << "the value takes no clicks";
}

TEST_F (ValueToolTips, ControlGoingFirstLeavesNothingBehind)
{
    auto knob = std::make_unique<juce::Component>();
    area.addAndMakeVisible (*knob);
    auto label = std::make_unique<ToolTips::Label> (*knob, Parameters::Connector (parameter));
    label->mouseDown (Testing::mouseEventAt (*knob, { 1, 1 }));
    ASSERT_NE (label->getValueLabel(), nullptr);

    // The label's destructor now runs with its control already destroyed and its pop-up still open
    // in the editor.
    knob.reset();
    label.reset();
    EXPECT_EQ (editor.getNumChildComponents(), 1) << "only the area: the pop-up and its catcher went with the label";
}
} // namespace
