/*
 * Holds the factory drum sounds and kits to measured figures. Each sample is decoded and measured
 * once, and the resulting list is shared by the tests that judge groups, cymbals and kits. The
 * group tests pass it to Measure::summarise and check medians and distances between members. The
 * kit test combines a pad's layer loudness, layer mix and volume into one level, and the last test
 * compares a crash's decay with the length of a bar.
 */
#include "support/TestSupport.h"

#include "DrumFigures.h"
#include "foundation/Binaries.h"
#include "foundation/Singleton.h"
#include "plugin/Presets.h"
#include "processor/KitDefaults.h"
#include "processor/SamplerPreset.h"
#include "processor/State.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace Kelvra;

namespace
{
/** A factory sample decoded as mono at its own rate. */
std::vector<float> decode (const Binaries::Resource& resource, double& rate)
{
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (
        flac.createReaderFor (new juce::MemoryInputStream (resource.data, (size_t) resource.size, false), true));
    // On failure the result is empty and `rate` keeps the caller's value, so callers set it to 0
    // beforehand.
    if (reader == nullptr)
        return {};

    rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Only channel 0 is returned: for a stereo file, mono means its first channel and not a mix of
    // both.
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** Every factory sample measured, with its group. */
const std::vector<Measure::Measured>& factorySounds()
{
    // The lambda runs at the first call only, so the decoding is paid for once in a test run, and
    // the returned reference stays valid until the program ends.
    static const auto sounds = [] {
        std::vector<Measure::Measured> measured;
        for (const auto& [fileName, resource] : Binaries::getResources ("TaktivaFactorySamples"))
        {
            double rate = 0;
            const auto samples = decode (resource, rate);
            measured.push_back ({ fileName.toStdString(), Measure::groupOf (fileName.toStdString()), Measure::measure (samples, rate) });
        }
        return measured;
    }();
    return sounds;
}

class FactorySounds : public Testing::Test
{
};
} // namespace

// Recordings of real drums (acoustic and electronic kits) give these figures; the factory sounds
// are held to them by the medians of each group.
TEST_F (FactorySounds, EachGroupRingsAndStrikesLikeRealDrums)
{
    const auto groups = Measure::summarise (factorySounds());
    // Takes the figure as a pointer to member, so one lambda serves all rows of the table. A
    // missing group gives -1, which is below every lower bound, and so fails its row without a
    // crash.
    const auto median = [&] (const char* group, double Measure::Figures::*figure) {
        const auto found = groups.find (group);
        return found != groups.end() ? found->second.medians.*figure : -1.0;
    };
    // Adds the table of all groups to any failure, so a value out of bounds can be read beside the
    // others.
    SCOPED_TRACE ("\n" + Measure::formatTable (groups));

    struct Bound
    {
        const char* group;
        double Measure::Figures::*figure;
        const char* what;
        double low, high;
    };
    using F = Measure::Figures;
    // Both ends are inclusive and apply to the group's median: a single long kick passes as long
    // as the median stays at or below 450 ms.
    const Bound bounds[] = {
        { "kick", &F::decay60Ms, "ms to -60 dB", 200, 450 },
        { "kick", &F::crestDb, "crest factor", 7, 30 },
        { "snare", &F::decay40Ms, "ms to -40 dB", 150, 350 },
        { "snare", &F::crestDb, "crest factor", 9, 30 },
        { "closed hat", &F::above6kPercent, "% of the energy above 6 kHz", 45, 80 },
        { "open hat", &F::decay60Ms, "ms to -60 dB", 500, 1200 },
        { "crash", &F::decay60Ms, "ms to -60 dB", 3000, 7000 },
        { "crash", &F::highDecayRatio, "times as fast 8-16 kHz dies as 1-4 kHz", 1.5, 10 },
        { "ride", &F::peakMs, "ms to the loudest moment", 0, 15 },
        { "tom", &F::crestDb, "crest factor", 8, 30 },
    };

    for (const auto& bound : bounds)
    {
        const auto value = median (bound.group, bound.figure);
        EXPECT_TRUE (value >= bound.low && value <= bound.high)
            << bound.group << ": median " << value << " " << bound.what << ", not within " << bound.low << " to " << bound.high;
    }
}

TEST_F (FactorySounds, EveryMemberOfAGroupIsItsOwnSound)
{
    const auto groups = Measure::summarise (factorySounds());
    // Without this, an empty or nearly empty summary would let the loop below pass with nothing
    // checked.
    ASSERT_GE (groups.size(), 10u);

    for (const auto& [group, summary] : groups)
    {
        SCOPED_TRACE (group);
        // This is the distance of the closest pair, so one near-duplicate fails the group, while
        // the median distance further down describes how varied the group is as a whole.
        EXPECT_GE (summary.minDistance, 2.0) << summary.closestA << " and " << summary.closestB << " are nearly alike";
    }

    // The drums of a kit, across the kits, differ as much as recordings of different real drums.
    for (const auto* group : { "kick", "snare", "clap", "rim", "closed hat", "open hat", "crash", "ride", "tom" })
        EXPECT_GE (groups.at (group).medianDistance, 8.0) << group;
}

TEST_F (FactorySounds, CymbalsRingOutBeforeTheirFilesEnd)
{
    for (const auto& sound : factorySounds())
    {
        if (sound.group != "crash" && sound.group != "ride")
            continue;

        // Nothing fades them while they still sound: the last quarter second is close to silence.
        EXPECT_LE (sound.figures.endLevelDb, -45.0) << sound.name;
    }
}

// Struck at one velocity, every pad of a factory kit sits at its role's loudness against the kick
// (hats below the snare, cymbals below the drums), and every kit alike.
TEST_F (FactorySounds, FactoryKitsAreBalancedByLoudness)
{
    std::map<std::string, double> loudness;
    // Keyed by sampleKey because the other side of the lookup is a layer's source path, which need
    // not be spelled like the resource name. A sample that is not found makes `at` throw, which
    // fails the test.
    for (const auto& sound : factorySounds())
        loudness[Measure::sampleKey (sound.name)] = sound.figures.loudnessDb;

    Singleton::get<Presets::Initializer::Store>().initializers.clear();
    // Serves only to find the factory folder. Each kit is loaded into an object of its own, so
    // nothing carries over from one to the next.
    Audio::Plugins::Taktiva::SamplerPreset kind;
    kind.initialise();
    const auto files = kind.getFactoryFolder().findChildFiles (juce::File::findFiles, true, "*.json");
    ASSERT_GE (files.size(), 12);

    struct Pad
    {
        juce::String where;
        double offset; // its loudness against its role
    };
    std::vector<Pad> pads;
    for (const auto& file : files)
    {
        Audio::Plugins::Taktiva::SamplerPreset kit;
        ASSERT_FALSE (kit.load (file).is_null()) << file.getFileName();

        for (int i = 0; i < Audio::DrumSampler::Pads::kitSize; ++i)
        {
            double role = 0;
            // The role comes from the default name at this index, not from the kit's own pad name,
            // so a renamed pad is still judged by its position. Pads without a role are left out.
            if (! Measure::roleLoudness (Audio::Plugins::Taktiva::getDefaultPadName (i).toStdString(), role))
                continue;

            const auto& pad = kit.content.pads.pads[(size_t) i];
            std::vector<double> layers;
            for (const auto& layer : pad.layers)
                layers.push_back (loudness.at (Measure::sampleKey (layer.holder.source->getPath().toStdString())));
            // The floor turns a gain of zero into -100 dB, so a silent pad gives a finite offset
            // that the comparison can reject.
            const auto volumeDb = juce::Decibels::gainToDecibels ((double) pad.params->volume->get(), -100.0);
            // Layers that combine to -20 dB, a gain of 0.5 (about -6 dB) and a role of -4 dB give
            // -20 - 6 + 4 = -22.
            pads.push_back ({ kit.name + ": " + pad.name, Measure::padLoudness (layers, pad.params->layerMix->get()) + volumeDb - role });
        }
    }

    std::vector<double> offsets;
    for (const auto& pad : pads)
        offsets.push_back (pad.offset);
    // One median over the pads of all kits, so the overall level is free but must be common to
    // them. With a median of -22, an offset of -21.5 passes and one of -20.8 fails.
    const auto reference = Measure::median (offsets);

    for (const auto& pad : pads)
        EXPECT_NEAR (pad.offset, reference, 1.0) << pad.where;
}

TEST_F (FactorySounds, TheTutorialsFirstCrashRingsIntoBarTwo)
{
    Singleton::get<Presets::Initializer::Store>().initializers.clear();
    Audio::Plugins::Taktiva::State state;
    state.initialise();
    // The rest depends on this preset's first pattern and tempo, so the test stops here if another
    // one was loaded.
    ASSERT_EQ (state.name, "This is Taktiva");

    const auto& bar = state.sequencer.patterns.patterns[0]->container.time.bars.front();
    // Quarter notes per bar times seconds per quarter: 4/4 at 120 bpm gives 4 * 0.5 = 2 seconds,
    // and the crash would then need a decay of more than 2000 ms.
    const auto barSeconds = 4.0 * bar.num / bar.denum * 60.0 / state.sequencer.transport.tempo.getBpm();

    // The crash struck on the first beat of the first pattern.
    const Audio::DrumSampler::Pad* crash = nullptr;
    for (const auto& note : state.sequencer.slots.slots[0].rendered.events)
    {
        // Turns the note into a pad index. The range check in the condition comes before the pad
        // lookup, so notes outside the 16 pads are passed over.
        const auto index = note.event.noteNum - Midi::NoteMapper::firstPadNote;
        if (note.time.start < 1.0e-9 && index >= 0 && index < 16
            && state.kit.content.pads.pads[(size_t) index].name.startsWith ("Crash"))
            crash = &state.kit.content.pads.pads[(size_t) index];
    }
    ASSERT_NE (crash, nullptr);

    // Only the first layer is measured, and its path doubles as the resource name for decoding.
    const auto sample = crash->layers.front().holder.source->getPath();
    double rate = 0;
    const auto samples = decode (Binaries::getResource (sample, "TaktivaFactorySamples"), rate);
    ASSERT_FALSE (samples.empty()) << sample;

    // Still within 40 dB of its loudest when bar two begins.
    EXPECT_GT (Measure::measure (samples, rate).decay40Ms / 1000.0, barSeconds) << sample;
}
