/*
 * Checks the standalone program's holder by acting as its surroundings: the tests hand it audio
 * blocks and MIDI messages, replace its settings and restart its device, then look at the samples,
 * the settings file and the processor. A test first calls makeHolder, which opens the fake device;
 * after that a block runs only when the test asks for one, so what lies between two blocks is
 * under its control. The pass-through processor serves where exact samples or received messages
 * matter, the product's own where its channels, patterns or parameters do. The MIDI queue, the
 * MIDI device list and the lock on the settings file are also tested directly, without a holder.
 */
#include "StandaloneRig.h"

#include "foundation/TreeReflector.h"
#include "processor/Processor.h"
#include "support/AllocationCounter.h"
#include "support/HeldKeys.h"

#include <future>
#include <thread>

using namespace Kelvra;
using Kelvra::Testing::HolderTest;
using Product = Kelvra::Audio::Plugins::Taktiva::Processor;

namespace
{
// Uses the absolute value, so a negative swing counts as sound; no channels or empty ones give 0.
float peak (const std::vector<std::vector<float>>& channels)
{
    auto result = 0.0f;

    for (const auto& c : channels)
        for (auto s : c)
            result = std::max (result, std::abs (s));

    return result;
}

juce::MidiMessage stampedNow (juce::MidiMessage message)
{
    // The counter is in milliseconds and MIDI time stamps are in seconds, hence the factor: 2500
    // ms becomes 2.5.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    return message;
}

/** One block straight into the holder, as the device thread delivers it: two inputs at `level`,
    two outputs that start at 0.25. */
float runHolderBlock (Standalone::PluginHolder& holder, float level)
{
    // Goes round FakeDevice::runBlock because that device knows its callback only after
    // audioDeviceAboutToStart has returned, so a block run through it during preparation would
    // reach nobody. With outputs starting at 0.25, a result of 0 proves that the holder cleared
    // them, while 0.25 would mean they were left alone.
    std::vector<float> in (512, level), out1 (512, 0.25f), out2 (512, 0.25f);
    const float* ins[] = { in.data(), in.data() };
    float* outs[] = { out1.data(), out2.data() };
    holder.audioDeviceIOCallbackWithContext (ins, 2, outs, 2, 512, {});
    return peak ({ out1, out2 });
}

using StandaloneHolder = HolderTest;
} // namespace

TEST_F (StandaloneHolder, MutesTheDeviceInputUnlessToldNotToAndSilencesASuspendedProcessor)
{
    auto& holder = makeHolder (true);
    auto& device = getDevice();
    ASSERT_EQ (device.getActiveInputChannels().countNumberOfSetBits(), 2);
    EXPECT_TRUE (holder.getMuteInputFlag().potentialFeedbackLoop);

    // Absent from the settings: muted.
    EXPECT_TRUE (holder.getMuteInputFlag().muteInput.load());
    // The input is 0.5 and the outputs start at 0.25, so 0 excludes both a leaking input and an
    // untouched output.
    EXPECT_EQ (peak (device.runBlock (0.5f)), 0.0f);

    // The flag is changed on the running holder and has to take effect in the very next block,
    // without a restart of the device.
    holder.getMuteInputFlag().muteInput = false;
    const auto unmuted = device.runBlock (0.5f);
    ASSERT_EQ (unmuted.size(), 2u);
    EXPECT_EQ (unmuted[0].front(), 0.5f);
    EXPECT_EQ (unmuted[1].back(), 0.5f);

    holder.getProcessor().suspendProcessing (true);
    // Silence alone would not show that the processor was skipped, so its block count is compared
    // as well.
    const auto blocksBefore = getPassThrough().blocks;
    EXPECT_EQ (peak (device.runBlock (0.5f)), 0.0f);
    EXPECT_EQ (getPassThrough().blocks, blocksBefore) << "a suspended processor is not called";
}

TEST_F (StandaloneHolder, TheProductRunsWithoutInputsAndEveryOutputIsWrittenOrCleared)
{
    auto& holder = makeHolder (false);
    // The fake device offers two inputs, but the product asks for none. None may then be opened,
    // and without an input there is no feedback loop to warn about.
    const auto [inputs, outputs] = holder.getChannelConfiguration();
    EXPECT_EQ (inputs, 0);
    EXPECT_EQ (outputs, 2);
    EXPECT_FALSE (holder.getMuteInputFlag().potentialFeedbackLoop);
    EXPECT_EQ (getDevice().getActiveInputChannels().countNumberOfSetBits(), 0);
    EXPECT_TRUE (holder.getPlayer().isPrepared());

    // The fake device fills its outputs with 0.25 before the callback: a stopped program is silent.
    EXPECT_EQ (peak (getDevice().runBlock()), 0.0f);
}

