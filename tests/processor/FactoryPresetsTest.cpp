#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "processor/RandomizerPreset.h"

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
