/*
 * Checks how the sequencer moves from one pattern slot to another while blocks of audio are being
 * rendered. Each test publishes a slot list to a rig, starts or leaves stopped its transport,
 * sends a request as a MIDI note or through queueSlot, and renders up to a chosen sample. A
 * request made during playback is held in nextSlot until the boundary and then moves to
 * currentSlot, with -1 meaning that nothing waits. The tests then compare these two indexes and
 * the recorded note events with positions counted in quarter notes at 120 BPM.
 */
#include "support/TestSupport.h"

#include "../sequencer/PlaybackRig.h"
#include "processor/MidiMetaSlot.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Sequencer;
using Kelvra::Audio::Plugins::Taktiva::MidiMetaSlot;
using Rig = Testing::PlaybackRig<MidiMetaSlot>;

namespace
{
// Slot 0: two bars of note 36 on every beat, the fourth one held across the bar line.
// Slot 1: one bar of notes 40, 41, 42 and 43 on its four beats, so where it starts playing shows.
PlaybackSlot oldSlot() { return Testing::makeSlot (8.0, { { 0.0, 0.5, 36 }, { 1.0, 0.5, 36 }, { 2.0, 0.5, 36 }, { 3.0, 2.0, 36 }, { 5.0, 0.5, 36 } }); }
PlaybackSlot newSlot() { return Testing::makeSlot (4.0, { { 0.0, 0.5, 40 }, { 1.0, 0.5, 41 }, { 2.0, 0.5, 42 }, { 3.0, 0.5, 43 } }); }

// The channel counts from 1 but the status byte's low four bits count from 0, so channel 10 gives
// 0x99. Channel must stay within 1 to 16.
juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage (0x90 | (channel - 1), note, velocity);
}

// Adds nothing to the base fixture: each test builds its own rig or slot object, so no playback
// state passes from one test to the next.
class LiveSlotSwitching : public Testing::Test
{
};
} // namespace

TEST_F (LiveSlotSwitching, ASwitchArmedMidBarLandsOnTheBoundarySampleAndEndsTheOldSlotsNotesThere)
{
    struct Case
    {
        // Both are in quarter notes: the grid asked for, and the first grid line after the request
        // at 2.5.
        double quantize, boundary;
    };

    // A grid that is not a positive number (0 from unreadable text in a file) switches on bars.
    for (const auto grid : { Case { 4.0, 4.0 }, Case { 1.0, 3.0 }, Case { 0.0, 4.0 } })
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto blockSize : { 1, 64, 511, 4096 })
            {
                SCOPED_TRACE (juce::String (grid.quantize) + " / " + juce::String (rate) + " Hz / " + juce::String (blockSize));
                Rig rig (rate, blockSize);
                rig.publish ({ oldSlot(), newSlot() });
                rig.live().quantize = grid.quantize;
                rig.transport.playing = true;

                // 22050 samples at 44100 Hz, 24000 at 48000 Hz.
                const auto samplesPerQuarter = rate * 60.0 / 120.0;
                const auto armed = (int64_t) std::llround (2.5 * samplesPerQuarter);
                // Rendering goes one sample past the request so that the block holding it is
                // processed. The nearest boundary is half a quarter further on, at least 11025
                // samples, which exceeds the largest block of 4096, so the switch cannot have
                // happened yet.
                rig.renderUntil (armed + 1, blockSize, 61, armed);

                EXPECT_EQ (rig.live().nextSlot.get(), 1);
                EXPECT_EQ (rig.live().currentSlot.get(), 0);

                rig.renderUntil ((int64_t) (6.5 * samplesPerQuarter), blockSize);

                // The rig's own sample for the boundary serves the exact comparisons below. The
                // value computed from the tempo may round differently, hence the tolerance of one
                // sample.
                const auto boundary = rig.firstSampleAt (grid.boundary);
                ASSERT_GT (boundary, armed);
                EXPECT_NEAR ((double) boundary, grid.boundary * samplesPerQuarter, 1.0);
                EXPECT_EQ (rig.live().currentSlot.get(), 1);
                EXPECT_EQ (rig.live().nextSlot.get(), -1);
                EXPECT_TRUE (rig.controller.pattern->fired);

                // The old slot: nothing starts from the boundary on, and what sounds ends on it.
                const auto old = rig.eventsOf (36);
                ASSERT_FALSE (old.empty());
                for (const auto& e : old)
                    EXPECT_TRUE (Rig::isNoteOn (e) ? e.sample < boundary : e.sample <= boundary) << e.sample;

                const auto& last = old.back();
                EXPECT_FALSE (Rig::isNoteOn (last));
                // With a boundary at 3.0 the held note never starts and the note from beat 2 has
                // already ended at 2.5, so only the bar line has a note to cut.
                if (grid.boundary == 4.0)
                {
                    EXPECT_EQ (last.sample, boundary); // the held note is cut at the bar line
                }

                // The new slot plays from its own beginning, on the boundary sample (on beats,
                // the song's position there is the slot's last beat), then its second beat.
                const auto fresh = rig.eventsOf (40);
                // A note-on and its note-off half a quarter later both fit before the end at 6.5.
                ASSERT_GE (fresh.size(), 2u);
                EXPECT_TRUE (Rig::isNoteOn (fresh.front()));
                EXPECT_EQ (fresh.front().sample, boundary);
                const auto fourth = rig.eventsOf (43);
                // Following the song position at 3.0 would strike 43 on the boundary itself.
                // Starting from the slot's beginning puts it at 3.0 + 3.0 = 6.0, or at 7.0 after a
                // bar-line switch, which is past the rendered range and leaves the list empty.
                EXPECT_TRUE (fourth.empty() || fourth.front().sample > boundary);
                const auto second = rig.eventsOf (41);
                ASSERT_FALSE (second.empty());
                EXPECT_NEAR ((double) second.front().sample, (double) boundary + samplesPerQuarter, 1.0);
            }
}

