#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/RelativeFiles.h"
#include "foundation/Singleton.h"
#include "sampler/Pads.h"
#include "sampler/Samples.h"
#include "sampler/FlacSayingTwoFormats.h"

#include <cstring>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;

// Sound files whose headers lie: every road a sample is read by checks what a file can really
// hold before anything is allocated for it, and refuses the rest with a reason.
namespace
{
struct Header
{
    juce::uint32 channels = 1;
    juce::uint32 rate = 48000;
    juce::uint32 bits = 16;
    juce::uint32 claimedDataBytes = 0; // the data chunk's size word
    size_t presentDataBytes = 0;       // the bytes that really follow
    juce::uint32 claimedMetadataBytes = 0; // when not 0, a "bext" chunk before the audio claims this
};

/** A PCM WAV file of `header`: the data chunk claims what it says and holds what is present. */
juce::MemoryBlock craftWav (const Header& h)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + h.presentDataBytes));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort ((short) (juce::uint16) h.channels);
    out.writeInt ((int) h.rate);
    const auto blockAlign = h.channels * (h.bits / 8);
    out.writeInt ((int) (h.rate * blockAlign));
    out.writeShort ((short) (juce::uint16) blockAlign);
    out.writeShort ((short) h.bits);

    if (h.claimedMetadataBytes != 0)
    {
        out.write ("bext", 4);
        out.writeInt ((int) h.claimedMetadataBytes);
        out.write ("a description", 13);
    }

    out.write ("data", 4);
    out.writeInt ((int) h.claimedDataBytes);

    for (size_t i = 0; i < h.presentDataBytes; ++i)
        out.writeByte ((char) (i * 37));

    return out.getMemoryBlock();
}

struct Crafted
{
    const char* name;
    Header header;
    const char* reason; // empty: a sound that is taken
};

const Crafted craftedFiles[] = {
    { "65535 channels", { 65535, 48000, 16, 65535u * 2u * 4u, 65535u * 2u * 4u }, "more than 8 channels" },
    { "0x8000 channels", { 0x8000, 48000, 16, 0xfffffff0u, 64 }, "more than 8 channels" },
    { "no channel", { 0, 48000, 16, 64, 64 }, "" }, // no format opens it at all
    { "4 GB claimed at 4 GHz", { 1, 0xffffffffu, 8, 0xfffffff0u, 1 }, "" }, // no format opens it
    { "4 GB claimed at 1 GHz", { 1, 1000000000u, 8, 0xfffffff0u, 1 }, "sample rate" },
    { "a rate too low to be audio", { 1, 4000, 16, 800, 800 }, "sample rate" },
    { "4 GB claimed at 384 kHz", { 2, 384000, 16, 0xfffffff0u, 1 }, "longer than 30 seconds" },
    { "20 s claimed by 45 bytes", { 1, 48000, 16, 20u * 48000u * 2u, 1 }, "claims more audio than the file holds" },
    { "no audio", { 2, 48000, 16, 0, 0 }, "holds no audio" },
    // JUCE's reader would allocate what the chunk claims (up to 4 GB) before reading it
    { "a metadata chunk claiming 1.6 GB", { 1, 48000, 16, 400, 400, 0x61746164u }, "claims more bytes than the file holds" },
    { "a metadata chunk claiming 4 GB", { 1, 48000, 16, 400, 400, 0xffffffffu }, "claims more bytes than the file holds" },
    { "a short honest sound", { 2, 44100, 16, 400, 400 }, nullptr },
};

