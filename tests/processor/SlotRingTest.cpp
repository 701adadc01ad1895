/*
 * Checks how playback slots pass from the publishing side to the audio thread through a SlotRing,
 * and how the live record beside them is kept and saved. The hand-over tests change a
 * PlaybackSlots, publish it and compare what acquireLatest returns with it, first on one thread
 * and then with a second thread reading throughout. They rely on an acquired snapshot staying
 * unchanged until the reader acquires again. The other tests take the live record alone, through
 * its delayed release and its JSON form.
 */
#include "support/TestSupport.h"

#include "../sequencer/PlaybackRig.h"
#include "../sequencer/SequencerTestSupport.h"
#include "foundation/JsonReflector.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Sequencer;
using Kelvra::Audio::Plugins::Taktiva::SlotRing;

namespace
{
class SlotHandOver : public Testing::Test
{
};

/** A slot of `count` quarter notes whose clip refers to `pattern`, as the state's slots do. */
PlaybackSlot slotOver (Modifiers::Base& pattern, double length)
{
    // The single event starts at 0.0, lasts 1.0 and plays note 36 whatever the length, so later
    // checks can expect exactly one rendered event per slot.
    auto slot = Testing::makeSlot (length, { { 0.0, 1.0, 36 } });
    // The clip owns the ModRef, but the ModRef only points at `pattern`, so the pattern has to
    // outlive the slot and its published copies.
    slot.clip.mod.reset (new Modifiers::ModRef (&pattern));
    return slot;
}
} // namespace

TEST_F (SlotHandOver, TheAudioThreadGetsTheNewestCopyWithItsOwnClipsAndTheSharedLiveRecord)
{
    Modifiers::Empty pattern;
    PlaybackSlots state;
    SlotRing ring;

    // Before the first publish the reader already gets a snapshot with no slots and a live record
    // that is not null.
    const auto& before = ring.acquireLatest();
    EXPECT_TRUE (before.slots.empty());
    EXPECT_NE (before.live, nullptr);

    state.slots = { slotOver (pattern, 4.0) };
    ring.publish (state);
    state.slots.push_back (slotOver (pattern, 3.0));
    ring.publish (state);
    // Two publishes fill snapshots 0 and 1, which leaves the write index at 2, and the acquire
    // below goes straight to 1, skipping the older one.
    EXPECT_EQ (ring.getWriteIndex(), 2);

    auto& snapshot = ring.acquireLatest();
    EXPECT_EQ (ring.getReadIndex(), 1);
    ASSERT_EQ (snapshot.slots.size(), 2u);
    EXPECT_EQ (snapshot.live, state.live);
    EXPECT_EQ (snapshot.slots[1].length, 3.0);
    EXPECT_EQ (snapshot.slots[1].rendered.events.size(), 1u);
    EXPECT_TRUE (snapshot.slots[1].playing);

    auto* copied = dynamic_cast<Modifiers::ModRef*> (snapshot.slots[0].clip.mod.get());
    ASSERT_NE (copied, nullptr);
    // The copy has a ModRef of its own, yet both point at the same pattern: the reference is
    // duplicated, its target is not.
    EXPECT_NE (copied, state.slots[0].clip.mod.get());
    EXPECT_EQ (copied->target, &pattern);

    // Edits after a publish do not reach the copy the audio thread holds, whatever follows.
    state.slots.clear();
    // With no acquire in between, the reader still holds index 1, so none of these twelve
    // publishes may write there.
    for (int i = 0; i < 12; ++i)
        ring.publish (state);

    EXPECT_EQ (ring.getReadIndex(), 1);
    EXPECT_EQ (snapshot.slots.size(), 2u);
    EXPECT_TRUE (ring.acquireLatest().slots.empty());
}

