/*
 * Presses, drags and clicks the toolbar inside a whole editor and checks what changes in the
 * product state, the undo history and the pictures shown. Clicks and polling views take effect on
 * later timer ticks, so checks of what is shown follow waitTicks or pumpUntil, while values
 * already set by a finished click are read straight away. Transport tests also run audio blocks by
 * hand, since a stop reaches the positions through the next block. Recorded steps are compared by
 * name or number, which separates changes the user can undo from those made silently.
 */
#include "ToolbarFixture.h"

#include "support/HostClock.h"

#include "gui/editor/BarHelpers.h"
#include "gui/kit/FileBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace Kelvra;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::Texts;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys middleButton (juce::ModifierKeys::middleButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

// Googletest builds a new fixture for each test, so the state, the undo history and the play
// position start fresh and no test depends on another's changes.
class Toolbar : public Testing::Test
{
protected:
    // The 480 sample blocks run by block() fit the 512 prepared here; at 48000 Hz one block lasts
    // 10 ms.
    void SetUp() override { pos.prepare (48000.0, 512); }

    /** One audio block of the own transport. */
    void block() { transport().process (nullptr, pos, 480); }

    Sequencer::TransportControl& transport() { return editor.state.sequencer.transport; }
    TransportArea& area() { return editor.toolbar.transportArea; }

    Testing::ToolbarEditor editor;
    Sequencer::PlayPosition pos;
};

/** True when a pop-up menu was open; closes it (and lets it go). */
bool closeOpenMenus()
{
    // The answer must be taken here, while the menus are still open. The ticks afterwards let the
    // dismissal finish before the next press.
    const auto wasOpen = juce::PopupMenu::dismissAllActiveMenus();
    Testing::ToolbarEditor::waitTicks();
    return wasOpen;
}

/** The entries of a menu: texts, "---" for separators, "(text)" when disabled, "*" when ticked. */
Texts entriesOf (const juce::PopupMenu& menu)
{
    Texts entries;

    // The iterator stays on the top level: entries inside submenus are not listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // The order of the cases matters: a separator is recognised before its text is looked at,
        // and a disabled entry is put in brackets without showing a tick.
        if (item.isSeparator)
            entries.push_back ("---");
        else if (! item.isEnabled)
            entries.push_back (("(" + item.text + ")").toStdString());
        else
            entries.push_back ((item.text + (item.isTicked ? "*" : "")).toStdString());
    }

    return entries;
}

// Runs the action of the first entry with this text directly, with no menu window open, so its
// effect can be checked right after the call. A missing entry fails the test, but FAIL leaves just
// this function and the caller goes on.
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
            return it.getItem().action();

    FAIL() << "no entry " << text;
}
} // namespace

TEST_F (Toolbar, PlayFlipsThePlayFlagWithoutUndoStepsAndShowsIt)
{
    auto& display = area().play.toggle.display;
    // A press on the play button has to land on the inner toggle, not on the picture that shows
    // its state.
    EXPECT_EQ (editor.at (area().play, { 17.0f, 21.0f }), &area().play.toggle.toggle);
    EXPECT_EQ (display.getShownFileName(), "Transport_Pause.svg");

    editor.click (area().play);
    EXPECT_TRUE (transport().playing.get());
    EXPECT_EQ (display.getShownFileName(), "Transport_Play.svg");
    // Without a host play head the transport advances by itself, so one block is enough to leave
    // 0.
    block();
    EXPECT_GT (transport().position.get(), 0.0) << "the own transport runs";

    editor.click (area().play);
    EXPECT_FALSE (transport().playing.get());
    EXPECT_TRUE (editor.steps().empty());

    // While a host drives the transport, a click lasts until its next block; the button shows the
    // host's state.
    Testing::HostClock host;
    host.playing = false;
    editor.click (area().play);
    EXPECT_TRUE (transport().playing.get());
    // Passing a host makes its stopped state replace the flag that the click has just set.
    transport().process (&host, pos, 480);
    editor.waitTicks();
    EXPECT_FALSE (transport().playing.get());
    // A press sends mouseEnter and the fixture sends no mouseExit, so the button still counts as
    // hovered. That is why the picture differs from the "Transport_Pause.svg" of the untouched
    // button.
    EXPECT_EQ (display.getShownFileName(), "Transport_PlayHover.svg") << "stopped, the pointer still on it";
}

