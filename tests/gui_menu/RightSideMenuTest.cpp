/*
 * Runs the right side menu inside the whole editor, with clicks sent through the window and audio
 * blocks processed by hand. It covers the two views, the actions on bars and patterns, the
 * selection of patterns while stopped and playing, copying, MIDI export and the quantize grid.
 * Changes to the state can replace the menu and its pads, so the helpers look the components up
 * again and the tests wait for the expected list before they touch an item. A history of one entry
 * means that nothing was recorded for undo.
 */
#include "support/EditorHarness.h"

#include "foundation/Singleton.h"
#include "gui/editor/SelectionRects.h"
#include "gui/pattern/RightSideMenu.h"
#include "plugin/Undo.h"
#include "processor/MidiExport.h"

#include <cstdlib>
#include <optional>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::EditorHarness;

namespace
{
/** The product editor at full design size, with the system's temporary-files folder inside the
    test's HOME (exported MIDI files go there). */
class RightMenu : public Testing::Test
{
protected:
    // The order matters: the folder has to exist and TMPDIR has to name it before the editor is
    // built, since JUCE takes its temporary-files folder from that variable on Linux.
    RightMenu()
    {
        // Kept only when the variable was set, so the destructor can tell an unset variable from
        // one set to an empty text.
        if (const char* previous = std::getenv ("TMPDIR"))
            previousTemp = juce::String (previous);

        temporary().createDirectory();
        ::setenv ("TMPDIR", temporary().getFullPathName().toRawUTF8(), 1);
        // Held in an optional so that it can be built after the environment is changed and
        // destroyed before it is restored.
        ui.emplace();
        ui->setSize (1920, 1080);
        Testing::pumpFor (30);
    }

