/*
 * Drives the complete processor the way a host would and checks its bus layouts, sound, MIDI
 * output, host notifications and memory use. Tests that play through the rig prepare it first,
 * then load bursts, because the burst files are written at the prepared rate; they then set a
 * pattern or parameters and collect the output of the blocks. Blocks are played on the message
 * thread itself, so work waiting for that thread gets done only in the pump calls between runs.
 * Bare processors are used where construction matters, since the wrapper type in force at that
 * moment decides between plug-in and standalone.
 */
#include "support/TestSupport.h"

#include "ProcessorRig.h"
#include "foundation/MidiBuffers.h"
#include "support/AllocationCounter.h"
#include "support/HeldKeys.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

using namespace Kelvra;
using Kelvra::Testing::ProcessorRig;
using Processor = Kelvra::Audio::Plugins::Taktiva::Processor;

namespace
{
// The order of the output sets is the order of the buses, so the first one is the main output.
// Without a second argument the layout has no input bus at all.
juce::AudioProcessor::BusesLayout makeLayout (std::initializer_list<juce::AudioChannelSet> outputs,
                                              std::initializer_list<juce::AudioChannelSet> inputs = {})
{
    juce::AudioProcessor::BusesLayout layout;

    for (const auto& set : inputs)
        layout.inputBuses.add (set);

    for (const auto& set : outputs)
        layout.outputBuses.add (set);

    return layout;
}

// Pad i ends up at output bus i + 1, behind the stereo main; tests that alter one pad's bus count
// on this offset.
juce::AudioProcessor::BusesLayout mainPlusPads (int numPads, juce::AudioChannelSet padSet = juce::AudioChannelSet::stereo())
{
    auto layout = makeLayout ({ juce::AudioChannelSet::stereo() });

    for (int i = 0; i < numPads; ++i)
        layout.outputBuses.add (padSet);

    return layout;
}

/** Builds the processor as the standalone application would, while it exists. */
struct AsStandalone
{
    // The wrapper type is a static of JUCE, so this object must exist before the processor is
    // constructed. Its end sets the type to undefined instead of restoring an earlier value, so
    // two of these must not be nested.
    AsStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone; }
    ~AsStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
};

// The size check comes first because the loop indexes both lists by the actual size. A failed
// assertion leaves only this helper, and the calling test goes on.
void expectNear (const std::vector<int>& actual, const std::vector<int>& expected, int tolerance)
{
    ASSERT_EQ (actual.size(), expected.size()) << ::testing::PrintToString (actual);

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "onset " << i;
}

class ProductProcessor : public Testing::Test
{
};

/** What a host hears of the processor's changes other than parameter values. */
struct HostChanges : juce::AudioProcessorListener
{
    // Parameter values are ignored on purpose, so that tests can expect an exact number of the
    // other notifications even after they set a parameter.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { changes.push_back (details); }
    std::vector<ChangeDetails> changes;
};
} // namespace

TEST_F (ProductProcessor, APlugInOffersAStereoMainOutputAndSixteenInactivePadOutputsTheStandaloneOnlyTheMain)
{
    Processor plugIn;
    EXPECT_EQ (plugIn.getBusCount (true), 0);
    // One main output and sixteen pad outputs make 17 buses.
    ASSERT_EQ (plugIn.getBusCount (false), 17);
    EXPECT_EQ (plugIn.getBus (false, 0)->getName(), "Main");
    EXPECT_TRUE (plugIn.getBus (false, 0)->isEnabled());
    EXPECT_EQ (plugIn.getChannelCountOfBus (false, 0), 2);

    for (int i = 0; i < 16; ++i)
    {
        auto* bus = plugIn.getBus (false, i + 1);
        EXPECT_EQ (bus->getName(), Processor::padOutputNames[(size_t) i]);
        EXPECT_FALSE (bus->isEnabled());
        // A disabled bus has no channels at present but keeps its default layout, which is what it
        // gets when all buses are enabled below.
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }

    EXPECT_EQ (juce::String (Processor::padOutputNames[4]), "HH-Closed");
    EXPECT_EQ (juce::String (Processor::padOutputNames[15]), "FX 2");
    EXPECT_EQ (plugIn.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugIn.producesMidi());
    EXPECT_TRUE (plugIn.acceptsMidi());
    EXPECT_TRUE (plugIn.enableAllBuses());
    // 17 stereo buses give 34 channels; before this call only the main's two were active.
    EXPECT_EQ (plugIn.getTotalNumOutputChannels(), 34);

    // Declared after the plug-in instance, so that one was already built with its own buses and
    // only the next processor is a standalone.
    const AsStandalone standalone;
    Processor program;
    EXPECT_EQ (program.getBusCount (true), 0);
    ASSERT_EQ (program.getBusCount (false), 1);
    EXPECT_EQ (program.getBus (false, 0)->getName(), "Main");
}

TEST_F (ProductProcessor, OnlyTheStandaloneBindsReturnAndSpaceToItsTransport)
{
    Testing::HeldKeys keys;

    // The state is refreshed after the press and again after the release, so each call is one
    // complete keystroke and a second call is seen as a new press.
    const auto pressReturn = [&] (Processor& processor) {
        keys.hold (13);
        processor.state.keys.refreshAll();
        keys.release (13);
        processor.state.keys.refreshAll();
    };

    Processor plugIn;
    pressReturn (plugIn);
    EXPECT_FALSE (plugIn.state.sequencer.transport.playing.get());

    const AsStandalone standalone;
    Processor program;
    pressReturn (program);
    EXPECT_TRUE (program.state.sequencer.transport.playing.get());
    // The same key also stops: a second keystroke turns the running transport off again.
    pressReturn (program);
    EXPECT_FALSE (program.state.sequencer.transport.playing.get());
}