TEST_F (LiveSlotSwitching, OnlyTheLastRequestBeforeTheBoundaryTakesEffect)
{
    Rig rig (48000.0, 512);
    rig.publish ({ oldSlot(), newSlot(), oldSlot(), newSlot() });
    rig.transport.playing = true;

    // Note 61 asks for slot 1 at quarter 0.5 and note 63 for slot 3 at 1.25. Both come before the
    // bar line at sample 96000, so the second must replace the first.
    rig.renderUntil (24000, 512, 61, 12000);
    rig.renderUntil (48000, 512, 63, 30000);
    EXPECT_EQ (rig.live().nextSlot.get(), 3);

    rig.renderUntil (4 * 24000 + 1000, 512);
    EXPECT_EQ (rig.live().currentSlot.get(), 3);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
}

TEST_F (LiveSlotSwitching, WhileStoppedARequestSwitchesAtOnceModuloTheSlotCount)
{
    Rig rig (48000.0, 256);
    rig.publish ({ oldSlot(), newSlot(), oldSlot(), newSlot() });

    // Note 66 asks for slot 66 - 60 = 6, and 6 modulo 4 slots is 2. The pattern parameter checked
    // below keeps the unreduced 6.
    rig.renderBlock (256, { { 66, 10 } });

    EXPECT_EQ (rig.live().currentSlot.get(), 2);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    EXPECT_EQ (rig.controller.pattern->slot, 6);
    EXPECT_TRUE (rig.controller.pattern->fired);
    EXPECT_TRUE (rig.played.empty()); // a stopped transport plays nothing
}

TEST_F (LiveSlotSwitching, WithoutSlotsRequestsChangeNothingAndNothingDividesByZero)
{
    Rig rig (48000.0, 256);
    rig.publish ({}); // a state whose pattern list was empty
    // A value other than 0, so that a reset of the index would show as well as a switch.
    rig.live().currentSlot = 1;

    rig.renderBlock (256, { { 62, 0 } });
    EXPECT_EQ (rig.live().currentSlot.get(), 1);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);

    // The first request was made while stopped; this one has to get past the bar line at 96000
    // too, where an armed switch would be carried out.
    rig.transport.playing = true;
    rig.renderUntil (5 * 24000, 256, 63, 1000);
    EXPECT_EQ (rig.live().currentSlot.get(), 1);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    EXPECT_TRUE (rig.played.empty());
}

