/*
 * Checks that kits, pads and layers keep their contents when they are saved, loaded, filled from
 * sound files and published to the audio thread. Most tests change a Pad or a Pads, send it
 * through the fixture's save and load, and compare the result with the source. Sound tests first
 * write a WAV into the test's home directory and then wait with pumpUntil, because the resampled
 * buffer may arrive after the loading call has returned. The playback test publishes through a
 * PadsRing and reads the snapshot back with acquire.
 */
#include "support/TestSupport.h"

#include "KitSupport.h"
#include "foundation/GarbageCollector.h"
#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"
#include "sampler/Pads.h"

using namespace Kelvra;
using namespace Kelvra::Audio;
using namespace Kelvra::Audio::DrumSampler;

namespace
{
class PadRecords : public Testing::Test
{
protected:
    /** A 24-bit WAV of a different sine on each channel. */
    juce::File writeWav (const juce::String& name, int channels, int length, double rate)
    {
        juce::AudioBuffer<float> audio (channels, length);

        // Channel 0 advances 0.03 radians per sample and channel 1 advances 0.05, so swapped or
        // merged channels would show. The peak of 0.7 stays clear of the 0.5 threshold that the
        // magnitude checks use.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample (c, i, 0.7f * std::sin ((float) i * (0.03f + 0.02f * (float) c)));

        const auto file = getHome().getChildFile (name);
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        // The writer takes ownership of the stream, which is why release follows: without it the
        // stream would be deleted twice. The writer's destructor completes the file as this method
        // returns, so callers receive a finished WAV.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    /** Saved as a file would hold it: JSON text, parsed again. */
    template <typename T>
    static nlohmann::json save (T& object, int scope = 0)
    {
        // With the default scope of 0 the result is what a kit preset holds. Passing wholeState
        // adds the playback switches.
        Json::Saver saver ({ scope, 0 }, "");
        object.reflect (saver);
        nlohmann::json document;
        saver.write (document);
        return Json::parse (Json::toText (document, 4).c_str());
    }

    template <typename T>
    static void load (T& object, const nlohmann::json& document, int scope = 0)
    {
        // The same reflect method serves both directions: with a Saver it writes the members, with
        // a Loader it fills them in place.
        Json::Loader loader ({ scope, 0 }, document);
        object.reflect (loader);
    }

    // Gives null both when the layer doesn't exist and when its source is of another type, so
    // tests assert on the result before using it.
    static Sample::FileBuffer* userSampleOf (const Pad& pad, size_t layer = 0)
    {
        return pad.layers.size() > layer ? dynamic_cast<Sample::FileBuffer*> (pad.layers[layer].holder.source.get()) : nullptr;
    }

    static void setRate (Pad& pad, double rate)
    {
        // The rate has to be stored first: updateLayerRates takes no argument and passes on what
        // the pad holds.
        pad.sampleRate = rate;
        pad.updateLayerRates();
    }
};
} // namespace

//==============================================================================
TEST_F (PadRecords, ANewKitHasSixteenNamedPadsOnNotesFromFortyEightWithTheFirstSelected)
{
    Pads kit (Pads::kitSize);

    ASSERT_EQ (kit.pads.size(), 16u);

    // Names count from 0 and notes from 48, so the last pad is "Pad 15" on note 63.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (kit.pads[(size_t) i].name, "Pad " + juce::String (i));
        EXPECT_EQ (kit.pads[(size_t) i].params->note->get(), 48 + i);
    }

    EXPECT_EQ (kit.selected.getInt(), 0);
    EXPECT_FALSE (kit.selected.isUndoable());
    EXPECT_FALSE (kit.option.getBool());
    EXPECT_FALSE (kit.option.isUndoable());
    // Zero for rate and block size means that playback hasn't been configured yet; the channel
    // count already starts at stereo.
    EXPECT_EQ (kit.playback->sampleRate.get(), 0.0);
    EXPECT_EQ (kit.playback->blockSize.get(), 0);
    EXPECT_EQ (kit.playback->numChannels.get(), 2);
}

TEST_F (PadRecords, TheSelectedPadWrapsAtBothEndsOfZeroToSixteen)
{
    SelectedParam selected;

    // Both ends belong to the range, so it has seventeen values: 17 wraps to 0 and -1 wraps to 16,
    // while 16 itself is kept.
    for (auto [written, stored] : { std::pair { 17, 0 }, { -1, 16 }, { 16, 16 }, { 5, 5 }, { 0, 0 } })
    {
        selected.setInt (written);
        EXPECT_EQ (selected.getInt(), stored) << written;
    }
}

