/*
 * Runs the pattern list actions of PatternHelpers against a whole processor and checks the list,
 * the pattern that plays and the undo steps recorded. An action travels in stages: the edit is
 * posted, settling runs it on the list, the slots then follow the new list, and a processed block
 * takes the selection requests. Rig drives these stages by hand, with blocks played on the test's
 * own thread, so a test can stop between two of them. Patterns are recognised by name and by a
 * marked note, 60 for A, 61 for B and so on, since their indices shift as the list changes.
 */
#include "ActionRig.h"

#include "foundation/Singleton.h"
#include "gui/editor/PatternHelpers.h"
#include "processor/Processor.h"

#include <functional>
#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Audio::Plugins::Taktiva::Patterns;
using Kelvra::Audio::Plugins::Taktiva::Processor;
using Names = std::vector<juce::String>;

namespace
{
/** A processor whose pattern list the tests shape, with blocks played on demand so that the
    selection requests of the actions take effect. */
struct Rig
{
    Rig()
    {
        processor->setRateAndBufferSizeDetails (44100.0, blockSize);
        processor->prepareToPlay (44100.0, blockSize);
    }

    Patterns& patterns() { return processor->state.sequencer.patterns; }
    int current() { return processor->state.sequencer.slots.live->currentSlot.get(); }

    /** Patterns A, B, C, ... up to `count` in place of the initial ones, each with a step of its
        own, pattern `playing` current. */
    void shape (int count, int playing)
    {
        // Emptied first, so that the list is built wholly by the loop below, where inserting at
        // the current count appends.
        patterns().patterns.clear();

        while (patterns().getNumPatterns() < count)
            patterns().insertPattern (patterns().getNumPatterns());

        // The mark stays with the pattern's content: in a list shaped as A, B, C, D the marks are
        // 60 to 63, whatever index a pattern moves to later.
        for (int i = 0; i < count; ++i)
            patterns().patterns[(size_t) i]->container.lanes[0]->pulses[0]->steps[0].event.noteNum = 60 + i;

        // The order matters: the slots must match the new list before one is selected, and the
        // selection is just a request until a block is processed.
        processor->state.sequencer.syncSlotsToPatterns();
        patterns().selectSlot (playing);
        block();
    }

    Names names()
    {
        Names result;
        for (const auto& p : patterns().patterns)
            result.push_back (p->name);
        return result;
    }

    /** The note of the marked step of pattern `index`: which pattern it was made as. */
    int markOf (int index) { return patterns().patterns[(size_t) index]->container.lanes[0]->pulses[0]->steps[0].event.noteNum; }

    void block()
    {
        // Silent stereo audio and no MIDI input: the block is played for its effect on the
        // sequencer, and its output is thrown away.
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (audio, midi);
    }

    /** Runs what the actions posted, lets the slots of the new list reach the audio thread, and
        plays a block, in which the requests sent take effect. */
    void settleAndPlay()
    {
        Testing::settle();
        auto& sequencer = processor->state.sequencer;
        // Waits for two things: as many slots as patterns, and no selection still held back. An
        // edit that keeps the count, such as a paste, meets the first at once. A failed ASSERT
        // leaves this helper but not the test that called it, so the checks after the call still
        // run.
        ASSERT_TRUE (Testing::pumpUntil ([&] {
            return (int) sequencer.slots.slots.size() == patterns().getNumPatterns() && patterns().getWaitingSelections().empty();
        }));
        block();
    }

    // Used both for preparing the processor and for the buffers of block(), so the two sizes
    // agree.
    static constexpr int blockSize = 256;
    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
};

class PatternActions : public Testing::Test
{
protected:
    // The clipboard is one JSON value shared by the whole process. Without this reset a pattern
    // copied in one test would still be there in the next, and the case that pastes from an empty
    // clipboard would depend on test order.
    PatternActions() { Singleton::get<nlohmann::json>() = nullptr; }
};
} // namespace

