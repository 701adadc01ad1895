#include "support/TestSupport.h"

#include "foundation/Binaries.h"
#include "foundation/Singleton.h"
#include "processor/RandomizerPreset.h"
#include "processor/SamplerPreset.h"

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
        preset.initialise();
        return preset.getFactoryFolder().findChildFiles (juce::File::findFiles, true, "*.json");
    }
};
} // namespace

TEST_F (FactoryPresets, EveryRandomizerPresetOfTheArchiveLoadsAndTheyDiffer)
{
    Randomizer::Preset preset;
    const auto files = unpackFactoryFiles (preset);
    ASSERT_GE (files.size(), 12);

    std::set<std::string> distinct;

    for (const auto& file : files)
    {
        Randomizer::Preset loaded;
        ASSERT_FALSE (loaded.load (file).is_null()) << file.getFileName();
        EXPECT_EQ (loaded.name, file.getFileNameWithoutExtension());
        EXPECT_FALSE (loaded.dirty);

        const auto& s = loaded.settings;
        EXPECT_TRUE (s.noteOnOff || s.slice || s.noteNumbers || s.velocity) << loaded.name << " randomizes nothing";
        EXPECT_LE (s.velocityRange.start, s.velocityRange.end);
        for (auto count : s.possibleSlices)
            EXPECT_TRUE (count >= Randomizer::minSlices && count <= Randomizer::maxSlices) << loaded.name;
        for (auto pad : s.possibleNotes)
            EXPECT_TRUE (pad >= 0 && pad < 16) << loaded.name;

        nlohmann::json content;
        loaded.saveToJson (content, {});
        distinct.insert (content["Randomize"].dump());
    }

    EXPECT_EQ (distinct.size(), (size_t) files.size()) << "no two factory presets randomize alike";

    // The arrows step through them.
    Presets::Param arrows (preset);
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
        ASSERT_EQ (pads.size(), 16u);
        juce::String sounds;

        for (int i = 0; i < 16; ++i)
        {
            const auto& pad = pads[(size_t) i];
            EXPECT_TRUE (pad.name.isNotEmpty());
            EXPECT_EQ (pad.params->note->get(), 36 + i) << loaded.name << ": " << pad.name;
            ASSERT_FALSE (pad.layers.empty()) << loaded.name << ": " << pad.name;

            for (const auto& layer : pad.layers)
            {
                const auto* sample = dynamic_cast<const Audio::DrumSampler::Sample::Binary*> (layer.holder.source.get());
                ASSERT_NE (sample, nullptr) << loaded.name << ": " << pad.name << " plays no factory sound";
                EXPECT_GT (Binaries::getResource (sample->name, sample->category).size, 0) << sample->name;
                sounds << sample->name << ";";
            }
        }

        distinct.insert (sounds);
    }

    EXPECT_EQ (distinct.size(), (size_t) files.size()) << "no two factory kits sound alike";
}
