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
    const auto definitions = readDefinitions (definitionsFile);

    if (definitions.is_null())
        return false;

    Entries entries;
    int n = 0;

    for (const auto& definition : definitions)
    {
        const auto name = juce::String (definition.value ("name", std::string()));
        const auto settings = definition.value ("settings", nlohmann::json::object());

        if (name.isEmpty() || ! settings.is_object())
        {
            report ("a randomizer preset needs a \"name\" and its \"settings\"");
            return false;
        }

        // A new preset takes the settings through its own loading, so the definitions use the
        // keys of the files, and is saved through its own save.
        Preset preset;
        preset.saveTime = getSaveTime (++n);
        preset.loadFromJson (toDocument (preset, settings), {});

        if (! saveInto (preset, name, scratch, entries))
            return false;

        const auto saved = Json::loadFromFile (scratch.getChildFile (entries.back().first));

        if (! holds (saved.value ("Randomize", nlohmann::json()), settings))
        {
            report ("\"" + name + "\" does not hold what its definition asks for (an unknown key or a value out of range)");
            return false;
        }
    }

    return writeArchive (entries, archive);
}
} // namespace Kelvra::Tools::Presets
