/*
 * Checks how a drum layer's sample gets from its source to a playable buffer, and how it is stored
 * and brought back. A Sample::Holder pairs a source (nothing, a file, user audio in memory,
 * embedded data or a file in a registered folder) with the buffer made from it. The holder's
 * sampleRate has to be set before setSource() or loading, or be followed by createBuffer(), for
 * the audio to be converted. User and embedded audio may arrive after the buffer exists, so tests
 * that wait for sound pump until it shows up, while lengths are checked at once. Storage runs
 * through Sample::reflectSamplePart() in both directions, over JSON or a value tree.
 */
#include "support/TestSupport.h"

#include "foundation/GarbageCollector.h"
#include "foundation/JsonReflector.h"
#include "foundation/RelativeFiles.h"
#include "foundation/Singleton.h"
#include "foundation/TreeReflector.h"
#include "sampler/Samples.h"

#include <cmath>
#include <cstring>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;

namespace
{
// Fixture whose helpers make known audio, put it on disk under getHome() and send holders through
// storage.
class Samples : public Testing::Test
{
protected:
    // A sine with a peak of 0.8: below full scale, so storing it clamps nothing, and above the 0.5
    // that the tests wait for when a conversion has to deliver sound. Each channel is shifted by
    // one radian from the one before, so swapped or duplicated channels show up in a comparison.
    static juce::AudioBuffer<float> tone (int channels, int length)
    {
        juce::AudioBuffer<float> buffer (channels, length);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, 0.8f * std::sin ((float) i * 0.05f + (float) c));

        return buffer;
    }

    // Writes a 24-bit WAV below getHome(). The name may contain a subfolder, which the caller has
    // to create first. The file is complete once this returns, because the writer's destructor
    // runs at the end of the function and finishes the header.
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto file = getHome().getChildFile (name);
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        // The writer owns the stream from here on and deletes it, so the unique_ptr has to let go
        // or the stream would be deleted twice.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    // A layer's sample part saved to JSON.
    static nlohmann::json save (juce::String category, Sample::Holder& holder)
    {
        // The same reflectSamplePart() serves saving and loading. The category is a copy here
        // because saving only reads it, while load() passes the caller's own string to be filled
        // in.
        Json::Saver saver ({}, "Layer");
        Sample::reflectSamplePart (saver, category, holder);
        nlohmann::json document;
        saver.write (document);
        return document;
    }

    // Set the holder's sampleRate before calling this: loading rebuilds the buffer at the rate it
    // finds there.
    static void load (const nlohmann::json& document, juce::String& category, Sample::Holder& holder)
    {
        Json::Loader loader ({}, document);
        Sample::reflectSamplePart (loader, category, holder);
    }

    // The same through a value tree and its XML text, as undo snapshots and settings go.
    static void roundTripThroughTree (Sample::Holder& from, Sample::Holder& to)
    {
        // The category is fixed here and checked at the end, so callers need not pass one.
        // loadedCategory starts out blank, so a match proves that the text came through the XML.
        juce::String category = "SD";
        Serializing::TreeSaver saver ({}, "Layer");
        Sample::reflectSamplePart (saver, category, from);
        const auto xml = saver.getTree().createXml();
        const auto tree = juce::ValueTree::fromXml (*xml);
        Serializing::TreeLoader loader ({}, tree);
        juce::String loadedCategory;
        Sample::reflectSamplePart (loader, loadedCategory, to);
        EXPECT_EQ (loadedCategory, "SD");
    }

    // `to` loads what `from` saved: from `document` (JSON), or through a value tree.
    static void reload (Sample::Holder& from, const nlohmann::json& document, bool viaTree, Sample::Holder& to)
    {
        // Only one of the inputs counts: the tree path saves `from` afresh and ignores `document`,
        // the JSON path does the reverse.
        if (viaTree)
        {
            roundTripThroughTree (from, to);
            return;
        }

        juce::String category;
        load (document, category, to);
    }

    // The reader works directly on the memory in `bytes`, since the input stream is told not to
    // copy it. So `bytes` has to outlive the reader and stay unchanged, which callers get by
    // declaring it first. The final `true` makes the format delete the stream if it can't open it;
    // otherwise the reader owns it.
    static std::unique_ptr<juce::AudioFormatReader> openWavText (const juce::String& base64, juce::MemoryOutputStream& bytes)
    {
        juce::Base64::convertFromBase64 (bytes, base64);
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (bytes.getData(), bytes.getDataSize(), false), true));
    }
};