TEST_F (SlotHandOver, EverySnapshotHoldsTheSlotsAsPublishedThoughRenderingsItHoldsAlreadyAreNotCopiedAgain)
{
    // Four patterns in slots that refer to them, as the state's slots do.
    std::vector<std::unique_ptr<Modifiers::LoopFitter>> patterns;
    PlaybackSlots state;
    // Sets only the flags and the reference. The renderWithSwing pass runs before the publish, so
    // a slot added in a round is rendered in that round.
    const auto addSlot = [&] (Modifiers::LoopFitter& pattern) {
        PlaybackSlot slot;
        slot.playing = slot.looping = true;
        slot.clip.mod.reset (new Modifiers::ModRef (&pattern));
        state.slots.push_back (std::move (slot));
    };

    for (int i = 0; i < 4; ++i)
    {
        patterns.push_back (Testing::makePattern (Modifiers::Bars (2, Modifiers::Bar {}), 3));
        addSlot (*patterns.back());
    }

    // Compares by value. The list sizes are checked before the loops, which keeps indexing `b` by
    // positions of `a` in range, and both loops stop at the first difference.
    const auto sameSlot = [] (const PlaybackSlot& a, const PlaybackSlot& b) {
        const auto sameTime = [] (const TimeRange& x, const TimeRange& y) { return x.start == y.start && x.length == y.length; };
        auto same = a.playing == b.playing && a.looping == b.looping && a.length == b.length && a.identity == b.identity
                    && a.stamp.value == b.stamp.value && sameTime (a.rendered.range, b.rendered.range)
                    && a.rendered.events.size() == b.rendered.events.size() && a.rendered.playHeads.size() == b.rendered.playHeads.size();

        for (size_t i = 0; same && i < a.rendered.events.size(); ++i)
        {
            const auto &x = a.rendered.events[i], &y = b.rendered.events[i];
            same = sameTime (x.time, y.time) && x.enabled == y.enabled && x.event.noteNum == y.event.noteNum
                   && x.event.velocity == y.event.velocity && x.event.channel == y.event.channel;
        }

        for (size_t i = 0; same && i < a.rendered.playHeads.size(); ++i)
            same = sameTime (a.rendered.playHeads[i].time, b.rendered.playHeads[i].time) && a.rendered.playHeads[i].event == b.rendered.playHeads[i].event;

        return same;
    };

    // One change a publish, over more publishes than the ring has snapshots, so that each lands on
    // a snapshot that holds the slots of an older publish.
    SlotRing ring;
    auto swing = 0.6;

    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE ("publish " + std::to_string (round));
        // Steps change when round % 6 is 0 or 2, and round % 3 is then the same number, so only
        // patterns 0 and 2 are edited. Round 8, for example, toggles pattern 2, lane 2, pulse 0.
        auto& pattern = *patterns[(size_t) round % 3];

        switch (round % 6)
        {
            case 0: // a step of one pattern
            case 2:
            {
                auto& step = pattern.container.lanes[(size_t) round % 3]->pulses[(size_t) round % 8]->steps[0];
                step.enabled = ! step.enabled;
                break;
            }
            case 3: // the swing: every slot changes
                swing = swing == 0.6 ? 0.65 : 0.6;
                break;
            case 4: // the list shrinks or grows
                // The list alternates between four and three slots, and the slot that comes back
                // refers to the same fourth pattern.
                if (state.slots.size() == 4)
                    state.slots.pop_back();
                else
                    addSlot (*patterns.back());
                break;
            default: // nothing
                break;
        }

        for (auto& slot : state.slots)
            renderWithSwing (slot, swing, 0.5);

        if (round % 5 == 1) // a rendering changed by hand, which names no rendering then
        {
            // Slot 1 exists in every round, since the list never drops below three. The stamp must
            // be reset along with the edit: under the old stamp, a snapshot that holds the earlier
            // rendering could pass for up to date.
            state.slots[1].rendered.events.push_back ({ { 0.5, 0.25 }, {}, true });
            state.slots[1].stamp = {};
        }

        ring.publish (state);
        const auto& snapshot = ring.acquireLatest();
        ASSERT_EQ (snapshot.slots.size(), state.slots.size());

        for (size_t i = 0; i < state.slots.size(); ++i)
            EXPECT_TRUE (sameSlot (snapshot.slots[i], state.slots[i])) << "slot " << i;
    }
}