TEST_F (Toolbar, StopIsOneChangeTheNextBlockTakesWholeAndAPlayAfterItStartsFromTheTop)
{
    EXPECT_EQ (area().stop.toggle.display.getShownFileName(), "TransportStopOff.svg");

    // The flag is set directly, as only the stop button is under test here; four blocks then move
    // the position 1920 samples on.
    transport().playing = true;

    for (int i = 0; i < 4; ++i)
        block();

    const auto reached = transport().position.get();
    const auto reachedSample = transport().samplePosition.get();
    ASSERT_GT (reached, 0.0);

    editor.click (area().stop);
    EXPECT_FALSE (transport().playing.get()) << "stopped at once";
    // Nothing a block running now could read half of: the positions wait for the next block.
    EXPECT_EQ (transport().position.get(), reached);
    // Both positions are compared with the values noted before the click, so a stop that cleared
    // one of them early would fail.
    EXPECT_EQ (transport().samplePosition.get(), reachedSample);

    // This block takes the stop: it is not playing, yet it reports a jump and starts at 0, so
    // readers of the position learn of the move.
    block();
    EXPECT_FALSE (pos.isPlaying());
    EXPECT_TRUE (pos.jumped);
    EXPECT_EQ (pos.positions.front(), 0.0);
    EXPECT_EQ (transport().position.get(), 0.0);

    // A stop while stopped still zeroes the positions, as a play pressed right after a stop
    // starts from the top.
    transport().position.set (7.5);
    // Positions away from 0 are set by hand while stopped. If a stop did nothing in that state,
    // the play below would go on from 7.5.
    transport().samplePosition.set (180000);
    editor.click (area().stop);
    editor.click (area().play);
    block();
    EXPECT_TRUE (pos.isPlaying());
    EXPECT_EQ (pos.positions.front(), 0.0);
    // The block has already advanced 10 ms from the top, so its end position is near 0 but not
    // equal to it.
    EXPECT_LT (transport().position.get(), 0.1);
    EXPECT_TRUE (editor.steps().empty());
}

TEST_F (Toolbar, TheTempoTakesThreeTypedDigitsAndShowsWholeBeats)
{
    auto& bpm = area().tempo.slider;

    struct Case
    {
        const char* typed;
        const char* field; // what the field holds after typing
        float tempo;
        const char* shown;
    };

    // The field itself limits the input: "1000" is cut to "100" and the letter in "9a9" is dropped
    // before Return. "0" can be typed, and becomes the tempo 1 when it is taken.
    for (const auto& c : { Case { "128", "128", 128.0f, "128" },
                           Case { "1000", "100", 100.0f, "100" },
                           Case { "0", "0", 1.0f, "1" },
                           Case { "9a9", "99", 99.0f, "99" } })
    {
        SCOPED_TRACE (c.typed);
        // A double click arrives after a first press and release, so these are sent before it.
        // They go without the ticks that click() would add.
        editor.press (bpm, {}, leftButton);
        editor.releaseAt (bpm, bpm.getLocalBounds().toFloat().getCentre());
        bpm.mouseDoubleClick (Testing::mouseEventAt (bpm.slider, bpm.getLocalBounds().toFloat().getCentre(), leftButton, 2));
        auto* field = bpm.value.getEditor();
        ASSERT_NE (field, nullptr);
        editor.waitTicks(); // the field has taken the shown text, as before any key a user types
        // With everything selected the typed text replaces the old one; otherwise the old digits
        // would count towards the three allowed.
        field->selectAll();
        field->insertTextAtCaret (c.typed);
        EXPECT_EQ (field->getText(), c.field);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        // The field closes some time after Return, so the end of typing is awaited before the
        // tempo is read. The shown text follows later still and gets its own wait.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return ! bpm.value.isTyping(); }));
        EXPECT_FLOAT_EQ (transport().tempo.getBpm(), c.tempo);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return bpm.value.text == c.shown; })) << bpm.value.text;
    }

    // The fraction is cut, not rounded: 120.9 shows as "120".
    transport().tempo.setBpm (120.9f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return bpm.value.text == "120"; }));
    EXPECT_GT (editor.updates, 0) << "tempo changes ask the editor to update";
}