namespace
{
/** An audio device that only announces its rate, block size and two outputs: the test calls the
    player's callback itself. */
struct SilentDevice : juce::AudioIODevice
{
    SilentDevice (double rateToUse, int blockToUse) : juce::AudioIODevice ("Test", "Test"), rate (rateToUse), block (blockToUse) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    // An empty string means success to JUCE, so the device seems to open without touching any
    // hardware.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    // The callback is dropped, so no thread ever calls it; blocks are played only when the test
    // asks for them.
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // The value is a bit mask: 3 sets bits 0 and 1, the two channels named "L" and "R".
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double rate;
    int block;
};
} // namespace

TEST_F (ProductProcessor, UnderJucesOwnPlayerTheStandalonePlaysTheTutorialAfterReturnAndAPlugInAfterPlay)
{
    // The player hands over a play head that reports only a sample count, as in the standalone
    // application.
    for (const auto asStandalone : { true, false })
    {
        SCOPED_TRACE (asStandalone ? "standalone" : "plug-in");
        // Declared before the processor, so it is in place at construction and outlives it. It
        // ends with each pass, so the plug-in pass starts without the standalone type.
        std::optional<AsStandalone> standalone;

        if (asStandalone)
            standalone.emplace();

        Testing::HeldKeys keys;
        Processor program; // its first state is the tutorial
        auto& transport = program.state.sequencer.transport;

        constexpr double rate = 48000.0;
        constexpr int block = 512;
        SilentDevice device (rate, block);
        juce::AudioProcessorPlayer player;
        player.setProcessor (&program);
        // Here the player learns the rate, block size and channels from the device and prepares
        // the processor with them, so this must come before the first callback.
        player.audioDeviceAboutToStart (&device);

        juce::AudioBuffer<float> out (2, block);

        // Plays `seconds` of device callbacks (the samples are converted meanwhile) and gives the
        // loudest sample.
        const auto play = [&] (double seconds)
        {
            float peak = 0.0f;

            // Whole blocks are played until the time is covered: half a second is 24000 samples,
            // which takes 47 blocks of 512.
            for (int done = 0; done < (int) (seconds * rate); done += block)
            {
                // Without pumping between the callbacks, work for the message thread would wait
                // and the samples might not be ready when the transport starts.
                Testing::pumpFor (1);
                out.clear();
                player.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), 2, block, {});
                peak = juce::jmax (peak, out.getMagnitude (0, block));
            }

            return peak;
        };

        // The player's play head alone must not start anything: the output is exactly zero and the
        // position does not move until the key or the button is used.
        EXPECT_EQ (play (0.5), 0.0f);
        EXPECT_FALSE (transport.playing.get());
        EXPECT_EQ (transport.position.get(), 0.0);

        if (asStandalone)
        {
            keys.hold (13);
            program.state.keys.refreshAll();
            keys.release (13);
            program.state.keys.refreshAll();
        }
        else
        {
            transport.playing = true; // the interface's play button
        }

        EXPECT_GT (play (2.0), 0.05f);
        EXPECT_TRUE (transport.playing.get());
        // The playing flag could be set without any progress, so the position is checked as well.
        EXPECT_GT (transport.position.get(), 3.0);

        player.audioDeviceStopped();
        player.setProcessor (nullptr);
    }
}

TEST_F (ProductProcessor, RefusesInputsAndOutputsThatAreNotStereoInAPlugInAndAMonoMainInTheStandalone)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool plugIn, standalone;
    };

    // Bus 0 is the main output, so indices 1 and 9 switch off pads 0 and 8, and index 7 below
    // makes pad 6 mono.
    auto someOff = mainPlusPads (16);
    someOff.outputBuses.getReference (1) = off;
    someOff.outputBuses.getReference (9) = off;
    auto monoPad = mainPlusPads (16);
    monoPad.outputBuses.getReference (7) = mono;
    auto monoMain = mainPlusPads (16);
    monoMain.outputBuses.getReference (0) = mono;

    // In a plug-in the main must be true stereo, with up to sixteen pad outputs that are each
    // stereo or off. The standalone column shows that extra outputs do not matter there and that
    // any two-channel main will do, but neither kind accepts an input.
    const Case cases[] {
        { "stereo main alone", makeLayout ({ stereo }), true, true },
        { "main and 16 pads", mainPlusPads (16), true, true },
        { "main and 16 pads, some switched off", someOff, true, true },
        { "main and 17 pads", mainPlusPads (17), false, true },
        { "a mono pad output", monoPad, false, true },
        { "a mono main output", monoMain, false, false },
        { "a two-channel main that is not stereo", makeLayout ({ juce::AudioChannelSet::discreteChannels (2) }), false, true },
        { "main switched off", makeLayout ({ off }), false, false },
        { "no output", makeLayout ({}), false, false },
        { "a stereo input", makeLayout ({ stereo }, { stereo }), false, false },
    };

    Processor plugIn;

    for (const auto& c : cases)
        EXPECT_EQ (plugIn.isBusesLayoutSupported (c.layout), c.plugIn) << c.what;

    // From here on the standalone rules apply; the plug-in instance above was built and checked
    // before this.
    const AsStandalone standalone;
    Processor program;

    for (const auto& c : cases)
        EXPECT_EQ (program.isBusesLayoutSupported (c.layout), c.standalone) << c.what;
}