    ~RightMenu() override
    {
        // The editor goes first, while TMPDIR still names the test's folder.
        ui.reset();

        if (previousTemp)
            ::setenv ("TMPDIR", previousTemp->toRawUTF8(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

    juce::File temporary() const { return getHome().getChildFile ("tmp"); }

    Audio::Plugins::Taktiva::State& state() { return ui->getState(); }
    Audio::Plugins::Taktiva::Patterns& patterns() { return state().sequencer.patterns; }

    // Looks the menu up at each call, because a rebuild puts a new one in the slot; a reference
    // must not be kept across pumping. The slot has to hold a RightSideMenu, as the result is
    // dereferenced unchecked.
    RightSideMenu& menu() { return *dynamic_cast<RightSideMenu*> (ui->getMain().rightSlot.getComp()); }

    /** The list shown in `holder`, or null. */
    static GUI::ItemList::List* listIn (GUI::OptionalComp& holder)
    {
        // The tests also use the null result to tell which of the two views is shown.
        return holder.getComp() != nullptr ? EditorHarness::findOfType<GUI::ItemList::List> (*holder.getComp()) : nullptr;
    }

    /** Item `index` of the list in `holder`, as a T (null when it is something else). */
    template <typename T>
    T* itemOf (GUI::OptionalComp& holder, int index)
    {
        // Each stage may be missing while the menu is rebuilt: the list, the item, or the
        // component in the item's holder. All of them end in null, so the result can be polled.
        auto* list = listIn (holder);
        auto* item = list != nullptr ? list->items.getItemComp (index) : nullptr;
        return item != nullptr ? dynamic_cast<T*> (item->holder.getComp()) : nullptr;
    }

    int numItems (GUI::OptionalComp& holder)
    {
        // A missing list counts as -1 and not as 0, so that it can't be taken for an empty one.
        // The pad for adding is an item too: three patterns make four items.
        auto* list = listIn (holder);
        return list != nullptr ? list->items.getNumItemComps() : -1;
    }

    // Null for the last item, which is an AddPatternPad, and while no list is shown. Fetch the pad
    // again after anything that may rebuild the list.
    PatternPad* patternPad (int index) { return itemOf<PatternPad> (menu().patternList, index); }

    // The shell only offers the interface; the tests need the manager behind it to read the
    // history.
    Undo::Manager& undo() { return *dynamic_cast<Undo::Manager*> (&ui->getShell().getUndoInterface()); }

    juce::String lastStep() { return undo().getHistory().back().name; }

    /** Clicks the click area of a button inside `widget` through the window. */
    void clickButton (juce::Component& widget)
    {
        // A failed ASSERT leaves only this function, and the calling test goes on.
        auto* toggle = EditorHarness::findOfType<GUI::Buttons::TransparentToggle> (widget);
        ASSERT_NE (toggle, nullptr);
        ui->click (*toggle);
    }

    /** Presses and releases on `component` through the window with `modifiers` held (the window
        takes the keyboard's modifiers from the system's record), dragging to `dragTo` between. */
    void pressWith (juce::Component& component, juce::ModifierKeys modifiers, std::optional<juce::Point<float>> dragTo = {})
    {
        // Put back at the end, so that a held Shift doesn't leak into later plain clicks.
        const auto previous = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = modifiers;
        const auto centre = component.getLocalBounds().toFloat().getCentre();
        // Moves there without a button first, so the window already has the component under the
        // mouse when the press arrives.
        ui->moveTo (component, centre);
        ui->mouseAt (ui->toWindow (component, centre), modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));

        if (dragTo)
            ui->mouseAt (ui->toWindow (component, *dragTo), modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));

        // No button in the flags means a release. It happens where the mouse was last, at the end
        // of the drag or at the centre when there was none, while the system's record still holds
        // the modifiers.
        ui->mouseAt (ui->toWindow (component, dragTo.value_or (centre)), {});
        juce::ModifierKeys::currentModifiers = previous;
        Testing::pumpFor (20);
    }

    void showBars (bool bars)
    {
        state().params.showBars.setValueNotifying (bars ? 1.0f : 0.0f);
        // Waits for both halves of the change. With `bars` true the bar list must be there and the
        // pattern list gone; with false it is the other way round.
        ASSERT_TRUE (ui->pumpUntil ([&] { return (listIn (menu().barList) != nullptr) == bars && (listIn (menu().patternList) != nullptr) != bars; }));
    }

    /** The new state's patterns (A, B, C and more), pattern A current, listed. */
    void threePatterns()
    {
        ASSERT_GE (patterns().getNumPatterns(), 3);
        // The extra item is the pad that adds a pattern.
        ASSERT_TRUE (ui->pumpUntil ([&] { return numItems (menu().patternList) == patterns().getNumPatterns() + 1; }));
    }

    std::optional<juce::String> previousTemp;
    std::optional<EditorHarness> ui;
};

} // namespace

TEST_F (RightMenu, TheSwitchChoosesTheViewAndEachListKeepsItsPlaceAcrossRebuilds)
{
    // A new state shows the patterns view: its title, hint, quantize box and list, all inside the
    // menu, which ends where the pattern area ends.
    auto& main = ui->getMain();
    EXPECT_EQ (main.rightSlot.getBottom(), ui->find ("SequencerArea")->getBottom());
    EXPECT_LE (main.rightSlot.getBottom(), ui->find ("MasterModule")->getY());
    EXPECT_NE (listIn (menu().patternList), nullptr);
    EXPECT_EQ (listIn (menu().barList), nullptr);

    for (auto* holder : { &menu().patternsLabel, &menu().dragHint, &menu().quantizeBox })
    {
        SCOPED_TRACE (holder->getComponentID().toStdString());
        ASSERT_NE (holder->getComp(), nullptr);
        EXPECT_FALSE (holder->getBounds().isEmpty());
        EXPECT_TRUE (menu().getLocalBounds().contains (holder->getBounds()));
    }

    EXPECT_TRUE (menu().getLocalBounds().contains (menu().gradient.getBounds()));
    EXPECT_EQ (dynamic_cast<HeaderLabel*> (menu().patternsLabel.getComp())->text, "Patterns");
    EXPECT_NE (menu().getColour ("RightMenuHeader").getAlpha(), 0) << "the header has a colour of its own";
    EXPECT_NE (menu().getColour ("RightMenuHeader"), menu().getColour ("RightSideMenu"));

    // Enough patterns to scroll; the scrolled place survives the menu's rebuild.
    while (patterns().getNumPatterns() < 12)
        patterns().insertPattern (patterns().getNumPatterns());

    // Twelve patterns and the pad for adding.
    ASSERT_TRUE (ui->pumpUntil ([&] { return numItems (menu().patternList) == 13; }));
    listIn (menu().patternList)->viewport.setViewPosition (0, 300);
    const auto patternPlace = listIn (menu().patternList)->viewport.getViewPosition();
    // Without this a list that never scrolled would pass the later comparison with its place at
    // the top.
    ASSERT_GT (patternPlace.y, 0);
    // The place is kept in the UI state, which outlives the list, so a newly built list can be set
    // back to it.
    EXPECT_EQ (state().uiState.patternListPosition, patternPlace);

    // Clicking the switch shows the bars view, with the current pattern's name, following renames.
    clickButton (menu().viewSwitch);
    ASSERT_TRUE (ui->pumpUntil ([&] { return listIn (menu().barList) != nullptr; }));
    EXPECT_EQ (listIn (menu().patternList), nullptr);
    EXPECT_EQ (menu().dragHint.getComp(), nullptr);
    EXPECT_EQ (menu().quantizeBox.getComp(), nullptr);
    EXPECT_EQ (dynamic_cast<HeaderLabel*> (menu().barsLabel.getComp())->text, "Bars");
    // The label is kept across the rename on purpose: assigning a name without a broadcast has to
    // update this very label.
    auto* name = dynamic_cast<HeaderLabel*> (menu().patternName.getComp());
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->text, patterns().patterns[0]->name);
    EXPECT_TRUE (menu().getLocalBounds().contains (menu().barsLabel.getBounds()));