TEST_F (Toolbar, SwingIsDraggedSidewaysAsOneStepAndItsReferenceChosenOnARightClickAnywhereFree)
{
    auto& drag = area().swingDrag;
    // Reads the parameter anew at each call, so the same lambda serves before and after the drag.
    const auto swing = [this] { return Parameters::Connector (transport().swing).getInt(); };
    ASSERT_EQ (swing(), 0);
    Parameters::Connector (transport().swingRef).setInt (1); // "1/4", the default

    // The drag area lies over the slider image and takes the press.
    EXPECT_EQ (editor.at (drag, drag.getLocalBounds().toFloat().getCentre()), &drag);
    // From x = 10 to x = 135 is 125 pixels. That gives 200, half the range, so the full range of
    // 400 takes 250 pixels.
    editor.press (drag, juce::Point<float> { 10.0f, 5.0f });
    editor.dragTo (drag, { 135.0f, 5.0f });
    editor.releaseAt (drag, { 135.0f, 5.0f });
    EXPECT_EQ (swing(), 200) << "125 pixels right is half the range";
    EXPECT_EQ (editor.steps().size(), 1u) << "one step (host parameters name none)";
    // The handle polls the value, so it moves on a later tick than the parameter.
    editor.waitTicks();
    EXPECT_GT (Testing::placedBounds (area().swingSlider.handle.image).getX(), 0.0f) << "the handle follows";

    // The menu: built from the current index, choosing another index is one step.
    auto menu = area().createSwingRefMenu();
    // The title is a disabled entry. The three choices after the separator stand for the indices
    // 0, 1 and 2, so index 1 ticks "1/4".
    EXPECT_EQ (entriesOf (menu), (Texts { "(Swing Ref:)", "---", "1/8", "1/4*", "1/2" }));
    choose (menu, "1/4");
    EXPECT_EQ (editor.steps().size(), 1u) << "the ticked entry changes nothing";
    choose (menu, "1/2");
    EXPECT_EQ (transport().swingRef->getIndex(), 2);
    EXPECT_EQ (editor.steps().size(), 2u);
    // A menu keeps the tick it was built with, so a new one is made to see the tick move to "1/2".
    EXPECT_EQ (entriesOf (area().createSwingRefMenu()), (Texts { "(Swing Ref:)", "---", "1/8", "1/4", "1/2*" }));
    // Takes back the choice of "1/2" alone; the dragged swing of 200 stays, as the last check
    // confirms.
    editor.undo.undo();
    EXPECT_EQ (transport().swingRef->getIndex(), 1);

    // Where a right press opens the menu, and where other presses open nothing.
    const juce::Point<float> emptyToolbar { 1300.0f, 10.0f };
    struct Case
    {
        juce::Component* on;
        // Empty means the centre of the component, for the press and for the release.
        std::optional<juce::Point<float>> at;
        juce::ModifierKeys button;
        bool opens;
    };

    for (const auto& c : { Case { &editor.toolbar, emptyToolbar, rightButton, true },
                           Case { &area().swingCaption, {}, rightButton, true },
                           Case { &editor.toolbar, emptyToolbar, leftButton, false },
                           Case { &editor.toolbar, emptyToolbar, middleButton, false } })
    {
        editor.press (*c.on, c.at, c.button);
        editor.releaseAt (*c.on, c.at.value_or (c.on->getLocalBounds().toFloat().getCentre()));
        // Called for the cases that open nothing as well, so an unexpected menu is reported and
        // cannot catch the next press.
        EXPECT_EQ (closeOpenMenus(), c.opens) << c.on->getComponentID() << " " << c.button.getRawFlags();
    }

    EXPECT_EQ (swing(), 200) << "a right press never moves the slider";
}