TEST_F (PatternActions, EachActionChangesTheListAsOneNamedStepAndKeepsThePlayingPatternCurrent)
{
    using Action = std::function<void (Patterns&, juce::Component&)>;

    struct Case
    {
        const char* what;
        int count, playing;
        Action action;
        Names after;
        int current;
        const char* step; // nullptr: no step
    };

    // The current index has to follow the playing pattern. With D playing at 3, deleting index 1
    // moves it to 2; with C playing at 2, inserting after index 0 moves it to 3. When the playing
    // pattern itself goes, the one before it takes over, or the new first one if there is none
    // before. Insert and duplicate put the new pattern after the index given. The only pattern
    // cannot be deleted, and index 3 in a list of three does nothing.
    const Case cases[] = {
        { "delete before the current", 4, 3, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 1, a); }, { "A", "C", "D" }, 2, "Delete Pattern" },
        { "delete the current, the last", 4, 3, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 3, a); }, { "A", "B", "C" }, 2, "Delete Pattern" },
        { "delete the current, the first", 4, 0, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 0, a); }, { "B", "C", "D" }, 0, "Delete Pattern" },
        { "delete after the current", 4, 1, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 2, a); }, { "A", "B", "D" }, 1, "Delete Pattern" },
        { "delete the only pattern", 1, 0, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 0, a); }, { "A" }, 0, nullptr },
        { "insert before the current", 3, 2, [] (auto& p, auto& a) { PatternHelpers::insert (p, 0, a); }, { "A", "D", "B", "C" }, 3, "Insert Pattern" },
        { "insert after the current", 3, 0, [] (auto& p, auto& a) { PatternHelpers::insert (p, 0, a); }, { "A", "D", "B", "C" }, 0, "Insert Pattern" },
        { "insert after the last", 3, 2, [] (auto& p, auto& a) { PatternHelpers::insert (p, 2, a); }, { "A", "B", "C", "D" }, 2, "Insert Pattern" },
        { "append", 2, 1, [] (auto& p, auto& a) { PatternHelpers::append (p, a); }, { "A", "B", "C" }, 1, "Add Pattern" },
        { "duplicate before the current", 3, 2, [] (auto& p, auto& a) { PatternHelpers::duplicate (p, 0, a); }, { "A", "A", "B", "C" }, 3, "Duplicate Pattern" },
        { "duplicate the current", 3, 1, [] (auto& p, auto& a) { PatternHelpers::duplicate (p, 1, a); }, { "A", "B", "B", "C" }, 1, "Duplicate Pattern" },
        { "paste, clipboard empty", 3, 0, [] (auto& p, auto& a) { PatternHelpers::paste (p, 1, a); }, { "A", "B", "C" }, 0, nullptr },
        { "delete a pattern that is not there", 3, 0, [] (auto& p, auto& a) { PatternHelpers::deletePattern (p, 3, a); }, { "A", "B", "C" }, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig;
        // The list is shaped before the host is made, and host.steps() is expected to hold the
        // step of the action alone.
        rig.shape (c.count, c.playing);
        Testing::ActionHost host (rig.processor->state);

        c.action (rig.patterns(), host.anchor);
        rig.settleAndPlay();

        EXPECT_EQ (rig.names(), c.after);
        EXPECT_EQ (rig.current(), c.current);
        EXPECT_EQ (host.steps(), c.step != nullptr ? Names { c.step } : Names {});
    }
}

