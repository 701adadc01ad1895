/*
 * Tests the undo manager in two settings: alone over a state of one number, and reached through a
 * tree of components. The first fixture opens and closes transactions by hand, then compares the
 * history, the current index, the undo and redo parameters and the number of notifications. The
 * second stores actions from child components and checks which manager they reach, at once or
 * after the message loop has run. A new manager's history already holds one entry, the state as it
 * was found, so the first recorded step sits at index 1.
 */
#include "support/TestSupport.h"

#include "gui/kit/UpdateContainer.h"
#include "plugin/Presets.h"
#include "plugin/Undo.h"

using namespace Kelvra;

namespace
{
/** A state of one number that remembers the context of its last reflect. */
struct Counter : Presets::Base
{
    void reflectContent (Reflector& r) override
    {
        r.value ("value", value);
        lastContext = r.context;
    }

    int value = 0;
    // Starts at -1 so that the scope of 0 expected from a new manager can only come from a
    // reflect, not from this default.
    Reflector::Context lastContext { -1, -1 };
};

class UndoSteps : public Testing::Test
{
protected:
    /** Changes the state and records the change as one step. */
    void step (const juce::String& name, int newValue)
    {
        // The value has to change before the outermost end, which takes the snapshot, and
        // markChanged is what makes that end record a step at all.
        undo.beginTransaction();
        state.value = newValue;
        undo.markChanged();
        undo.endTransaction (name);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> result;

        for (const auto& entry : undo.getHistory())
            result.push_back (entry.name.toStdString());

        return result;
    }

    Counter state;
    // Declared after the state, because the manager's first entry is a snapshot of it. The
    // listener comes last: it needs both the manager's changes and the counter, and it is
    // destroyed before either.
    Undo::Manager undo { state };
    int notified = 0;
    Events::Listener changes { undo.changes, [this] { ++notified; }, false };
};

TEST_F (UndoSteps, ANewManagerHoldsOnlyTheInitialStateAndCanNeitherUndoNorRedo)
{
    EXPECT_EQ (names(), (std::vector<std::string> { "Init" }));
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());
    EXPECT_EQ (undo.getUndoParam()->getValue(), 0.0f);
    EXPECT_EQ (undo.getRedoParam()->getValue(), 0.0f);
    EXPECT_FALSE (undo.getUndoParam()->isUndoable());

    // Snapshots leave out what only the whole plug-in state carries, and say they are undo's.
    EXPECT_EQ (state.lastContext.scope, 0);
    EXPECT_EQ (state.lastContext.origin, Reflector::Context::originUndo);
}

TEST_F (UndoSteps, NestedTransactionsRecordOneStepNamedByTheOutermost)
{
    undo.beginTransaction();
    undo.beginTransaction();
    state.value = 5;
    undo.markChanged();
    undo.endTransaction ("inner");
    // The inner end closes only its own level: nothing is recorded or announced until the
    // outermost end, whose name the step gets.
    EXPECT_EQ (notified, 0);
    undo.endTransaction ("outer");

    EXPECT_EQ (names(), (std::vector<std::string> { "Init", "outer" }));
    EXPECT_EQ (notified, 1);
    EXPECT_TRUE (undo.canUndo());
    EXPECT_EQ (undo.getUndoParam()->getValue(), 1.0f);
}

TEST_F (UndoSteps, ATransactionWithoutAChangeRecordsNothingAndAStrayEndLeavesNoTransactionOpen)
{
    undo.beginTransaction();
    // The manager does not compare states: the 3 stays in the state, but without markChanged no
    // snapshot of it is taken.
    state.value = 3; // not marked
    undo.endTransaction ("nothing");
    EXPECT_EQ (names(), (std::vector<std::string> { "Init" }));
    EXPECT_EQ (notified, 0);

    // Two ends without a begin must leave the nesting at zero. If they counted below it, the next
    // begin and end would no longer form an outermost pair and "counted" would be lost.
    undo.endTransaction ("stray");
    undo.endTransaction ("stray");
    step ("counted", 4);
    EXPECT_EQ (names(), (std::vector<std::string> { "Init", "counted" }));
}

TEST_F (UndoSteps, UndoAndRedoRestoreSnapshotsAndANewStepDropsWhatCouldBeRedone)
{
    step ("A", 1);
    step ("B", 2);

    undo.undo();
    EXPECT_EQ (state.value, 1);
    EXPECT_EQ (undo.getCurrent(), 1);
    EXPECT_TRUE (undo.canRedo());
    // Two recorded steps and one undo: moving through the history notifies as recording does.
    EXPECT_EQ (notified, 3);

    undo.getRedoParam()->setValueNotifying (0.0f); // any value redoes
    EXPECT_EQ (state.value, 2);
    // Both calls step back whatever value they carry: the state goes from 2 to 1 with 0.0f, then
    // from 1 to 0 with 1.0f.
    undo.getUndoParam()->setValue (0.0f);
    undo.getUndoParam()->setValue (1.0f);
    EXPECT_EQ (state.value, 0);
    EXPECT_FALSE (undo.canUndo());

    undo.undo(); // beyond the start: nothing
    EXPECT_EQ (state.value, 0);

    // The redo leads to "A" at index 1 with "B" still ahead. Recording "C" there drops "B" and
    // puts "C" at index 2.
    undo.redo();
    step ("C", 3);
    EXPECT_EQ (names(), (std::vector<std::string> { "Init", "A", "C" }));
    EXPECT_EQ (undo.getCurrent(), 2);
    EXPECT_FALSE (undo.canRedo());

    const auto before = notified;
    undo.getRedoParam()->setValueNotifying (1.0f);
    undo.redo();
    EXPECT_EQ (state.value, 3);
    EXPECT_EQ (notified, before) << "nothing to redo: nothing happens";
}