TEST_F (Toolbar, UndoAndRedoFollowTheHistoryAndDriveIt)
{
    auto* widget = editor.toolbar.undoRedo.getWidget();
    ASSERT_NE (widget, nullptr) << "built once the toolbar sits under an undo holder";
    auto& undoShown = widget->undoButton.toggle.display;
    auto& redoShown = widget->redoButton.toggle.display;
    // The number of bars in the first pattern shows whether an undo or redo really changed the
    // state, apart from what the buttons display.
    const auto bars = [this] { return editor.state.sequencer.patterns.patterns[0]->container.time.bars.size(); };
    const auto before = bars();

    EXPECT_EQ (undoShown.getShownFileName(), "UndoOff.svg");
    // With an empty history the press must change nothing, though the hovered button still lights
    // up.
    editor.press (widget->undoButton);
    editor.releaseAt (widget->undoButton, widget->undoButton.getLocalBounds().toFloat().getCentre());
    editor.waitTicks();
    EXPECT_EQ (undoShown.getShownFileName(), "UndoOn.svg") << "under the pointer, nothing to undo";
    EXPECT_EQ (bars(), before);

    // The bar is added through a component below the editor, so the step lands in the editor's
    // history. The bar appears later, hence the wait.
    BarHelpers::createBar (editor.state.sequencer.patterns.patterns[0]->container, &editor.toolbar);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return bars() == before + 1; }));
    EXPECT_EQ (editor.steps(), (Texts { "Add Bar" }));
    // The toggle value tells whether there is something to undo, whatever the pointer does to the
    // picture: true after "Add Bar", false once that is undone.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return widget->undoButton.toggle.toggle.getValue(); })) << "within a tick";

    editor.click (widget->undoButton);
    EXPECT_EQ (bars(), before);
    editor.waitTicks();
    EXPECT_EQ (redoShown.getShownFileName(), "RedoOn.svg");
    EXPECT_FALSE (widget->undoButton.toggle.toggle.getValue());

    editor.click (widget->redoButton);
    EXPECT_EQ (bars(), before + 1);
    editor.waitTicks();
    EXPECT_FALSE (widget->redoButton.toggle.toggle.getValue());
    EXPECT_EQ (editor.steps(), (Texts { "Add Bar" })) << "undo and redo record nothing of their own";
}

TEST_F (Toolbar, TheUndoHolderBuildsItsButtonsOverTheNearestHistoryOnly)
{
    UndoComp<UndoRedoWidget> loose;
    juce::Component plain;
    plain.addAndMakeVisible (loose);
    EXPECT_EQ (loose.getWidget(), nullptr) << "no history above: nothing, and no failure";

    Testing::ToolbarEditor other;
    other.addAndMakeVisible (loose);
    ASSERT_NE (loose.getWidget(), nullptr);
    // Addresses are compared, as two empty histories could not be told apart by their contents.
    EXPECT_EQ (&loose.getWidget()->undo, &other.undo);

    // Adding a component to a new parent removes it from the old one, so this is a move from one
    // history to another.
    editor.addAndMakeVisible (loose);
    EXPECT_EQ (&loose.getWidget()->undo, &editor.undo) << "moved under another holder: rebuilt over its history";

    // The kept widget still refers to the history of the fixture's editor. That editor outlives
    // everything local to this test, so the reference stays valid.
    plain.addAndMakeVisible (loose);
    ASSERT_NE (loose.getWidget(), nullptr) << "without a holder it keeps what it has";
}

TEST_F (Toolbar, ChildrenSitOnTheirRectanglesInsideTheToolbarAtAnySize)
{
    auto& bar = editor.toolbar;

    // Half of the design size of 1900 by 80, so positions and sizes are halved. The 12.5 shows why
    // placedBounds is compared: a component's own bounds are whole numbers.
    bar.setBounds (5, 5, 950, 40);
    EXPECT_EQ (Testing::placedBounds (bar.savePreset), (juce::Rectangle<float> (290.0f, 12.5f, 14.0f, 14.0f)));

    // Every child (and the arrows within theirs) lies inside the toolbar.
    for (auto* child : bar.getChildren())
        EXPECT_TRUE (bar.getLocalBounds().toFloat().expanded (0.01f).contains (Testing::placedBounds (*child)))
            << child->getComponentID() << " " << Testing::placedBounds (*child).toString();

    // The arrows are children of presetArrows, so the loop above does not reach them and they are
    // checked in that component's coordinates.
    for (auto* arrow : std::initializer_list<juce::Component*> { &bar.presetArrows.next, &bar.presetArrows.previous })
        EXPECT_TRUE (bar.presetArrows.getLocalBounds().toFloat().expanded (0.01f).contains (Testing::placedBounds (*arrow)))
            << arrow->getComponentID();

    // The arrows flank the name and leave the save button free.
    const auto name = Testing::placedBounds (bar.presetName);
    // The arrows and the name have different parents; their edges can be compared once the arrows
    // are converted to toolbar coordinates.
    const auto toToolbar = [&] (juce::Component& arrow) { return bar.getLocalArea (&arrow, arrow.getLocalBounds().toFloat()); };
    EXPECT_LE (toToolbar (bar.presetArrows.previous).getRight(), name.getX() + 0.01f);
    EXPECT_GE (toToolbar (bar.presetArrows.next).getX(), name.getRight() - 0.01f);
    EXPECT_LE (toToolbar (bar.presetArrows.next).getRight(), Testing::placedBounds (bar.savePreset).getX());

    // The three dividers are one picture in three places.
    EXPECT_EQ (bar.dividers[0].getName(), "VerticalDevider.svg");
    EXPECT_EQ (bar.dividers[2].getName(), bar.dividers[0].getName());
    EXPECT_LT (bar.dividers[0].getX(), bar.dividers[1].getX());
    EXPECT_LT (bar.dividers[1].getX(), bar.dividers[2].getX());

    // A toolbar of no size moves nothing.
    const auto saved = bar.savePreset.getBounds();
    // A width of 0 gives no usable scale, so the children keep their last bounds.
    bar.setBounds (5, 5, 0, 40);
    EXPECT_EQ (bar.savePreset.getBounds(), saved);
}