TEST_F (SlotHandOver, LiveRecordsAreFreedOnTheMessageThreadOnceNothingRefersToThem)
{
    std::shared_ptr<LiveSlots> record;
    makeLiveSlots (record);

    EXPECT_EQ (record->nextSlot.get(), -1);
    EXPECT_EQ (record->currentSlot.get(), 0);
    EXPECT_TRUE (record->enable.get());
    EXPECT_EQ (record->quantize.get(), 4.0);
    EXPECT_EQ (record->messages.getNumQueued(), 0);

    // A weak pointer watches the first record without keeping it alive. The next call replaces the
    // test's only strong reference to it.
    std::weak_ptr<LiveSlots> first = record;
    makeLiveSlots (record);
    EXPECT_FALSE (first.expired()); // the collector still holds it
    EXPECT_TRUE (Testing::pumpUntil ([&] { return first.expired(); }));
    EXPECT_FALSE (record == nullptr);
}

TEST_F (SlotHandOver, TheAudioThreadNeverSeesASnapshotBeingWritten)
{
    Modifiers::Empty pattern;
    PlaybackSlots state;
    SlotRing ring;
    std::atomic<bool> running { true };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread audio ([&] {
        while (running)
        {
            // Every slot of a publish has as many quarter notes as the publish has slots.
            const auto& snapshot = ring.acquireLatest();

            // A snapshot caught halfway from 3 slots to 5 would show lengths of 3.0 beside a size
            // of 5. The empty snapshot from before the first publish skips this loop and counts as
            // a read only.
            for (const auto& slot : snapshot.slots)
                if (slot.length != (double) snapshot.slots.size() || slot.rendered.events.size() != 1)
                    ++torn;

            ++reads;
        }
    });

    // The writes must overlap the reads, however late the reading thread starts.
    while (reads.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 3000; ++i)
    {
        // The count runs from 1 to 7 and starts over (i = 6 gives 7, i = 7 gives 1), so
        // neighbouring publishes differ in size.
        const auto count = 1 + i % 7;
        state.slots.clear();

        for (int s = 0; s < count; ++s)
            state.slots.push_back (slotOver (pattern, (double) count));

        ring.publish (state);
    }

    // The flag has to fall before the join, or the reading loop would never end. The join in turn
    // must come before the ring that the thread uses goes out of scope.
    running = false;
    audio.join();
    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
}

TEST_F (SlotHandOver, TheLiveRecordSavesItsSwitchAndGrid)
{
    LiveSlots saved;
    saved.enable = false;
    saved.quantize = 0.25;

    Json::Saver saver ({}, "");
    saved.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    EXPECT_EQ (document, (nlohmann::json { { "enable", false }, { "quantize", 0.25 } }));

    LiveSlots loaded;
    // The grid is swapped for text to show that a number written as a string loads as well.
    document["quantize"] = "0.5";
    Json::Loader loader ({}, document);
    loaded.reflect (loader);
    EXPECT_FALSE (loaded.enable.get());
    EXPECT_EQ (loaded.quantize.get(), 0.5);
}

TEST_F (SlotHandOver, AGridThatIsNoPositiveNumberLoadsAsTheDefault)
{
    const nlohmann::json grids[] = { "quarter", "", 0, 0.0, -2.0, "-1", "0.0", nullptr, nlohmann::json::object() };

    for (const auto& grid : grids)
    {
        LiveSlots loaded;
        loaded.quantize = 0.5;
        const nlohmann::json document { { "quantize", grid } };
        Json::Loader loader ({}, document);
        loaded.reflect (loader);

        // Null and an object count as no value, so the 0.5 set beforehand stays. The rest are
        // values but give no positive number, as with "quarter" or -2.0, and load as the default.
        const auto expected = grid.is_null() || grid.is_object() ? 0.5 : LiveSlots::defaultQuantize;
        EXPECT_EQ (loaded.quantize.get(), expected) << grid.dump() << (expected == 0.5 ? " is no value: kept" : "");
    }
}
