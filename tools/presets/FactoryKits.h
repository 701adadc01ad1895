#pragma once

#include <juce_core/juce_core.h>

namespace Kelvra::Tools::Presets
{
/** Builds "FactoryKits.zip": one kit per definition of the JSON array in `definitionsFile`. A
    definition starts from a new kit and gives its "name", the master "params" and, under "pads"
    (keyed by the pads' default names), each pad's new "name", its "layers" (factory samples as
    "Group/Name") and its "params". Parameters are given as the texts one would type, in the
    groups a kit file holds them in. Each kit is saved through the kit's own save and must load
    back as the same document. */
bool buildFactoryKits (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch);
} // namespace Kelvra::Tools::Presets