TEST_F (Toolbar, TheMakerLogoSwitchesTheAboutPanelWithoutUndoStepsAndTheProductLogoDoesNothing)
{
    auto& showAbout = editor.state.params.showAbout;

    editor.click (editor.toolbar.makerLogo);
    EXPECT_TRUE (showAbout.getBool());
    editor.click (editor.toolbar.makerLogo);
    EXPECT_FALSE (showAbout.getBool());

    // The panel is closed by now, so a product logo that also switched it would open it and fail
    // the next check.
    editor.click (editor.toolbar.productLogo);
    EXPECT_FALSE (showAbout.getBool());
    EXPECT_TRUE (editor.steps().empty());
    EXPECT_FALSE (closeOpenMenus());
}

TEST_F (Toolbar, TheSaveButtonOpensTheSaveDialogOfTheWholeState)
{
    juce::String title;
    juce::File folder;
    const auto previous = Helpers::setFileBrowser ([&] (const Helpers::FileBrowserRequest& request) {
        title = request.title;
        folder = request.initialLocation;
    });

    editor.click (editor.toolbar.savePreset);
    // EXPECT is used because an ASSERT that failed would return before the previous browser is put
    // back.
    EXPECT_EQ (title, "Save Preset");
    EXPECT_EQ (folder, editor.state.getUserFolder());
    Helpers::setFileBrowser (previous);
}

TEST_F (Toolbar, ThePresetArrowsStepThroughTheWholeStatePresetsWithWrapAround)
{
    auto& state = editor.state;
    const auto& entries = state.getPresetList().entries;
    // With a single preset, next and previous would both lead back to it and wrapping could not be
    // seen.
    ASSERT_GE (entries.size(), 2u) << "the factory presets";
    const auto first = entries.front().file.getFileNameWithoutExtension();
    const auto last = entries.back().file.getFileNameWithoutExtension();
    // The comma runs the load first and then reads the tempo that preset brought. Loading directly
    // records no step, so the list below holds the arrow clicks alone.
    const auto lastTempo = (state.load (entries.back().file), transport().tempo.getBpm());
    ASSERT_EQ (state.name, last);
    auto& arrows = editor.toolbar.presetArrows;

    editor.click (arrows.next);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return state.name == first; })) << "the last's next is the first";
    editor.click (arrows.previous);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return state.name == last; })) << "the first's previous is the last";
    // The tempo shows that the preset's contents came back, not just its name.
    EXPECT_EQ (transport().tempo.getBpm(), lastTempo);
    editor.click (arrows.next);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return state.name == first; }));
    EXPECT_EQ (editor.steps(), (Texts { "Next Preset", "Prev Preset", "Next Preset" }));
    EXPECT_TRUE (Testing::pumpUntil ([&] { return editor.toolbar.presetName.name.label.text == first; }));

    // Undoes the third click only, which went from the last preset to the first.
    editor.undo.undo();
    EXPECT_EQ (state.name, last);
}
