#include "support/TestSupport.h"

#include "ProcessorRig.h"
#include "plugin/Undo.h"

#include <functional>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;

namespace
{
class PadsAcrossLoads : public Testing::Test
{
protected:
    /** One block of 256 samples in which pad `index` is hit at its start; the energy it gave. */
    static double hitBlock (ProcessorRig& rig, int index)
    {
        const auto note = rig.pad (index).params->note->get();
        const auto out = rig.run (256, 256, 2, [note] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        });

        return ProcessorRig::energy (out.audio, 0);
    }
};
} // namespace

// An undo, a redo or a state load that leaves a pad's sample as it was keeps its converted buffer:
// the pad sounds in the very first block after the load (it used to be silent until its sample was
// converted again).
TEST_F (PadsAcrossLoads, APadHitInTheBlockRightAfterALoadSoundsWhenItsSampleStayed)
{
    struct Load
    {
        const char* name;
        std::function<void (ProcessorRig&, Undo::Manager&, const juce::MemoryBlock&)> apply;
    };

    const Load loads[] {
        { "undo", [] (ProcessorRig&, Undo::Manager& undo, const juce::MemoryBlock&) { undo.undo(); } },
        { "redo", [] (ProcessorRig&, Undo::Manager& undo, const juce::MemoryBlock&) { undo.undo(); undo.redo(); } },
        { "state blob", [] (ProcessorRig& rig, Undo::Manager&, const juce::MemoryBlock& blob) { rig.processor->setStateInformation (blob.getData(), (int) blob.getSize()); } },
    };

    for (const auto& load : loads)
    {
        ProcessorRig rig;
        rig.prepare (48000.0, 256);
        rig.giveBurst ({ 0 }, 4000);
        ASSERT_GT (hitBlock (rig, 0), 1.0) << load.name;

        juce::MemoryBlock blob;
        rig.processor->getStateInformation (blob);

        // A step that changes something else.
        Undo::Manager undo (rig.state());
        undo.beginTransaction();
        *rig.pad (1).params->volume = 0.25f;
        undo.markChanged();
        undo.endTransaction ("Volume");

        const auto* buffer = rig.pad (0).layers.front().holder.buffer.get();
        load.apply (rig, undo, blob);
        rig.kit().setPlaybackConfig(); // the kit reaches the audio thread before any conversion is done

        EXPECT_EQ (rig.pad (0).layers.front().holder.buffer.get(), buffer) << load.name << ": the converted buffer stays";
        EXPECT_GT (hitBlock (rig, 0), 1.0) << load.name;
    }
}

// A pad whose sample a load changes plays its previous sample until the new one is converted, and
// then the new one.
TEST_F (PadsAcrossLoads, APadWhoseSampleChangedPlaysItsOldSampleUntilTheNewOneIsReady)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0, 1 }, 4000);

    // Pad 1's sample, four times as long, becomes pad 0's by an undo step.
    rig.giveBurst ({ 1 }, 16000);
    Undo::Manager undo (rig.state());
    undo.beginTransaction();
    rig.pad (0).layers.front().holder.setSource (rig.pad (1).layers.front().holder.source);
    rig.kit().setPlaybackConfig();
    undo.markChanged();
    undo.endTransaction ("Sample");
    ASSERT_TRUE (Testing::pumpUntil ([&] {
        return rig.pad (0).layers.front().holder.buffer->getBuffer()->getNumSamples() == 16000;
    }));

    undo.undo();
    rig.kit().setPlaybackConfig();
    EXPECT_GT (hitBlock (rig, 0), 1.0) << "the 16000-sample sound until the 4000-sample one is converted";

    ASSERT_TRUE (Testing::pumpUntil ([&] {
        return rig.pad (0).layers.front().holder.buffer->getBuffer()->getNumSamples() == 4000;
    }));
    const auto out = rig.run (16000, 256, 2, [note = rig.pad (0).params->note->get()] (int start, juce::MidiBuffer& midi) {
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    });
    EXPECT_GT (std::abs (out.audio.getSample (0, 3000)), 0.01f);
    EXPECT_NEAR (out.audio.getSample (0, 8000), 0.0f, 1.0e-6f) << "the new, shorter sound";
}

// Undo steps refer to a user sample rather than holding a copy of its audio; undoing brings back the
// very sample, while a saved state still holds the audio itself.
TEST_F (PadsAcrossLoads, UndoStepsShareAUserSampleAndASavedStateStillHoldsIt)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 5 * 48000);
    const auto sample = rig.pad (0).layers.front().holder.source;

    Undo::Manager undo (rig.state());

    for (const auto volume : { 0.25f, 0.5f })
    {
        undo.beginTransaction();
        *rig.pad (1).params->volume = volume;
        undo.markChanged();
        undo.endTransaction ("Volume");
    }

    ASSERT_EQ (undo.getHistory().size(), 3u);

    // Five seconds of audio would be about a megabyte of Base64 in each.
    for (const auto& entry : undo.getHistory())
    {
        juce::MemoryOutputStream kept;
        entry.snapshot.writeToStream (kept);
        EXPECT_LT (kept.getDataSize(), (size_t) 400000) << entry.name;
    }

    // Another sample in between, then back to the first step.
    rig.pad (0).layers.front().holder.setSource (rig.pad (1).layers.front().holder.source);
    undo.undo();
    undo.undo();
    EXPECT_EQ (rig.pad (0).layers.front().holder.source, sample);
    EXPECT_EQ (*rig.pad (1).params->volume, 1.0f);

    juce::MemoryBlock blob;
    rig.processor->getStateInformation (blob);
    EXPECT_GT (blob.getSize(), (size_t) 5 * 48000 * 3) << "the audio itself";
}
