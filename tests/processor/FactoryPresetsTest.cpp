/*
 * Loads the factory presets of three kinds, randomizer settings, sampler kits and whole states,
 * and checks that their content is usable. For each kind a first object is initialised, which
 * unpacks the archive into the factory folder, and the files found there are then loaded one by
 * one into fresh objects. Randomizer presets and kits must also differ from one another, while
 * whole states must match a table of paths and pattern counts and use kits from the kit list. The
 * last test looks at the state a new instance starts with.
 */
#include "support/TestSupport.h"

#include "foundation/Binaries.h"
#include "foundation/Singleton.h"
#include "processor/RandomizerPreset.h"
#include "processor/SamplerPreset.h"
#include "processor/State.h"

#include <map>
#include <set>

using namespace Kelvra;
using namespace Kelvra::Audio::Plugins::Taktiva;

namespace
{
class FactoryPresets : public Testing::Test
{
protected:
    // Each test stands for a new process, in which a kind unpacks its archive on first use.
    FactoryPresets() { Singleton::get<Presets::Initializer::Store>().initializers.clear(); }

    /** The preset files the kind's factory folder holds after its first use. */
    static juce::Array<juce::File> unpackFactoryFiles (Presets::Base& preset)
    {
        // Has to come before the search, since it is what fills the folder. The search descends
        // into subfolders, where the whole-state presets lie.
        preset.initialise();
        return preset.getFactoryFolder().findChildFiles (juce::File::findFiles, true, "*.json");
    }
};

/** The whole-state presets of the archive (below the factory folder) and their pattern counts. */
const std::map<juce::String, int> factoryStates {
    { "Tutorial/This is Taktiva.json", 4 },
    { "Hip Hop/Boom Bap Crates.json", 3 },
    { "Hip Hop/Lo-Fi Rainy Tape.json", 3 },
    { "Hip Hop/Trap Midnight Hats.json", 3 },
    { "Electronic/House Warehouse Nine.json", 3 },
    { "Electronic/Techno Concrete Pulse.json", 3 },
    { "Electronic/Electro Robot Funk.json", 3 },
    { "Electronic/Industrial Foundry Stomp.json", 3 },
    { "Breakbeat/Jungle Chop.json", 3 },
    { "Funk and Soul/Pocket Ghost Notes.json", 3 },
    { "Afro Latin/Lagos Afrobeat.json", 3 },
    { "Afro Latin/Bossa Clave.json", 3 },
    { "Afro Latin/Dembow Heat.json", 3 },
    { "Jazz/Brushes After Hours.json", 3 },
    { "Jazz/Bebop Ride.json", 3 },
    { "Rock/Half-Time Shuffle.json", 3 },
    { "Odd Meter/Seven Eight Drive.json", 3 },
};
} // namespace

TEST_F (FactoryPresets, EveryRandomizerPresetOfTheArchiveLoadsAndTheyDiffer)
{
    Randomizer::Preset preset;
    const auto files = unpackFactoryFiles (preset);
    ASSERT_GE (files.size(), 12);

    // Holds one text per different content: two equal presets fall together, and the set ends up
    // smaller than the list of files.
    std::set<std::string> distinct;

    for (const auto& file : files)
    {
        Randomizer::Preset loaded;
        // A null document is how load reports failure. Stopping here keeps the checks below from
        // judging the defaults of an object that was never filled.
        ASSERT_FALSE (loaded.load (file).is_null()) << file.getFileName();
        EXPECT_EQ (loaded.name, file.getFileNameWithoutExtension());
        EXPECT_FALSE (loaded.dirty);

        const auto& s = loaded.settings;
        EXPECT_TRUE (s.noteOnOff || s.slice || s.noteNumbers || s.velocity) << loaded.name << " randomizes nothing";
        EXPECT_LE (s.velocityRange.start, s.velocityRange.end);
        for (auto count : s.possibleSlices)
            EXPECT_TRUE (count >= Randomizer::minSlices && count <= Randomizer::maxSlices) << loaded.name;
        // These are pad indices from 0 to 15, not MIDI notes.
        for (auto pad : s.possibleNotes)
            EXPECT_TRUE (pad >= 0 && pad < 16) << loaded.name;

        // Only the "Randomize" part is compared, because names differ from file to file and would
        // make equal settings look distinct.
        nlohmann::json content;
        loaded.saveToJson (content, {});
        distinct.insert (content["Randomize"].dump());
    }

    EXPECT_EQ (distinct.size(), (size_t) files.size()) << "no two factory presets randomize alike";

    // The arrows step through them.
    Presets::Param arrows (preset);
    // From a freshly initialised preset one step forward lands on the first entry, and one step
    // back from there wraps round to the last: with 12 files, from 0 to 11.
    arrows.step (1);
    EXPECT_EQ (arrows.getCurrentIndex(), 0);
    arrows.step (-1);
    EXPECT_EQ (arrows.getCurrentIndex(), files.size() - 1);
}

