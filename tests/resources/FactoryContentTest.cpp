/*
 * Checks the audio, MIDI and font resources built into the program. They are fetched through
 * Binaries by folder or by name, decoded from memory with JUCE's readers, and then held to naming
 * rules, exact counts and signal levels. The helpers at the top split file names into tags, open
 * and read audio, and average levels over channels. Because counts and name sets are exact, adding
 * or removing a sample or MIDI file means changing the figures here too.
 */
#include "support/TestSupport.h"

#include "foundation/Binaries.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>

using namespace Kelvra;

namespace
{
/** The KEY-value tags of a factory sample's file name, in their order. */
std::vector<std::pair<juce::String, juce::String>> tagsOf (const juce::String& fileName)
{
    // "SRC-A_INST-BD_NAME-B.flac" gives (SRC, A), (INST, BD), (NAME, B). Everything from the first
    // dot on is dropped. A token without a hyphen becomes a key with an empty value, and a second
    // hyphen stays in the value, so callers can detect both.
    std::vector<std::pair<juce::String, juce::String>> tags;
    for (const auto& token : juce::StringArray::fromTokens (fileName.upToFirstOccurrenceOf (".", false, false), "_", ""))
        tags.emplace_back (token.upToFirstOccurrenceOf ("-", false, false), token.fromFirstOccurrenceOf ("-", false, false));
    return tags;
}

std::unique_ptr<juce::AudioFormatReader> readerFor (const Binaries::Resource& resource, juce::AudioFormat& format)
{
    // The stream reads the resource in place without copying it, so the data must outlive the
    // reader. The final `true` has the format delete the stream if it cannot open it, in which
    // case the result is null.
    return std::unique_ptr<juce::AudioFormatReader> (
        format.createReaderFor (new juce::MemoryInputStream (resource.data, (size_t) resource.size, false), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    // Sized from the reader itself, so a single read fills it with the whole file in all its
    // channels.
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) reader.lengthInSamples);
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Averages the RMS of the channels and does not pool their samples: 0.1 and 0.3 give 0.2. The
    // range must lie within the buffer.
    float sum = 0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        sum += buffer.getRMSLevel (c, start, length);
    return sum / (float) buffer.getNumChannels();
}

class FactoryContent : public Testing::Test
{
};
} // namespace

TEST_F (FactoryContent, SamplesAreNamedByTagsAndFillEveryGroupTheDefaultKitTakes)
{
    const auto& samples = Binaries::getResources ("TaktivaFactorySamples");
    ASSERT_EQ (samples.size(), 277u);

    const juce::StringArray order { "SRC", "INST", "TYPE", "KIT", "NAME" };
    std::map<juce::String, int> groups;
    std::set<juce::String> instruments, types, subKicks;

    for (const auto& [fileName, resource] : samples)
    {
        ASSERT_TRUE (fileName.endsWith (".flac")) << fileName;
        std::map<juce::String, juce::String> tags;
        int lastIndex = -1;
        for (const auto& [key, value] : tagsOf (fileName))
        {
            // An unknown key gives -1, which is never greater than lastIndex, so it fails just
            // like a repeated or misplaced one. Tags may be left out: SRC, INST, NAME gives 0, 1,
            // 4 and passes, while KIT before TYPE gives 3, then 2 and fails.
            const auto index = order.indexOf (key);
            EXPECT_GT (index, lastIndex) << "tags out of order in " << fileName;
            EXPECT_TRUE (value.isNotEmpty() && ! value.containsChar ('-')) << fileName;
            lastIndex = index;
            tags[key] = value;
        }
        EXPECT_TRUE (tags.count ("SRC") && tags.count ("NAME")) << fileName;

        // A sample without INST adds a blank name to the instruments, which the exact set further
        // down does not contain. TYPE is optional, so a group is either "Clap" or a pair such as
        // "BD-Body".
        auto group = tags["INST"];
        if (tags["TYPE"].isNotEmpty())
            group += "-" + tags["TYPE"];
        ++groups[group];
        instruments.insert (tags["INST"]);
        if (tags["TYPE"].isNotEmpty())
            types.insert (tags["TYPE"]);
        if (group == "BD-Body" && tags["NAME"] == tags["SRC"] + " Sub")
            subKicks.insert (fileName);
    }

    // Looking up a group that does not exist yields 0, so a missing group fails the minimum of 5
    // like one that is too small.
    for (const auto* group : { "BD-Body", "BD-Hit", "Snare-Body", "Snare-Hit", "Rim", "Clap", "Hat-Closed", "Hat-Open",
                               "Cymbal-Crash", "Cymbal-Ride", "Tom-Hi", "Tom-Mid", "Tom-Lo", "Shaker", "Triangle", "FX" })
        EXPECT_GE (groups[group], 5) << group;

    EXPECT_EQ (instruments, (std::set<juce::String> { "BD", "Clap", "Cowbell", "Cymbal", "Hat", "HH", "Rim", "Shaker",
                                                      "Snare", "Tom", "Triangle", "FX", "FX3" }));
    EXPECT_EQ (types, (std::set<juce::String> { "Hit", "Crash", "Ride", "Closed", "Open", "Body", "Hi", "Lo", "Mid",
                                                "Foley", "Zap" }));

    // The kit's kick names its body sample directly: the first source's "<SRC> Sub".
    ASSERT_FALSE (subKicks.empty());
    // The set is sorted by file name, so its first entry is the alphabetically first sub kick. Tag
    // 0 is SRC, and it has to match that of the first sample overall.
    EXPECT_EQ (tagsOf (*subKicks.begin())[0].second, tagsOf (samples.begin()->first)[0].second);
}

