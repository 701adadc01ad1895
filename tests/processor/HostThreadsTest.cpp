#include "support/TestSupport.h"

#include "ProcessorRig.h"

#include "plugin/StateBlob.h"

#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;

namespace
{
/** Energy of one block of `blockSize` samples in which pad `index` is hit at its start. */
double hitBlock (ProcessorRig& rig, int index, int blockSize)
{
    const auto note = rig.pad (index).params->note->get();
    const auto out = rig.run (blockSize, blockSize, 2, [note] (int start, juce::MidiBuffer& midi) {
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    });

    return ProcessorRig::energy (out.audio, 0);
}

juce::MemoryBlock stateFromAnotherThread (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    std::thread host ([&] { processor.getStateInformation (blob); });
    host.join();
    return blob;
}

nlohmann::json documentOf (const juce::MemoryBlock& blob)
{
    return Audio::Plugin::StateBlob::read (blob.getData(), (int) blob.getSize());
}
} // namespace

// A host may prepare the plug-in and ask for its state from a thread of its own while its interface
// thread (the message thread) waits for that thread. Neither call waits for the message thread: the
// host gets the state with its user sample in full, and the prepared plug-in plays at once and,
// once the message thread has converted the pads' samples, at the new rate.
TEST (HostThreads, PreparingAndSavingFromAHostThreadNeverWaitForTheMessageThread)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 4000);
    *rig.pad (3).params->volume = 0.25f;

    // What the message thread itself answers; a host thread's answer catches up with the edits.
    juce::MemoryBlock expected;
    rig.processor->getStateInformation (expected);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return stateFromAnotherThread (*rig.processor) == expected; }));

    juce::MemoryBlock fromHost;
    juce::WaitableEvent hostDone;
    std::thread host ([&] {
        rig.processor->setRateAndBufferSizeDetails (44100.0, 512);
        rig.processor->prepareToPlay (44100.0, 512);
        rig.processor->getStateInformation (fromHost);
        hostDone.signal();
    });

    // The message thread waits for the host thread without handling any message meanwhile.
    const auto finished = hostDone.wait (10000);
    EXPECT_TRUE (finished) << "the host thread waited for the message thread";

    if (! finished)
        Testing::pumpUntil ([&] { return hostDone.wait (0); }, 60000);

    host.join();
    EXPECT_EQ (fromHost, expected);

    rig.rate = 44100.0;
    EXPECT_GT (hitBlock (rig, 0, 512), 1.0) << "the pads play before their samples are converted";

    auto& holder = rig.pad (0).layers.front().holder;
    ASSERT_TRUE (Testing::pumpUntil ([&] {
        auto* threaded = dynamic_cast<Audio::Sampler::ThreadedBuffer*> (holder.buffer.get());
        return rig.processor->sampler.areImpulseResponsesReady() && holder.sampleRate == 44100.0
               && threaded != nullptr && threaded->getFinishedJobs() > 0;
    }));
    rig.kit().setPlaybackConfig();
    rig.run (8192, 512);
    EXPECT_GT (hitBlock (rig, 0, 512), 1.0);
}

// A host may ask for the state on its own thread the moment it has created the plug-in, before the
// message thread has handled anything. It gets what the message thread itself would save: the
// loaded kit with each pad's "Note" in step with the kit's mapping, not the defaults the pads had
// before the kit was loaded.
TEST (HostThreads, AHostThreadAskingRightAfterCreationGetsWhatTheMessageThreadWouldSave)
{
    ProcessorRig::Processor processor;
    const auto fromHost = documentOf (stateFromAnotherThread (processor));

    juce::MemoryBlock ownBlob;
    processor.getStateInformation (ownBlob);
    const auto own = documentOf (ownBlob);

    ASSERT_TRUE (own.is_object());
    EXPECT_TRUE (fromHost == own) << "what the host thread got differs: " << nlohmann::json::diff (own, fromHost).dump();

    // Each pad's host-visible "Note" (published in pad order) is the note the loaded kit maps it to.
    const auto& mapping = processor.state.kit.content.mapping;
    int pad = 0;

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID();

        if (! id.endsWith ("-Note"))
            continue;

        const auto saved = fromHost["FlatParams"].value (id.toStdString(), -1.0);
        EXPECT_EQ (juce::roundToInt (saved * 127.0), mapping[(size_t) (Midi::NoteMapper::firstPadNote + pad)].number.get()) << id;
        ++pad;
    }

    EXPECT_EQ (pad, ProcessorRig::Processor::numPads);
}

// The state kept for host threads follows edits no one is told of: a plain member, a parameter set
// without notifying anyone, a value another thread stores, a pad's sample replaced by another.
// Each edit changes what the message thread saves, and a host thread's answer catches up with it
// (its checks of the state's fingerprint find the change).
TEST (HostThreads, AnEditNoOneIsToldOfStillReachesAHostThreadsAnswer)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 400);

    const std::vector<std::pair<const char*, std::function<void()>>> edits {
        { "a pattern's name", [&] { rig.state().sequencer.patterns.patterns.front()->name = "Quiet"; } },
        { "a parameter set quietly", [&] { static_cast<juce::AudioProcessorParameter&> (*rig.pad (2).params->volume).setValue (0.3f); } },
        { "a value stored on another thread", [&] { std::thread other ([&] { rig.state().params.channel = 7; }); other.join(); } },
        { "a pad's sample", [&] { rig.giveBurst ({ 0 }, 800); } },
    };

    for (const auto& [what, edit] : edits)
    {
        juce::MemoryBlock before;
        rig.processor->getStateInformation (before);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return stateFromAnotherThread (*rig.processor) == before; })) << what;

        edit();

        juce::MemoryBlock after;
        rig.processor->getStateInformation (after);
        ASSERT_NE (after, before) << what << " is not saved at all";
        // With no editor open the checks come further apart while nothing changes.
        const auto longest = ProcessorRig::Processor::quietCheckedStateTicks * Events::SharedTimer::periodMs;
        EXPECT_TRUE (Testing::pumpUntil ([&] { return stateFromAnotherThread (*rig.processor) == after; }, 3 * longest)) << what;
    }
}

// Left alone, the processor saves the state kept for host threads no more: its checks find the
// state as it was kept.
TEST (HostThreads, AProcessorLeftAloneDoesNotSaveItsKeptStateAgain)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 400);
    Testing::pumpTicks (2 * ProcessorRig::Processor::editedStateTicks);

    const auto saves = rig.processor->getNumKeptStateSaves();
    Testing::pumpTicks (3 * ProcessorRig::Processor::checkedStateTicks);
    EXPECT_EQ (rig.processor->getNumKeptStateSaves(), saves);
}

// With no editor open the shared timer rests, ticking every 200 ms; a host parameter set on a host
// thread still reaches the state kept for host threads at the timer's next tick.
TEST (HostThreads, AHostParameterSetWhileTheTimerRestsReachesTheKeptStateAtItsNextTick)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    auto& timer = Singleton::get<Events::SharedTimer>();
    int ticks = 0;
    Events::Listener counter (timer, CallbackFunc { [&ticks] { ++ticks; } }, false);

    rig.run (48000, 256);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return timer.isResting(); }, 60000));

    auto& volume = static_cast<juce::AudioProcessorParameter&> (*rig.pad (2).params->volume);
    ticks = 0;
    std::thread host ([&] { volume.setValueNotifyingHost (0.3f); });
    host.join();
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ticks >= 1; }));

    juce::MemoryBlock own;
    rig.processor->getStateInformation (own);
    EXPECT_TRUE (stateFromAnotherThread (*rig.processor) == own);
}
