// Loads the built VST3 the way a host does (JUCE's VST3 hosting) and drives it through the VST3
// interfaces only.

#include "BlockingCalls.h"
#include "support/AllocationCounter.h"
#include "support/HostClock.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace
{
using Kelvra::Testing::HostClock;
using Kelvra::Testing::pumpUntil;

/** Handles X errors as a JUCE application does: ignored, rather than ending the process (under
    Xvfb there is no window manager, so some of the atoms JUCE asks for do not exist). libX11 stays
    loaded from here on, so the handler survives the plug-in loading and unloading it. */
void ignoreXErrors()
{
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
        setHandler ([] (void*, void*) { return 0; });
}

/** What a run of blocks gave. */
struct Levels
{
    float peak = 0.0f;
    bool finite = true;
    bool denormalFree = true;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (c, i);
                finite = finite && std::isfinite (sample);
                denormalFree = denormalFree && std::fpclassify (sample) != FP_SUBNORMAL;
                peak = juce::jmax (peak, std::abs (sample));
            }
        }
    }
};

class HostedPlugin : public Kelvra::Testing::Test
{
protected:
    void SetUp() override
    {
        ignoreXErrors();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, TAKTIVA_VST3_PATH);
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << TAKTIVA_VST3_PATH;
        description = *types[0];

        juce::String error;
        plugin = format.createInstanceFromDescription (description, 44100.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        plugin.reset();
        Kelvra::Testing::pumpFor (50);
    }

    /** As a host does: playback stops before it starts again at another rate or block size. */
    void prepare (double rate, int blockSize)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (rate, blockSize);
        buffer.setSize (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        midi.ensureSize (4096);
        clock.rate = rate;
    }

    /** Processes one block of `buffer`'s size; `addMidi` may fill its MIDI. */
    void process (const std::function<void (juce::MidiBuffer&)>& addMidi = {})
    {
        midi.clear();

        if (addMidi)
            addMidi (midi);

        buffer.clear();
        plugin->processBlock (buffer, midi);
        clock.sample += buffer.getNumSamples();
    }

    /** Plays a note every block until the plug-in has its samples at the prepared rate (they are
        converted in the background): true once one sounds. */
    bool waitForSound (int timeoutMs = 20000, int note = 36)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < until)
        {
            process ([note] (juce::MidiBuffer& m) {
                m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
                m.addEvent (juce::MidiMessage::noteOff (1, note), 1);
            });

            for (int block = 0; block < 8; ++block)
            {
                process();

                if (buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f)
                    return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return false;
    }

    /** The host parameter shown with this name. */
    juce::AudioProcessorParameter* findParameter (const juce::String& name)
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    void setParameter (const juce::String& name, float normalised)
    {
        if (auto* parameter = findParameter (name))
            parameter->setValue (normalised);
    }

    juce::MemoryBlock getState()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return block;
    }

    /** The plug-in's own blob inside the host's record of the plug-in state (which also holds
        what the plug-in wrapper keeps after it). */
    static juce::MemoryBlock getComponentBlob (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock data;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                data.fromBase64Encoding (component->getAllSubText());

        if (data.getSize() < 9)
            return {};

        const auto size = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4) + 9;
        return { data.getData(), juce::jmin (size, data.getSize()) };
    }

    /** The host's record of the plug-in state with another blob of the plug-in's own. */
    static juce::MemoryBlock withComponentBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock result;

        if (xml != nullptr)
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                component->deleteAllTextElements();
                component->addTextElement (blob.toBase64Encoding());
            }

            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }

        return result;
    }

    /** The JSON text of a state blob ("VC2!", length, text, two zero bytes). */
    static juce::String getBlobText (const juce::MemoryBlock& blob)
    {
        if (blob.getSize() < 10 || std::memcmp (blob.getData(), "VC2!", 4) != 0)
            return {};

        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 10);
    }

    static juce::MemoryBlock makeBlob (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) utf8.size() + 1);
        out.write (utf8.data(), utf8.size());
        out.writeByte (0);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    HostClock clock;
};

TEST_F (HostedPlugin, IsAnInstrumentWithAStereoOutputThatTakesAndGivesMidi)
{
    EXPECT_EQ (description.name, "Taktiva");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 17);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Main");
    EXPECT_TRUE (plugin->getBus (false, 0)->isEnabled());

    const char* names[] { "Kick", "Snare", "Rim", "Clap", "HH-Closed", "HH-Open", "Crash 1", "Ride",
                          "Crash 2", "High Tom", "Mid Tom", "Low Tom", "Perc 1", "Perc 2", "FX 1", "FX 2" };

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (plugin->getBus (false, i + 1)->getName(), names[i]);
        EXPECT_FALSE (plugin->getBus (false, i + 1)->isEnabled()) << names[i];
    }

    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->enableAllBuses());
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 34);
}

