/*
 * Drives a real brushes area inside a product root and checks what it shows, where it lies and
 * what it writes to the plug-in state. The tests send synthetic mouse events and held keys to the
 * widgets, then pump the message loop until the expected result appears, since clicks and repaints
 * from the state arrive later than the event. State and widgets are linked both ways: a test may
 * write the state and read the image, or click and read the state. Where nothing should happen, a
 * test pumps for a fixed while and checks that nothing changed.
 */
#include "gui_widgets/ProductFixture.h"
#include "support/HeldKeys.h"

#include "gui/editor/BrushesArea.h"
#include "gui/editor/PadRoles.h"

#include <memory>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::boundsInRoot;
using Kelvra::Testing::mouseEventAt;

namespace
{
/** The brushes area of a state, over the toolbar's rectangle of the product root. */
struct BrushesRig
{
    // The area joins the root before it is placed, because its rectangle is given as fractions and
    // needs a parent to be measured against.
    BrushesRig()
    {
        root.addAndMakeVisible (*area);
        GUI::Utils::placeByFractions (*area, root.getScheme().getDimension ("TopToolbar_Background"));
    }

    /** Which of note, velocity, slice and randomize show their on image. */
    std::vector<bool> lit() const
    {
        std::vector<bool> result;

        // The order of buttons() fixes the meaning of each position in the result, so the expected
        // vectors in the tests depend on it.
        for (const auto* button : buttons())
            result.push_back (button->image.toggle.display.getShownFileName().endsWith ("On.svg"));

        return result;
    }

    std::vector<BrushButton*> buttons() const { return { &area->noteBrush, &area->velocityBrush, &area->slicerBrush, &area->randomizeBrush }; }

    // The order of these members matters: the area and the root refer to the state, so they are
    // built after it and destroyed before it, the area first.
    Audio::Plugins::Taktiva::State state;
    Testing::ProductRoot root { state };
    std::unique_ptr<BrushesArea> area = std::make_unique<BrushesArea> (state);
};

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.02f) << actual.toString();
}

/** A press and release in the middle of the toggle; its click runs on the message loop. */
void click (juce::Component& toggle)
{
    // The centre is taken in the toggle's own coordinates, which is what mouseEventAt is given
    // with it.
    const auto centre = toggle.getLocalBounds().getCentre().toFloat();
    toggle.mouseDown (mouseEventAt (toggle, centre));
    toggle.mouseUp (mouseEventAt (toggle, centre));
}

class Brushes : public Testing::Test
{
protected:
    Testing::HeldKeys keys;
};
} // namespace

TEST_F (Brushes, EachButtonIsLitExactlyWhileItsBrushIsInEffectHeldKeysIncluded)
{
    BrushesRig rig;
    // A stored brush and a held key compete here. Ctrl turns note into slice and alt turns note
    // into velocity, but alt leaves randomize as it is.
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        const char* name;
        // The brush number written to the state before the keys go down.
        int stored;
        // A key of 0 means that no ordinary key is held and the modifiers are applied alone.
        int key, modifiers;
        std::vector<bool> lit; // note, velocity, slice, randomize
    };

    // Brushes 3 to 7 and 9 have no button among the four, so the whole row must go dark for them.
    // Shift and the left arrow also darken the row, although the stored brushes 2 and 0 have
    // buttons of their own.
    const Case cases[] {
        { "note", 0, 0, 0, { true, false, false, false } },
        { "velocity", 1, 0, 0, { false, true, false, false } },
        { "slice", 2, 0, 0, { false, false, true, false } },
        { "randomize", 8, 0, 0, { false, false, false, true } },
        { "copy", 3, 0, 0, { false, false, false, false } },
        { "paste", 4, 0, 0, { false, false, false, false } },
        { "rotate right", 5, 0, 0, { false, false, false, false } },
        { "rotate left", 6, 0, 0, { false, false, false, false } },
        { "mirror", 7, 0, 0, { false, false, false, false } },
        { "fill and clear", 9, 0, 0, { false, false, false, false } },
        { "ctrl held on note", 0, 0, ctrl, { false, false, true, false } },
        { "alt held on note", 0, 0, alt, { false, true, false, false } },
        { "alt held on randomize", 8, 0, alt, { false, false, false, true } },
        { "slash held", 0, '/', 0, { false, false, false, true } },
        { "left arrow held", 0, juce::KeyPress::leftKey, 0, { false, false, false, false } },
        { "shift held", 2, 0, shift, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The keys of the previous case must be up before the next brush is stored, or they would
        // still override it.
        keys.releaseAll();
        // Both fields are set, so that the case starts with the selected and the current brush in
        // agreement, whatever the previous case left there.
        rig.state.uiState.selectedBrush = rig.state.uiState.currentBrush = c.stored;

        if (c.key != 0)
            keys.hold (c.key, c.modifiers);
        else
            keys.holdModifiers (c.modifiers);

        // The buttons follow the state and the keyboard with a delay, so the expected row is
        // awaited instead of read at once.
        EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.lit() == c.lit; }, 1000)) << ::testing::PrintToString (rig.lit());
    }

    // The last case leaves shift held, which darkens the row. After the release, the stored brush
    // 0 must light the note button again.
    keys.releaseAll();
    rig.state.uiState.selectedBrush = rig.state.uiState.currentBrush = 0;
    EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.lit() == std::vector<bool> { true, false, false, false }; })) << "releasing relights the stored brush";
}

