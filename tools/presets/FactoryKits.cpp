/*
 * Turns JSON definitions into drum kits and hands them, as saved files, to the archive builder.
 * The callback given to buildArchive makes a kit with its default content, buildKit lays the
 * master parameters and then the named pads over it, and saveInto writes the file and adds its
 * entry, whose first member is the path for reading it back. A failing helper reports the place, a
 * path that grows with each level, and its false return ends that definition. Samples are looked
 * up in the shared Sample::List, so the factory samples must be in it beforehand.
 */
#include "FactoryArchive.h"
#include "FactoryKits.h"

#include "foundation/Singleton.h"
#include "processor/KitDefaults.h"
#include "processor/SamplerPreset.h"
#include "sampler/SampleList.h"

namespace Kelvra::Tools::Presets
{
namespace
{
    using Kit = FixedTimePreset<Audio::Plugins::Taktiva::SamplerPreset>;
    using Audio::DrumSampler::Layer;
    using Audio::DrumSampler::Pad;
    namespace Sample = Audio::DrumSampler::Sample;

    /** Sets the parameters a definition names, each from its text as the parameter reads typed
        text; an object names a group of the list. */
    bool applyParams (Audio::ParamList& list, const nlohmann::json& values, const juce::String& where)
    {
        // An array has to be refused here, because items() would walk it too, with its indices as
        // keys.
        if (! values.is_object())
        {
            report (where + ": parameters must be an object");
            return false;
        }

        // nlohmann::json keeps object keys sorted, so parameters are set in alphabetical order and
        // not in the order of the definitions file.
        for (const auto& [key, value] : values.items())
        {
            const auto id = juce::String (key);

            if (value.is_object())
            {
                Audio::ParamList* group = nullptr;

                for (const auto& entry : list.getNamed())
                    if (entry.name == id)
                        group = entry.child;

                if (group == nullptr)
                {
                    report (where + ": no parameter group \"" + id + "\"");
                    return false;
                }

                if (! applyParams (*group, value, where + "/" + id))
                    return false;

                continue;
            }

            auto* holder = list.findHosted (id);

            // The null tests come first, as the later ones use the pointers. Numbers are refused
            // as well: 0.5 has to be written as the text "0.5".
            if (holder == nullptr || holder->get() == nullptr || ! value.is_string())
            {
                report (where + ": no parameter \"" + id + "\", or its value is not a text");
                return false;
            }

            auto& parameter = *holder->get();
            parameter.setValue (parameter.getValueForText (juce::String (value.get<std::string>())));
        }

        return true;
    }

    /** Gives the layer the factory sample "Group/Name" (the group key and the sample's name). */
    bool setSample (Layer& layer, const juce::String& reference, const juce::String& where)
    {
        // Only the first slash splits: "A/B/C" gives the group "A" and the name "B/C". Without a
        // slash the group is the whole text and the name is empty.
        const auto group = reference.upToFirstOccurrenceOf ("/", false, false);
        const auto name = reference.fromFirstOccurrenceOf ("/", false, false);
        auto& list = Singleton::get<Sample::List>();

        if (list.getKeys().contains (group))
        {
            const auto& entries = list.getGroup (group);

            for (int i = 0; i < (int) entries.size(); ++i)
            {
                if (entries[(size_t) i]->getPath().isNotEmpty() && entries[(size_t) i]->getDisplayName() == name)
                {
                    // The index i counts within this group and the call below carries no group of
                    // its own, so the layer's category is set first.
                    layer.category = group;
                    list.assignSample (layer, i);
                    return true;
                }
            }
        }

        report (where + ": no factory sample \"" + reference + "\"");
        return false;
    }

    bool buildPad (Pad& pad, const nlohmann::json& definition, const juce::String& where)
    {
        if (definition.contains ("name"))
            pad.name = juce::String (definition["name"].get<std::string>());

        if (definition.contains ("layers"))
        {
            const auto& layers = definition["layers"];

            if (! layers.is_array() || layers.empty())
            {
                report (where + ": \"layers\" must list at least one layer");
                return false;
            }

            // New layers, so that nothing of the default sound's layers stays.
            pad.layers.clear();
            pad.layers.resize (layers.size());

            for (size_t i = 0; i < layers.size(); ++i)
            {
                const auto& entry = layers[i];
                const auto layerWhere = where + "/layer " + juce::String ((int) i);

                // The is_string test must come first, since get would throw on another type.
                // Reports count layers from 0.
                if (! entry.is_string() || ! setSample (pad.layers[i], juce::String (entry.get<std::string>()), layerWhere))
                    return false;
            }
        }

        return ! definition.contains ("params") || applyParams (*pad.params, definition["params"], where);
    }

    bool buildKit (Kit& kit, const nlohmann::json& definition, const juce::String& name)
    {
        auto& content = kit.content;

        if (definition.contains ("params") && ! applyParams (content.params, definition["params"], name))
            return false;

        const auto pads = definition.value ("pads", nlohmann::json::object());

        for (const auto& [padName, padDefinition] : pads.items())
        {
            int index = -1;

            // Pads are matched by default name and not by their current one, so a pad renamed
            // earlier in the outer loop hides no other.
            for (int i = 0; i < Audio::DrumSampler::Pads::kitSize; ++i)
                if (Audio::Plugins::Taktiva::getDefaultPadName (i) == juce::String (padName))
                    index = i;

            if (index < 0 || ! padDefinition.is_object())
            {
                report (name + ": no pad \"" + padName + "\" in a kit");
                return false;
            }

            if (! buildPad (content.pads.pads[(size_t) index], padDefinition, name + "/" + padName))
                return false;
        }

        return true;
    }

    nlohmann::json documentOf (Kelvra::Presets::Base& preset)
    {
        nlohmann::json document;
        preset.saveToJson (document, {});
        return document;
    }
} // namespace

bool buildFactoryKits (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch)
{
    return buildArchive (definitionsFile, archive, [&] (const nlohmann::json& definition, const juce::String& name, juce::Time saveTime, Entries& entries)
    {
        // Every kit starts as a new kit and is saved through the kit's own save.
        Kit kit;
        kit.saveTime = saveTime;

        // A kit that failed to build is not saved, and entries.back() below relies on the entry
        // saveInto has just added.
        if (! buildKit (kit, definition, name) || ! saveInto (kit, name, scratch, entries))
            return false;

        // What was saved loads back as the same kit.
        Audio::Plugins::Taktiva::SamplerPreset loaded;

        if (loaded.load (scratch.getChildFile (entries.back().first)).is_null() || documentOf (loaded) != documentOf (kit))
        {
            // The diff is a JSON patch from the built document to the loaded one, so the values it
            // prints are those that came back from the file.
            report ("\"" + name + "\" does not load back as it was built:\n" + juce::String (nlohmann::json::diff (documentOf (kit), documentOf (loaded)).dump (1)));
            return false;
        }

        return true;
    });
}
} // namespace Kelvra::Tools::Presets