TEST_F (HostedPlugin, IsSilentWithoutNotesAndSoundsCleanlyWithThemAtEveryRateAndBlockSize)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        prepare (rate, 512);
        ASSERT_TRUE (waitForSound()) << rate << " Hz";
        plugin->releaseResources();

        for (const auto blockSize : { 1, 7, 64, 512, 2048 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            prepare (rate, blockSize);

            // A quarter of a second without notes, then half a second with a note on and off in
            // every block (after 5 ms, so that blocks of one sample also hold whole notes).
            const auto quarter = juce::jmax (2, (int) rate / (4 * blockSize));
            Levels silent, played;

            for (int block = 0; block < 3 * quarter; ++block)
            {
                const auto withMidi = block >= quarter;

                process ([&] (juce::MidiBuffer& m) {
                    if (withMidi && (block * blockSize) % (int) (rate / 200) < blockSize)
                    {
                        m.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 16, (juce::uint8) 100), 0);
                        m.addEvent (juce::MidiMessage::noteOff (1, 36 + block % 16), blockSize - 1);
                    }
                });

                (withMidi ? played : silent).add (buffer);
            }

            plugin->releaseResources();

            EXPECT_EQ (silent.peak, 0.0f);
            EXPECT_TRUE (played.finite);
            EXPECT_TRUE (played.denormalFree);
            EXPECT_GT (played.peak, 0.0f);
            EXPECT_LE (played.peak, 1.0f) << "no louder than full scale";
        }
    }
}

TEST_F (HostedPlugin, StaysFiniteAndFreeOfDenormalsWhileEveryParameterTakesRandomValues)
{
    ASSERT_TRUE (plugin->enableAllBuses());
    plugin->setPlayHead (&clock);
    // The plug-in's own parameters (the VST3 wrapper adds a bypass switch of its own).
    juce::Array<juce::AudioProcessorParameter*> parameters;

    for (auto* parameter : plugin->getParameters())
        if (parameter != plugin->getBypassParameter())
            parameters.add (parameter);

    ASSERT_EQ (parameters.size(), 493);
    juce::Random random (18);

    struct Run
    {
        double rate;
        int blockSize;
    };

    for (const auto run : { Run { 44100.0, 7 }, Run { 48000.0, 512 }, Run { 96000.0, 64 } })
    {
        SCOPED_TRACE (juce::String (run.rate) + " Hz, " + juce::String (run.blockSize) + " samples");
        prepare (run.rate, run.blockSize);
        Levels levels;
        const auto numBlocks = (int) (2.0 * run.rate) / run.blockSize;

        for (int block = 0; block < numBlocks; ++block)
        {
            // Between blocks: a few parameters, now and then all of them.
            const auto count = block % 100 == 0 ? parameters.size() : 20;

            for (int i = 0; i < count; ++i)
                parameters[count == parameters.size() ? i : random.nextInt (parameters.size())]->setValue (random.nextFloat());

            process ([&] (juce::MidiBuffer& m) {
                if (block % 3 == 0)
                    m.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) random.nextInt (128)),
                                random.nextInt (run.blockSize));
            });

            levels.add (buffer);
        }

        EXPECT_TRUE (levels.finite);
        EXPECT_TRUE (levels.denormalFree);
        EXPECT_GT (levels.peak, 0.0f) << "a silent plug-in passes none of this";
    }

    plugin->setPlayHead (nullptr);
}