TEST_F (StandaloneHolder, MidiThatArrivesBetweenBlocksIsPlayedInTheNextBlock)
{
    makeHolder (true);
    auto& device = getDevice();
    auto& processor = getPassThrough();
    // One block runs first, so the messages below fall between two blocks and not before the
    // first.
    device.runBlock();

    ownedHolder->getPlayer().handleIncomingMidiMessage (nullptr, stampedNow (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100)));
    ownedHolder->getPlayer().handleIncomingMidiMessage (nullptr, stampedNow (juce::MidiMessage::noteOff (1, 40)));
    // Too long for the device thread's ring: system exclusive is not taken.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5 };
    ownedHolder->getPlayer().handleIncomingMidiMessage (nullptr, juce::MidiMessage::createSysExMessage (sysex, 5));
    device.runBlock();

    // Three messages went in; a size of 2 shows that the system exclusive one was dropped without
    // taking the notes with it.
    ASSERT_EQ (processor.received.size(), 2u);
    // The processor raises its count after recording a block's messages, so the latest block has
    // the index blocks - 1.
    EXPECT_EQ (processor.received[0].block, processor.blocks - 1);
    EXPECT_TRUE (processor.received[0].message.isNoteOn());
    EXPECT_TRUE (processor.received[1].message.isNoteOff());
}

TEST (StandaloneMidiQueue, SpreadsMessagesOverTheBlockByArrivalTime)
{
    Standalone::MidiInputQueue queue;
    // Sets the time, in milliseconds, at which the first block's span begins. The takeBlock call
    // below ends that span at 1010, so 10 ms are spread over 100 samples, or 10 samples per
    // millisecond.
    queue.reset (1000.0);

    // Pushed out of time order on purpose. 1002.5 gives (1002.5 - 1000) * 10 = 25 and 1007.5 gives
    // 75; 1012 would give 120 and is held at 99, the last sample, and 990 would give -100 and is
    // held at 0.
    for (const auto ms : { 1000.0, 1002.5, 1007.5, 1012.0, 990.0 })
    {
        auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
        message.setTimeStamp (ms * 0.001);
        queue.push (message);
    }

    juce::MidiBuffer block;
    queue.takeBlock (block, 100, 1010.0);

    std::vector<int> positions;

    for (const auto metadata : block)
        positions.push_back (metadata.samplePosition);

    // Arrivals after the block's start or before the previous one are clamped into the block.
    EXPECT_EQ (positions, (std::vector<int> { 0, 0, 25, 75, 99 }));

    // The same buffer is passed again while it still holds five messages. It has to come back
    // empty, so takeBlock neither keeps old contents nor delivers a message twice.
    queue.takeBlock (block, 100, 1020.0);
    EXPECT_TRUE (block.isEmpty());
}

TEST_F (StandaloneHolder, Note62SelectsTheThirdPatternWhileStopped)
{
    auto& holder = makeHolder (false);
    auto& product = dynamic_cast<Product&> (holder.getProcessor());
    auto& live = *product.state.sequencer.slots.live;
    // The expected slot has index 2, which exists only with three slots or more.
    ASSERT_GE (product.state.sequencer.slots.slots.size(), 3u);
    ASSERT_FALSE (product.state.sequencer.transport.playing.get());
    // A block without MIDI comes first, to show that slot 0 is current until the note arrives and
    // that the change below is the note's doing.
    getDevice().runBlock();
    ASSERT_EQ (live.currentSlot.get(), 0);

    holder.getPlayer().handleIncomingMidiMessage (nullptr, stampedNow (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100)));
    getDevice().runBlock();

    EXPECT_EQ (live.currentSlot.get(), 2);
}