TEST_F (Brushes, AClickChoosesAnUnlitBrushAndLeavesNoUndoStep)
{
    BrushesRig rig;
    auto& ui = rig.state.uiState;

    // The rig starts on brush 0, so velocity is unlit and the click has something to change.
    click (rig.area->velocityBrush.image.toggle.toggle);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ui.selectedBrush == 1; }));
    EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.lit() == std::vector<bool> { false, true, false, false }; }));

    click (rig.area->velocityBrush.image.toggle.toggle);
    // There is no change to wait for, so the loop runs for a fixed while, long enough for a
    // wrongly posted click to show itself in the brush number.
    Testing::pumpFor (30);
    EXPECT_EQ (ui.selectedBrush, 1) << "a click on the lit button changes nothing";

    // With ctrl held, the click still stores brush 8, yet slice stays lit. What a click chooses
    // and what the held key puts in effect are separate, and the choice shows after the release.
    keys.holdModifiers (juce::ModifierKeys::ctrlModifier);
    click (rig.area->randomizeBrush.image.toggle.toggle);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ui.selectedBrush == 8; }));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return rig.lit() == std::vector<bool> { false, false, true, false }; })) << "slice lit while ctrl is held";
    Testing::pumpTicks (3); // the modifier keys are polled on the shared timer
    EXPECT_EQ (rig.lit(), (std::vector<bool> { false, false, true, false })) << "slice stays lit while ctrl is held";
    keys.releaseAll();
    EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.lit() == std::vector<bool> { false, false, false, true }; }));

    // Three clicks, two of them changing the brush, must leave the undo history empty.
    EXPECT_TRUE (rig.root.steps().empty());
}

TEST_F (Brushes, TheButtonsLieOnTheToolbarsRectanglesAndTheNoteBrushCarriesTheSelectedPadsColour)
{
    BrushesRig rig;
    auto& scheme = rig.root.getScheme();
    const auto toolbar = boundsInRoot (rig.root, *rig.area);
    // This rectangle is the base for the children below: their scheme entries are fractions of the
    // toolbar, not of the root.
    expectRect (toolbar, { 10.0f, 10.0f, 1900.0f, 80.0f });

    for (const auto* key : { "SlicerBrush", "VelocityBrush", "NoteOnOffBrush", "RandomizeBrush", "SliceNumDropDown", "VelocityBrushSlider" })
    {
        SCOPED_TRACE (key);
        // The component ID of each child equals its key in the scheme, so one string finds both
        // the widget and its expected rectangle.
        auto* child = Testing::findById (*rig.area, key);
        ASSERT_NE (child, nullptr);
        expectRect (boundsInRoot (rig.root, *child), GUI::Utils::fractionOf (toolbar, scheme.getDimension (key)));
    }

    // The circle is checked against plain pixels: 24 by 24, centred on (1225, 48) of the root.
    expectRect (boundsInRoot (rig.root, rig.area->noteBrush.circle), { 1213.0f, 36.0f, 24.0f, 24.0f });

    for (const int pad : { 2, 13, 0 })
    {
        SCOPED_TRACE (pad);
        // The selected pad is written to the state directly, and the circle has to pick up the
        // change by itself.
        rig.state.kit.content.pads.selected.writeInt (pad);
        EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.area->noteBrush.circle.colourName == getPadColourName (pad); }));
    }

    // The loop compares the circle with getPadColourName itself. This fixed name also pins the
    // function's own answer for one pad.
    EXPECT_EQ (getPadColourName (2), "RimColor");
}