//==============================================================================
TEST_F (Samples, AUserSampleIsReadFromItsFileWithRateAndName)
{
    // The file name without its extension becomes the sample's name, and the inner space stays.
    const auto file = writeWav ("Kick Deep.wav", tone (2, 4800), 48000.0);

    std::shared_ptr<Sample::FileBuffer> loaded;
    const auto result = Sample::FileBuffer::loadFile (file, loaded);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->name, "Kick Deep");
    EXPECT_EQ (loaded->sampleRate, 48000.0);
    EXPECT_EQ (loaded->buffer.getNumChannels(), 2);
    EXPECT_EQ (loaded->buffer.getNumSamples(), 4800);
}

// The limit of 30 seconds is inclusive. At 8000 Hz, 240000 frames last exactly 30 seconds and
// load, and a single frame more is refused. The low rate keeps these files small.
TEST_F (Samples, UnreadableOrOverlongUserSamplesAreRefusedWithAReason)
{
    const auto text = getHome().getChildFile ("readme.txt");
    text.replaceWithText ("hello");
    const auto justRight = writeWav ("thirty.wav", tone (1, 30 * 8000), 8000.0);
    const auto tooLong = writeWav ("long.wav", tone (1, 30 * 8000 + 1), 8000.0);

    // The first row fixes the tuple type and the other rows are converted to it, so a new row has
    // to fit those member types.
    for (auto [file, accepted, reason] : { std::tuple { text, false, "could not be read" },
                                           { getHome().getChildFile ("gone.wav"), false, "could not be read" },
                                           { tooLong, false, "longer than 30 seconds" },
                                           { justRight, true, "" } })
    {
        // Both pointers start on the same object, and loadFile() gets only `kept`. If a refused
        // load replaced or reset it, the two would no longer be equal.
        auto previous = std::make_shared<Sample::FileBuffer>();
        auto kept = previous;
        const auto result = Sample::FileBuffer::loadFile (file, kept);

        EXPECT_EQ (result.wasOk(), accepted) << file.getFileName();

        if (! accepted)
        {
            EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains (reason)) << result.getErrorMessage();
            EXPECT_EQ (kept, previous); // the caller's sample stays as it was
        }
    }
}

//==============================================================================
TEST_F (Samples, StoredUserSamplesAre24BitWavsThatSay48000HertzWhateverTheirRate)
{
    // The header's rate is the same for each input rate, so it can't tell how fast the audio
    // should play. The true rate has to travel beside the text, as a stored layer does with its
    // "sampleRate" entry.
    for (auto [channels, rate] : { std::pair { 1, 44100.0 }, { 2, 96000.0 }, { 6, 22050.0 } })
    {
        SCOPED_TRACE (juce::String (channels) + " channels at " + juce::String (rate));
        Sample::FileBuffer sample;
        sample.buffer = tone (channels, 1000);
        sample.sampleRate = rate;

        const auto text = sample.toBase64Wav();
        ASSERT_TRUE (text.isNotEmpty());
        // The text has to be one unbroken Base64 line.
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));

        // Declared before the reader, which reads from this memory until the end of the loop body.
        juce::MemoryOutputStream bytes;
        const auto reader = openWavText (text, bytes);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ ((int) reader->numChannels, channels);
        EXPECT_EQ (reader->lengthInSamples, 1000);

        Sample::FileBuffer restored;
        ASSERT_TRUE (restored.fromBase64Wav (text));
        ASSERT_EQ (restored.buffer.getNumChannels(), channels);
        ASSERT_EQ (restored.buffer.getNumSamples(), 1000);

        // A step of 37 visits 28 frames per channel, from 0 to 999, which is enough to catch a
        // shift or a channel mix-up. The tolerance of 1.0e-6 leaves room for the 24-bit step of
        // about 1.2e-7, but a 16-bit step of about 3.1e-5 would fail.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 1000; i += 37)
                ASSERT_NEAR (restored.buffer.getSample (c, i), sample.buffer.getSample (c, i), 1.0e-6);
    }
}

