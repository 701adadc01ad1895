/*
 * Checks two small widgets on a test editor: a knob with a caption, tied to a parameter, and a
 * text box that renames a string. The knob tests set the parameter or drag the slider and read the
 * pointer's transform, the value and the undo steps. The text box tests type into its temporary
 * editor and end the editing in different ways, or change the string from outside. Both widgets
 * follow their value with a delay, so the tests pump the message loop before they compare.
 */
#include "gui_widgets/WidgetFixture.h"

#include "gui/editor/KnobLabel2.h"
#include "gui/editor/TextEntryBox.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::placedBounds;

namespace
{
using Steps = std::vector<std::string>;

/** The angle (degrees, clockwise) the transform turns by. */
float rotationOf (const juce::AffineTransform& t)
{
    // For a rotation, mat00 is the cosine and mat10 the sine, so atan2 gives the signed angle. It
    // is positive clockwise because y points down. The result stays within 180 degrees either way,
    // which covers the knob's 120 without wrapping.
    return juce::radiansToDegrees (std::atan2 (t.mat10, t.mat00));
}

class KnobsAndText : public Testing::Test
{
protected:
    Testing::WidgetEditor editor;
};
} // namespace

TEST_F (KnobsAndText, AKnobsPointerTurnsFromMinus120ToPlus120DegreesWithItsParameter)
{
    KnobLabel2 knob (editor.level, "Cutoff");
    editor.addAndMakeVisible (knob);
    // At 65 by 98 the dial is 50 by 50, which is why its centre is (25, 25) in the checks below.
    knob.setBounds (0, 0, 65, 98);
    auto& pointer = knob.knob.knob.handle;

    // The angle is -120 + 240 times the value, so 0.25 gives -60 degrees.
    const struct
    {
        float value, degrees;
    } cases[] { { 0.0f, -120.0f }, { 0.5f, 0.0f }, { 1.0f, 120.0f }, { 0.25f, -60.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        editor.level.setValueNotifying (c.value); // as the host would, with the mouse up
        ASSERT_TRUE (Testing::pumpUntil ([&] { return std::abs (rotationOf (pointer.getTransform()) - c.degrees) < 0.01f; }));
        // A pointer turned about another point would show the right angle but move its centre, so
        // the centre is checked for every angle.
        const auto centre = placedBounds (pointer).getCentre();
        EXPECT_NEAR (centre.x, 25.0f, 0.01f) << "turned about its centre";
        EXPECT_NEAR (centre.y, 25.0f, 0.01f);
    }

    // The loop ends at 0.25, and 25 pixels up add 0.1, which gives 0.35.
    Testing::dragOn (knob.knob.knob.slider, { 25.0f, 25.0f }, { 25.0f, 0.0f });
    EXPECT_NEAR (editor.state.level, 0.35f, 1.0e-5f);
    // The drag is the single step: the four values set in the loop above left none.
    EXPECT_EQ (editor.steps(), (Steps { "Level" }));
}

TEST_F (KnobsAndText, AKnobKeepsItsCaptionAndKnobProportionsWhateverItsRectangleAndItsCaptionTakesNoClicks)
{
    KnobLabel2 knob (editor.level, "Reso");
    editor.addAndMakeVisible (knob);

    // The second size doubles the width alone, so the dial becomes 100 by 50. Each side follows
    // its own dimension, and the dial is not kept square.
    for (const auto& size : { juce::Point<int> (65, 98), juce::Point<int> (130, 98) })
    {
        SCOPED_TRACE (size.toString());
        knob.setSize (size.x, size.y);
        const auto w = (float) size.x, h = (float) size.y;
        const auto caption = placedBounds (knob.label), dial = placedBounds (knob.knob);
        EXPECT_NEAR (caption.getY(), 5.0f / 98.0f * h, 0.01f);
        EXPECT_NEAR (caption.getWidth(), 59.0f / 65.0f * w, 0.01f);
        EXPECT_NEAR (dial.getX(), 5.0f / 65.0f * w, 0.01f);
        EXPECT_NEAR (dial.getY(), 35.0f / 98.0f * h, 0.01f);
        EXPECT_NEAR (dial.getWidth(), 50.0f / 65.0f * w, 0.01f);
        EXPECT_NEAR (dial.getHeight(), 50.0f / 98.0f * h, 0.01f);
    }

    EXPECT_EQ (knob.label.text, "Reso");
    EXPECT_EQ (knob.getComponentAt (knob.label.getBounds().getCentre()), nullptr) << "a press on the caption does nothing";
}

TEST_F (KnobsAndText, ATextEntryBoxCommitsOnReturnAndFocusLossAndCancelsOnEscape)
{
    juce::String name ("Intro");
    TextEntryBox box (name);
    editor.addAndMakeVisible (box);
    box.setBounds (0, 0, 120, 40);

    // The holder swaps its component between the label and the text editor, so the label is looked
    // up again at each use. It yields null while the holder has something else.
    const auto label = [&] { return dynamic_cast<GUI::CustomLabel*> (box.holder.getComp()); };
    ASSERT_NE (label(), nullptr);
    EXPECT_EQ (label()->text, "Intro");

    /** Starts editing and types `typed` over the whole text. */
    const auto type = [&] (const juce::String& typed) {
        // The editor starts out with the current name, which is checked before the text is
        // replaced.
        box.startEditing();
        auto* field = box.getEditor();

        if (field == nullptr)
            return field;

        EXPECT_EQ (field->getText(), name);
        Testing::pumpFor (20); // the editor settles its filled text before anyone types

        if (box.getEditor() != field)
            return static_cast<juce::TextEditor*> (nullptr); // a rename just committed must not end the next editing

        // With the whole text selected, the insertion replaces it. For an empty string, working
        // must become empty too.
        field->selectAll();
        field->insertTextAtCaret (typed);
        // The typed text gathers in working first; the name itself changes when the editing is
        // committed.
        EXPECT_TRUE (Testing::pumpUntil ([&] { return box.working == typed; }));
        return field;
    };

    struct Case
    {
        const char* typed;
        std::function<void (juce::TextEditor&)> finish;
        const char* expected;
    };

    // The cases build on each other: Escape drops "Chorus", so the name is still "Verse" from the
    // case before. The focus loss is simulated by calling the handler directly, and an empty name
    // is accepted like any other.
    const Case cases[] {
        { "Verse", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, "Verse" },
        { "Chorus", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, "Verse" },
        { "Bridge", [] (juce::TextEditor& f) { f.onFocusLost(); }, "Bridge" }, // a click elsewhere
        { "", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto* field = type (c.typed);
        ASSERT_NE (field, nullptr);
        c.finish (*field);
        // Editing ends on the message loop and takes the editor with it, so field is not used
        // after this point.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! box.isEditing(); }));
        EXPECT_EQ (name, c.expected);
        ASSERT_NE (label(), nullptr);
        EXPECT_EQ (label()->text, c.expected);
    }

    EXPECT_TRUE (editor.steps().empty()) << "renaming is no undo step";
}

TEST_F (KnobsAndText, ATextEntryBoxFollowsItsTextAndARenameElsewhereEndsEditing)
{
    juce::String name ("A");
    TextEntryBox box (name);
    editor.addAndMakeVisible (box);
    box.setBounds (0, 0, 120, 40);

    // The string is plain data and sends no notice of the change, so the box has to find the new
    // text by itself.
    name = "B";
    ASSERT_TRUE (Testing::pumpUntil ([&] { return dynamic_cast<GUI::CustomLabel*> (box.holder.getComp())->text == "B"; }));

    box.startEditing();
    auto* field = box.getEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_NEAR (field->getFont().getHeight(), 12.0f, 0.01f) << "0.3 of the box's height";
    Testing::pumpFor (20);
    // This text is left uncommitted, so the box has something to lose when the name changes.
    field->insertTextAtCaret ("typed");

    name = "C";
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! box.isEditing(); }));
    EXPECT_EQ (dynamic_cast<GUI::CustomLabel*> (box.holder.getComp())->text, "C") << "the typed text is dropped";
    // Had the end of editing committed the typed text, it would have overwritten the new name
    // here.
    EXPECT_EQ (name, "C");
}
