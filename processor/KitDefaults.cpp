/*
 * Builds a kit's default pads from a table of names, sample groups and positions. Pads 0 and 1
 * have initialisers of their own with two layers each; the others get a closure made from their
 * table row, which leaves one layer. Each layer is filled through the same helper.
 */
#include "processor/KitDefaults.h"

#include "foundation/Binaries.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Singleton.h"
#include "sampler/SampleList.h"

#include <array>

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace
{
    DrumSampler::Sample::List& factorySamples() { return Singleton::get<DrumSampler::Sample::List>(); }

    void setLayer (DrumSampler::Layer& layer, const juce::String& category, int position)
    {
        // The group goes in first: the list is handed only the layer and a position, so the layer
        // must already say which group is meant.
        layer.category = category;
        factorySamples().assignSample (layer, position);
    }

    struct DefaultPad
    {
        const char* name;
        const char* category; // null: a dedicated initialiser
        int position;
    };

    constexpr std::array<DefaultPad, DrumSampler::Pads::kitSize> defaultPads { {
        { "Kick", nullptr, 0 },
        { "Snare", nullptr, 0 },
        { "Rim", "Rim", 1 },
        { "Clap", "Clap", 1 },
        { "Hi Hat Closed", "Hat-Closed", 1 },
        { "Hi Hat Open", "Hat-Open", 1 },
        { "Crash 1", "Cymbal-Crash", 1 },
        { "Ride", "Cymbal-Ride", 1 },
        { "Crash 2", "Cymbal-Crash", 2 },
        { "Tom Hi", "Tom-Hi", 1 },
        { "Tom Mid", "Tom-Mid", 1 },
        { "Tom Low", "Tom-Lo", 1 },
        { "Shaker", "Shaker", 1 },
        { "Triangle", "Triangle", 1 },
        { "FX 1", "FX", 1 },
        { "FX 2", "FX", 2 },
    } };
} // namespace

PadInit getPadInit (const juce::String& category, int position)
{
    // Holds its own copy of the string, so it can run after the caller's argument is gone.
    return [category, position] (DrumSampler::Pad& pad)
    {
        pad.layers.resize (1);
        setLayer (pad.layers.front(), category, position);
    };
}

void initKickPad (DrumSampler::Pad& pad)
{
    pad.layers.resize (2);
    setLayer (pad.layers[0], "BD-Body", 1);
    setLayer (pad.layers[1], "BD-Hit", 1);
    // Comes last, so that the embedded sample replaces any source setLayer gave the body layer.
    pad.layers[0].holder.setSource (Events::makeCollected<DrumSampler::Sample::Binary> (kickBodySample, Binaries::factorySamplesCategory));
}

void initSnarePad (DrumSampler::Pad& pad)
{
    pad.layers.resize (2);
    setLayer (pad.layers[0], "Snare-Body", 1);
    setLayer (pad.layers[1], "Snare-Hit", 1);
}

juce::String getDefaultPadName (int index)
{
    return index >= 0 && index < (int) defaultPads.size() ? juce::String (defaultPads[(size_t) index].name) : juce::String();
}

PadInit getDefaultPadInit (int index)
{
    if (index == 0)
        return initKickPad;

    if (index == 1)
        return initSnarePad;

    // A callable that does nothing, since calling an empty std::function would throw.
    if (index < 0 || index >= (int) defaultPads.size())
        return [] (DrumSampler::Pad&) {};

    // Rows 0 and 1, whose category is null, never get here. Index 8 gives one "Cymbal-Crash" layer
    // at position 2.
    const auto& entry = defaultPads[(size_t) index];
    return getPadInit (entry.category, entry.position);
}
} // namespace Kelvra::Audio::Plugins::Taktiva