TEST_F (ProductProcessor, APatternSoundsAndSendsItsNotesOnTheSamplesOfItsStepsWithTheOwnOrTheHostsTransport)
{
    // 120 BPM: a quarter note lasts half a second. The kick (left) plays every quarter note, the
    // snare (right) every off-beat eighth; the one-bar pattern loops after two seconds.
    struct Blocks
    {
        // The two sizes differ in one case: prepared for 256, the processor is handed 1024 samples
        // at once and must still place each step on its exact sample.
        int prepared, host;
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        ProcessorRig rig;
        // The cast binds to the rate before the division. At 44100 Hz a quarter is 22050 samples,
        // so the kicks are expected at 0, 22050, 44100, 66150 and 88200, and the snares start at
        // 11025.
        const auto quarter = (int) rate / 2;
        std::vector<int> kicks, snares;

        for (int k = 0; k <= 4; ++k)
            kicks.push_back (k * quarter);

        for (int k = 0; k < 4; ++k)
            snares.push_back (k * quarter + quarter / 2);

        for (const auto blocks : { Blocks { 64, 64 }, Blocks { 512, 512 }, Blocks { 1000, 1000 }, Blocks { 256, 1024 } })
        {
            for (const auto host : { false, true })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, prepared " + juce::String (blocks.prepared) + ", host blocks "
                              + juce::String (blocks.host) + (host ? ", host transport" : ", own transport"));

                // Preparing comes before the bursts since they are written at the new rate;
                // otherwise a burst would be resampled and its length and edges would change.
                rig.prepare (rate, blocks.prepared);
                rig.giveBurst ({ 0, 1 });
                *rig.pad (0).params->pan = 0.0f;
                *rig.pad (1).params->pan = 1.0f;
                // The first lane has one step per pulse, and it is on. The second has two steps
                // per pulse with only the later one on, which puts the snare halfway between the
                // kicks.
                rig.setPattern ({ { 0, 1, { 0 } }, { 1, 2, { 1 } } });

                auto& transport = rig.state().sequencer.transport;
                transport.playing = false;
                transport.rewind();
                rig.run (blocks.host, blocks.host); // stopped: the rewind is taken
                // Earlier runs have advanced the clock, so it goes back to 0 with the current
                // rate; the host's position then agrees with the rewound transport.
                rig.clock.rate = rate;
                rig.clock.sample = 0;
                rig.processor->setPlayHead (host ? &rig.clock : nullptr);
                transport.playing = true;

                // The run lasts four and a half quarters, long enough for the fifth kick, which
                // proves the loop. The fifth snare would start exactly at the end and is therefore
                // not expected.
                const auto out = rig.run (4 * quarter + quarter / 2, blocks.host);
                // Preparing for the next combination plays blocks too, and those must not see this
                // host's time.
                rig.processor->setPlayHead (nullptr);

                // A host's positions are floating-point numbers: a step exactly on a sample may
                // fall on its neighbour.
                const auto tolerance = host ? 1 : 0;
                expectNear (ProcessorRig::onsets (out.audio, 0), kicks, tolerance);
                expectNear (ProcessorRig::onsets (out.audio, 1), snares, tolerance);

                std::map<int, std::vector<int>> noteOns;

                for (const auto& [t, message] : out.midi)
                    if (message.isNoteOn())
                        noteOns[message.getNoteNumber()].push_back (t);

                // The pattern holds the pad notes 36 and 37; the snare leaves as 38 because the
                // output carries the mapped notes.
                expectNear (noteOns[36], kicks, tolerance);
                expectNear (noteOns[38], snares, tolerance);
                EXPECT_EQ (noteOns.size(), 2u);
            }
        }
    }
}

TEST_F (ProductProcessor, ASoloedPadSilencesEveryPadWithoutSoloElseMutedPadsAreSilent)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0, 1 });
    *rig.pad (0).params->pan = 0.0f; // kick left
    *rig.pad (1).params->pan = 1.0f; // snare right

    struct Case
    {
        bool muteKick, soloKick, muteSnare, soloSnare;
        bool kickHeard, snareHeard;
    };

    // The last two rows settle what happens when a pad is both muted and soloed: it is heard, so
    // solo wins over its own mute.
    const Case cases[] {
        { false, false, false, false, true, true },
        { true, false, false, false, false, true },
        { true, false, true, false, false, false },
        { false, false, false, true, false, true },
        { true, true, false, false, true, false },
        { false, true, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("mute ") + (c.muteKick ? "kick " : "") + (c.muteSnare ? "snare " : "")
                      + "solo " + (c.soloKick ? "kick " : "") + (c.soloSnare ? "snare" : ""));
        rig.pad (0).playback->mute = c.muteKick;
        rig.pad (0).playback->solo = c.soloKick;
        rig.pad (1).playback->mute = c.muteSnare;
        rig.pad (1).playback->solo = c.soloSnare;

        // 2048 samples are far more than the 200-sample burst, so nothing of one case sounds into
        // the next.
        const auto out = rig.run (2048, 256, 2, [] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 10);
            }
        });

        EXPECT_EQ (ProcessorRig::energy (out.audio, 0) > 0.1, c.kickHeard);
        EXPECT_EQ (ProcessorRig::energy (out.audio, 1) > 0.1, c.snareHeard);
    }
}