TEST_F (HostedPlugin, NeitherAllocatesNorWaitsOnALockWhilePlayingOnceRunning)
{
    // A sanitizer brings its own allocator and intercepts the blocking calls, so nothing is counted
    // there; the plug-in still plays every section into its own outputs for the sanitizer to watch.
    const auto counting = Kelvra::Testing::AllocationCounter::isAvailable();
    uintptr_t begin = 0, end = 0;

    if (counting)
    {
        Kelvra::Testing::BlockingCalls::findModule ("Taktiva.so", begin, end);
        ASSERT_LT (begin, end);

        // The counters see the plug-in's calls.
        Kelvra::Testing::AllocationCounter allocations;
        Kelvra::Testing::BlockingCalls locks (begin, end);
        EXPECT_TRUE (plugin->getParameters()[0]->getText (0.3f, 100).isNotEmpty());
        EXPECT_GT (allocations.getCount(), 0);
    }

    // Every section on: each pad to its own output, sends to all four aux buses, the master
    // compressor, crusher and filter; the host's transport plays and notes come in. The last two
    // pad outputs stay off: with 32 channels or more JUCE's VST3 wrapper allocates a channel list
    // for every block before it calls the processor.
    ASSERT_TRUE (plugin->enableAllBuses());
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (15) = juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (16) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (plugin->setBusesLayout (layout));
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 30);
    plugin->setPlayHead (&clock);
    prepare (48000.0, 256);

    for (const auto& [name, value] : { std::pair { "Master MultiOut", 1.0f }, { "Master MasterComp", 0.6f },
                                       { "Master MasterCrush", 0.3f }, { "Master Filter Enable", 1.0f },
                                       { "Master Filter Cutoff", 0.6f } })
        setParameter (name, value);

    for (const auto* pad : { "Kick", "Snare", "Clap", "Hi Hat Closed" })
        for (int send = 1; send <= 4; ++send)
            setParameter (juce::String (pad) + " Aux Aux" + juce::String (send), 0.7f);

    ASSERT_TRUE (waitForSound());

    const auto playBlock = [this] (int block) {
        process ([block] (juce::MidiBuffer& m) {
            if (block % 12 == 0)
                for (const auto note : { 36, 38, 39, 42 })
                    m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), (block * 7) % 256);
        });
    };

    // Ten seconds first: the host's own list of the plug-in's MIDI output grows to what the
    // pattern's busiest block needs.
    for (int block = 0; block < 2000; ++block)
        playBlock (block);

    int allocations = 0, mutexLocks = 0, waits = 0;
    Levels levels;
    constexpr int numBlocks = 2000;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (! counting)
        {
            playBlock (block);
        }
        else
        {
            Kelvra::Testing::AllocationCounter counter;
            Kelvra::Testing::BlockingCalls calls (begin, end);
            playBlock (block);
            allocations += counter.getCount();
            mutexLocks += calls.getMutexLocks();
            waits += calls.getWaits();
        }

        levels.add (buffer);
    }

    plugin->setPlayHead (nullptr);

    EXPECT_GT (levels.peak, 0.0f);

    if (! counting)
        return;

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (waits, 0);
    // The VST3 wrapper holds JUCE's callback lock of the processor around every block; nothing
    // else in the plug-in takes a lock.
    EXPECT_EQ (mutexLocks, numBlocks);
}

TEST_F (HostedPlugin, RecordsEightBarsOfTheTutorialOffline)
{
    // A new instance plays the tutorial. Its tempo and its first pattern's bars come from the
    // plug-in's own state.
    const auto document = juce::JSON::parse (getBlobText (getComponentBlob (getState())));
    ASSERT_EQ (document["name"].toString(), "This is Taktiva");
    const auto tempo = document["Seq"]["Seq"]["Transport"]["BPM"]["value"].toString().getDoubleValue();
    ASSERT_GT (tempo, 0.0);
    const auto* bars = document["Seq"]["Patterns"]["Patterns"][0]["Events"]["LoopTime"]["Bars"].getArray();
    ASSERT_TRUE (bars != nullptr && ! bars->isEmpty());

    double quarterNotes = 0.0;
    std::vector<double> barStarts;

    for (int bar = 0; bar < 8; ++bar)
    {
        const auto& signature = bars->getReference (bar % bars->size());
        barStarts.push_back (quarterNotes);
        quarterNotes += 4.0 * (double) signature["num"] / (double) signature["denum"];
    }

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    plugin->setNonRealtime (true);
    prepare (rate, blockSize);

    // The kit's samples are converted to the rate in the background: each pad note once.
    for (const auto note : { 36, 38, 37, 39, 42, 46, 49, 51, 57, 55, 43, 41, 54, 40, 53, 56 })
        waitForSound (5000, note);

    prepare (rate, blockSize);
    clock.bpm = tempo;
    clock.rate = rate;
    clock.sample = 0;
    clock.playing = true;
    plugin->setPlayHead (&clock);

    const auto samplesPerQuarter = rate * 60.0 / tempo;
    const auto length = (int) std::ceil (quarterNotes * samplesPerQuarter);
    const auto tail = (int) rate;
    juce::AudioBuffer<float> recording (2, length + tail);
    std::vector<int> noteOns;
    Levels levels;

    for (int start = 0; start < length + tail; start += blockSize)
    {
        clock.playing = start < length;
        process();
        levels.add (buffer);

        const auto n = juce::jmin (blockSize, length + tail - start);

        for (int c = 0; c < 2; ++c)
            recording.copyFrom (c, start, buffer, c, 0, n);

        for (const auto event : midi)
            if (event.getMessage().isNoteOn() && start + event.samplePosition < length)
                noteOns.push_back (start + event.samplePosition);
    }

    plugin->setPlayHead (nullptr);

    const auto file = juce::File (TAKTIVA_RECORDING_FILE);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    {
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (recording, 0, recording.getNumSamples());
    }

    // Sound, not clipped, and notes in every bar.
    EXPECT_TRUE (levels.finite && levels.denormalFree);
    EXPECT_GT (levels.peak, 0.05f);
    EXPECT_LT (levels.peak, 1.0f);

    for (size_t bar = 0; bar < barStarts.size(); ++bar)
    {
        const auto from = barStarts[bar] * samplesPerQuarter;
        const auto to = bar + 1 < barStarts.size() ? barStarts[bar + 1] * samplesPerQuarter : (double) length;
        EXPECT_TRUE (std::any_of (noteOns.begin(), noteOns.end(), [&] (int t) { return t >= from && t < to; })) << "bar " << bar + 1;
    }
}