// Values outside the range from -1 to 1 are limited, not wrapped round: 2.0 returns as 1.0 and
// -5.0 as -1.0, while 0.5 passes unchanged. The largest positive 24-bit value lies about 1.2e-7
// below 1.0, hence the comparison with a tolerance.
TEST_F (Samples, StoredSamplesClampBeyondFullScaleAndAnEmptySampleStoresNothing)
{
    Sample::FileBuffer loud;
    loud.buffer = juce::AudioBuffer<float> (1, 3);
    loud.buffer.setSample (0, 0, 2.0f);
    loud.buffer.setSample (0, 1, -5.0f);
    loud.buffer.setSample (0, 2, 0.5f);

    Sample::FileBuffer restored;
    ASSERT_TRUE (restored.fromBase64Wav (loud.toBase64Wav()));
    EXPECT_NEAR (restored.buffer.getSample (0, 0), 1.0f, 1.0e-6);
    EXPECT_NEAR (restored.buffer.getSample (0, 1), -1.0f, 1.0e-6);
    EXPECT_NEAR (restored.buffer.getSample (0, 2), 0.5f, 1.0e-6);

    // Either missing dimension is enough to make a sample empty: frames without channels, or
    // channels without frames.
    for (auto [channels, length] : { std::pair { 0, 10 }, { 2, 0 } })
    {
        Sample::FileBuffer empty;
        empty.buffer = juce::AudioBuffer<float> (channels, length);
        EXPECT_EQ (empty.toBase64Wav(), "");
    }
}

// Decoding can fail at different stages: there is no text, the text is not Base64, or it is valid
// Base64 whose bytes are not a WAV. The same sample goes through all of them, so each failure has
// to leave its 10 frames alone.
TEST_F (Samples, StoredTextThatIsNotAWavLeavesTheSampleAsItWas)
{
    Sample::FileBuffer sample;
    sample.buffer = tone (1, 10);

    juce::MemoryBlock notWav ("just some bytes, no RIFF header", 31);

    for (const auto& text : { juce::String(), juce::String ("%%% not base64 %%%"), juce::Base64::toBase64 (notWav.getData(), notWav.getSize()) })
    {
        EXPECT_FALSE (sample.fromBase64Wav (text)) << text;
        EXPECT_EQ (sample.buffer.getNumSamples(), 10);
    }
}

TEST_F (Samples, AStoredWavClaimingMoreThanItHoldsIsReadOnlyAsFarAsItsData)
{
    Sample::FileBuffer sample;
    sample.buffer = tone (1, 100);
    juce::MemoryOutputStream bytes;
    juce::Base64::convertFromBase64 (bytes, sample.toBase64Wav());

    // Patch the data chunk's size (the last chunk of the file) to claim about 700 million frames.
    juce::MemoryBlock block (bytes.getData(), bytes.getDataSize());
    // The patch is made in a copy of the decoded bytes, which is then encoded again, so only the
    // size field differs from what toBase64Wav() produced.
    auto* data = static_cast<char*> (block.getData());
    const auto size = (int) block.getSize();
    int dataChunk = -1;

    // Starts at 12, behind the RIFF id, the file size and the WAVE id. The bound leaves room for a
    // chunk's four-byte id and its four-byte size, so the write below stays inside the block. The
    // loop runs on after a match and so keeps the last one.
    for (int i = 12; i + 8 <= size; ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
            dataChunk = i;

    ASSERT_GT (dataChunk, 0);
    // 0x7ffffff0 is 2147483632 bytes; at three bytes per mono 24-bit frame that makes roughly 715
    // million frames. It is copied in the machine's byte order, which agrees with the WAV format
    // on little-endian machines.
    const juce::uint32 claimed = 0x7ffffff0;
    std::memcpy (data + dataChunk + 4, &claimed, 4);

    // Whether it loads or not, nothing near the claimed size is allocated.
    Sample::FileBuffer restored;
    if (restored.fromBase64Wav (juce::Base64::toBase64 (block.getData(), block.getSize())))
    {
        // The data really holds 100 frames. The bound is loose on purpose, as it only has to tell
        // the real amount from the claimed one.
        EXPECT_LT (restored.buffer.getNumSamples(), 1000);
    }
}

//==============================================================================
TEST_F (Samples, NoneSourcesGiveSilenceAndSayNone)
{
    // A new holder already has a source, so `source` can be used before any setSource().
    Sample::Holder holder;
    EXPECT_EQ (holder.source->getDisplayName(), "None");
    EXPECT_EQ (holder.source->getPath(), "None");

    holder.sampleRate = 48000.0;
    holder.createBuffer();
    // Silence is a buffer object with no frames, not a null pointer, so code that plays a holder
    // can treat it like any other.
    ASSERT_NE (holder.buffer, nullptr);
    EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0);
}