TEST_F (ProductProcessor, EachPadStageScalesByVolumeAndEqualPowerPanAndTheLayerMixCrossFadesTheFirstTwoLayers)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 4800);

    struct Case
    {
        float volume, pan;
        float left, right;
    };

    // The factors are volume times pan gain times 0.3. At the centre both sides get the square
    // root of one half, so volume 0.5 gives 0.15 * 0.7071, about 0.106, on each side.
    const Case cases[] {
        { 1.0f, 0.5f, 0.3f * 0.70710677f, 0.3f * 0.70710677f },
        { 0.5f, 0.5f, 0.15f * 0.70710677f, 0.15f * 0.70710677f },
        { 1.0f, 0.0f, 0.3f, 0.0f },
        { 1.0f, 1.0f, 0.0f, 0.3f },
    };

    auto& playback = *rig.pad (0).playback;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("volume " + juce::String (c.volume) + ", pan " + juce::String (c.pan));
        *rig.pad (0).params->volume = c.volume;
        *rig.pad (0).params->pan = c.pan;

        // The pad starts from silence, so its stage starts at its settings without a ramp.
        rig.run (256, 256, 2, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0); });
        // Dividing the output level by this input level removes the burst's own level and the
        // velocity, leaving only the stage's gain. The check that follows also keeps the divisor
        // away from zero.
        const auto in = playback.inputLevel.left.get();
        ASSERT_GT (in, 0.1f);
        EXPECT_NEAR (playback.outputLevel.left.get() / in, c.left, 1.0e-5f);
        EXPECT_NEAR (playback.outputLevel.right.get() / in, c.right, 1.0e-5f);
        EXPECT_GT (rig.processor->outputMeter.left.get() + rig.processor->outputMeter.right.get(), 0.0f);

        // A second of running lets the 4800-sample burst end, so the next case starts from silence
        // again and its gains are not caught in the middle of a ramp.
        rig.run (48000, 256, 2, [] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
        });
    }

    // Two layers: "LayerMix" 0 gives all to the first, 1 to the second, 0.5 both 0.70710677, as
    // positions of the layers' volume range, in the block that plays a note; the layers' own
    // volumes stay theirs.
    rig.pad (0).layers.resize (2);
    rig.kit().setPlaybackConfig();
    const auto& range = rig.pad (0).layers[0].params->volume->getNormalisableRange();

    // Each tuple holds the mix and the range positions expected for gains 0 and 1. At mix 0 they
    // are 0 and 1, at mix 1 the reverse, and at 0.5 both are 0.70710677, whose squares add up to
    // 1.
    for (const auto& [mix, first, second] : { std::tuple { 0.0f, 0.0f, 1.0f }, std::tuple { 0.5f, 0.70710677f, 0.70710677f }, std::tuple { 1.0f, 1.0f, 0.0f } })
    {
        *rig.pad (0).params->layerMix = mix;
        rig.run (64, 64, 2, [] (int, juce::MidiBuffer& midi) { midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0); });
        EXPECT_NEAR (playback.layerMixGains[0], range.convertFrom0to1 (first), 1.0e-5f) << mix;
        EXPECT_NEAR (playback.layerMixGains[1], range.convertFrom0to1 (second), 1.0e-5f) << mix;
        // The mix is applied beside the layer's volume parameter, which must still read 1 after
        // every note.
        EXPECT_EQ (rig.pad (0).layers[0].params->volume->get(), 1.0f);
    }
}

TEST_F (ProductProcessor, WithMultiOutEachPadGoesToItsOwnOutputWhenTheHostProvidesBothItsChannels)
{
    ProcessorRig rig;
    auto& processor = *rig.processor;
    // All outputs are enabled before preparing, so the processor is prepared with the full 34
    // channels.
    ASSERT_TRUE (processor.enableAllBuses());
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0, 1, 15 });

    const auto hitAll = [] (int start, juce::MidiBuffer& midi) {
        if (start == 0)
            for (const auto note : { 36, 38, 56 }) // kick, snare, FX 2
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    };

    // The channels that carry sound.
    const auto heard = [&] (int numChannels) {
        const auto out = rig.run (1024, 256, numChannels, hitAll);
        std::set<int> channels;

        // Energy has to pass a small threshold, so tiny residues do not count as a pad playing on
        // that channel.
        for (int c = 0; c < numChannels; ++c)
            if (ProcessorRig::energy (out.audio, c) > 1.0e-3)
                channels.insert (c);

        return channels;
    };

    *rig.kit().params.multiOut = true;
    // Pad i plays on channels 2i + 2 and 2i + 3: pad 0 on 2 and 3, pad 1 on 4 and 5, pad 15 on 32
    // and 33. The main pair stays silent.
    EXPECT_EQ (heard (34), (std::set<int> { 2, 3, 4, 5, 32, 33 }));
    // With 2i + 3 channels pad i has no second channel: it stays on the main output.
    EXPECT_EQ (heard (33), (std::set<int> { 0, 1, 2, 3, 4, 5 }));
    // With only the main pair in the buffer, no pad has an output of its own and all three are
    // mixed there.
    EXPECT_EQ (heard (2), (std::set<int> { 0, 1 }));

    *rig.kit().params.multiOut = false;
    EXPECT_EQ (heard (34), (std::set<int> { 0, 1 }));

    // The host switches the kick's output off: the snare's output is then the buffer's channels
    // 2 and 3, and the kick plays on the main output.
    *rig.kit().params.multiOut = true;
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    // Switching off one stereo bus takes two channels away, 34 - 2 = 32, and moves every later pad
    // down by two.
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 32);
    rig.prepare (48000.0, 256);
    // The snare has moved to 2 and 3 and pad 15 to 30 and 31, so a pad's channels have to be
    // derived from the enabled buses and not from its number alone.
    EXPECT_EQ (heard (32), (std::set<int> { 0, 1, 2, 3, 30, 31 }));
}