TEST_F (LiveSlotSwitching, NotesStillSoundingEndWhenTheSlotListBecomesEmpty)
{
    Rig rig (48000.0, 480);
    rig.publish ({ Testing::makeSlot (4.0, { { 0.0, 3.0, 36 } }) });
    rig.transport.playing = true;
    // Ten blocks end at sample 4800, well inside a note that lasts three quarters or 72000
    // samples, so only its note-on has been recorded.
    rig.renderUntil (4800, 480);
    ASSERT_EQ (rig.eventsOf (36).size(), 1u);

    rig.publish ({});
    rig.renderBlock (480);

    const auto events = rig.eventsOf (36);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_FALSE (Rig::isNoteOn (events.back()));
    // The note-off falls on the first sample of the block that sees the empty list, not at the
    // note's own end.
    EXPECT_EQ (events.back().sample, 4800);
}

TEST_F (LiveSlotSwitching, SelectionsQueuedByTheInterfaceArriveAtTheStartOfTheNextBlock)
{
    Rig rig (48000.0, 512);
    rig.publish ({ oldSlot(), newSlot(), oldSlot() });

    rig.live().queueSlot (2);
    // Queueing alone changes no slot: the message stays in the queue until a block is rendered.
    EXPECT_EQ (rig.live().messages.getNumQueued(), 1);
    rig.renderBlock (512);
    EXPECT_EQ (rig.live().currentSlot.get(), 2);
    EXPECT_EQ (rig.live().messages.getNumQueued(), 0);

    // While playing a queued selection waits for the boundary like a MIDI note.
    rig.transport.playing = true;
    rig.renderUntil (30000, 512);
    rig.live().queueSlot (1);
    rig.renderBlock (512);
    EXPECT_EQ (rig.live().nextSlot.get(), 1);
    rig.renderUntil (4 * 24000 + 2048, 512);
    EXPECT_EQ (rig.live().currentSlot.get(), 1);
    // Only slot 1 contains note 40, so its first event marks the exact sample of the switch.
    EXPECT_EQ (rig.eventsOf (40).front().sample, rig.firstSampleAt (4.0));
}

TEST_F (LiveSlotSwitching, AListWherePatternsMovedKeepsThePlayingAndTheArmedPatternAtTheirNewPlaces)
{
    // Patterns A, B, C and D play notes 36, 38, 40 and 42 on every beat of their one bar.
    const auto pattern = [] (std::uint32_t identity, int note) {
        auto slot = Testing::makeSlot (4.0, { { 0.0, 0.5, note }, { 1.0, 0.5, note }, { 2.0, 0.5, note }, { 3.0, 0.5, note } });
        // The identity, not the index, is what lets a pattern be found again after the list has
        // changed.
        slot.identity = identity;
        return slot;
    };
    const auto a = pattern (11, 36), b = pattern (12, 38), c = pattern (13, 40), d = pattern (14, 42);

    for (const auto blockSize : { 64, 512 })
    {
        SCOPED_TRACE (blockSize);
        Rig rig (48000.0, blockSize);
        rig.publish ({ a, b, c, d });
        // The transport is still stopped, so C becomes current within one block.
        rig.live().queueSlot (2);
        rig.renderBlock (blockSize);
        ASSERT_EQ (rig.live().currentSlot.get(), 2);

        // C plays, D waits for the bar line; then A is deleted.
        rig.transport.playing = true;
        rig.renderUntil (30000, blockSize, 63, 20000);
        ASSERT_EQ (rig.live().nextSlot.get(), 3);
        // Removing A shifts the others down by one: C goes from 2 to 1 and D from 3 to 2. Keeping
        // the old indexes would make D play at once and leave the armed index outside the list.
        rig.publish ({ b, c, d });
        rig.renderBlock (blockSize);
        EXPECT_EQ (rig.live().currentSlot.get(), 1) << "C plays on from its new place at once";
        EXPECT_EQ (rig.live().nextSlot.get(), 2) << "D still waits, at its new place";

        rig.renderUntil (4 * 24000 + 4096, blockSize);
        EXPECT_EQ (rig.live().currentSlot.get(), 2);
        EXPECT_TRUE (rig.eventsOf (38).empty()) << "B never plays";
        ASSERT_FALSE (rig.eventsOf (42).empty());
        EXPECT_EQ (rig.eventsOf (42).front().sample, rig.firstSampleAt (4.0)) << "D takes over on the bar line";

        const auto before = rig.eventsOf (42).size();
        // The insert moves D from 2 to 3, while index 2 now belongs to C. Rendering past sample
        // 120000 takes in D's second beat, so its event count has to grow.
        rig.publish ({ pattern (15, 44), b, c, d });
        rig.renderUntil (4 * 24000 + 24000 + 4096, blockSize);
        EXPECT_EQ (rig.live().currentSlot.get(), 3) << "an insert before it moves D one place on";
        EXPECT_GT (rig.eventsOf (42).size(), before);
        EXPECT_TRUE (rig.eventsOf (44).empty());
    }
}

