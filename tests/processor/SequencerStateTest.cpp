#include "support/TestSupport.h"

#include "foundation/MidiBuffers.h"

#include "processor/SequencerState.h"

#include <algorithm>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;
using namespace Kelvra::Sequencer;

namespace
{
class SequencerStates : public Testing::Test
{
protected:
    SequencerStates()
        : syncs (state.broadcaster, [this] { ++numSyncs; }, false),
          listChanges (state.patterns.broadcaster, [this] { ++numListChanges; }, false)
    {
    }

    std::vector<juce::String> names() const
    {
        std::vector<juce::String> result;
        for (const auto& p : state.patterns.patterns)
            result.push_back (p->name);
        return result;
    }

    /** The slot-selection notes queued for the audio thread. */
    std::vector<std::pair<int, int>> queuedNotes()
    {
        juce::MidiBuffer buffer;
        Midi::reserve (buffer); // as the audio thread's buffers are
        state.slots.live->drainInto (buffer);
        std::vector<std::pair<int, int>> notes;
        for (const auto metadata : buffer)
            if (metadata.getMessage().isNoteOn())
                notes.emplace_back (metadata.getMessage().getNoteNumber(), metadata.getMessage().getVelocity());
        return notes;
    }

    void insertUntil (int count)
    {
        while (state.patterns.getNumPatterns() < count)
            state.patterns.insertPattern (state.patterns.getNumPatterns());
    }

    Midi::NoteMapper::State mapping;
    SequencerState state { mapping };
    int numSyncs = 0, numListChanges = 0;
    Events::Listener syncs, listChanges;
};

/** The pattern slot `slot` plays. */
const Modifiers::Base* targetOf (const PlaybackSlot& slot)
{
    auto* ref = dynamic_cast<const Modifiers::ModRef*> (slot.clip.mod.get());
    return ref != nullptr ? ref->target : nullptr;
}
} // namespace

TEST_F (SequencerStates, StartsWithPatternAOfThreeLanesAndASlotNotYetRendered)
{
    ASSERT_EQ (names(), (std::vector<juce::String> { "A" }));
    EXPECT_EQ (state.patterns.patterns[0]->container.lanes.size(), 3u);
    EXPECT_EQ (state.patterns.live, state.slots.live.get());
    EXPECT_TRUE (queuedNotes().empty());

    ASSERT_EQ (state.slots.slots.size(), 1u);
    const auto& slot = state.slots.slots[0];
    EXPECT_NE (dynamic_cast<const Modifiers::Empty*> (slot.clip.mod.get()), nullptr);
    EXPECT_TRUE (slot.playing);
    EXPECT_TRUE (slot.looping);
    EXPECT_EQ (slot.length, 4.0);

    Testing::pumpTicks (2);
    EXPECT_EQ (numSyncs, 0) << "nothing asked for a render";
}

TEST_F (SequencerStates, PatternsTakeTheFirstFreeLetterAndStopAtTwentySeven)
{
    insertUntil (3);
    state.patterns.insertPattern (1);
    EXPECT_EQ (names(), (std::vector<juce::String> { "A", "D", "B", "C" }));
    EXPECT_EQ (state.patterns.patterns[1]->container.lanes.size(), 3u);

    // A letter given up by a deleted or renamed pattern is taken again before the next one.
    state.patterns.patterns.erase (state.patterns.patterns.begin() + 2);
    state.patterns.patterns[0]->name = "Groove";
    state.patterns.insertPattern (3);
    state.patterns.insertPattern (4);
    EXPECT_EQ (names(), (std::vector<juce::String> { "Groove", "D", "C", "A", "B" }));

    state.patterns.patterns[0]->name = "E";
    insertUntil (26);
    EXPECT_EQ (state.patterns.patterns.back()->name, "Z");
    numListChanges = 0;
    state.patterns.insertPattern (26);
    EXPECT_EQ (state.patterns.patterns.back()->name, "Z") << "never a character after Z";
    EXPECT_EQ (numListChanges, 1);

    state.patterns.insertPattern (0);
    EXPECT_EQ (state.patterns.getNumPatterns(), Patterns::maxPatterns);
    EXPECT_EQ (numListChanges, 1) << "a refused insertion tells no one";
    EXPECT_EQ (names().front(), "E");
}