// Assigning sampleRate converts nothing by itself; createBuffer() has to follow each change. Here
// setSource() comes before any rate, so the first buffer stays without frames.
TEST_F (Samples, HoldersConvertOnlyOnceTheRateIsKnown)
{
    const auto file = writeWav ("snare.wav", tone (1, 4410), 44100.0);
    Sample::Holder holder;
    holder.setSource (std::make_shared<Sample::FileSystem> (file));
    EXPECT_EQ (holder.source->getPath(), file.getFullPathName());
    EXPECT_EQ (holder.source->getDisplayName(), file.getFullPathName());

    // The value a buffer reports as its target when its holder has not been given a rate.
    EXPECT_EQ (holder.buffer->targetRate, -500.0);
    EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0);

    // The file lasts a tenth of a second, so each expected length is a tenth of the rate: 4800
    // frames at 48000 Hz, 2205 at 22050 Hz, and the original 4410 at its own rate. One holder goes
    // through all three, so each step has to start again from the source and not from the previous
    // result.
    for (auto [rate, length] : { std::pair { 48000.0, 4800 }, { 22050.0, 2205 }, { 44100.0, 4410 } })
    {
        holder.sampleRate = rate;
        holder.createBuffer();
        EXPECT_EQ (holder.buffer->targetRate, rate);
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), length) << rate;
    }
}

// Setting a source that can't be opened still leaves the holder with a buffer. hasValidReader()
// tells this case from a file that opened.
TEST_F (Samples, AMissingFileGivesASilentLayer)
{
    Sample::Holder holder;
    holder.sampleRate = 44100.0;
    holder.setSource (std::make_shared<Sample::FileSystem> (getHome().getChildFile ("nowhere.wav")));
    EXPECT_FALSE (holder.buffer->hasValidReader());
    EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0);
}

// Covers conversion in both directions, up from 44100 Hz and down from 96000 Hz. In the second
// case 9600 frames become 4410.
TEST_F (Samples, UserSamplesConvertOnTheWorkerPoolAtTheirTrueRate)
{
    for (auto [rate, playback] : { std::pair { 44100.0, 48000.0 }, { 96000.0, 44100.0 } })
    {
        auto sample = std::make_shared<Sample::FileBuffer>();
        sample->buffer = tone (1, 9600);
        sample->sampleRate = rate;
        EXPECT_EQ (sample->getDisplayName(), "");

        Sample::Holder holder;
        holder.sampleRate = playback;
        holder.setSource (sample);

        const auto length = Audio::getResampledLength (9600, rate, playback);
        // The final length is there at once, before the audio has to be, so the range searched
        // below is valid from the first poll.
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), length);
        // Asks the holder's buffer for its audio again on each poll, so a result that is swapped
        // in later is seen too.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return holder.buffer->getBuffer()->getMagnitude (0, 0, length) > 0.5f; }));
    }
}

