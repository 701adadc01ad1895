#pragma once

#include <juce_core/juce_core.h>

namespace Kelvra::Tools::Presets
{
/** Builds "RandomizerPresets.zip": one step-randomizer preset per definition of the JSON array in
    `definitionsFile` ({"name", "settings"}, the settings in the keys of a preset file's
    "Randomize", integer lists as plain arrays). */
bool buildRandomizerPresets (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch);
} // namespace Kelvra::Tools::Presets