TEST_F (PatternActions, ADuplicateCopiesEverythingAndTheListStopsAtTwentySeven)
{
    Rig rig;
    // One short of the limit: the first duplicate brings the list from 26 to 27 and everything
    // after it must be refused.
    rig.shape (26, 0);
    auto& patterns = rig.patterns();
    // Gives B a second bar, so that a copy made from a default pattern instead of B would show.
    patterns.patterns[1]->container.insertBar (0);
    Testing::ActionHost host (rig.processor->state);

    PatternHelpers::duplicate (patterns, 1, host.anchor);
    rig.settleAndPlay();
    ASSERT_EQ (patterns.getNumPatterns(), Patterns::maxPatterns);
    EXPECT_EQ (patterns.patterns[2]->name, "B");
    EXPECT_EQ (rig.markOf (2), 61);
    EXPECT_EQ (patterns.patterns[2]->container.time.bars.size(), 2u);
    EXPECT_EQ (patterns.patterns[2]->container.lanes.size(), 3u);
    // Two bars of four pulses each.
    EXPECT_EQ (patterns.patterns[2]->container.lanes[0]->pulses.size(), 8u);

    // All three ways of adding a pattern are tried on the full list. They must neither change it
    // nor record a step, so settling is enough and no new slots need waiting for.
    PatternHelpers::duplicate (patterns, 0, host.anchor);
    PatternHelpers::insert (patterns, 0, host.anchor);
    PatternHelpers::append (patterns, host.anchor);
    Testing::settle();
    EXPECT_EQ (patterns.getNumPatterns(), Patterns::maxPatterns);
    EXPECT_EQ (host.steps(), (Names { "Duplicate Pattern" }));
}

TEST_F (PatternActions, PatternsCopiedInOneEditorPasteIntoAnotherUnderTheCopiedName)
{
    // Two separate processors; what links them is the clipboard, shared across the process.
    Rig first, second;
    first.shape (2, 0);
    second.shape (4, 0);
    Testing::ActionHost firstEditor (first.processor->state), secondEditor (second.processor->state);
    int listChanges = 0;
    Events::Listener changes (second.patterns().broadcaster, [&] { ++listChanges; }, false);

    first.patterns().patterns[1]->container.insertBar (0);
    PatternHelpers::copy (first.patterns(), 1);
    // Pasting overwrites the pattern at the index instead of adding one: D at index 3 takes B's
    // name, bars and steps, and the count stays at four.
    PatternHelpers::paste (second.patterns(), 3, secondEditor.anchor);
    second.settleAndPlay();

    EXPECT_EQ (second.names(), (Names { "A", "B", "C", "B" }));
    EXPECT_EQ (second.markOf (3), 61) << "pattern B's steps";
    EXPECT_EQ (second.patterns().patterns[3]->container.time.bars.size(), 2u);
    EXPECT_GE (listChanges, 1) << "the list and the right-side menu show the new name";
    EXPECT_EQ (secondEditor.steps(), (Names { "Paste Pattern" }));
    EXPECT_TRUE (firstEditor.steps().empty()) << "copying is no step";

    PatternHelpers::paste (second.patterns(), 3, secondEditor.anchor);
    Testing::settle();
    EXPECT_EQ (secondEditor.steps().size(), 1u) << "pasting the same pattern again changes nothing";

    // Undo acts on the list at once, so there is no settling here. Name and content both come
    // back: 63 is the mark D was given, 60 + 3.
    secondEditor.undo.undo();
    EXPECT_EQ (second.names(), (Names { "A", "B", "C", "D" }));
    EXPECT_EQ (second.markOf (3), 63);
}

TEST_F (PatternActions, ASelectionThatFindsTheQueueFullIsSentOnALaterTick)
{
    Rig rig;
    rig.shape (4, 3);
    Testing::ActionHost host (rig.processor->state);
    auto& queue = rig.processor->state.sequencer.slots.live->messages;

    // Filled to its capacity; a queue that never says it is full fails here rather than hanging.
    for (int i = 0; i <= Kelvra::Midi::MessageQueue::capacity && queue.add (juce::MidiMessage::noteOn (1, 10, 1.0f)); ++i)
        ;
    // The loop may try capacity + 1 times, so it ends on a refused message and the queue holds
    // exactly its capacity.
    ASSERT_EQ (queue.getNumQueued(), Kelvra::Midi::MessageQueue::capacity);

    // Deleting the pattern that plays selects the one before it.
    PatternHelpers::deletePattern (rig.patterns(), 3, host.anchor);
    Testing::settle();
    // Waits for the slots alone. settleAndPlay() would also wait for the held-back selection to be
    // sent, and that cannot happen while the queue is full and no block has been played.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return rig.processor->state.sequencer.slots.slots.size() == 3; }));
    // The request could not be queued, so the pattern list keeps it: index 2, which is C now that
    // D is gone.
    EXPECT_EQ (rig.patterns().getWaitingSelections(), (std::vector<int> { 2 }));

    rig.block(); // drains the full queue
    // With room in the queue again, the kept request is sent while pumping, and the block played
    // at the end takes it.
    rig.settleAndPlay();
    EXPECT_EQ (rig.current(), 2);
    EXPECT_EQ (rig.markOf (rig.current()), 62) << "C takes over";
}