TEST_F (FactoryPresets, EveryFactoryKitLoadsWithSixteenPadsOfFactorySoundsAndTheyDiffer)
{
    SamplerPreset kit;
    const auto files = unpackFactoryFiles (kit);
    ASSERT_GE (files.size(), 12);

    std::set<juce::String> distinct;

    for (const auto& file : files)
    {
        SamplerPreset loaded;
        ASSERT_FALSE (loaded.load (file).is_null()) << file.getFileName();
        EXPECT_EQ (loaded.name, file.getFileNameWithoutExtension());

        const auto& pads = loaded.content.pads.pads;
        // Has to hold before the loop, which indexes all 16 pads.
        ASSERT_EQ (pads.size(), 16u);
        juce::String sounds;

        for (int i = 0; i < 16; ++i)
        {
            const auto& pad = pads[(size_t) i];
            EXPECT_TRUE (pad.name.isNotEmpty());
            // The pads cover notes 36 to 51 in order, so pad 0 answers to 36 and pad 15 to 51.
            EXPECT_EQ (pad.params->note->get(), 36 + i) << loaded.name << ": " << pad.name;
            ASSERT_FALSE (pad.layers.empty()) << loaded.name << ": " << pad.name;

            for (const auto& layer : pad.layers)
            {
                // The cast gives null for a sample of any other source type, so a layer that does
                // not play built-in data fails here.
                const auto* sample = dynamic_cast<const Audio::DrumSampler::Sample::Binary*> (layer.holder.source.get());
                ASSERT_NE (sample, nullptr) << loaded.name << ": " << pad.name << " plays no factory sound";
                // The sample refers to its sound by name and category. A size above zero shows
                // that the pair still leads to data in the program.
                EXPECT_GT (Binaries::getResource (sample->name, sample->category).size, 0) << sample->name;
                // Names are joined in pad and layer order, so the same sounds on other pads count
                // as a different kit. The separator keeps neighbouring names from running
                // together.
                sounds << sample->name << ";";
            }
        }

        distinct.insert (sounds);
    }

    EXPECT_EQ (distinct.size(), (size_t) files.size()) << "no two factory kits sound alike";
}

TEST_F (FactoryPresets, EveryWholeStatePresetLoadsIntoAFreshStateWithItsPatternsAndPatternAPlaysAFactoryKit)
{
    State state;
    const auto files = unpackFactoryFiles (state);
    const auto folder = state.getFactoryFolder();

    // Paths are made relative and given forward slashes so that they equal the table's keys on
    // Windows too. Comparing whole sets catches a surplus file as well as a missing one.
    std::set<juce::String> found;
    for (const auto& file : files)
        found.insert (file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    std::set<juce::String> expected;
    for (const auto& [path, patterns] : factoryStates)
        expected.insert (path);

    EXPECT_EQ (found, expected);

    // Each plays a factory kit as it is: the kit list knows its name and save time.
    SamplerPreset kits;
    kits.initialise();
    std::set<std::pair<juce::String, juce::String>> factoryKits;
    for (const auto& entry : kits.getPresetList().entries)
        factoryKits.insert ({ entry.file.getFileNameWithoutExtension(), entry.id });

    for (const auto& [path, patterns] : factoryStates)
    {
        SCOPED_TRACE (path);
        const auto file = folder.getChildFile (path);

        State loaded;
        ASSERT_FALSE (loaded.load (file).is_null());
        EXPECT_EQ (loaded.name, file.getFileNameWithoutExtension());
        EXPECT_EQ (loaded.sequencer.patterns.getNumPatterns(), patterns);
        ASSERT_EQ (loaded.sequencer.slots.slots.size(), (size_t) patterns);
        // Name and id must both match one entry, so a kit saved again under its old name but with
        // a new id is not found.
        EXPECT_EQ (factoryKits.count ({ loaded.kit.name, loaded.kit.id }), 1u) << loaded.kit.name;

        // Pattern A, as the audio thread gets it: notes of pads that sound, at velocities a MIDI
        // note can carry.
        const auto& notes = loaded.sequencer.slots.slots[0].rendered.events;
        // Must not be empty, or the loop below would pass without checking a note.
        ASSERT_FALSE (notes.empty());

        for (const auto& note : notes)
        {
            // Turns the MIDI note back into the index of the pad that plays it, which the range
            // check must confirm before it is used on the pad list.
            const auto pad = note.event.noteNum - Midi::NoteMapper::firstPadNote;
            ASSERT_TRUE (pad >= 0 && pad < 16) << note.event.noteNum;
            EXPECT_FALSE (loaded.kit.content.pads.pads[(size_t) pad].layers.empty());
            EXPECT_TRUE (note.event.velocity > 0.0f && note.event.velocity <= 1.0f);
            // A note may end exactly at the end of the slot. The small tolerance absorbs the
            // rounding in start plus length.
            EXPECT_TRUE (note.time.start >= 0.0 && note.time.getEnd() <= loaded.sequencer.slots.slots[0].length + 1.0e-9);
        }
    }
}

TEST_F (FactoryPresets, ANewStateStartsWithTheTutorialOfSeveralPatternsSignaturesAndSlicings)
{
    State state;
    // Unpacks the archive and also loads the tutorial, with no call to load here.
    state.initialise();

    EXPECT_TRUE (state.getFactoryFolder().getChildFile ("Tutorial/This is Taktiva.json").existsAsFile());
    EXPECT_EQ (state.name, "This is Taktiva");
    EXPECT_GE (state.sequencer.patterns.getNumPatterns(), 3);
    EXPECT_FALSE (state.sequencer.slots.slots[0].rendered.events.empty());

    // Repeats collapse in these sets: several bars of 4/4 add a single signature, so the sizes
    // count variety, not bars or pulses.
    std::set<std::pair<int, int>> signatures;
    std::set<size_t> stepCounts;

    for (const auto& pattern : state.sequencer.patterns.patterns)
    {
        for (const auto& bar : pattern->container.time.bars)
            signatures.insert ({ bar.num, bar.denum });

        for (const auto& lane : pattern->container.lanes)
            for (const auto& pulse : lane->pulses)
                stepCounts.insert (pulse->steps.size());
    }

    EXPECT_GE (signatures.size(), 3u) << "bars of different time signatures";
    EXPECT_TRUE (stepCounts.count (3) && stepCounts.count (5) && stepCounts.count (6)) << "pulses sliced in three, five and six";
}