TEST_F (ProductProcessor, TheFourthAuxBusReturnsItsSendAsItIsAndTheMasterVolumeAppliesWithTheMasterSectionOff)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 }, 2000);
    auto& kit = rig.kit();
    auto& sends = rig.pad (0).params->aux.sends;

    // Each call gives the energy of the same single hit, so the results can be compared with the
    // dry run as ratios. This holds only while each step undoes its setting before the next one.
    const auto play = [&] {
        // A second of quiet first: the aux effects' tails of earlier runs end.
        rig.run (48000, 256);
        return rig.run (8192, 256, 2, [] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        });
    };

    const auto dry = play();
    const auto dryEnergy = ProcessorRig::energy (dry.audio, 0);
    ASSERT_GT (dryEnergy, 0.1);

    // Nothing reaches the aux buses: their effects add nothing, not even their distortion bias.
    juce::AudioBuffer<float> after (const_cast<float* const*> (dry.audio.getArrayOfReadPointers()), 2, 2500, 5000);
    // The view covers samples 2500 to 7499, well after the 2000-sample burst, and must be exactly
    // zero. It refers to the recording's memory and copies nothing.
    EXPECT_EQ (after.getMagnitude (0, 5000), 0.0f);

    // The dry bus adds the pad once more: twice the amplitude.
    **sends[3] = 1.0f;
    // Energy grows with the square of the amplitude, so a doubled signal gives a ratio of 2 * 2 =
    // 4.
    EXPECT_NEAR (ProcessorRig::energy (play().audio, 0) / dryEnergy, 4.0, 1.0e-3);

    // Without the aux section the sends reach nothing.
    kit.liveEnable->aux = false;
    EXPECT_NEAR (ProcessorRig::energy (play().audio, 0) / dryEnergy, 1.0, 1.0e-6);
    kit.liveEnable->aux = true;
    **sends[3] = 0.0f;

    // The room reverb rings on after the burst has ended.
    **sends[0] = 1.0f;
    // Not const, because the view of the tail below asks for write pointers. The recording must
    // stay alive as long as that view is used.
    auto room = play();
    juce::AudioBuffer<float> tail (room.audio.getArrayOfWritePointers(), 2, 4000, 4000);
    EXPECT_GT (ProcessorRig::energy (tail, 0), 1.0e-4);
    **sends[0] = 0.0f;

    // The master volume applies also with the master section off; a fully open master filter
    // leaves the sound as it is.
    kit.liveEnable->master = false;
    *kit.params.master = 0.5f;
    // Half the amplitude gives 0.5 * 0.5 = 0.25 of the energy.
    EXPECT_NEAR (ProcessorRig::energy (play().audio, 0) / dryEnergy, 0.25, 1.0e-3);
    kit.liveEnable->master = true;
    *kit.params.master = 1.0f;
    *kit.params.filter.enable = true;
    *kit.params.filter.cutoff = 20000.0f;
    EXPECT_NEAR (ProcessorRig::energy (play().audio, 0) / dryEnergy, 1.0, 1.0e-6);
}

TEST_F (ProductProcessor, RepeatedNoteOnsGetANoteOffFirstAndNoteOffsOfNotesThatAreNotOnAreDropped)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);

    using Events = std::vector<std::pair<int, juce::MidiMessage>>;

    // Each call plays one block and lists the output as sample time and hexadecimal bytes. The
    // same processor is used throughout, so a note left on by one call is still on in the next.
    const auto play = [&] (const Events& events) {
        const auto out = rig.run (256, 256, 2, [&] (int, juce::MidiBuffer& midi) {
            for (const auto& [t, m] : events)
                midi.addEvent (m, t);
        });
        std::vector<juce::String> texts;

        for (const auto& [t, m] : out.midi)
            texts.push_back (juce::String (t) + " " + juce::String::toHexString (m.getRawData(), m.getRawDataSize()));

        return texts;
    };

    using M = juce::MidiMessage;
    // 26 is note 38 in hexadecimal, 64 is velocity 100 and 5a is 90. The added note-off shares
    // sample 20 with the second note-on, comes before it and carries the new velocity.
    EXPECT_EQ (play ({ { 10, M::noteOn (1, 38, (juce::uint8) 100) }, { 20, M::noteOn (1, 38, (juce::uint8) 90) } }),
               (std::vector<juce::String> { "10 90 26 64", "20 80 26 5a", "20 90 26 5a" }));
    // Note 40 was never on, so its release disappears. Note 38 is still on from the call before,
    // so the note-on with velocity 0 passes as its release, with its bytes unchanged.
    EXPECT_EQ (play ({ { 5, M::noteOff (1, 40) }, { 30, M::noteOn (1, 38, (juce::uint8) 0) } }),
               (std::vector<juce::String> { "30 90 26 00" }));
    // The previous call released note 38, so this further note-off has nothing to end.
    EXPECT_EQ (play ({ { 7, M::noteOff (1, 38) } }), (std::vector<juce::String> {}));

    // Without the sampler the stream passes as it came.
    rig.kit().liveEnable->sampler = false;
    // With the sampler off no note-off is added at 20, and the release of note 41 passes although
    // that note was never on.
    EXPECT_EQ (play ({ { 10, M::noteOn (1, 38, (juce::uint8) 100) }, { 20, M::noteOn (1, 38, (juce::uint8) 90) }, { 30, M::noteOff (1, 41) } }),
               (std::vector<juce::String> { "10 90 26 64", "20 90 26 5a", "30 80 29 00" }));

    // With one output channel: silence, and the MIDI goes back untouched.
    juce::AudioBuffer<float> mono (1, 64);
    // A sample other than zero is put in first, so the silence afterwards proves that the block
    // was cleared and not just left alone.
    mono.setSample (0, 3, 1.0f);
    juce::MidiBuffer midi;
    midi.addEvent (M::noteOff (1, 50), 3);
    rig.processor->processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 64), 0.0f);
    // This note-off belongs to no sounding note and would be dropped in normal processing; its
    // survival shows that the MIDI was not filtered.
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOff());
}