TEST_F (Brushes, TheVelocityIsDraggedOrTypedWithinItsRangeAndEveryChangeAsksForAnUpdate)
{
    BrushesRig rig;
    auto& velocity = rig.state.uiState.velocity;
    auto& number = rig.area->velocitySlider;
    // The field shows the starting velocity of 100 before anything is typed.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return number.value.text == "100"; }));

    struct Case
    {
        const char* typed;
        int expected;
    };

    // The range is 15 to 127: 5 and the empty text end at 15, and 200 ends at 127. Of 1234 the
    // first three digits stay, giving 123, and x9y9 loses its letters and gives 99. Each result
    // differs from the one before, so each entry is a real change that must ask for an update.
    const Case cases[] { { "64", 64 }, { "5", 15 }, { "200", 127 }, { "", 15 }, { "1234", 123 }, { "x9y9", 99 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The counter keeps growing from case to case, so each case compares with its own starting
        // count.
        const auto updates = rig.root.updates;
        number.mouseDoubleClick (mouseEventAt (number.slider, { 5.0f, 5.0f }));
        // The editor exists while typing lasts. It is fetched anew after each double click and not
        // used once Return has been handled.
        auto* field = number.value.getEditor();
        ASSERT_NE (field, nullptr);
        Testing::pumpFor (20); // the field settles its filled text before anyone types
        field->selectAll();
        field->insertTextAtCaret (c.typed); // letters and a fourth digit are refused
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! number.value.isTyping(); }));
        EXPECT_EQ (velocity, c.expected);
        EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.root.updates > updates; }));
    }

    // The direct write needs a moment to reach the slider, since the drag starts from the slider's
    // own value.
    velocity = 100;
    Testing::pumpFor (30);
    // The range spans 127 - 15 = 112, and 12 % of it is 13.44. Added to 100 and brought to a whole
    // step, that gives 113.
    Testing::dragOn (number.slider, { 5.0f, 5.0f }, { 5.0f, -25.0f });
    EXPECT_EQ (velocity, 113) << "30 pixels are 12 % of the range, in whole steps";
}

TEST_F (Brushes, TheSlicePopUpOpensFromTheDropDownAndANewNumberClosesIt)
{
    BrushesRig rig;
    auto& ui = rig.state.uiState;
    auto& popupSwitch = rig.state.params.showSlice;
    auto& popup = rig.area->popup;
    EXPECT_EQ (rig.area->sliceDropDown.value.text, "1");

    click (rig.area->sliceDropDown.toggle);
    // Two things are awaited: the pad has been created, and the pop-up has moved to the root,
    // where the toolbar's height of 80 cannot clip it.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return popup.getContent() != nullptr && popup.getParentComponent() == &rig.root; }));
    EXPECT_TRUE (popupSwitch.getBool());
    expectRect (boundsInRoot (rig.root, popup), { 1255.0f, 80.0f, 190.0f, 250.0f });

    auto* pad = popup.getContent();
    const auto keyAt = [&] (int n) { return boundsInRoot (rig.root, pad->getKey (n)); };
    // Keys 1, 5 and 9 lie on the diagonal of a three by three grid, so they pin both spacings: 60
    // pixels from column to column and 80 from row to row, with a margin of 10 around the grid.
    expectRect (keyAt (1), { 1265.0f, 90.0f, 50.0f, 70.0f });
    expectRect (keyAt (5), { 1325.0f, 170.0f, 50.0f, 70.0f });
    expectRect (keyAt (9), { 1385.0f, 250.0f, 50.0f, 70.0f });
    EXPECT_EQ (pad->getKey (1).key.toggle.display.getShownFileName(), "NumberPadOn.svg");
    EXPECT_EQ (pad->getKey (4).key.toggle.display.getShownFileName(), "NumberPadOff.svg");

    click (pad->getKey (1).key.toggle.toggle);
    Testing::pumpFor (50);
    EXPECT_EQ (popup.getContent(), pad) << "choosing the number already set leaves the pop-up open";

    // Writing a different number does three things: it closes the pad, turns the switch off and
    // updates the drop-down's text.
    click (pad->getKey (7).key.toggle.toggle);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return popup.getContent() == nullptr; }));
    EXPECT_EQ (ui.sliceNumber, 7);
    EXPECT_FALSE (popupSwitch.getBool());
    EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.area->sliceDropDown.value.text == "7"; }));
    // The list holds one entry, so choosing 7 made a step while opening the pad and choosing 1
    // again made none.
    EXPECT_EQ (rig.root.steps(), (std::vector<std::string> { "" })) << "the slice number is an undoable value";

    click (rig.area->sliceDropDown.toggle);
    // The old pad pointer is not used from here on, as closing removed that pad. The content is
    // asked for again.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return popup.getContent() != nullptr && popup.getClickCatcher() != nullptr; }));
    EXPECT_EQ (popup.getContent()->getKey (7).key.toggle.display.getShownFileName(), "NumberPadOn.svg") << "a new pad for every opening";
    auto* catcher = popup.getClickCatcher();
    // The press alone is enough to close the pop-up; no release is sent.
    catcher->mouseDown (mouseEventAt (*catcher, { 5.0f, 5.0f }));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return popup.getContent() == nullptr; }));
    EXPECT_FALSE (popupSwitch.getBool()) << "a click beside the pad closes it and the switch";
    EXPECT_EQ (ui.sliceNumber, 7);
}