TEST_F (SequencerStates, AnInsertBeforeThePlayingPatternAsksForNothingAndFindsItAtItsNewPlace)
{
    insertUntil (3);
    state.syncSlotsToPatterns();
    queuedNotes();

    // No block has played yet: the handover notes the pattern that plays (C) from the old list.
    state.slots.live->currentSlot = 2;
    state.patterns.insertPattern (1);
    state.syncSlotsToPatterns();
    EXPECT_TRUE (queuedNotes().empty()) << "the audio thread follows the pattern itself";
    EXPECT_EQ (state.slots.slots[3].identity, state.patterns.patterns[3]->identity.value);
    EXPECT_EQ (state.patterns.getCurrentSlot(), 3);

    // Known before the new list is handed over, and after two edits in a row.
    state.patterns.insertPattern (0);
    EXPECT_EQ (state.patterns.getCurrentSlot(), 4);
    state.patterns.patterns.erase (state.patterns.patterns.begin());
    state.patterns.patterns.erase (state.patterns.patterns.begin());
    EXPECT_EQ (state.patterns.getCurrentSlot(), 2);
    EXPECT_EQ (state.patterns.patterns[2]->name, "C");

    // A pattern copied from another is a pattern of its own.
    const std::unique_ptr<Modifiers::LoopFitter> copy (dynamic_cast<Modifiers::LoopFitter*> (state.patterns.patterns[2]->clone()));
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->identity.value, state.patterns.patterns[2]->identity.value);
}

TEST_F (SequencerStates, ASelectionStillWaitingMovesWithItsPatternWhenTheListChangesBeforeIt)
{
    insertUntil (4);
    state.syncSlotsToPatterns();
    auto& queue = state.slots.live->messages;
    while (queue.add (juce::MidiMessage::noteOn (1, 10, 1.0f)))
        ;

    state.patterns.selectSlot (2); // C, waiting for room in the queue
    state.patterns.insertPattern (0);
    EXPECT_EQ (state.patterns.getWaitingSelections(), (std::vector<int> { 3 }));
    state.patterns.patterns.erase (state.patterns.patterns.begin());
    state.patterns.patternsMoved (0, -1);
    EXPECT_EQ (state.patterns.getWaitingSelections(), (std::vector<int> { 2 }));
    state.patterns.insertPattern (3);
    EXPECT_EQ (state.patterns.getWaitingSelections(), (std::vector<int> { 2 })) << "an insert after it leaves it";
    EXPECT_EQ (state.patterns.patterns[(size_t) state.patterns.getCurrentSlot()]->name, "C");
}

TEST_F (SequencerStates, SelectionsThatFindTheQueueFullWaitInOrderForTheNextTick)
{
    auto& queue = state.slots.live->messages;
    // Filled to its capacity; a queue that never says it is full fails here rather than hanging.
    for (int i = 0; i <= Kelvra::Midi::MessageQueue::capacity && queue.add (juce::MidiMessage::noteOn (1, 10, 1.0f)); ++i)
        ;
    ASSERT_EQ (queue.getNumQueued(), Kelvra::Midi::MessageQueue::capacity);

    state.patterns.selectSlot (0);
    state.patterns.selectSlot (5);
    EXPECT_EQ (state.patterns.getWaitingSelections(), (std::vector<int> { 0, 5 }));
    EXPECT_EQ (state.patterns.getCurrentSlot(), 5) << "what will be current once they are sent";

    juce::MidiBuffer drained;

    Midi::reserve (drained); // as the audio thread's buffers are
    state.slots.live->drainInto (drained);
    ASSERT_TRUE (Testing::pumpUntil ([this] { return state.patterns.getWaitingSelections().empty(); }));
    EXPECT_EQ (queuedNotes(), (std::vector<std::pair<int, int>> { { 60, 127 }, { 65, 127 } }));
}

