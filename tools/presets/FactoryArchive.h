#pragma once

#include "plugin/Presets.h"

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <utility>
#include <vector>

// What the preset tool's builders share: presets saved with fixed save times into a scratch
// folder, collected as archive entries, and the archive written only when its bytes change.

namespace Kelvra::Tools::Presets
{
/** A preset kind whose saves record a fixed moment as their "id" instead of the clock's. */
template <typename Kind>
class FixedTimePreset : public Kind
{
public:
    juce::Time getSaveTime() const override { return saveTime; }

    juce::Time saveTime;
};

/** The files of one archive in the order they go in: stored path and bytes. */
using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

/** The fixed moment the n-th preset of an archive records as its save time. */
juce::Time getSaveTime (int n);

/** Saves `preset` with the product's own save operation as `name`.json below `scratch` and adds
    the file's bytes to `entries` under `name`.json (a name may hold folders: "Tutorial/Intro").
    False (with a message on the error stream) when the save fails. */
bool saveInto (Kelvra::Presets::Base& preset, const juce::String& name, const juce::File& scratch, Entries& entries);

/** Zips the entries (deflated, fixed entry times; each folder of their paths stored as an entry
    of its own) into `target`, which is written only when its bytes change. */
bool writeArchive (const Entries& entries, const juce::File& target);

/** Makes the preset one definition describes, with `saveTime` as its save time, and saves it into
    `entries` with saveInto; false (with a message) when it cannot. */
using PresetBuilder = std::function<bool (const nlohmann::json& definition, const juce::String& name, juce::Time saveTime, Entries& entries)>;

/** Reads `definitionsFile` (a JSON array of objects, each with a "name"), builds one preset per
    definition in order and zips them into `archive` with writeArchive. */
bool buildArchive (const juce::File& definitionsFile, const juce::File& archive, const PresetBuilder& build);

/** Whether the saved value holds the value a definition asked for: numbers equal within
    1e-6, integer lists element by element against lists of {"value": n}, objects key by key. */
bool holds (const nlohmann::json& saved, const nlohmann::json& defined);

/** Prints a message for the build log. */
void report (const juce::String& message);
} // namespace Kelvra::Tools::Presets
