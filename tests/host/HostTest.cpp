// Loads the built VST3 the way a host does (JUCE's VST3 hosting) and drives it through the VST3
// interfaces only.

#include "support/TestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <dlfcn.h>

namespace
{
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
};

TEST_F (HostedPlugin, IsAnInstrumentWithAStereoOutputThatTakesAndGivesMidi)
{
    EXPECT_EQ (description.name, "Taktiva");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_F (HostedPlugin, ProcessesSilenceAndMidiAtEveryRateAndBlockSize)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 1, 7, 64, 512, 2048 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            plugin->setRateAndBufferSizeDetails (rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);

            const auto channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            const auto blocksPerSecond = juce::jmax (2, (int) rate / blockSize);
            float silentPeak = 0.0f, midiPeak = 0.0f;
            bool finite = true;

            // Half a second without MIDI, then half a second with a note on and off in every block.
            for (int block = 0; block < blocksPerSecond; ++block)
            {
                juce::MidiBuffer midi;
                const auto withMidi = block >= blocksPerSecond / 2;

                if (withMidi)
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 16, (juce::uint8) 100), 0);
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block % 16), blockSize - 1);
                }

                buffer.clear();
                plugin->processBlock (buffer, midi);

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto sample = buffer.getSample (c, i);
                        finite = finite && std::isfinite (sample);
                        auto& peak = withMidi ? midiPeak : silentPeak;
                        peak = juce::jmax (peak, std::abs (sample));
                    }
                }
            }

            plugin->releaseResources();

            EXPECT_TRUE (finite);
            EXPECT_EQ (silentPeak, 0.0f);
            EXPECT_LE (midiPeak, 4.0f);
        }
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

    editor.reset();
    window.removeFromDesktop();
    Kelvra::Testing::pumpFor (50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
} // namespace
