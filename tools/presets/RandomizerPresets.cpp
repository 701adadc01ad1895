#include "FactoryArchive.h"
#include "RandomizerPresets.h"

#include "foundation/JsonReflector.h"
#include "processor/RandomizerPreset.h"

namespace Kelvra::Tools::Presets
{
namespace
{
    using Preset = FixedTimePreset<Audio::Plugins::Taktiva::Randomizer::Preset>;

    /** The definition's settings as a preset document: integer lists become lists of
        {"value": n}, as preset files hold them. */
    nlohmann::json toDocument (const Preset& preset, const nlohmann::json& settings)
    {
        auto content = settings;

        for (auto& [key, value] : content.items())
        {
            if (! value.is_array())
                continue;

            auto entries = nlohmann::json::array();
            for (const auto& n : value)
                entries.push_back ({ { "value", n } });
            value = entries;
        }

        return { { "version", preset.version.toString().toStdString() },
                 { "product", preset.getTypeName().toStdString() },
                 { "Randomize", content } };
    }
} // namespace

bool buildRandomizerPresets (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch)
{
    return buildArchive (definitionsFile, archive, [&] (const nlohmann::json& definition, const juce::String& name, juce::Time saveTime, Entries& entries)
    {
        const auto settings = definition.value ("settings", nlohmann::json::object());

        if (! settings.is_object())
        {
            report ("\"" + name + "\": the settings must be an object");
            return false;
        }

        // A new preset takes the settings through its own loading, so the definitions use the
        // keys of the files, and is saved through its own save.
        Preset preset;
        preset.saveTime = saveTime;
        preset.loadFromJson (toDocument (preset, settings), {});

        if (! saveInto (preset, name, scratch, entries))
            return false;

        const auto saved = Json::loadFromFile (scratch.getChildFile (entries.back().first));

        if (! holds (saved.value ("Randomize", nlohmann::json()), settings))
        {
            report ("\"" + name + "\" does not hold what its definition asks for (an unknown key or a value out of range)");
            return false;
        }

        return true;
    });
}
} // namespace Kelvra::Tools::Presets