TEST_F (LiveSlotSwitching, AJumpOfTheTransportCancelsTheQueuedSwitch)
{
    Rig rig (48000.0, 512);
    rig.publish ({ oldSlot(), newSlot() });
    rig.transport.playing = true;
    rig.renderUntil (60000, 512, 61, 50000);
    ASSERT_EQ (rig.live().nextSlot.get(), 1);

    // Space puts the transport back to 0 while it plays on.
    rig.transport.rewind();
    // Queued before the block that notices the jump, so both the armed switch and the message
    // still in the queue have to be dropped.
    rig.live().queueSlot (1);
    rig.renderBlock (512);

    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    EXPECT_EQ (rig.live().messages.getNumQueued(), 0);

    // Far enough to pass the next bar line after the jump, where a surviving request would switch.
    rig.renderUntil (60000 + 5 * 24000, 512);
    EXPECT_EQ (rig.live().currentSlot.get(), 0);
    EXPECT_TRUE (rig.eventsOf (40).empty());
}

TEST_F (LiveSlotSwitching, WhileTheSequencerIsOffNothingPlaysAndQueuedSelectionsWait)
{
    Rig rig (48000.0, 512);
    rig.publish ({ oldSlot(), newSlot(), oldSlot() });
    rig.live().enable = false;
    rig.transport.playing = true;
    rig.live().queueSlot (1);

    // Five quarters pass a bar line while the sequencer is off. The MIDI request must be ignored,
    // whereas the queued message has to remain unread.
    rig.renderUntil (5 * 24000, 512, 62, 100);

    EXPECT_TRUE (rig.played.empty());
    EXPECT_EQ (rig.live().currentSlot.get(), 0);
    EXPECT_EQ (rig.live().nextSlot.get(), -1);
    EXPECT_EQ (rig.live().messages.getNumQueued(), 1);
}

TEST_F (LiveSlotSwitching, OnlyNoteOnsOfNoteSixtyAndAboveWithAVelocitySelectASlot)
{
    MidiMetaSlot meta;

    EXPECT_FALSE (meta.accepts (noteOn (1, 59, 100)));
    // A note-on with velocity 0 counts as a note-off in MIDI.
    EXPECT_FALSE (meta.accepts (noteOn (1, 64, 0)));
    EXPECT_FALSE (meta.accepts (juce::MidiMessage::noteOff (1, 64, (juce::uint8) 64)));
    // The controller number lies in the range of the selecting notes, so the kind of message has
    // to be checked as well as its first data byte.
    EXPECT_FALSE (meta.accepts (juce::MidiMessage::controllerEvent (1, 64, 100)));
    EXPECT_TRUE (meta.accepts (noteOn (10, 60, 1)));
    EXPECT_TRUE (meta.accepts (noteOn (16, 127, 127)));
}