TEST_F (ProductProcessor, TheMidiOutputTakesTheChosenChannelAndPadHitsFollowTheTriggerMode)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.setPattern ({ { 0, 1, { 0 } } });
    auto& transport = rig.state().sequencer.transport;
    auto& trigger = Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().trigger;
    // The trigger mode belongs to a singleton that outlives this test, so it is kept here and put
    // back after the cases, or later tests would run with the last mode tried.
    const auto savedMode = trigger.type.get();

    struct Case
    {
        Audio::Plugins::Taktiva::Trigger::Types mode;
        bool playing, hitHeard;
    };

    // Mode "on" lets hits through whether playing or stopped, "off" blocks them, and "stop" lets
    // them through only while the transport is stopped.
    for (const auto& c : { Case { Audio::Plugins::Taktiva::Trigger::on, true, true },
                           Case { Audio::Plugins::Taktiva::Trigger::on, false, true },
                           Case { Audio::Plugins::Taktiva::Trigger::off, false, false },
                           Case { Audio::Plugins::Taktiva::Trigger::stop, false, true },
                           Case { Audio::Plugins::Taktiva::Trigger::stop, true, false } })
    {
        SCOPED_TRACE ("mode " + juce::String ((int) c.mode) + (c.playing ? ", playing" : ", stopped"));
        trigger.type = c.mode;
        transport.playing = c.playing;
        // One block is played first so that the new mode and transport state are already in force
        // when the hit is queued.
        rig.run (256, 256);
        rig.kit().hitQueue.addNoteOn (45, 1.0f);
        const auto out = rig.run (256, 256);
        const auto hit = std::any_of (out.midi.begin(), out.midi.end(), [] (const auto& e) { return e.second.isNoteOn() && e.second.getNoteNumber() == 45; });
        EXPECT_EQ (hit, c.hitHeard);
        // A blocked hit must leave the queue too, or it would sound later, once the mode or the
        // transport allows it.
        EXPECT_EQ (rig.kit().hitQueue.getNumQueued(), 0);
    }

    trigger.type = savedMode;

    // The sequencer's notes and the host's go out on channel 5; a change to 6 first silences 5.
    transport.playing = false;
    transport.rewind();
    rig.state().params.channel = 5;
    // A channel change first sends an all-notes-off on the old channel. This block takes the one
    // for channel 1 out of the way, so that the next run holds channel 5 only.
    rig.run (256, 256);
    transport.playing = true;
    auto out = rig.run (1024, 256, 2, [] (int start, juce::MidiBuffer& midi) {
        // The host's note comes in on channel 3, so finding it on 5 shows that incoming notes are
        // moved too, not just the sequencer's.
        if (start == 256)
            midi.addEvent (juce::MidiMessage::noteOn (3, 70, (juce::uint8) 64), 4);
    });
    ASSERT_GE (out.midi.size(), 2u);

    for (const auto& [t, m] : out.midi)
        EXPECT_EQ (m.getChannel(), 5) << t;

    rig.state().params.channel = 6;
    out = rig.run (256, 256);
    ASSERT_FALSE (out.midi.empty());
    // The all-notes-off has to come first and on the old channel; otherwise notes started on
    // channel 5 would be left hanging.
    EXPECT_EQ (out.midi.front().first, 0);
    EXPECT_TRUE (out.midi.front().second.isAllNotesOff());
    EXPECT_EQ (out.midi.front().second.getChannel(), 5);
}

TEST_F (ProductProcessor, AHostNoteOfAPadPlaysThePadAndOtherNotesFromSixtyOnSelectLiveSlots)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 });
    rig.setPattern ({ { 0, 1, { 0 } } });
    rig.state().sequencer.patterns.insertPattern (1);
    rig.state().sequencer.patterns.insertPattern (2);
    rig.state().sequencer.syncSlotsToPatterns();
    auto& live = *rig.state().sequencer.slots.live;

    // The kick answers note 62 now: that note plays it and selects nothing.
    rig.kit().mapping[36].number = 62;
    // The inner function copies the note number, because it is called after the outer one has
    // returned.
    const auto noteOn = [] (int note) {
        return [note] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 20);
        };
    };

    rig.run (256, 256);
    auto out = rig.run (1024, 256, 2, noteOn (62));
    EXPECT_GT (ProcessorRig::energy (out.audio, 0), 0.1);
    // Note 62 would select slot 2, which exists here, so staying on slot 0 shows that the pad
    // mapping goes first.
    EXPECT_EQ (live.currentSlot.get(), 0);

    // While stopped, note 60 + s that no pad answers selects slot s at once; it goes out too.
    out = rig.run (256, 256, 2, noteOn (61));
    // 61 - 60 = 1, so the second slot is current after a single block.
    EXPECT_EQ (live.currentSlot.get(), 1);
    EXPECT_EQ (ProcessorRig::energy (out.audio, 0), 0.0);
    EXPECT_TRUE (std::any_of (out.midi.begin(), out.midi.end(), [] (const auto& e) { return e.second.isNoteOn() && e.second.getNoteNumber() == 61; }));

    // With the sequencer off they wait.
    live.enable = false;
    rig.run (256, 256, 2, noteOn (60));
    // Note 60 would select slot 0; with the sequencer off, slot 1 stays current.
    EXPECT_EQ (live.currentSlot.get(), 1);
}