    patterns().patterns[0]->name = "Verse";
    EXPECT_TRUE (ui->pumpUntil ([&] { return name->text == "Verse"; })) << "the label follows a rename";

    // A broadcast builds a new menu in the same view; back in the patterns view the list stands
    // where it was left.
    auto* before = &menu();
    // From here the old menu may be gone. `before` serves only to compare addresses, and
    // everything else is fetched again through menu().
    patterns().broadcaster.broadcast();
    ASSERT_TRUE (ui->pumpUntil ([&] { return &menu() != before; }));
    EXPECT_NE (listIn (menu().barList), nullptr);

    clickButton (menu().viewSwitch);
    ASSERT_TRUE (ui->pumpUntil ([&] { return listIn (menu().patternList) != nullptr; }));
    EXPECT_EQ (listIn (menu().patternList)->viewport.getViewPosition(), patternPlace);
    // The one entry is the initial state. The patterns inserted directly above recorded nothing
    // either, as steps come from the user's actions.
    EXPECT_EQ (undo().getHistory().size(), 1u) << "switching views is no undo step";
}

TEST_F (RightMenu, BarPadsRunTheBarActionsEachAsOneUndoStep)
{
    showBars (true);
    // Belongs to the state and not to the menu, so the reference may be kept while the menu is
    // rebuilt.
    auto& pattern = menu().getCurrentPattern().container;

    struct Case
    {
        const char* action;
        int change; // in the number of bars
        const char* step; // null: none
    };

    // The cases run one after the other on the same pattern and add two bars in all (1 + 1 + 1 - 1
    // + 0), so the loop that follows has bars to delete.
    const Case cases[] {
        { "add pad", 1, "Add Bar" },    { "plus", 1, "Insert Bar" },       { "duplicate", 1, "Duplicate Bar" },
        { "delete", -1, "Delete Bar" }, { "shift numerator", 0, "Clear Bar" },
    };

    const auto run = [&] (const Case& c) {
        const auto barsBefore = (int) pattern.time.bars.size();
        SCOPED_TRACE (juce::String (c.action) + " with " + juce::String (barsBefore) + " bars");
        // The list may still be catching up with the previous action. Only when it has one item
        // per bar and the add pad do the indices below fit.
        ASSERT_TRUE (ui->pumpUntil ([&] { return numItems (menu().barList) == barsBefore + 1; }));

        const juce::String action (c.action);

        if (action == "shift numerator")
        {
            // Gives the clearing something to remove. The change is stored as a step of its own
            // before the history is counted, so it isn't taken for a step of the action.
            pattern.lanes[0]->pulses[0]->steps[0].enabled = true;
            Undo::storeAction (ui->getMain(), "Enable Step");
        }

        const auto steps = undo().getHistory().size();
        // The first bar takes every action but adding. The pad is fetched after the wait, since
        // earlier ones may have been replaced.
        auto* pad = itemOf<MeasurePad> (menu().barList, 0);
        ASSERT_NE (pad, nullptr);

        if (action == "add pad")
        {
            // The add pad follows the last bar: with two bars, items 0 and 1 are bars and item 2
            // is the add pad.
            auto* add = itemOf<AddBarPad> (menu().barList, barsBefore);
            ASSERT_NE (add, nullptr);
            clickButton (*add);
        }
        else if (action == "plus")
        {
            clickButton (pad->plusButton);
        }
        else if (action == "duplicate")
        {
            clickButton (pad->duplicateButton);
        }
        else if (action == "delete")
        {
            clickButton (pad->deleteButton);
        }
        else
        {
            // A press with Shift on the numerator clears the bar instead of changing its number.
            pressWith (pad->numerator.slider, juce::ModifierKeys::shiftModifier);
            EXPECT_TRUE (ui->pumpUntil ([&] { return ! pattern.lanes[0]->pulses[0]->steps[0].enabled; }));
        }

        // When no step is expected this is true at once; the pumping after it then gives an
        // unwanted step time to appear.
        ASSERT_TRUE (ui->pumpUntil ([&] { return undo().getHistory().size() != steps || c.step == nullptr; }));
        Testing::pumpFor (30);
        EXPECT_EQ ((int) pattern.time.bars.size(), barsBefore + c.change);
        // Exactly one more, so an action that stored its step twice would fail here.
        EXPECT_EQ (undo().getHistory().size(), steps + (c.step != nullptr ? 1 : 0));

        if (c.step != nullptr)
        {
            EXPECT_EQ (lastStep(), c.step);
        }

        EXPECT_TRUE (ui->pumpUntil ([&] { return numItems (menu().barList) == barsBefore + c.change + 1; })) << "the items follow the bars";
    };

    for (const auto& c : cases)
        run (c);

    // Down to the last bar, whose delete button does nothing.
    while (pattern.time.bars.size() > 1)
        run ({ "delete", -1, "Delete Bar" });

    // With a single bar left, neither the number of bars nor the history may change.
    run ({ "delete", 0, nullptr });

    // Dragging a numerator up stops at 32; the denominator only takes 16, 8, 4 and 2.
    auto* pad = itemOf<MeasurePad> (menu().barList, 0);
    ASSERT_NE (pad, nullptr);
    // Both parameters take a value from 0 to 1: the upper end gives the numerator 32, and the
    // middle gives the denominator 8.
    pad->params.num->setValueNotifying (1.0f);
    pad->params.denum->setValueNotifying (0.5f);
    EXPECT_EQ (pattern.time.bars[0].num, 32);
    EXPECT_EQ (pattern.time.bars[0].denum, 8);
}