TEST_F (FactoryContent, EverySampleDecodesAsAShortNormalisedTrimmedHit)
{
    juce::FlacAudioFormat flac;

    for (const auto& [fileName, resource] : Binaries::getResources ("TaktivaFactorySamples"))
    {
        SCOPED_TRACE (fileName);
        auto reader = readerFor (resource, flac);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);

        // Cymbals ring for several seconds; nothing else lasts as long.
        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;
        EXPECT_GE (seconds, 0.05);
        EXPECT_LE (seconds, fileName.contains ("INST-Cymbal") ? 10.0 : 3.5);

        const auto audio = readAll (*reader);
        const auto peak = audio.getMagnitude (0, audio.getNumSamples());
        // The peak window places each file just below full scale, so samples start from nearly the
        // same level.
        EXPECT_GT (peak, 0.8f);
        EXPECT_LE (peak, 0.9f);

        // No silence before the sound (swells start quietly, but at once), and the file ends once
        // the sound has died away.
        const auto ms = (int) (reader->sampleRate / 1000.0);
        EXPECT_GT (audio.getMagnitude (0, 2 * ms), peak * 0.002f);
        EXPECT_LT (rmsOf (audio, audio.getNumSamples() - 5 * ms, 5 * ms), peak * 0.05f);
    }
}

TEST_F (FactoryContent, ImpulseResponsesSoundLikeTheirNames)
{
    juce::WavAudioFormat wav;
    for (const auto* name : { "AssnGlass_VerbVersion.wav", "AssnGlass_VerbVersion2.wav", "TK_DRIVE_SSLIR.wav",
                              "DrivePostIR.wav", "DrivePreIR.wav", "New Room 2.wav", "PlateIRLong.wav",
                              "SSLAssnGlass_Opt.wav", "SSLClarity_Opt.wav", "SSLCool2_Opt.wav", "SSLDarken_Opt.wav",
                              "SSLPunchy_Opt.wav" })
    {
        SCOPED_TRACE (name);
        const auto resource = Binaries::getResource (name, "BinaryData");
        ASSERT_NE (resource.data, nullptr);
        auto reader = readerFor (resource, wav);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
    }

    // Uses the reader without a null check. The three files loaded this way are in the list above,
    // whose assertions have already stopped the test if one cannot be opened.
    auto load = [&] (const char* name)
    {
        auto reader = readerFor (Binaries::getResource (name, "BinaryData"), wav);
        return readAll (*reader);
    };

    // A dense stereo plate of about two seconds: sound right from the start, decaying smoothly,
    // the two channels different.
    const auto plate = load ("PlateIRLong.wav");
    EXPECT_NEAR (plate.getNumSamples() / 44100.0, 2.0, 0.25);
    // 441 samples are 10 ms at the 44.1 kHz confirmed above, so `early` covers the first 50 ms and
    // the next check the stretch from 20 to 30 ms.
    const auto tenMs = 441;
    const auto early = rmsOf (plate, 0, tenMs * 5);
    EXPECT_GT (rmsOf (plate, tenMs * 2, tenMs), early * 0.5f) << "dense from the first milliseconds";
    // Decay is checked at two points against the early level: one second in it must be below a
    // tenth (-20 dB), and over the last 50 ms below a hundredth (-40 dB).
    EXPECT_LT (rmsOf (plate, 44100, tenMs * 5), early * 0.1f);
    EXPECT_LT (rmsOf (plate, plate.getNumSamples() - tenMs * 5, tenMs * 5), early * 0.01f);
    EXPECT_GT (plate.getMagnitude (0, plate.getNumSamples()), 0.02f);
    EXPECT_LT (plate.getMagnitude (0, plate.getNumSamples()), 0.06f);
    // Compares the first 1000 samples of both channels. If they were equal, the file would be mono
    // stored as stereo.
    EXPECT_FALSE (std::equal (plate.getReadPointer (0), plate.getReadPointer (0) + 1000, plate.getReadPointer (1)));

    // A room: well over 5000 samples, decaying.
    const auto room = load ("New Room 2.wav");
    EXPECT_GT (room.getNumSamples(), 20000);
    // Compares the last 2000 samples with the first 4000. The length check above guarantees that
    // both windows exist and do not overlap.
    EXPECT_LT (rmsOf (room, room.getNumSamples() - 2000, 2000), rmsOf (room, 0, 4000) * 0.01f);

    // The drive stage's colouring: short enough for the plain convolver.
    EXPECT_LE (load ("TK_DRIVE_SSLIR.wav").getNumSamples(), 5000);
}