TEST_F (PatternActions, AnEditBeforeThePlayingPatternKeepsItPlayingBeforeAndAfterItsListArrives)
{
    Rig rig;
    rig.shape (3, 2);
    Testing::ActionHost host (rig.processor->state);
    auto& live = *rig.processor->state.sequencer.slots.live;
    // An index changes when the list does; the identity stays with the pattern, so it can tell
    // whether the same one is still playing.
    const auto c = rig.patterns().patterns[2]->identity.value;

    PatternHelpers::insert (rig.patterns(), 0, host.anchor);
    Testing::settle();
    // Played without waiting for the slots, unlike in settleAndPlay(), so the block may meet the
    // old list, with C at 2, or the new one, with C at 3. The check below must hold in both.
    rig.block();
    EXPECT_EQ (live.currentIdentity.get(), c) << "whether the new list has reached the audio thread or not";
    EXPECT_EQ (rig.patterns().getCurrentSlot(), 3);

    // Brings the slots up to date for certain, so the index seen by the audio side must now be 3
    // as well.
    rig.processor->state.sequencer.syncSlotsToPatterns();
    rig.block();
    EXPECT_EQ (rig.current(), 3);
    EXPECT_EQ (live.currentIdentity.get(), c);
    EXPECT_TRUE (rig.patterns().getWaitingSelections().empty());
    EXPECT_EQ (live.nextSlot.get(), -1) << "no switch waits for a boundary";
}

TEST_F (PatternActions, WhilePlayingADeleteBeforeThePlayingPatternSwitchesNothing)
{
    Rig rig;
    rig.shape (4, 2);
    Testing::ActionHost host (rig.processor->state);
    auto& live = *rig.processor->state.sequencer.slots.live;
    // The transport has to be running, and a block played with it, before the edit: this is the
    // situation in which a switch could be put off to a boundary.
    rig.processor->state.sequencer.transport.playing = true;
    rig.block();

    // C moves from index 2 to 1 and D takes index 2, so going on with the old index would play D.
    PatternHelpers::deletePattern (rig.patterns(), 0, host.anchor);

    rig.settleAndPlay();
    EXPECT_EQ (rig.current(), 1);
    EXPECT_EQ (rig.markOf (rig.current()), 62) << "C plays on at once, not D until the next boundary";
    EXPECT_EQ (live.nextSlot.get(), -1);
}