TEST_F (RightMenu, PatternPadsShowTheirNotesAndFollowTheLiveSlotsWithoutAnAudioDevice)
{
    threePatterns();

    // Twelve notes make an octave and note 0 lies in octave -2: 60 / 12 - 2 = 3 gives C3, while 59
    // still falls into octave 2. The black keys are written as flats, so 61 is Db3 and not C#3.
    for (const auto& [note, name] : { std::pair { 60, "C3" }, std::pair { 61, "Db3" }, std::pair { 62, "D3" },
                                      std::pair { 86, "D5" }, std::pair { 59, "B2" }, std::pair { 0, "C-2" } })
        EXPECT_EQ (getFlatNoteName (note), name) << note;

    // The patterns answer to consecutive notes from 60 on, and just the current one has the
    // selected frame.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE (patternPad (i), nullptr);
        EXPECT_EQ (patternPad (i)->noteLabel.text, getFlatNoteName (60 + i));
        EXPECT_EQ (patternPad (i)->getFrame(), i == 0 ? PatternPad::Frame::selected : PatternPad::Frame::hover) << i;
    }

    EXPECT_NE (itemOf<AddPatternPad> (menu().patternList, patterns().getNumPatterns()), nullptr);
    EXPECT_NE (EditorHarness::findOfType<SelectedRect> (*patternPad (0)), nullptr);

    // No audio block has run (no device): the click makes pattern C current by itself.
    ui->click (*patternPad (2));
    EXPECT_EQ (patterns().getCurrentSlot(), 2);
    // The selection went straight to the slot, with no message left over for an audio thread.
    EXPECT_EQ (patterns().live->messages.getNumQueued(), 0);
    // The pad is looked up and tested for null at each try, since the list may be rebuilt while
    // waiting.
    ASSERT_TRUE (ui->pumpUntil ([&] { return patternPad (2) != nullptr && patternPad (2)->getFrame() == PatternPad::Frame::selected; }));
    EXPECT_EQ (patternPad (0)->getFrame(), PatternPad::Frame::hover);
    EXPECT_EQ (undo().getHistory().size(), 1u) << "selecting is no undo step";
}