TEST_F (StandaloneHolder, ABlockThatMeetsADeviceStartIsSilentInsteadOfWaiting)
{
    makeHolder (true);
    // With the input muted, silence would prove nothing; unmuted, a block that got through would
    // peak at 0.5.
    ownedHolder->getMuteInputFlag().muteInput = false;

    std::future<float> blockDuringPrepare;
    // Runs inside prepareToPlay, on the thread that restarts the device. If the callback waited
    // for something held during preparation, it could not finish before this function returns; the
    // time limit of five seconds turns that into a failed test instead of a hang.
    getPassThrough().onPrepare = [&]
    {
        // The device thread calls in while the message thread prepares the processor.
        blockDuringPrepare = std::async (std::launch::async, [&] { return runHolderBlock (*ownedHolder, 0.5f); });
        ASSERT_EQ (blockDuringPrepare.wait_for (std::chrono::seconds (5)), std::future_status::ready) << "the device thread waited";
    };

    // Closing and reopening makes the manager start a device again, which prepares the processor a
    // second time, now with the hook in place.
    ownedHolder->getDeviceManager().closeAudioDevice();
    ownedHolder->getDeviceManager().restartLastAudioDevice();

    // An invalid future means that the restart never reached prepareToPlay, and get() must not be
    // called on one.
    ASSERT_TRUE (blockDuringPrepare.valid());
    EXPECT_EQ (blockDuringPrepare.get(), 0.0f);
    // The hook refers to a local of this test, while the processor lives on in the fixture, so it
    // is removed before that local goes.
    getPassThrough().onPrepare = nullptr;
    // The silence was temporary: once the device has started, the same block passes its input
    // through.
    EXPECT_EQ (runHolderBlock (*ownedHolder, 0.5f), 0.5f);
}

TEST_F (StandaloneHolder, StoresItsSettingsAndTheNextStartRestoresThem)
{
    float initial = 0.0f;
    {
        auto& holder = makeHolder (false);
        holder.getMuteInputFlag().muteInput = false;
        initial = holder.getProcessor().getParameters()[0]->getValue();
        auto setup = holder.getDeviceManager().getAudioDeviceSetup();
        setup.bufferSize = 256;
        // The second argument marks the set-up as the user's choice; AudioDeviceManager describes
        // only such a set-up in its state. An empty string is its answer for success.
        ASSERT_EQ (holder.getDeviceManager().setAudioDeviceSetup (setup, true), "");
        // If the parameter already started near 0.25, the restored value could not be told from
        // the default.
        ASSERT_GT (std::abs (initial - 0.25f), 0.01f);
        holder.getProcessor().getParameters()[0]->setValueNotifyingHost (0.25f);
        holder.savePluginState();
        // Destroys the holder, so the reference above is dead from here on; the braces end its
        // scope at the same point.
        quit();
    }

    const auto file = Standalone::getSettingsOptions().getDefaultFile();
    EXPECT_EQ (file, getHome().getChildFile (".Taktiva/Taktiva.settings"));
    // Parsed straight from disk, so the check covers what was really written and not what a
    // settings object has in memory.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);

    juce::StringArray keys;

    for (auto* value : xml->getChildIterator())
        keys.add (value->getStringAttribute ("name"));

    // Sorted so that the comparison does not depend on the order of the entries in the file.
    keys.sort (false);
    EXPECT_EQ (keys.joinIntoString (","), "audioSetup,filterstate,midiDevices,shouldMuteInput");

    reopenSettings();
    const auto audioSetup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (audioSetup, nullptr);
    EXPECT_EQ (audioSetup->getTagName(), "DEVICESETUP");
    EXPECT_EQ (audioSetup->getStringAttribute ("deviceType"), "Fake");
    const auto midiDevices = settings->getXmlValue ("midiDevices");
    ASSERT_NE (midiDevices, nullptr);
    EXPECT_EQ (midiDevices->getTagName(), "Tree");
    // The fallback is true, so false can only come from the stored value.
    EXPECT_FALSE (settings->getBoolValue ("shouldMuteInput", true));

    auto& holder = makeHolder (false);
    // The fake device's default is 512, so 256 must have come from the stored set-up.
    EXPECT_EQ (getDevice().getCurrentBufferSizeSamples(), 256);
    EXPECT_FALSE (holder.getMuteInputFlag().muteInput.load());
    EXPECT_NEAR (holder.getProcessor().getParameters()[0]->getValue(), 0.25f, 0.001f);

    // The default state is this start's own, taken before the stored one was applied.
    holder.reloadPluginState();
    EXPECT_NEAR (holder.getProcessor().getParameters()[0]->getValue(), initial, 0.001f);
}

TEST_F (StandaloneHolder, WithoutAChosenDeviceTheDefaultOneOpensAndNoSetUpIsStored)
{
    makeHolder (true);
    EXPECT_EQ (getDevice().getName(), "Fake Device");
    EXPECT_TRUE (getPassThrough().prepared > 0);
    quit();
    reopenSettings();
    // The device opened by default was not explicitly chosen, so the manager has no set-up to
    // describe: the key is there, but without one.
    EXPECT_TRUE (settings->containsKey ("audioSetup"));
    EXPECT_EQ (settings->getValue ("audioSetup"), "");
}