TEST_F (Samples, ReplacingTheBufferLeavesAVoicesAudioIntact)
{
    const auto file = writeWav ("clap.wav", tone (2, 2000), 44100.0);
    Sample::Holder holder;
    holder.sampleRate = 48000.0;
    holder.setSource (std::make_shared<Sample::FileSystem> (file));

    // A voice's copy of the holder: its own references to source and buffer.
    auto voiceCopy = holder;
    // acquireLatest() hands out a reference that the test keeps, so this audio must stay alive for
    // as long as `audio` does.
    const auto audio = voiceCopy.buffer->acquireLatest();
    // Frame 500 of the second channel exists at either rate: the 2000 frames grow to about 2177 at
    // 48000 Hz.
    const auto before = audio->getSample (1, 500);

    // Only the original holder is emptied. The copy has its own references, so its source and
    // buffer must not follow.
    holder.clear();
    holder.createBuffer();
    EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0);

    // Several sweep periods give the collector the chance to free whatever nobody refers to any
    // more. The voice's audio has to survive them, at the same address and with the same content.
    Testing::pumpFor (3 * Events::GarbageCollector::sweepPeriodMs);
    EXPECT_EQ (audio->getSample (1, 500), before);
    EXPECT_EQ (voiceCopy.buffer->getBuffer(), audio.get());
}
//==============================================================================
TEST_F (Samples, ANoneLayerStoresAnEmptyNoneChildAndLoadsSilent)
{
    Sample::Holder holder;
    const auto document = save ("BD", holder);
    // Compares the whole object, so an additional key beside "text" would fail as well.
    EXPECT_EQ (document["Category"], nlohmann::json::parse (R"({ "text": "BD" })"));
    ASSERT_EQ (document["Sample"].size(), 1u);
    ASSERT_TRUE (document["Sample"].contains ("None"));
    EXPECT_TRUE (document["Sample"]["None"].empty());

    Sample::Holder loaded;
    // The target starts with another source and another category, so the test passes only if
    // loading replaces both.
    loaded.setSource (std::make_shared<Sample::FileSystem> (getHome().getChildFile ("x.wav")));
    loaded.sampleRate = 44100.0;
    juce::String category = "HH";
    load (document, category, loaded);

    EXPECT_EQ (category, "BD");
    EXPECT_NE (dynamic_cast<Sample::None*> (loaded.source.get()), nullptr);
    EXPECT_EQ (loaded.buffer->getBuffer()->getNumSamples(), 0);
}

TEST_F (Samples, FileLayersStoreTheirAbsolutePath)
{
    // 441 frames at 44100 Hz last 10 ms, which makes 882 frames at the 88200 Hz used for loading.
    const auto file = writeWav ("tom.wav", tone (1, 441), 44100.0);
    Sample::Holder holder;
    holder.setSource (std::make_shared<Sample::FileSystem> (file));

    const auto document = save ("TOM", holder);
    EXPECT_EQ (document["Sample"]["File"]["file"], file.getFullPathName().toStdString());

    for (auto viaTree : { false, true })
    {
        Sample::Holder loaded;
        loaded.sampleRate = 88200.0;
        // No createBuffer() follows: loading has to convert by itself, at the rate set just
        // before.
        reload (holder, document, viaTree, loaded);

        auto* source = dynamic_cast<Sample::FileSystem*> (loaded.source.get());
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->file, file);
        EXPECT_EQ (loaded.buffer->getBuffer()->getNumSamples(), 882); // rebuilt at the playback rate
    }
}

TEST_F (Samples, UserSampleLayersComeBackWithTheirAudioRateAndName)
{
    // The rate differs from the 48000 Hz that the stored WAV's header states, so a loader that
    // trusted the header would be noticed.
    auto sample = std::make_shared<Sample::FileBuffer>();
    sample->buffer = tone (1, 2205);
    sample->sampleRate = 44100.0;
    sample->name = "My Clap";
    Sample::Holder holder;
    holder.setSource (sample);

    const auto document = save ("CP", holder);
    const auto& stored = document["Sample"]["FileBuffer"];
    EXPECT_EQ (stored["sampleRate"], 44100.0);
    EXPECT_EQ (stored["name"], "My Clap");

    for (auto viaTree : { false, true })
    {
        Sample::Holder loaded;
        loaded.sampleRate = 44100.0;
        reload (holder, document, viaTree, loaded);

        auto* source = dynamic_cast<Sample::FileBuffer*> (loaded.source.get());
        ASSERT_NE (source, nullptr);
        EXPECT_EQ (source->name, "My Clap");
        EXPECT_EQ (source->sampleRate, 44100.0); // played as 44100 Hz material, not the header's 48000
        ASSERT_EQ (source->buffer.getNumChannels(), 1);
        ASSERT_EQ (source->buffer.getNumSamples(), 2205);
        EXPECT_NEAR (source->buffer.getSample (0, 1000), sample->buffer.getSample (0, 1000), 1.0e-6);
        // Source and playback rate are equal, so the length stays 2205. Taking the audio for 48000
        // Hz material would give about 2026 frames instead.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return loaded.buffer->getBuffer()->getMagnitude (0, 0, 2205) > 0.5f; }));
    }
}

