#pragma once

#include <juce_core/juce_core.h>

namespace Kelvra::Tools::Presets
{
/** Builds "FactoryPresets.zip": one whole-state preset per definition of the JSON array in
    `definitionsFile`, each made in a new product state and saved through the state's own save.

    A definition gives the preset's "name" (its path in the archive, folders and all, without the
    extension), the factory "kit" it plays (loaded from the kit file of that name in `kitsFolder`,
    as the kit menu would), the "tempo", "swing" and "swingRef" as the texts one would type, and its
    "patterns" in order. A pattern gives its "bars" (time signatures such as "7/8") and its
    "lanes"; a pattern without a "name" keeps the letter a new pattern gets. A lane names the
    "pad" all its steps play (the pad's name in the kit, or its default name) and its "steps":
    one text, or a list of texts read one after the other, in which every word is one pulse and
    every character of it one step of that pulse:

        .  off        g  ghost (velocity 42)    o  soft (71)
        x  normal (99)    X  accent (127)       1 to 9  velocity n × 127 / 9

    A "|" marks a bar line: the pulses before it must fill the bar. Pulses are laid out over the
    bars in order, one per count; a lane that gives fewer pulses than the pattern holds is
    repeated, when it fills the pattern a whole number of times.

    Each preset must load back into a new state as the same document, and every pattern must
    play notes. */
bool buildFactoryStates (const juce::File& definitionsFile, const juce::File& archive, const juce::File& scratch, const juce::File& kitsFolder);
} // namespace Kelvra::Tools::Presets