TEST_F (RightMenu, WhilePlayingASelectionIsArmedAndTakesOverOnTheQuantizeGrid)
{
    threePatterns();

    // The grid is counted in quarter notes: 1.0 is a quarter, and 0.25 would be a sixteenth.
    patterns().live->quantize = 1.0; // 1|4
    state().sequencer.transport.tempo.setBpm (100.0f);

    // Stopped: the next block switches at once.
    ui->processBlock();
    ui->click (*patternPad (2));
    // The selection has to leave the waiting list before the next block, or that block would have
    // nothing to act on.
    ASSERT_TRUE (ui->pumpUntil ([&] { return patterns().getWaitingSelections().empty(); }));
    ui->processBlock();
    EXPECT_EQ (patterns().live->currentSlot.get(), 2);
    ASSERT_TRUE (ui->pumpUntil ([&] { return patternPad (2) != nullptr && patternPad (2)->getFrame() == PatternPad::Frame::selected; }));

    // Playing from the start: a click after the first block arms B, which takes over on the
    // first quarter note's sample (26460 at 100 BPM), not one sample earlier.
    state().sequencer.transport.playing = true;
    ui->processBlock();
    ui->click (*patternPad (1));
    ASSERT_TRUE (ui->pumpUntil ([&] { return patterns().getWaitingSelections().empty(); }));

    // One quarter at 100 BPM lasts 60 / 100 = 0.6 seconds, which is 26460 samples at 44100 a
    // second.
    constexpr int64_t quarter = 26460;
    // The block processed before the click already covered the first 512 samples.
    int64_t done = 512;
    bool armedSeen = false;

    while (done < quarter)
    {
        // The last block is cut so that it ends right at the grid: of the 25948 samples left, 50
        // blocks take 512 each and the last takes 348.
        const auto samples = (int) std::min<int64_t> (512, quarter - done);
        ui->processBlock ({}, samples);
        done += samples;

        // Looks for the armed frame once the audio side has the pattern as its next one. The song
        // stands still during this wait, since no block is processed, so the switch can't slip
        // past. A wait that times out is tried again after the next block.
        if (! armedSeen && patterns().live->nextSlot.get() == 1)
            armedSeen = ui->pumpUntil ([&] { return patternPad (1) != nullptr && patternPad (1)->getFrame() == PatternPad::Frame::armed; }, 1000);
    }

    EXPECT_TRUE (armedSeen) << "the waiting pattern shows the armed frame";
    // Samples 0 to 26459 are done, and the old pattern still plays.
    EXPECT_EQ (patterns().live->currentSlot.get(), 2);
    EXPECT_EQ (patterns().live->nextSlot.get(), 1);

    // A block of one sample, number 26460, is enough to make the switch.
    ui->processBlock ({}, 1);
    EXPECT_EQ (patterns().live->currentSlot.get(), 1) << "the switch lands on the grid's sample";
    EXPECT_TRUE (ui->pumpUntil ([&] { return patternPad (1) != nullptr && patternPad (1)->getFrame() == PatternPad::Frame::selected; }));
}