// A user sample without audio keeps its type: it comes back as a FileBuffer with no frames, not as
// a None source.
TEST_F (Samples, AnEmptyUserSampleStoresEmptyDataAndLoadsEmpty)
{
    Sample::Holder holder;
    holder.setSource (std::make_shared<Sample::FileBuffer>());
    const auto document = save ("BD", holder);
    EXPECT_EQ (document["Sample"]["FileBuffer"]["data"], "");

    Sample::Holder loaded;
    loaded.sampleRate = 48000.0;
    juce::String category;
    load (document, category, loaded);
    auto* source = dynamic_cast<Sample::FileBuffer*> (loaded.source.get());
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->buffer.getNumSamples(), 0);
    EXPECT_EQ (loaded.buffer->getBuffer()->getNumSamples(), 0);
}

TEST_F (Samples, LoadingKeepsTheSourceWithoutATypeAndDoesNothingWithoutASample)
{
    const auto file = writeWav ("rim.wav", tone (1, 441), 44100.0);

    // A sample part of no known type keeps the source, and with it the buffer, which it converts
    // to the holder's new rate.
    for (auto [text, converted] : { std::pair { R"({ "Sample": { "Unknown": {} } })", true },
                                    { R"({ "Category": { "text": "RIM" } })", false } })
    {
        Sample::Holder holder;
        holder.setSource (std::make_shared<Sample::FileSystem> (file));
        // These copies are compared by identity below. Holding them also keeps both objects alive,
        // so a replacement could not turn up at the same address and pass for the original.
        const auto source = holder.source;
        const auto buffer = holder.buffer;
        // The rate comes after setSource(), so the buffer has no frames yet. Frames appear only if
        // load() starts a conversion, which is how the two cases are told apart.
        holder.sampleRate = 22050.0;

        juce::String category = "BD";
        load (nlohmann::json::parse (text), category, holder);

        EXPECT_EQ (holder.source, source);
        EXPECT_EQ (holder.buffer, buffer) << text;
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), converted ? 220 : 0); // 220.5 goes to the even 220
    }
}