TEST_F (ProductProcessor, TheAudioThreadWritesNoParameterAndPadNotesFollowTheMappingAndTheHost)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0 });
    auto& processor = *rig.processor;

    // Every value the host or the interface can set: the host parameters and the layers' own
    // volumes (the layer mix of the kick's two layers included).
    const auto values = [&]
    {
        // The values are collected in a fixed order, so two snapshots can be compared as whole
        // lists and a single changed parameter is enough to fail.
        std::vector<float> all;

        for (auto* parameter : processor.getParameters())
            all.push_back (parameter->getValue());

        for (auto& pad : rig.kit().pads.pads)
            for (auto& layer : pad.layers)
                all.push_back (layer.params->volume.ParamHolderBase::get()->getValue());

        return all;
    };

    // The parameter is looked up by its identifier, so the test does not depend on its place in
    // the host's list.
    juce::AudioProcessorParameter* kickNote = nullptr;

    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID() == "Kick-Note")
            kickNote = parameter;

    ASSERT_NE (kickNote, nullptr);
    *rig.pad (0).params->layerMix = 0.3f;
    // The host works with values from 0 to 1, so note 40 is written as 40/127.
    kickNote->setValueNotifyingHost (40.0f / 127.0f); // the host's automation
    const auto before = values();

    const auto noteOn = [] (int note) {
        return [note] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 20);
        };
    };

    // No messages are pumped up to here, so the mapping still holds 36 and this note still plays
    // the kick, using the layer mix while values are being watched.
    rig.run (2048, 256, 2, noteOn (36));
    EXPECT_EQ (values(), before) << "the audio thread wrote a parameter";

    // The host's note becomes the kick's mapped note on the message thread, and the kick answers it.
    Testing::pumpTicks (2);
    // The mapping is updated by the message thread, which is why it shows 40 only after the
    // pumping.
    EXPECT_EQ (rig.kit().mapping[36].number.get(), 40);
    EXPECT_GT (ProcessorRig::energy (rig.run (2048, 256, 2, noteOn (40)).audio, 0), 0.1);

    // A new mapping reaches the host's "Note", which tells the host.
    struct Spy : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { values.push_back (value); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    } spy;

    kickNote->addListener (&spy);
    rig.kit().mapping[36].number = 45;
    Testing::pumpTicks (2);
    // The parameter keeps only a pointer to the listener, so it is removed before the listener
    // goes out of scope.
    kickNote->removeListener (&spy);
    EXPECT_EQ (rig.pad (0).params->note->get(), 45);
    // Exactly one notification is expected. If the new note were sent back and forth between
    // mapping and parameter, more entries would appear.
    EXPECT_EQ (spy.values, (std::vector<float> { 45.0f / 127.0f }));
}

TEST_F (ProductProcessor, TheHostHearsOfEveryReRenderOfTheSlotsAsANonParameterChange)
{
    ProcessorRig rig;

    HostChanges listener;

    rig.processor->addListener (&listener);
    // The rig was not prepared and plays no block, so the notification has to come from the
    // message thread alone.
    rig.state().sequencer.requestUpdate();
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ! listener.changes.empty(); }));
    rig.processor->removeListener (&listener);

    // One request must give one notification, not one for each slot.
    ASSERT_EQ (listener.changes.size(), 1u);
    const auto& details = listener.changes.front();
    EXPECT_TRUE (details.nonParameterStateChanged);
    // Other flags could make a host query latency, parameters or programs again for no reason, so
    // they must stay off.
    EXPECT_FALSE (details.latencyChanged || details.parameterInfoChanged || details.programChanged);
}

TEST_F (ProductProcessor, ANewProcessorTellsTheHostNothingUntilItsStateChanges)
{
    // A host connects its listeners on its own thread right after making the processor, while the
    // message thread runs: nothing may call the listeners then unless something really changed.
    Processor processor;

    HostChanges listener;

    // The listener is added before any message has been pumped, so it would hear a late
    // notification left over from construction.
    processor.addListener (&listener);
    Testing::pumpTicks (10);
    EXPECT_TRUE (listener.changes.empty()) << "the initial state was rendered once, with its own swing";

    auto& transport = processor.state.sequencer.transport;
    const auto swing = transport.swing.ParamHolderBase::get()->getValue();
    // The new value lies on the other side of the middle from the current one, so it is a real
    // change whatever swing the initial state has.
    transport.swing->setValueNotifyingHost (swing > 0.5f ? 0.3f : 0.7f);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ! listener.changes.empty(); }));
    processor.removeListener (&listener);

    // The listener ignores the parameter notification itself, so the single entry here is the
    // re-rendering of the slots.
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_TRUE (listener.changes.front().nonParameterStateChanged) << "a new swing re-renders the slots";
}