TEST_F (HostedPlugin, StateReadBackAfterSettingItIsByteIdentical)
{
    const auto first = getState();
    const auto blob = getComponentBlob (first);
    const auto text = getBlobText (blob);
    ASSERT_TRUE (text.isNotEmpty());
    EXPECT_EQ (blob.getSize(), (size_t) text.getNumBytesAsUTF8() + 10);

    const auto document = juce::JSON::parse (text);
    EXPECT_EQ (document["product"].toString(), "Taktiva");
    EXPECT_TRUE (document.hasProperty ("FlatParams"));

    plugin->setStateInformation (first.getData(), (int) first.getSize());
    const auto second = getState();
    EXPECT_EQ (second, first);

    plugin->setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_EQ (getState(), first);
}

TEST_F (HostedPlugin, StateHandedInIsWhatItGivesBack)
{
    const auto initial = getState();
    auto document = juce::JSON::parse (getBlobText (getComponentBlob (initial)));
    ASSERT_TRUE (document.isObject());

    auto* dimensions = new juce::DynamicObject();
    dimensions->setProperty ("width", 1200);
    dimensions->setProperty ("height", 675);
    auto* screen = new juce::DynamicObject();
    screen->setProperty ("Dimensions", juce::var (dimensions));
    document.getDynamicObject()->setProperty ("Screen", juce::var (screen));
    document.getDynamicObject()->setProperty ("name", "Handed In");

    const auto changed = withComponentBlob (initial, makeBlob (juce::JSON::toString (document)));
    plugin->setStateInformation (changed.getData(), (int) changed.getSize());

    const auto readBack = juce::JSON::parse (getBlobText (getComponentBlob (getState())));
    EXPECT_EQ (readBack["name"].toString(), "Handed In");
    EXPECT_EQ ((int) readBack["Screen"]["Dimensions"]["width"], 1200);
    EXPECT_EQ ((int) readBack["Screen"]["Dimensions"]["height"], 675);
}

TEST_F (HostedPlugin, BrokenStateChangesNothing)
{
    const auto initial = getState();
    const auto blob = getComponentBlob (initial);

    juce::MemoryBlock truncated (blob.getData(), blob.getSize() / 2);
    juce::MemoryBlock wrongLength (blob);
    wrongLength[4] = (char) (wrongLength[4] + 7);

    for (const auto& broken : { truncated, wrongLength, makeBlob ("{\"name\": \"Broken\", \"FlatParams\": {\"x\": \"text\"}}") })
    {
        const auto hostState = withComponentBlob (initial, broken);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_EQ (getState(), initial);
    }
}

TEST_F (HostedPlugin, OpensAndClosesItsEditor)
{
    // The editor's update check stays off the network: the user switched it off.
    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quenloft/Taktiva/VersionSettings.json")
        .replaceWithText ("{ \"enable\": false }");

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::Component window;
    window.addAndMakeVisible (*editor);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addToDesktop (0);
    window.setVisible (true);

    EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == 960 && editor->getHeight() == 540; }));

    const auto document = juce::JSON::parse (getBlobText (getComponentBlob (getState())));
    EXPECT_EQ ((int) document["Screen"]["Dimensions"]["width"], 960);
    EXPECT_EQ ((int) document["Screen"]["Dimensions"]["height"], 540);

    // The host resizes it; the size is kept in the state, and the next opening takes it.
    editor->setSize (1440, 810);
    EXPECT_TRUE (pumpUntil ([&] {
        const auto saved = juce::JSON::parse (getBlobText (getComponentBlob (getState())));
        return (int) saved["Screen"]["Dimensions"]["width"] == 1440;
    }));

    editor.reset();
    window.removeFromDesktop();
    Kelvra::Testing::pumpFor (50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getWidth() == 1440 && editor->getHeight() == 810; }));
    editor.reset();
    Kelvra::Testing::pumpFor (50);
}
} // namespace