//==============================================================================
TEST_F (PadRecords, APadSavesItsParametersLayersAndNameAndLoadsThemBack)
{
    Pad pad;
    *pad.params->pan = 0.25f;
    pad.name = "Kick";
    // Layer 1 is left without a source, so the round trip also covers an empty layer between two
    // filled ones.
    pad.layers.resize (3);
    pad.layers[0].category = "BD-Body";
    pad.layers[0].holder.setSource (Events::makeCollected<Sample::Binary> ("SRC-A_INST-BD.flac", Binaries::factorySamplesCategory));
    // This test writes no kick.wav; only the path is compared after loading.
    pad.layers[2].holder.setSource (Events::makeCollected<Sample::FileSystem> (getHome().getChildFile ("kick.wav")));

    const auto document = save (pad);
    EXPECT_EQ (document["name"], "Kick");
    ASSERT_TRUE (document["Layers"].is_array());
    ASSERT_EQ (document["Layers"].size(), 3u);
    EXPECT_TRUE (document["Layers"][0]["Sample"].contains ("Binary"));
    EXPECT_FALSE (document.contains ("Playback"));

    // Both formats must restore the same pad. Each pass starts from a fresh one, so nothing
    // carries over from the other format.
    for (auto viaTree : { false, true })
    {
        Pad loaded;
        int changes = 0;
        Events::Listener listener (loaded.playback->broadcaster, [&] { ++changes; }, false);

        if (viaTree)
        {
            Serializing::TreeSaver saver ({}, "Pad");
            pad.reflect (saver);
            // Going through XML turns the tree's properties into text, so the loader has to
            // convert them back to numbers.
            Serializing::TreeLoader loader ({}, juce::ValueTree::fromXml (*saver.getTree().createXml()));
            loaded.reflect (loader);
        }
        else
        {
            load (loaded, document);
        }

        EXPECT_EQ (loaded.name, "Kick");
        EXPECT_FLOAT_EQ (loaded.params->pan->get(), 0.25f);
        ASSERT_EQ (loaded.layers.size(), 3u); // one layer became three
        EXPECT_EQ (loaded.layers[0].category, "BD-Body");
        EXPECT_EQ (loaded.layers[0].holder.source->getPath(), "SRC-A_INST-BD.flac");
        EXPECT_NE (dynamic_cast<Sample::None*> (loaded.layers[1].holder.source.get()), nullptr);
        EXPECT_EQ (loaded.layers[2].holder.source->getPath(), getHome().getChildFile ("kick.wav").getFullPathName());
        // The whole load sends one notification, however many layers it replaced.
        EXPECT_EQ (changes, 1);
    }

    // An empty list of layers empties the pad; keys that are missing keep what the pad had.
    load (pad, nlohmann::json::parse (R"({ "Layers": [] })"));
    EXPECT_TRUE (pad.layers.empty());
    EXPECT_EQ (pad.name, "Kick");
}

TEST_F (PadRecords, MuteAndSoloTravelOnlyWithThePluginState)
{
    Pad pad;
    pad.playback->mute = true;
    pad.playback->solo = true;

    const auto state = save (pad, Reflector::Context::wholeState);
    // Comparing the whole object also proves that no other playback member is written.
    EXPECT_EQ (state["Playback"], nlohmann::json::parse (R"({ "mute": true, "solo": true })"));
    EXPECT_FALSE (save (pad).contains ("Playback")); // a kit preset

    Pad restored;
    // The scope must be wholeState here too, since it decides what is read as well as what is
    // written.
    load (restored, state, Reflector::Context::wholeState);
    EXPECT_TRUE (restored.playback->mute.get());
    EXPECT_TRUE (restored.playback->solo.get());

    // A kit preset loaded with the same keys leaves them as they were.
    load (restored, nlohmann::json::parse (R"({ "Playback": { "mute": false, "solo": false } })"));
    EXPECT_TRUE (restored.playback->mute.get());
    EXPECT_TRUE (restored.playback->solo.get());
}