// When a document holds several types, the later one wins, and its place in the text doesn't
// matter because nlohmann::json sorts object keys. None is written first here and still beats File
// and FileBuffer.
TEST_F (Samples, SeveralStoredTypesLoadTheLastInOrder)
{
    Sample::Holder holder;
    juce::String category;
    load (nlohmann::json::parse (R"({ "Sample": { "None": {}, "File": { "file": "/nowhere/a.wav" }, "FileBuffer": { "name": "x" } } })"),
          category,
          holder);
    EXPECT_NE (dynamic_cast<Sample::None*> (holder.source.get()), nullptr);

    // FileBuffer beats File even though its data can't be decoded. Loading does not fall back to
    // the other type: the name is taken over and the audio stays empty.
    load (nlohmann::json::parse (R"({ "Sample": { "File": { "file": "not absolute" }, "FileBuffer": { "name": "kept", "data": "@@@" } } })"),
          category,
          holder);
    auto* user = dynamic_cast<Sample::FileBuffer*> (holder.source.get());
    ASSERT_NE (user, nullptr);
    EXPECT_EQ (user->name, "kept");
    EXPECT_EQ (user->buffer.getNumSamples(), 0);
}
//==============================================================================
TEST_F (Samples, FactoryFileNamesReadAsTags)
{
    using Tags = std::map<juce::String, juce::String>;

    // Underscores separate the tags, and a dash separates key from value. Spaces are dropped from
    // keys but kept in values, so "S RC-Space Kept" gives SRC with "Space Kept". The name ends at
    // its first dot, which turns "x.y.flac" into "x". A part with two dashes, such as "SRC-a-b",
    // or with none is skipped, and a repeated key keeps its last value. Quotes protect an
    // underscore and remain in the value.
    for (auto [name, tags] : { std::pair<const char*, Tags> { "SRC-A_INST-Snare_TYPE-Body_NAME-Big Room.flac",
                                                               { { "SRC", "A" }, { "INST", "Snare" }, { "TYPE", "Body" }, { "NAME", "Big Room" } } },
                               { "S RC-Space Kept_NAME-x.y.flac", { { "SRC", "Space Kept" }, { "NAME", "x" } } },
                               { "SRC-a-b_NAME-one_NAME-two", { { "NAME", "two" } } },
                               { "__INST-\"BD_Deep\"", { { "INST", "\"BD_Deep\"" } } },
                               { "nothing_here", {} } })
    {
        EXPECT_EQ (Sample::parseTags (name), tags) << name;
    }
}
//==============================================================================
TEST_F (Samples, FactorySamplesPlayFromTheEmbeddedDataAtThePlaybackRate)
{
    const auto& factory = Binaries::getResources (Binaries::factorySamplesCategory);
    ASSERT_FALSE (factory.empty());
    // Takes whichever entry comes first, so the test doesn't depend on a particular sample. The
    // entry needs a NAME tag, because at() throws without one.
    const auto& [fileName, resource] = *factory.begin();

    auto source = std::make_shared<Sample::Binary> (fileName, Binaries::factorySamplesCategory);
    EXPECT_EQ (source->getPath(), fileName);
    EXPECT_EQ (source->getDisplayName(), Sample::parseTags (fileName).at ("NAME"));

    for (auto playback : { 44100.0, 96000.0 })
    {
        // A new holder for each rate, so sound left over from the previous round can't satisfy the
        // wait below.
        Sample::Holder holder;
        holder.sampleRate = playback;
        holder.setSource (source);

        const auto decoded = Audio::Sampler::readAll (Audio::Sampler::openMemoryReader (resource.data, (size_t) resource.size));
        // Embedded samples count as 48000 Hz material. 4800 decoded frames, for example, would
        // give 4410 at 44100 Hz and 9600 at 96000 Hz.
        const auto length = Audio::getResampledLength (decoded.getNumSamples(), 48000.0, playback);
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), length); // silence of the final length at once
        // The threshold is lower than for the test tone, since the level of a factory sample is
        // not set here.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return holder.buffer->getBuffer()->getMagnitude (0, 0, length) > 0.1f; }));
    }
}

TEST_F (Samples, FactorySamplesShowTheirNameElseTheirSource)
{
    // NAME comes first, then SRC, then nothing. A NAME tag without a value counts as missing, so
    // the second row shows "Tape" like the third.
    for (auto [fileName, shown] : { std::pair { "SRC-Tape_INST-BD_NAME-Warm One.flac", "Warm One" },
                                    { "SRC-Tape_INST-BD_NAME-.flac", "Tape" },
                                    { "SRC-Tape_INST-BD.flac", "Tape" },
                                    { "INST-BD.flac", "" } })
    {
        EXPECT_EQ (Sample::Binary (fileName, Binaries::factorySamplesCategory).getDisplayName(), shown) << fileName;
    }
}

TEST_F (Samples, UnknownEmbeddedSamplesGiveASilentLayer)
{
    const auto& factory = Binaries::getResources (Binaries::factorySamplesCategory);
    ASSERT_FALSE (factory.empty());

    // Name and category both have to match. The last row pairs an existing name with its category
    // in lower case, so the category lookup is case-sensitive.
    for (auto [name, category] : { std::pair { factory.begin()->first, juce::String() },
                                   { juce::String(), Binaries::factorySamplesCategory },
                                   { juce::String ("SRC-Nobody_NAME-Nothing.flac"), Binaries::factorySamplesCategory },
                                   { factory.begin()->first, juce::String ("taktivafactorysamples") } })
    {
        Sample::Binary source (name, category);
        // The source itself answers with null, and the holder turns that into an empty buffer.
        // Code that calls createBuffer() on a source directly has to check for null.
        EXPECT_EQ (source.createBuffer(), nullptr);

        Sample::Holder holder;
        holder.sampleRate = 48000.0;
        holder.setSource (std::make_shared<Sample::Binary> (name, category));
        ASSERT_NE (holder.buffer, nullptr);
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0);
    }
}