class CraftedSampleFiles : public Testing::Test
{
protected:
    juce::File write (const Crafted& c)
    {
        const auto file = getHome().getChildFile (juce::String (c.name) + ".wav");
        const auto bytes = craftWav (c.header);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};

TEST_F (CraftedSampleFiles, AreRefusedBeforeAnythingIsAllocatedWithAReasonNamingTheFile)
{
    for (const auto& c : craftedFiles)
    {
        SCOPED_TRACE (c.name);
        const auto file = write (c);

        const auto fromFile = Audio::Sampler::openFileReader (file);
        const auto bytes = craftWav (c.header);
        const auto fromMemory = Audio::Sampler::openMemoryReader (bytes.getData(), bytes.getSize());

        if (c.reason == nullptr)
        {
            ASSERT_NE (fromFile.reader, nullptr) << fromFile.error;
            EXPECT_NE (fromMemory.reader, nullptr);
            EXPECT_EQ (Audio::Sampler::readAll (fromFile).getNumSamples(), 100);
            continue;
        }

        EXPECT_EQ (fromFile.reader, nullptr);
        EXPECT_EQ (fromMemory.reader, nullptr);
        EXPECT_TRUE (fromFile.error.contains (c.reason)) << fromFile.error;
        EXPECT_TRUE (fromMemory.error.contains (c.reason)) << fromMemory.error;

        if (juce::String (c.reason).isNotEmpty())
        {
            EXPECT_TRUE (fromFile.error.contains (file.getFileName())) << fromFile.error;
        }
    }
}

/** An AIFF file of one COMM and one SSND chunk: `frames` frames of `bits` bits at 48 kHz, the sound
    chunk claiming `claimedDataBytes` and holding `presentDataBytes`. */
juce::MemoryBlock craftAiff (juce::uint16 channels, juce::uint32 frames, juce::uint16 bits, juce::uint32 claimedDataBytes, size_t presentDataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) (4 + 26 + 16 + presentDataBytes));
    out.write ("AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian ((short) channels);
    out.writeIntBigEndian ((int) frames);
    out.writeShortBigEndian ((short) bits);
    const unsigned char rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
    out.write (rate48k, sizeof (rate48k));
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) (claimedDataBytes + 8));
    out.writeIntBigEndian (0); // offset
    out.writeIntBigEndian (0); // block size

    for (size_t i = 0; i < presentDataBytes; ++i)
        out.writeByte ((char) (i * 37));

    return out.getMemoryBlock();
}

// JUCE reads only whole 8, 16, 24 or 32-bit samples from the uncompressed formats: any other size
// reads nothing sensible, and a size word with its top bit set makes its AIFF reader take no frame
// at all per step and loop for ever. Such files are refused when opened.
TEST_F (CraftedSampleFiles, AnUncompressedSoundOfAnotherSampleSizeIsRefused)
{
    struct AiffCase
    {
        const char* name;
        juce::uint16 bits;
        juce::uint32 claimedDataBytes;
        const char* reason; // nullptr: taken; empty: refused for whichever reason comes first
    };

    const AiffCase cases[] = {
        { "a size word of 0x8000 bits", 0x8000, 0x7fffffffu, "" },
        { "12-bit samples", 12, 200, "bits" },
        { "16-bit samples", 16, 200, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = craftAiff (1, 100, c.bits, c.claimedDataBytes, 200);
        const auto file = getHome().getChildFile (juce::String (c.name) + ".aiff");
        file.replaceWithData (bytes.getData(), bytes.getSize());

        for (const auto& handle : { Audio::Sampler::openFileReader (file), Audio::Sampler::openMemoryReader (bytes.getData(), bytes.getSize()) })
        {
            if (c.reason == nullptr)
            {
                ASSERT_NE (handle.reader, nullptr) << handle.error;
                EXPECT_EQ (Audio::Sampler::readAll (handle).getNumSamples(), 100);
                continue;
            }

            EXPECT_EQ (handle.reader, nullptr);
            EXPECT_TRUE (handle.error.isNotEmpty());
            EXPECT_TRUE (handle.error.contains (c.reason)) << handle.error;
        }
    }

    Header twelveBits;
    twelveBits.bits = 12;
    twelveBits.claimedDataBytes = twelveBits.presentDataBytes = 200;
    const auto wav = craftWav (twelveBits);
    const auto handle = Audio::Sampler::openMemoryReader (wav.getData(), wav.getSize());
    EXPECT_EQ (handle.reader, nullptr);
    EXPECT_TRUE (handle.error.isNotEmpty());
}

TEST_F (CraftedSampleFiles, ADroppedFileIsRefusedWithTheReasonAndThePadKeepsItsLayers)
{
    Pad pad;
    pad.layers.resize (2);
    const auto sourceBefore = pad.layers.front().holder.source;

    for (const auto& c : craftedFiles)
    {
        if (c.reason == nullptr)
            continue;

        SCOPED_TRACE (c.name);
        const auto file = write (c);
        const auto result = pad.loadCustomSample (file);

        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFileName())) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (pad.layers.size(), 2u);
        EXPECT_EQ (pad.layers.front().holder.source, sourceBefore);
    }
}