TEST_F (SequencerStates, RequestsWithinOneTickRenderTheSlotsOnceOnTheNextTick)
{
    insertUntil (2);
    state.requestUpdate();
    state.requestUpdate();
    EXPECT_EQ (numSyncs, 0) << "nothing renders before the tick";

    ASSERT_TRUE (Testing::pumpUntil ([this] { return numSyncs > 0; }));
    Testing::pumpTicks (2);
    EXPECT_EQ (numSyncs, 1);
    ASSERT_EQ (state.slots.slots.size(), 2u);
    EXPECT_EQ (targetOf (state.slots.slots[1]), state.patterns.patterns[1].get());

    // The playing slot changing in the same tick as an edit does not swallow the edit.
    state.requestUpdate();
    state.slots.live->currentSlot = 1;
    ASSERT_TRUE (Testing::pumpUntil ([this] { return numSyncs == 2; }));
    EXPECT_GE (numListChanges, 1);
}

TEST_F (SequencerStates, SlotsFollowThePatternListWhateverItsSize)
{
    insertUntil (5);
    state.syncSlotsToPatterns();
    ASSERT_EQ (state.slots.slots.size(), 5u);

    auto* third = state.patterns.patterns[2].get();
    state.patterns.patterns.erase (state.patterns.patterns.begin() + 3, state.patterns.patterns.end());
    state.syncSlotsToPatterns();

    ASSERT_EQ (state.slots.slots.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (targetOf (state.slots.slots[(size_t) i]), state.patterns.patterns[(size_t) i].get());
    EXPECT_EQ (targetOf (state.slots.slots[2]), third);
    EXPECT_EQ (numSyncs, 2);

    state.patterns.insertPattern (0);
    state.syncSlotsToPatterns();
    ASSERT_EQ (state.slots.slots.size(), 4u);
    EXPECT_EQ (targetOf (state.slots.slots[3]), third) << "slot i plays pattern i";
    EXPECT_TRUE (state.slots.slots[3].playing);
    EXPECT_TRUE (state.slots.slots[3].looping);
}

TEST_F (SequencerStates, SlotsRenderWithTheTransportsSwingKeptAwayFromTheExtremes)
{
    // Four steps in the first pulse (a quarter note) and one at the start of the second.
    auto& lane = *state.patterns.patterns[0]->container.lanes[0];
    lane.pulses[0]->setNumSteps (4);
    for (auto& step : lane.pulses[0]->steps)
        step.enabled = true;
    lane.pulses[1]->steps[0].enabled = true;

    auto& swing = *state.transport.swing.ParamHolderBase::get();
    auto& grid = *state.transport.swingRef;

    struct Case
    {
        float swing;
        double amount;
    };

    // SwingRef "1/8" swings the step at 1/4, "1/4" the one at 1/2 and "1/2" the one at 1.
    const std::pair<int, double> grids[] = { { 0, 0.25 }, { 1, 0.5 }, { 2, 1.0 } };

    for (const auto& c : { Case { 0.5f, 0.5 }, Case { 0.0f, 0.1005 }, Case { 1.0f, 0.8995 }, Case { 0.9f, 0.85 }, Case { 0.1f, 0.15 } })
    {
        for (const auto& [index, offBeat] : grids)
        {
            swing.setValue (c.swing);
            grid = index;
            state.syncSlotsToPatterns();

            std::vector<double> starts;
            for (const auto& e : state.slots.slots[0].rendered.events)
                starts.push_back (e.time.start);

            const auto expected = 2.0 * offBeat * c.amount;
            EXPECT_TRUE (std::any_of (starts.begin(), starts.end(), [&] (double s) { return std::abs (s - expected) < 1e-6; }))
                << "swing " << c.swing << ", grid " << index << ": no step at " << expected;
        }
    }
}