TEST_F (PadRecords, AKitDocumentFillsItsPadsInOrderAndIgnoresPadsBeyondTheKit)
{
    Pads kit (Pads::kitSize);
    auto document = nlohmann::json::object();
    document["Pads"] = nlohmann::json::array();

    // Eighteen entries meet sixteen pads, so the last two are dropped and the kit doesn't grow.
    // Each entry holds only a name.
    for (int i = 0; i < 18; ++i)
        document["Pads"].push_back ({ { "name", "Stored " + std::to_string (i) } });

    load (kit, document);
    ASSERT_EQ (kit.pads.size(), 16u);
    EXPECT_EQ (kit.pads[0].name, "Stored 0");
    EXPECT_EQ (kit.pads[15].name, "Stored 15");

    // A document of fewer pads leaves the others as they were.
    load (kit, nlohmann::json::parse (R"({ "Pads": [ { "name": "Only" } ] })"));
    ASSERT_EQ (kit.pads.size(), 16u);
    EXPECT_EQ (kit.pads[0].name, "Only");
    EXPECT_EQ (kit.pads[1].name, "Stored 1");

    // Saving writes the kit's own sixteen pads. The last still has its name from the first
    // document, as the shorter one didn't reach it.
    const auto saved = save (kit);
    ASSERT_EQ (saved["Pads"].size(), 16u);
    EXPECT_EQ (saved["Pads"][15]["name"], "Stored 15");
}

//==============================================================================
TEST_F (PadRecords, AFileThatIsNoSoundIsRefusedAndThePadKeepsItsLayers)
{
    Pad pad;
    // Two layers differ from both the one of a fresh pad and the one left by a successful load, so
    // either kind of replacement would be noticed.
    pad.layers.resize (2);
    const auto text = getHome().getChildFile ("notes.wav");
    text.replaceWithText ("not a sound");

    // The first file exists and has a sound's extension but holds plain text; the second doesn't
    // exist. Both must fail with a message naming the file.
    for (const auto& file : { text, getHome().getChildFile ("missing.wav") })
    {
        const auto result = pad.loadCustomSample (file);
        EXPECT_FALSE (result);
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << result.getErrorMessage();
        EXPECT_EQ (pad.layers.size(), 2u);
    }
}

TEST_F (PadRecords, AUserSoundBecomesThePadsOnlyLayerAtItsTrueRate)
{
    for (auto padRate : { 44100.0, 48000.0, 96000.0 })
    {
        Pad pad;
        pad.layers.resize (3);
        // The rate is set before loading, so the layer created by the load has to take it from the
        // pad.
        setRate (pad, padRate);
        int changes = 0;
        Events::Listener listener (pad.playback->broadcaster, [&] { ++changes; }, false);

        ASSERT_TRUE (pad.loadCustomSample (writeWav ("Big Clap.wav", 2, 4800, 48000.0)));

        ASSERT_EQ (pad.layers.size(), 1u);
        auto* sample = userSampleOf (pad);
        ASSERT_NE (sample, nullptr);
        // The sound is named after the file, without its extension.
        EXPECT_EQ (sample->name, "Big Clap");
        // The stored sample keeps the file's rate whatever the pad's rate is; only the layer's
        // playback buffer is resampled.
        EXPECT_EQ (sample->sampleRate, 48000.0);
        EXPECT_EQ (sample->buffer.getNumChannels(), 2);
        EXPECT_EQ (changes, 1);

        // Played at the pad's rate.
        const auto length = getResampledLength (4800, 48000.0, padRate);
        EXPECT_EQ (pad.layers[0].holder.sampleRate, padRate);
        // The sound lasts a tenth of a second, so 4800 samples become 4410 at 44100 Hz and 9600 at
        // 96000 Hz. The buffer is fetched anew on each attempt because it may be replaced
        // meanwhile. The length is tested first, so getMagnitude doesn't read past the end of a
        // shorter buffer.
        ASSERT_TRUE (Testing::pumpUntil ([&] {
            auto* audio = pad.layers[0].holder.buffer->getBuffer();
            return audio->getNumSamples() == length && audio->getMagnitude (1, 0, length) > 0.5f;
        })) << padRate;
    }
}