TEST_F (PatternActions, ThePatternMenuListsItsEntriesAndRenameIsTheCallersOwn)
{
    Rig rig;
    rig.shape (3, 0);
    Testing::ActionHost host (rig.processor->state);
    int renames = 0;
    // Made for index 1, pattern B. The actions are called later, after the list has changed around
    // it.
    const auto menu = PatternHelpers::getPopup (rig.patterns(), 1, host.anchor, [&] { ++renames; });

    struct Entry
    {
        juce::String text, shortcut;
        bool enabled, separator;
        std::function<void()> action;
    };

    std::vector<Entry> entries;
    // The fields are copied out, actions included, so that the entries can be looked up by
    // position and run after the iteration is over.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.shortcutKeyDescription, item.isEnabled, item.isSeparator, item.action });
    }

    ASSERT_EQ (entries.size(), 8u);
    EXPECT_EQ (entries[0].text, "Export MIDI");
    EXPECT_EQ (entries[0].shortcut, "Shift + DRAG");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_TRUE (entries[1].separator);

    Names texts, shortcuts;
    // Starts past the disabled export entry and the separator.
    for (size_t i = 2; i < entries.size(); ++i)
    {
        EXPECT_TRUE (entries[i].enabled);
        texts.push_back (entries[i].text);
        shortcuts.push_back (entries[i].shortcut);
    }

    EXPECT_EQ (texts, (Names { "Rename", "Copy", "Paste", "Insert", "Delete", "Duplicate" }));
    EXPECT_EQ (shortcuts, (Names { "", "C", "V", "", "", "" }));

    entries[2].action();
    EXPECT_EQ (renames, 1);
    entries[3].action(); // copy B
    EXPECT_EQ (Singleton::get<nlohmann::json>()["name"], "B");

    // From A, B, C: duplicating gives A, B, B, C; inserting after index 1 gives A, B, D, B, C;
    // pasting B over the B at index 1 changes nothing; deleting index 1 leaves A, D, B, C. Each
    // edit is settled before the next, which works on its result.
    for (auto index : { 7, 5, 4, 6 }) // duplicate, insert, paste, delete
    {
        entries[(size_t) index].action();
        rig.settleAndPlay();
    }

    EXPECT_EQ (host.steps(), (Names { "Duplicate Pattern", "Insert Pattern", "Delete Pattern" })) << "B onto B changes nothing";
    EXPECT_EQ (rig.names(), (Names { "A", "D", "B", "C" })) << "the entries act on the pattern they were made for";
}

TEST_F (PatternActions, APadsSelectionPlaysItsPatternAndARenameShowsAfterTheEvent)
{
    Rig rig;
    rig.shape (3, 0);
    auto& patterns = rig.patterns();
    Testing::ActionHost host (rig.processor->state);

    // Selection: a request the next block takes; an index beyond the list asks for nothing,
    // where the audio thread would have wrapped it round to another pattern.
    int switches = 0;
    Events::Listener switched (patterns.broadcaster, [&] { ++switches; }, false);
    PatternHelpers::select (patterns, 2);
    rig.settleAndPlay();
    EXPECT_EQ (rig.current(), 2);
    // The notice may come some time after the block, so the test pumps for it instead of checking
    // once.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return switches > 0; })) << "the list tells its views of the switch";
    PatternHelpers::select (patterns, 3);
    PatternHelpers::select (patterns, -1);
    // Checked before another block is played, since a block would drain the queue and hide a
    // request that had been sent.
    EXPECT_TRUE (patterns.getWaitingSelections().empty());
    EXPECT_EQ (rig.processor->state.sequencer.slots.live->messages.getNumQueued(), 0);
    rig.settleAndPlay();
    EXPECT_EQ (rig.current(), 2);

    struct Case
    {
        int index;
        const char* typed;
        Names after;
        bool changed;
    };

    // The cases run in order on one list, each starting from the names the one before left. Spaces
    // around the text are trimmed, so "  Fill 2 " becomes "Fill 2" and typing that again is no
    // change. Text of spaces alone and an index beyond the list are refused.
    const Case cases[] = {
        { 1, "Verse", { "A", "Verse", "C" }, true },
        { 1, "  Fill 2 ", { "A", "Fill 2", "C" }, true },
        { 1, "Fill 2", { "A", "Fill 2", "C" }, false },
        { 0, "   ", { "A", "Fill 2", "C" }, false },
        { 3, "D", { "A", "Fill 2", "C" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        int listChanges = 0;
        // A listener of its own for each case, so the count starts from zero.
        Events::Listener changes (patterns.broadcaster, [&] { ++listChanges; }, false);

        EXPECT_EQ (PatternHelpers::rename (patterns, c.index, c.typed), c.changed);
        EXPECT_EQ (rig.names(), c.after);
        EXPECT_EQ (listChanges, 0) << "the views are told once the event has been handled";
        Testing::settle();
        // One notice for an accepted name and none for a refused one.
        EXPECT_EQ (listChanges, c.changed ? 1 : 0);
    }

    EXPECT_TRUE (host.steps().empty()) << "a rename is no undo step";
}
