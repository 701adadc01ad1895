/*
 * Plays slots through a pattern controller in a test rig and compares the notes that come out with
 * their absolute sample positions. A test publishes its slots, starts the transport and renders
 * block by block; the rig collects what was played. The cases cover blocks rendered in pieces,
 * slot numbers past the end of the list, and stopping while a note sounds.
 */
#include "support/TestSupport.h"

#include "PlaybackRig.h"

using namespace Kelvra;
using namespace Kelvra::Sequencer;
using Rig = Testing::PlaybackRig<PatternController>;

namespace
{
// Four notes on the beats with one note number per slot, so the number heard tells which slot is
// playing.
PlaybackSlot beats (int note, double length = 4.0)
{
    return Testing::makeSlot (length, { { 0.0, 0.5, note }, { 1.0, 0.5, note }, { 2.0, 0.5, note }, { 3.0, 0.5, note } });
}

/** One block rendered in the ranges between `cuts`, as the processor does around live-slot notes. */
void renderCut (Rig& rig, int n, std::initializer_list<int> cuts)
{
    // The transport advances once for the whole block, before any range is rendered, so the ranges
    // share one position and one set of slots.
    rig.transport.process (nullptr, rig.position, n);
    RenderContext ctx { { rig.position.jumped, rig.position, 0, n }, rig.controller, rig.ring.acquireLatest() };
    rig.controller.out.clear();
    auto start = 0;

    for (auto cut : cuts)
        start += renderBlockEvents (start, ctx, cut);

    // The returned counts have to add up to the block. An empty range at the end must return 0 and
    // is rendered before the output is read, so events it added would show too.
    EXPECT_EQ (renderBlockEvents (start, ctx, n), n - start);
    EXPECT_EQ (renderBlockEvents (n, ctx, n), 0);

    for (const auto event : rig.controller.out)
    {
        EXPECT_GE (event.samplePosition, 0);
        EXPECT_LT (event.samplePosition, n);
        // Positions are relative to the block, so the sample count of the earlier blocks is added;
        // that count may grow only after this loop.
        rig.played.push_back ({ event.data[0], event.data[1], event.data[2], rig.samples + event.samplePosition });
    }

    rig.samples += n;
}

class PatternControllers : public Testing::Test
{
};
} // namespace

TEST_F (PatternControllers, ABlockRenderedInRangesSoundsLikeTheWholeBlock)
{
    for (const auto blockSize : { 64, 512, 1000 })
    {
        Rig whole (44100.0, blockSize, 133.0f), cut (44100.0, blockSize, 133.0f);

        for (auto* rig : { &whole, &cut })
        {
            // The last note ends at 3.0, exactly where the slot ends, so its note-off falls on the
            // loop boundary.
            rig->publish ({ Testing::makeSlot (3.0, { { 0.0, 0.25, 36 }, { 0.5, 1.0, 38 }, { 1.75, 0.3, 42 }, { 2.5, 0.5, 36 } }) });
            rig->transport.playing = true;
        }

        for (int b = 0; b < 200000 / blockSize; ++b)
        {
            renderCut (whole, blockSize, {});
            // With 64 samples the cuts are 1, 21, 32, 32 and 63: single-sample ranges at both ends
            // and an empty one from the repeated cut.
            renderCut (cut, blockSize, { 1, blockSize / 3, blockSize / 2, blockSize / 2, blockSize - 1 });
        }

        // Guards against a pass in which both rigs stayed silent.
        ASSERT_GT (whole.played.size(), 20u);
        EXPECT_TRUE (whole.played == cut.played) << blockSize;

    }
}

TEST_F (PatternControllers, ACurrentSlotBeyondTheListPlaysTheLastSlotAndCancelsTheQueuedSwitch)
{
    Rig rig (48000.0, 512);
    rig.publish ({ beats (36), beats (38), beats (40) });
    rig.controller.pattern->fired = true; // no switch waits for the first boundary
    // With three slots, 5 becomes the last index, 2, and the queued switch is reset to -1 rather
    // than carried out.
    rig.live().currentSlot = 5;
    rig.live().nextSlot = 1;
    rig.transport.playing = true;

    rig.renderBlock (512);

    EXPECT_EQ (rig.live().currentSlot.get(), 2);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    ASSERT_FALSE (rig.eventsOf (40).empty());
    EXPECT_EQ (rig.eventsOf (40).front().sample, 0);
}

TEST_F (PatternControllers, ACueForASlotBeyondTheListWrapsAround)
{
    Rig rig (48000.0, 512);
    rig.publish ({ beats (36), beats (38), beats (40), beats (42) });
    rig.transport.playing = true;
    rig.renderUntil (30000, 512);

    // With four slots, 7 wraps to 7 - 4 = 3, whose note is 42. The cue is set after the first beat
    // and takes effect at beat 4, where the playing slot ends.
    rig.controller.pattern->slot = 7;
    rig.controller.pattern->fired = false;
    rig.live().nextSlot = 7;
    rig.renderUntil (4 * 24000 + 512, 512);

    EXPECT_EQ (rig.live().currentSlot.get(), 3);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    EXPECT_EQ (rig.eventsOf (42).front().sample, rig.firstSampleAt (4.0));
}

TEST_F (PatternControllers, AStoppedTransportPlaysNothingAndEndsWhatSoundsAtTheFirstSample)
{
    Rig rig (48000.0, 480);
    // The note lasts 2 beats, far longer than one block of 480 samples, so it is still sounding
    // when the transport stops.
    rig.publish ({ Testing::makeSlot (4.0, { { 0.0, 2.0, 36 } }) });
    rig.transport.playing = true;
    rig.renderBlock (480);
    ASSERT_EQ (rig.eventsOf (36).size(), 1u);

    // An armed cue is not acted on while stopped.
    rig.controller.pattern->slot = 0;
    rig.controller.pattern->fired = false;
    rig.transport.playing = false;

    for (int b = 0; b < 500; ++b)
        rig.renderBlock (480);

    // Just the note-on and its note-off remain. The note-off falls on sample 480, the first of the
    // first stopped block, and nothing follows in the other 499.
    const auto events = rig.eventsOf (36);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_FALSE (Rig::isNoteOn (events.back()));
    EXPECT_EQ (events.back().sample, 480);
    EXPECT_FALSE (rig.controller.pattern->fired);
}