TEST_F (RightMenu, CAndVCopyAPatternOntoAnotherAsOneUndoStep)
{
    threePatterns();
    // The name and the enabled step mark this pattern, so that the copy can be recognised by both
    // its name and its contents.
    patterns().patterns[0]->name = "Intro";
    patterns().patterns[0]->container.lanes[1]->pulses[2]->steps[0].enabled = true;

    ui->keys.hold ('c');
    ui->click (*patternPad (0));
    // The key is released before the next one is held, so a click never sees both.
    ui->keys.releaseAll();
    EXPECT_EQ (patterns().getCurrentSlot(), 0) << "a copying click selects nothing";

    ui->keys.hold ('v');
    ui->click (*patternPad (2));
    ui->keys.releaseAll();
    ASSERT_TRUE (ui->pumpUntil ([&] { return patterns().patterns[2]->name == "Intro"; }));
    EXPECT_TRUE (patterns().patterns[2]->container.lanes[1]->pulses[2]->steps[0].enabled);
    EXPECT_EQ (lastStep(), "Paste Pattern");
    // The initial entry and the paste; copying with C recorded nothing.
    EXPECT_EQ (undo().getHistory().size(), 2u);
    EXPECT_EQ (patterns().getCurrentSlot(), 0);

    // The menu of a pad: the export hint greyed, then the pattern actions.
    juce::StringArray texts;
    // The menu is read without being opened. Separators become "-" and disabled items get "
    // (off)", so one text compares the order, the names and the states.
    const auto padMenu = patternPad (1)->createMenu();
    for (juce::PopupMenu::MenuItemIterator it (padMenu); it.next();)
        texts.add (it.getItem().isSeparator ? "-" : it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));

    EXPECT_EQ (texts.joinIntoString ("|"), "Export MIDI (off)|-|Rename|Copy|Paste|Insert|Delete|Duplicate");
}