TEST_F (FactoryContent, MidiFilesAreChordProgressionsInOneTrack)
{
    const auto& files = Binaries::getResources ("MidiFiles");
    ASSERT_EQ (files.size(), 99u);
    std::set<juce::String> styles;

    for (const auto& [fileName, resource] : files)
    {
        SCOPED_TRACE (fileName);
        juce::StringArray parts;
        // "Jazzy - 4Chord - X.mid" becomes "Jazzy", "4Chord" and "X" once trimmed. A further
        // hyphen in the name would make a fourth part and fail the count.
        parts.addTokens (fileName.upToLastOccurrenceOf (".mid", false, false), "-", "");
        parts.trim();
        ASSERT_EQ (parts.size(), 3);
        ASSERT_TRUE (fileName.endsWith (".mid"));
        styles.insert (parts[0]);
        const auto chords = parts[1].upToFirstOccurrenceOf ("Chord", false, false).getIntValue();
        EXPECT_TRUE (parts[1].endsWith ("Chord") && chords >= 2 && chords <= 8);

        // Format 0, one track, 480 ticks per quarter note.
        const auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
        // The size is checked first, because the next line reads 14 bytes.
        ASSERT_GT (resource.size, 14);
        // Compared by length and not as a string, since the header contains zero bytes. Its last
        // two bytes make 1 * 256 + 224 = 480.
        EXPECT_EQ (std::memcmp (bytes, "MThd\0\0\0\6\0\0\0\1\1\xe0", 14), 0);

        juce::MidiFile midi;
        juce::MemoryInputStream stream (resource.data, (size_t) resource.size, false);
        ASSERT_TRUE (midi.readFrom (stream));
        ASSERT_EQ (midi.getNumTracks(), 1);

        // One bar of chord per chord: every bar starts with at least three notes at once.
        const auto& track = *midi.getTrack (0);
        std::map<int, int> notesAtBarStart;
        double lastTick = 0;
        for (const auto* event : track)
        {
            if (event->message.isNoteOn())
            {
                // Time stamps stay in ticks here, as nothing converts them to seconds. A bar of
                // four quarters is 4 * 480 = 1920 ticks, so a note at 3840 counts for bar 2.
                const auto tick = event->message.getTimeStamp();
                if (std::fmod (tick, 1920.0) == 0.0)
                    ++notesAtBarStart[(int) (tick / 1920.0)];
            }
            lastTick = std::max (lastTick, event->message.getTimeStamp());
        }
        // Only bars with a note exactly on their first tick are in the map, so its size equals the
        // number of chords when each has a bar of its own.
        EXPECT_EQ ((int) notesAtBarStart.size(), chords);
        for (const auto& [bar, count] : notesAtBarStart)
            EXPECT_GE (count, 3) << "bar " << bar;
        // Takes in events of every kind, note-offs included: with four chords nothing may come
        // after tick 7680.
        EXPECT_LE (lastTick, chords * 1920.0);
    }

    EXPECT_EQ (styles, (std::set<juce::String> { "Basics", "Classical", "Jazzy", "Modern" }));
}

TEST_F (FactoryContent, MontserratFontsLoadAsTypefaces)
{
    for (const auto* weight : { "Thin", "ExtraLight", "Regular", "Medium", "SemiBold", "Bold", "ExtraBold" })
    {
        const auto fileName = juce::String ("Montserrat-") + weight + ".ttf";
        SCOPED_TRACE (fileName);
        const auto resource = Binaries::getResource (fileName, "BinaryData");
        ASSERT_NE (resource.data, nullptr);

        const auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
        ASSERT_NE (typeface, nullptr);
        // The family name is the same for every weight. The width check after it puts the typeface
        // to use in laying out text, beyond just opening it.
        EXPECT_EQ (typeface->getName(), "Montserrat");
        EXPECT_GT (juce::Font (typeface).getStringWidthFloat ("Taktiva"), 0.0f);
    }
}