TEST_F (Samples, FactoryLayersStoreNameAndCategory)
{
    Sample::Holder holder;
    holder.setSource (std::make_shared<Sample::Binary> ("SRC-A_NAME-B.flac", Binaries::factorySamplesCategory));
    const auto document = save ("BD-Body", holder);
    // Name and category are both needed to find the data again, so both are stored, and nothing
    // else is.
    EXPECT_EQ (document["Sample"]["Binary"], nlohmann::json::parse (R"({ "name": "SRC-A_NAME-B.flac", "category": "TaktivaFactorySamples" })"));

    Sample::Holder loaded;
    juce::String category;
    load (nlohmann::json::parse (R"({ "Sample": { "Binary": { "name": "x.flac" } } })"), category, loaded);
    auto* source = dynamic_cast<Sample::Binary*> (loaded.source.get());
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->name, "x.flac");
    EXPECT_EQ (source->category, "BinaryData"); // a loaded source starts in the interface category
}

TEST_F (Samples, RelativeLayersFindTheirFileThroughTheRegisteredFolder)
{
    const auto folder = getHome().getChildFile ("Drum Library");
    // The subfolder has to exist before writeWav() can open a file in it. Creating it creates
    // "Drum Library" as well.
    folder.getChildFile ("kit").createDirectory();
    writeWav ("Drum Library/kit/kick.wav", tone (1, 4410), 44100.0);
    // The registration lives in the shared manager, not in the source or holder, and has to be in
    // place before getPath() or setSource() looks for the file.
    ASSERT_TRUE (Singleton::get<RelativeFiles::Manager>().setDirectory ("Library", folder));

    auto relative = std::make_shared<Sample::RelativeFile>();
    // The path comes first, then the folder's registered name. Both are text, so swapping them
    // would still compile.
    relative->file = { "kit/kick.wav", "Library" };
    EXPECT_EQ (relative->getPath(), folder.getChildFile ("kit/kick.wav").getFullPathName());

    Sample::Holder holder;
    holder.sampleRate = 48000.0;
    holder.setSource (relative);
    EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 4800);

    const auto document = save ("BD", holder);
    // Only the folder's registered name and the path below it are stored, not the absolute path,
    // so the layer follows the folder when it is registered at another location.
    EXPECT_EQ (document["Sample"]["Relative"], nlohmann::json::parse (R"({ "File": { "category": "Library", "path": "kit/kick.wav" } })"));

    for (auto viaTree : { false, true })
    {
        Sample::Holder loaded;
        loaded.sampleRate = 96000.0;
        reload (holder, document, viaTree, loaded);
        ASSERT_NE (dynamic_cast<Sample::RelativeFile*> (loaded.source.get()), nullptr);
        // The 4410 frames last a tenth of a second, hence 9600 frames at 96000 Hz.
        EXPECT_EQ (loaded.buffer->getBuffer()->getNumSamples(), 9600);
    }
}

TEST_F (Samples, RelativeLayersThatDoNotResolveAreSilent)
{
    const auto folder = getHome().getChildFile ("Other");
    folder.getChildFile ("sub").createDirectory();
    ASSERT_TRUE (Singleton::get<RelativeFiles::Manager>().setDirectory ("Other", folder));

    // The rows are a name without a registered folder, a file that isn't there, a directory in
    // place of a file, and a path that leads out of the folder. Each has to end in an empty buffer
    // without a reader.
    for (auto [path, category] : { std::pair { "kick.wav", "Unregistered" }, { "missing.wav", "Other" }, { "sub", "Other" }, { "../escape.wav", "Other" } })
    {
        auto relative = std::make_shared<Sample::RelativeFile>();
        relative->file = { path, category };

        Sample::Holder holder;
        holder.sampleRate = 44100.0;
        holder.setSource (relative);
        EXPECT_FALSE (holder.buffer->hasValidReader()) << path;
        EXPECT_EQ (holder.buffer->getBuffer()->getNumSamples(), 0) << path;
    }

    // Without a registered folder there is no base to build a path from, so the path is blank and
    // not the bare relative one.
    Sample::RelativeFile unregistered;
    unregistered.file = { "kick.wav", "Unregistered" };
    EXPECT_EQ (unregistered.getPath(), "");
}
} // namespace