TEST_F (StandaloneHolder, StoredValuesThatAreNotUsableLeaveTheDefaults)
{
    // Three kinds of bad value: XML with the wrong root tag, text that is no XML, and a state that
    // does not fit the processor. They are set before makeHolder, since the holder reads them as
    // it starts.
    settings->setValue ("audioSetup", "<NOTSETUP deviceType=\"Other\"/>");
    settings->setValue ("midiDevices", "not xml at all");
    settings->setValue ("filterstate", "12.garbage");
    auto& holder = makeHolder (true);

    EXPECT_EQ (holder.getDeviceManager().getCurrentAudioDeviceType(), "Fake");
    EXPECT_NE (holder.getDeviceManager().getCurrentAudioDevice(), nullptr);
    // 1 is the processor's initial byte, so no one-byte state with another value was applied.
    EXPECT_EQ (getPassThrough().stateByte, 1);
}

TEST (StandaloneMidiDevices, AStoredListReplacesThePolledOneEntryByEntry)
{
    juce::AudioDeviceManager manager;
    Audio::MidiDevices::Manager list (manager);
    // Five stale entries against three stored ones: loading has to shrink the list as well as
    // overwrite it.
    list.devices.assign (5, { "x", "y", false });

    juce::ValueTree tree ("Tree");

    for (int i = 0; i < 3; ++i)
        tree.appendChild (juce::ValueTree ("Device", { { "id", "id" + juce::String (i) }, { "name", "Port " + juce::String (i) }, { "active", i == 1 } }), nullptr);

    Serializing::TreeLoader loader ({}, tree);
    list.reflect (loader);

    ASSERT_EQ (list.devices.size(), 3u);
    EXPECT_EQ (list.devices[2].id, "id2");
    EXPECT_EQ (list.devices[1].name, "Port 1");
    EXPECT_TRUE (list.devices[1].active);
    EXPECT_FALSE (list.devices[0].active);

    // The same reflect function writes when it is given a saver; an equivalent tree shows that
    // loading lost nothing.
    Serializing::TreeSaver saver ({}, "Tree");
    list.reflect (saver);
    EXPECT_TRUE (saver.getTree().isEquivalentTo (tree)) << saver.getTree().toXmlString();
}

TEST_F (StandaloneHolder, ASecondCopyOnTheSameSettingsFileDoesNotGetItsLock)
{
    const auto file = Standalone::getSettingsOptions().getDefaultFile();
    // Held by pointer so that the lock can be given up in the middle of the test, while the second
    // object still exists without it.
    auto first = std::make_unique<Standalone::SingleCopyLock> (file);
    EXPECT_TRUE (first->isFirstCopy());
    EXPECT_TRUE (file.getSiblingFile ("Taktiva.settings.lock").existsAsFile());

    Standalone::SingleCopyLock second (file);
    EXPECT_FALSE (second.isFirstCopy());

    first.reset();
    Standalone::SingleCopyLock third (file);
    EXPECT_TRUE (third.isFirstCopy()) << "the lock goes with the copy that held it";
}

TEST_F (StandaloneHolder, TheDeviceBlockDoesNotAllocateWhilePlayingWithMidiComingIn)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in this build";

    auto& holder = makeHolder (false);
    auto& product = dynamic_cast<Product&> (holder.getProcessor());
    {
        Testing::HeldKeys keys;
        keys.hold (13);
        // The keys are read after each change, so that both the press and the release are noticed.
        product.state.keys.refreshAll();
        keys.release (13);
        product.state.keys.refreshAll();
    }
    ASSERT_TRUE (product.state.sequencer.transport.playing.get());

    auto& device = getDevice();
    auto sounded = 0.0f;

    // The kit's samples are converted in the background and handed over on the message thread.
    for (int i = 0; i < 100 && sounded < 0.01f; ++i)
    {
        Testing::pumpFor (20);
        sounded = std::max (sounded, peak (device.runBlock()));
    }

    // Cleared so that the final check counts only sound from the measured blocks.
    sounded = 0.0f;

    const auto noteOn = stampedNow (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100));
    std::vector<float> left (512), right (512);
    float* outputs[] = { left.data(), right.data() };
    int allocations = 0;

    for (int i = 0; i < 200; ++i)
    {
        // Delivered before the counter exists: only the device block has to be free of
        // allocations.
        holder.getPlayer().handleIncomingMidiMessage (nullptr, noteOn);
        {
            const Testing::AllocationCounter counter;
            // Called directly with buffers made beforehand, because FakeDevice::runBlock builds
            // vectors that would be counted. The peak below copies both channels and therefore
            // also stays outside the counter's scope.
            holder.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 512, {});
            allocations += counter.getCount();
        }
        sounded = std::max (sounded, peak ({ left, right }));
    }

    EXPECT_GT (sounded, 0.01f) << "the tutorial plays";
    EXPECT_EQ (allocations, 0);
}
