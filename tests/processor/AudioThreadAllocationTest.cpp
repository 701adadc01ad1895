/*
 * Runs 2000 blocks of sequencer work as the audio thread does it and expects no heap allocation in
 * them. Each pass may queue a pad hit or a slot switch, then takes the latest snapshot, renders
 * it, maps the notes, drains the hits and sets the channels. What needs memory is set up before
 * the loop.
 */
#include "support/TestSupport.h"

#include "support/AllocationCounter.h"
#include "../sequencer/PlaybackRig.h"
#include "processor/HitQueue.h"
#include "processor/MidiMetaSlot.h"
#include "processor/NoteMapper.h"
#include "sequencer/MidiChannel.h"

using namespace Kelvra;
using namespace Kelvra::Sequencer;

TEST (AudioThreadWork, SequencerNotesSlotSwitchesNoteMappingPadHitsAndChannelsNeverAllocate)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    constexpr int blockSize = 256;
    Testing::PlaybackRig<Audio::Plugins::Taktiva::MidiMetaSlot> rig (48000.0, blockSize);
    rig.publish ({ Testing::makeSlot (4.0, { { 0.0, 0.25, 36 }, { 0.5, 0.25, 37 }, { 1.0, 1.5, 38 }, { 3.5, 0.25, 39 } }),
                   Testing::makeSlot (2.0, { { 0.0, 0.5, 40 }, { 0.25, 0.5, 41 }, { 1.5, 0.5, 36 } }) });
    rig.live().quantize = 1.0;
    rig.transport.playing = true;

    Midi::NoteMapper::State mapping;
    mapping[37].type = 1;
    Midi::NoteMapper::Tracker tracker;
    Audio::Plugins::Taktiva::HitQueue hits;
    MidiChannelMapper channels;
    juce::MidiBuffer side;
    // Reserved here so that the note added in the loop does not grow the buffer while allocations
    // are counted.
    side.ensureSize (1024);

    int allocations = 0, notes = 0;

    for (int block = 0; block < 2000; ++block)
    {
        if (block % 50 == 10)
            hits.addNoteOn (38, 0.8f);
        if (block % 70 == 20)
            rig.live().queueSlot (block % 3);

        // Counting starts after the hits and slot switches are queued, so only the block's
        // processing is measured.
        Testing::AllocationCounter counter;

        rig.transport.process (nullptr, rig.position, blockSize);
        auto& snapshot = rig.ring.acquireLatest();
        RenderContext ctx { { rig.position.jumped, rig.position, 0, blockSize }, rig.controller, snapshot };

        side.clear();
        if (block % 90 == 45)
            side.addEvent (juce::MidiMessage (0x90, 61, 100), 100);

        renderSequencerBlock (ctx, side);
        auto& out = rig.controller.out;
        Midi::NoteMapper::process (tracker, out, mapping);
        hits.drainInto (out);
        // Alternates every 300 blocks between 0 and a channel: blocks 0 to 299 pass 0, 300 to 599
        // pass 1, 900 to 1199 pass 2.
        channels.applyMidiChannel (out, (block / 300) % 2 == 0 ? 0 : 1 + (block / 600) % 16);
        notes += out.getNumEvents();

        allocations += counter.getCount();
    }

    // Without notes a count of zero allocations would prove little.
    EXPECT_GT (notes, 100);
    EXPECT_EQ (allocations, 0);
}