// Samples named by a preset or a state, or stored inside one, go through the same checks: the
// layer stays silent and nothing near the claimed size is allocated.
TEST_F (CraftedSampleFiles, SamplesNamedOrStoredByADocumentAreHeldToTheSameLimits)
{
    const auto folder = getHome().getChildFile ("Library");
    folder.createDirectory();
    ASSERT_TRUE (Singleton::get<RelativeFiles::Manager>().setDirectory ("Library", folder));

    for (const auto& c : craftedFiles)
    {
        if (c.reason == nullptr || juce::String (c.reason).isEmpty())
            continue;

        SCOPED_TRACE (c.name);
        const auto file = write (c);
        file.copyFileTo (folder.getChildFile (file.getFileName()));
        const auto bytes = craftWav (c.header);

        // A stored sample's header rate is not its rate: only what its data holds is read.
        const std::pair<nlohmann::json, bool> documents[] = {
            { { { "Sample", { { "File", { { "file", file.getFullPathName().toStdString() } } } } } }, true },
            { { { "Sample", { { "Relative", { { "File", { { "category", "Library" }, { "path", file.getFileName().toStdString() } } } } } } } }, true },
            { { { "Sample", { { "FileBuffer", { { "data", juce::Base64::toBase64 (bytes.getData(), bytes.getSize()).toStdString() }, { "sampleRate", 48000.0 }, { "name", "x" } } } } } }, false },
        };

        for (const auto& [document, silent] : documents)
        {
            juce::String category;
            Sample::Holder holder;
            holder.sampleRate = 48000.0;
            Json::Loader loader ({}, document);
            Sample::reflectSamplePart (loader, category, holder);

            if (silent)
            {
                EXPECT_FALSE (holder.buffer->hasValidReader()) << document.dump();
            }

            EXPECT_LT (holder.buffer->getBuffer()->getNumSamples(), 1000) << document.dump();
        }
    }
}

TEST_F (CraftedSampleFiles, AStoredSampleWhoseRateBreaksTheLimitsIsDropped)
{
    Sample::FileBuffer honest;
    honest.buffer.setSize (1, 100);
    honest.buffer.clear();
    const auto data = honest.toBase64Wav().toStdString();

    // A tiny rate would make the conversion to the playback rate enormous.
    for (const auto rate : { 1.0e-300, 0.0, -48000.0, 4000.0, 1.0e9 })
    {
        const nlohmann::json document { { "data", data }, { "sampleRate", rate }, { "name", "x" } };
        Sample::FileBuffer stored;
        Json::Loader loader ({}, document);
        stored.reflect (loader);
        EXPECT_EQ (stored.buffer.getNumChannels(), 0) << rate;
    }

    const nlohmann::json fine { { "data", data }, { "sampleRate", 8000.0 }, { "name", "x" } };
    Sample::FileBuffer stored;
    Json::Loader loader ({}, fine);
    stored.reflect (loader);
    EXPECT_EQ (stored.buffer.getNumSamples(), 100);
}
} // namespace

// JUCE's FLAC reader takes every STREAMINFO block it meets, also one part-way through the stream, and
// then says other channels, rate and length than were checked when the file was opened.
TEST_F (CraftedSampleFiles, AStreamThatSaysAnotherFormatWhileItIsReadIsReadAsNothing)
{
    const auto handle = Audio::Sampler::openMemoryReader (flacSayingTwoFormats, sizeof (flacSayingTwoFormats));
    ASSERT_NE (handle.reader, nullptr) << handle.error;
    const auto checkedChannels = handle.reader->numChannels;

    const auto audio = Audio::Sampler::readAll (handle);

    if (handle.reader->numChannels == checkedChannels)
        GTEST_SKIP() << "this JUCE's reader keeps the format it was opened with";

    EXPECT_EQ (audio.getNumChannels(), 0);
    EXPECT_EQ (audio.getNumSamples(), 0);
}