TEST_F (PadRecords, AUserSampleSavedWithTheKitComesBackWithTheSameSamplesAtItsTrueRate)
{
    const auto file = writeWav ("Tape Snare.wav", 2, 2205, 44100.0);
    juce::WavAudioFormat wav;
    // The reader owns the released stream and deletes it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> original (2, 2205);
    // The reference is decoded from the file, so the later comparison leaves out the rounding
    // already made by writing 24-bit samples.
    reader->read (&original, 0, 2205, 0, true, true);

    Pads kit (Pads::kitSize);
    ASSERT_TRUE (kit.pads[3].loadCustomSample (file));
    const auto document = save (kit);
    const auto& stored = document["Pads"][3]["Layers"][0]["Sample"]["FileBuffer"];
    EXPECT_EQ (stored["sampleRate"], 44100.0);
    EXPECT_EQ (stored["name"], "Tape Snare");

    Pads loaded (Pads::kitSize);
    loaded.playback->sampleRate = 48000.0;
    loaded.playback->blockSize = 512;
    loaded.playback->numChannels = 2;
    PadsRing ring;
    // The configuration is applied before the document is loaded, so layers created by loading
    // must pick up the 48000 Hz already set.
    loaded.setPlaybackConfig (ring);
    load (loaded, document);

    auto* sample = userSampleOf (loaded.pads[3]);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->sampleRate, 44100.0);
    EXPECT_EQ (sample->name, "Tape Snare");
    ASSERT_EQ (sample->buffer.getNumChannels(), 2);
    ASSERT_EQ (sample->buffer.getNumSamples(), 2205);

    // The tolerance is 2 to the power of -23, one step of a 24-bit sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2205; ++i)
            ASSERT_NEAR (sample->buffer.getSample (c, i), original.getSample (c, i), 1.0 / 8388608.0) << c << " " << i;

    // Played as 44100 Hz material at the kit's 48000 Hz: 2205 samples become 2400.
    ASSERT_TRUE (Testing::pumpUntil ([&] {
        auto* audio = loaded.pads[3].layers[0].holder.buffer->getBuffer();
        return audio->getNumSamples() == 2400 && audio->getMagnitude (0, 0, 2400) > 0.5f;
    }));
}

//==============================================================================
TEST_F (PadRecords, ThePlaybackConfigurationReachesEveryPadAndLayerAndThenTheAudioThread)
{
    Pads kit (Pads::kitSize);
    kit.pads[2].layers.resize (2);
    kit.selected.setInt (7);
    PadsRing ring;

    // Not known yet: no pad changes, but the kit is still published.
    kit.setPlaybackConfig (ring);
    EXPECT_EQ (kit.pads[0].sampleRate.get(), 0.0);
    EXPECT_EQ (kit.pads[0].playback->renderBuffer.getNumSamples(), 0);
    auto& first = ring.acquire();
    EXPECT_EQ (first.pads.size(), 16u);
    EXPECT_EQ (first.selected.getInt(), 7);

    // The second round has larger blocks but fewer channels, so each render buffer has to grow in
    // one dimension and shrink in the other.
    for (auto [rate, blockSize, channels] : { std::tuple { 44100.0, 64, 2 }, { 96000.0, 1024, 1 } })
    {
        kit.playback->sampleRate = rate;
        kit.playback->blockSize = blockSize;
        kit.playback->numChannels = channels;
        // A different selection in each round shows that the acquired snapshot comes from this
        // call and not from an earlier one.
        kit.selected.setInt (blockSize == 64 ? 3 : 4);
        kit.setPlaybackConfig (ring);

        for (const auto& pad : kit.pads)
        {
            EXPECT_EQ (pad.sampleRate.get(), rate);
            EXPECT_EQ (pad.blockSize.get(), blockSize);
            EXPECT_EQ (pad.numChannels.get(), channels);
            EXPECT_EQ (pad.playback->renderBuffer.getNumChannels(), channels);
            EXPECT_EQ (pad.playback->renderBuffer.getNumSamples(), blockSize);

            for (const auto& layer : pad.layers)
                EXPECT_EQ (layer.holder.sampleRate, rate);
        }

        auto& claimed = ring.acquire();
        EXPECT_EQ (claimed.selected.getInt(), blockSize == 64 ? 3 : 4);
        EXPECT_EQ (claimed.pads[2].layers.size(), 2u);
        // The snapshot's layer refers to the same buffer object as the kit's, so publishing
        // doesn't duplicate the sound.
        EXPECT_EQ (claimed.pads[2].layers[1].holder.buffer, kit.pads[2].layers[1].holder.buffer);
    }
}