TEST_F (Brushes, ASwitchLeftOnByAnEarlierEditorIsTurnedOffSoTheFirstClickOpens)
{
    Audio::Plugins::Taktiva::State state;
    // The switch is turned on before the area exists, as if an editor had been closed with its
    // pop-up open.
    state.params.showSlice.setValueNotifying (1.0f);
    Testing::ProductRoot root { state };
    BrushesArea area (state);
    root.addAndMakeVisible (area);
    area.setBounds (0, 0, 1900, 80);

    // No pumping comes before this check: the switch must already be off once the area has been
    // built and placed. Left on, the click would turn it off and open nothing.
    EXPECT_FALSE (state.params.showSlice.getBool());
    click (area.sliceDropDown.toggle);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return area.popup.getContent() != nullptr; }));
}

TEST_F (Brushes, ANumberKeyShowsItsNumberAndPreviewsAPressOnlyWhileOff)
{
    int value = 3;
    // The parameter refers to the local value, so the key for 3 counts as on and the key for 4 as
    // off throughout the test.
    Parameters::IntRef<int> parameter (value, 1.0f, 9.0f);
    NumPad off (parameter, 4), on (parameter, 3);
    NumPadBase negative (-12);

    EXPECT_EQ (off.label.text, "4");
    EXPECT_EQ (negative.label.text, "-12");
    EXPECT_FLOAT_EQ (off.label.heightFraction, 0.02f);

    struct Case
    {
        NumPad* key;
        bool press;
        const char* image;
    };

    const Case cases[] { { &off, false, "NumberPadOff.svg" }, { &off, true, "NumberPadOn.svg" }, { &on, false, "NumberPadOn.svg" }, { &on, true, "NumberPadOn.svg" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.image);
        auto& toggle = c.key->key.toggle.toggle;
        toggle.mouseEnter (mouseEventAt (toggle, { 1.0f, 1.0f }));
        // The hover image belongs to the off key; the on key keeps its image under the mouse.
        EXPECT_EQ (c.key->key.toggle.display.getShownFileName(), c.key == &off ? "NumberPadHover.svg" : "NumberPadOn.svg") << "hovering lights an off key";

        if (c.press)
        {
            toggle.mouseDown (mouseEventAt (toggle, { 1.0f, 1.0f }));
            EXPECT_EQ (c.key->key.toggle.display.getShownFileName(), c.image);
            // The release falls outside the key, so the press stays a preview and 4 is not chosen,
            // which would change the images expected by the later cases.
            toggle.mouseUp (mouseEventAt (toggle, { -10.0f, -10.0f }));
        }

        toggle.mouseExit (mouseEventAt (toggle, { -10.0f, -10.0f }));
    }
}