TEST_F (ProductProcessor, PlayingWithEverySectionOnNeitherAllocatesNorFreesOnceRunning)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    ProcessorRig rig;
    auto& processor = *rig.processor;
    ASSERT_TRUE (processor.enableAllBuses());
    rig.prepare (48000.0, 256);
    // Bursts of 9000 samples last about 35 blocks, so voices overlap while the pattern and the
    // extra notes play.
    rig.giveBurst ({ 0, 1, 2, 3 }, 9000);

    auto& kit = rig.kit();
    *kit.params.multiOut = true;
    *kit.params.masterComp = 0.5f;
    *kit.params.masterCrush = 0.3f;
    *kit.params.filter.enable = true;
    *kit.params.filter.cutoff = 3000.0f;

    for (int i = 0; i < 4; ++i)
    {
        auto& params = *rig.pad (i).params;
        *params.compressor = 0.4f;
        *params.hipassEnable = true;
        *params.crushEnable = true;
        *params.bitCrush = 0.2f;

        for (auto& send : params.aux.sends)
            **send = 0.5f;
    }

    rig.setPattern ({ { 0, 1, { 0 } }, { 1, 2, { 1 } }, { 2, 4, { 0, 1, 2, 3 } } });
    rig.state().sequencer.patterns.insertPattern (1);
    rig.state().sequencer.syncSlotsToPatterns();
    // Slot changes are quantized, so a queued change can be pending over several blocks and that
    // state is measured as well.
    rig.state().sequencer.slots.live->quantize = 1.0;
    rig.state().sequencer.transport.playing = true;

    juce::AudioBuffer<float> buffer (34, 256);
    juce::MidiBuffer midi;
    // Room is reserved before the loop, so that writing the output MIDI does not make this buffer
    // grow inside a measured block.
    midi.ensureSize (4096);
    int allocations = 0, events = 0;

    for (int block = 0; block < 2000; ++block)
    {
        midi.clear();

        // The different periods make pad notes, slot notes, queued hits and slot changes meet the
        // pattern in ever new combinations.
        if (block % 40 == 5)
            midi.addEvent (juce::MidiMessage::noteOn (1, 39, (juce::uint8) 100), 17);
        // The note alternates between 60 and 61 and so asks for slots 0 and 1 in turn.
        if (block % 90 == 30)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (block / 90) % 2, (juce::uint8) 100), 3);
        if (block % 70 == 11)
            kit.hitQueue.addNoteOn (36, 0.7f);
        if (block % 300 == 150)
            rig.state().sequencer.slots.live->queueSlot ((block / 300) % 2);

        // The counter starts after the input has been written, so allocations made by the test
        // itself do not count.
        Testing::AllocationCounter counter;
        processor.processBlock (buffer, midi);
        events += midi.getNumEvents();

        // The first 50 blocks are left out, so only the settled state has to be free of
        // allocations.
        if (block >= 50)
            allocations += counter.getCount();
    }

    // This guards against an empty success: a processor that played nothing would not allocate
    // either.
    EXPECT_GT (events, 100);
    EXPECT_EQ (allocations, 0);
}

TEST_F (ProductProcessor, TenThousandMidiEventsInOneBlockAreKeptWithinTheRoomOfItsBuffersWithoutAllocating)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    ProcessorRig rig;
    auto& processor = *rig.processor;
    rig.prepare (48000.0, 256);
    rig.giveBurst ({ 0, 1 });
    rig.setPattern ({ { 0, 4, { 0, 1, 2, 3 } } });
    rig.state().sequencer.transport.playing = true;

    // Dense input: pad notes, notes that select nothing, controllers; the host's buffer has the room
    // its input takes.
    juce::MidiBuffer midi;
    const auto fill = [&midi]
    {
        midi.clear();

        for (int i = 0; i < 10000; ++i)
        {
            // The positions run through the block again and again, so each sample gets about 39
            // events.
            const auto position = i % 256;

            switch (i % 4)
            {
                case 0: midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 2, (juce::uint8) 100), position); break;
                case 1: midi.addEvent (juce::MidiMessage::noteOff (1, 36 + i % 2), position); break;
                case 2: midi.addEvent (juce::MidiMessage::noteOn (2, 20 + i % 30, (juce::uint8) 90), position); break;
                default: midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), position); break;
            }
        }
    };

    juce::AudioBuffer<float> buffer (2, 256);
    // The count covers the whole program and may already be above zero, so only its growth is
    // compared.
    const auto droppedBefore = Midi::getNumDropped();
    int allocations = 0;

    for (int block = 0; block < 20; ++block)
    {
        // The processor replaces the buffer's content with its output, so the input is written
        // anew for each block, before the counter starts.
        fill();
        Testing::AllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.getCount();
        // Too much input must not cost the whole block: part of the events still comes out.
        EXPECT_GT (midi.getNumEvents(), 0);
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (Midi::getNumDropped(), droppedBefore) << "what did not fit was dropped and counted";

    // A block of ordinary size afterwards loses nothing.
    const auto droppedAfter = Midi::getNumDropped();
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);
    processor.processBlock (buffer, midi);
    // One event fits easily, so the count must stand still; this shows that the overload left no
    // buffer filled up.
    EXPECT_EQ (Midi::getNumDropped(), droppedAfter);
    EXPECT_TRUE (std::any_of (midi.begin(), midi.end(), [] (const auto& e) { return e.getMessage().isNoteOn() && e.getMessage().getNoteNumber() == 36; }));
}