TEST_F (RightMenu, ShiftPressWritesThePatternAsAMidiFileThatTheDragCarriesOut)
{
    threePatterns();
    // As a path this name would lead out of the export folder. Both dots and the slash become
    // underscores, which gives "___x.mid" below.
    patterns().patterns[1]->name = "../x";
    patterns().patterns[1]->container.lanes[0]->pulses[1]->steps[0].enabled = true;
    ASSERT_TRUE (ui->pumpUntil ([&] { return patternPad (1) != nullptr; }));

    juce::StringArray dragged;
    const auto recordDrags = [&dragged] (PatternPad& pad) {
        // Takes the place of the real drag, which would leave the window: it notes the files and
        // reports that the drag has started.
        pad.performFileDrag = [&dragged] (const juce::StringArray& files, bool, juce::Component*) {
            dragged.addArray (files);
            return true;
        };
    };

    // The recording function sits on this very pad, so the pointer is kept to the end of the test
    // and not looked up again.
    auto* pad = patternPad (1);
    recordDrags (*pad);
    // The mouse moves 8 pixels down with the button held, so that the press becomes a drag.
    pressWith (*pad, juce::ModifierKeys::shiftModifier, pad->getLocalBounds().toFloat().getCentre().translated (0.0f, 8.0f));

    const auto folder = temporary().getChildFile ("Taktiva MIDI Export");
    const auto file = folder.getChildFile ("___x.mid");
    // Comparing the whole array also makes sure that one file was carried, and only once.
    ASSERT_EQ (dragged, juce::StringArray (file.getFullPathName())) << pad->exportError;
    EXPECT_EQ (temporary().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing beside its folder";
    EXPECT_EQ (patterns().getCurrentSlot(), 0) << "exporting selects nothing";

    // The file holds exactly the pattern as the exporter renders it.
    auto& sequencer = state().sequencer;
    // Rendered with the pattern's real name and with the sequencer's own settings and mapping;
    // anything different would change the bytes compared below.
    const auto midi = Audio::Plugins::Taktiva::MidiExport::render (patterns().patterns[1]->container, "../x",
                                                                   Audio::Plugins::Taktiva::MidiExport::Settings::of (sequencer.transport, sequencer.outputChannel()),
                                                                   sequencer.mapping);
    juce::MemoryOutputStream expected;
    // MIDI file type 1, the kind with several tracks.
    ASSERT_TRUE (midi.writeTo (expected, 1));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected.getMemoryBlock());

    // A later press without Shift carries nothing, and the file stays for the program that took it.
    dragged.clear();
    // The recording function is still in place, so a drag of files started here would show up in
    // `dragged`.
    pressWith (*pad, {}, pad->getLocalBounds().toFloat().getCentre().translated (0.0f, 8.0f));
    EXPECT_TRUE (dragged.isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (RightMenu, TheQuantizeMenuTicksTheGridAndWritesItToTheLiveSlots)
{
    auto* box = dynamic_cast<QBoxButton*> (menu().quantizeBox.getComp());
    ASSERT_NE (box, nullptr);

    // Builds the menu anew at each call, so the tick shows the grid as it is now. The ticked entry
    // is marked with a star.
    const auto entries = [box] {
        juce::StringArray texts;
        const auto menu = box->createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
        return texts.joinIntoString (" ");
    };

    EXPECT_EQ (entries(), "4|4* 2|4 1|4 1|8 1|16 1|32");
    EXPECT_EQ (box->display.getShownFileName(), "QOff.svg");

    // Kept in a variable because the iterator walks this menu itself and not a copy of it. Calling
    // the item's action stands for choosing it, without opening the menu.
    const auto gridMenu = box->createMenu();
    for (juce::PopupMenu::MenuItemIterator it (gridMenu); it.next();)
        if (it.getItem().text == "1|16")
            it.getItem().action();

    // A sixteenth is a quarter of a quarter note.
    EXPECT_EQ (patterns().live->quantize.get(), 0.25);
    EXPECT_EQ (entries(), "4|4 2|4 1|4 1|8 1|16* 1|32");
    EXPECT_EQ (undo().getHistory().size(), 1u) << "no undo step";

    // The box shows "QOn.svg" while its menu is open and "QOff.svg" once it was dismissed.
    ui->click (box->clickArea);
    ASSERT_TRUE (ui->pumpUntil ([&] { return box->isOpen; }));
    EXPECT_EQ (box->display.getShownFileName(), "QOn.svg");
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu may close only after the dismissing call has returned, so the image is checked
    // after this wait.
    ASSERT_TRUE (ui->pumpUntil ([&] { return ! box->isOpen; }));
    EXPECT_EQ (box->display.getShownFileName(), "QOff.svg");
    // Dismissing the menu without a choice keeps the grid.
    EXPECT_EQ (patterns().live->quantize.get(), 0.25);
}