TEST_F (UndoSteps, TheHistoryKeepsTheNewest200StepsSoALongSessionStaysBounded)
{
    // With the initial entry this makes 251 entries. The oldest 51 go, "Init" and steps 1 to 50,
    // so "Step 51" is at the front and the current index is 199.
    for (int i = 1; i <= 250; ++i)
        step ("Step " + juce::String (i), i);

    ASSERT_EQ (undo.getHistory().size(), 200u);
    EXPECT_EQ (undo.getHistory().front().name, "Step 51");
    EXPECT_EQ (undo.getHistory().back().name, "Step 250");
    EXPECT_EQ (undo.getCurrent(), 199);

    while (undo.canUndo())
        undo.undo();

    // Undo ends at the oldest entry kept, so the value is 51 and not the initial 0, whose snapshot
    // has been dropped.
    EXPECT_EQ (state.value, 51);

    // Steps recorded after undoing still cut the redo side first, then the oldest.
    undo.redo();
    // The redo stands at index 1, "Step 52". The 198 entries after it are cut before "After" is
    // added, which leaves three.
    step ("After", -1);
    EXPECT_EQ (undo.getHistory().size(), 3u);
    EXPECT_EQ (undo.getHistory().back().name, "After");
}

//==============================================================================
/** The plug-in editor's part in this: a component whose children record into its manager. */
struct EditorLike : juce::Component, Undo::Holder, GUI::UpdateContainer
{
    explicit EditorLike (Presets::Base& state) : manager (state) {}

    Undo::Interface& getUndoInterface() override { return manager; }
    // Counts the announcements, so that a test can wait for one while it pumps messages.
    void triggerUpdate() override { ++updates; }

    Undo::Manager manager;
    int updates = 0;
};

// Ends the search for a holder without recording, so actions from its children must not reach the
// editor above it.
struct SilentView : juce::Component, Undo::DummyHolder
{
};

struct NestedHolder : juce::Component, Undo::Holder
{
    Undo::Interface& getUndoInterface() override { return own; }
    Undo::Interface own;
};

class UndoHolders : public Testing::Test
{
protected:
    UndoHolders()
    {
        // The button sits two levels below the editor, with a plain component between them, so the
        // search has to climb past a parent that is no holder. The component named outside gets no
        // parent.
        editor.addAndMakeVisible (view);
        view.addAndMakeVisible (button);
        editor.addAndMakeVisible (silent);
        silent.addAndMakeVisible (silentButton);
    }

    // Leaves out the initial entry, so a new editor counts 0 steps.
    size_t steps() const { return editor.manager.getHistory().size() - 1; }

    Counter state;
    EditorLike editor { state };
    juce::Component view, button, silentButton, outside;
    SilentView silent;
};

TEST_F (UndoHolders, AStoredActionGoesToTheNearestHolderAboveTheComponent)
{
    // The state changes first: storeAction takes the snapshot during the call, with no begin or
    // end around it.
    state.value = 7;
    Undo::storeAction (button, "Edit");
    ASSERT_EQ (steps(), 1u);
    EXPECT_EQ (editor.manager.getHistory().back().name, "Edit");

    // The component itself is not looked at: a holder records into the holder above it.
    NestedHolder nested;
    view.addAndMakeVisible (nested);
    Undo::storeAction (&nested, "Nested");
    EXPECT_EQ (steps(), 2u);

    // Under a holder that records nothing, and outside any holder, nothing is recorded.
    Undo::storeAction (silentButton, "Silent");
    Undo::storeAction (outside, "Outside");
    Undo::storeAction (nullptr, "No component");
    EXPECT_EQ (steps(), 2u);
    EXPECT_EQ (&Undo::findInterface (outside), &Undo::getFallbackInterface());
    EXPECT_FALSE (Undo::getFallbackInterface().canUndo());
    EXPECT_EQ (Undo::getFallbackInterface().getUndoParam(), nullptr);
}

TEST_F (UndoHolders, AnAsyncActionRunsAfterTheCurrentEventThenRecordsAndAnnouncesTheChange)
{
    Undo::performAsyncAction (button, "Clear Lane", [this] { state.value = 42; });
    EXPECT_EQ (state.value, 0) << "not at once";

    // The update is announced after the action has run and its step is stored, so once it is seen
    // the checks below need no further waiting.
    ASSERT_TRUE (Testing::pumpUntil ([this] { return editor.updates == 1; }));
    EXPECT_EQ (state.value, 42);
    ASSERT_EQ (steps(), 1u);
    EXPECT_EQ (editor.manager.getHistory().back().name, "Clear Lane");

    editor.manager.undo();
    EXPECT_EQ (state.value, 0) << "the snapshot was taken after the action";

    // Outside every container and holder the action still runs.
    bool ran = false;
    Undo::performAsyncAction (outside, "Outside", [&ran] { ran = true; });
    ASSERT_TRUE (Testing::pumpUntil ([&ran] { return ran; }));
}

TEST_F (UndoHolders, AnAsyncActionWhoseEditorClosedMeanwhileUsesNeitherItsUndoNorItsContainer)
{
    bool ran = false;
    {
        // The state, the editor and the child all end with this block, before the message loop
        // runs the action. It must therefore find out at that point that they are gone. Only the
        // flag outlives the block, which is why it is declared outside.
        Counter other;
        auto closing = std::make_unique<EditorLike> (other);
        juce::Component child;
        closing->addAndMakeVisible (child);

        Undo::performAsyncAction (child, "Late", [&ran] { ran = true; });
        closing->removeChildComponent (&child);
        closing.reset();
    }

    ASSERT_TRUE (Testing::pumpUntil ([&ran] { return ran; }));
}
} // namespace
