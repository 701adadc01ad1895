// A preset file of any of the three kinds (whole state, kit, step randomizer), loaded as the
// interface loads one: a file its kind refuses leaves the preset as it was; a loaded one saves
// and loads back to the same document; the processor plays finite audio afterwards.

#include "FuzzSupport.h"

#include "foundation/JsonReflector.h"
#include "processor/Processor.h"

using namespace Kelvra;

namespace
{
using Processor = Audio::Plugins::Taktiva::Processor;


nlohmann::json save (Presets::Base& preset)
{
    nlohmann::json document;
    preset.saveToJson (document, {});
    return document;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    Fuzzing::getProcessor (48000.0, 256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Fuzzing::keepEverythingAtExit();
    auto& processor = Fuzzing::getProcessor (48000.0, 256);
    auto& state = processor.state;
    Presets::Base* const kinds[] = { &state, &state.kit, &state.sequencer.randomizer };
    static const auto initial = [&] {
        std::vector<nlohmann::json> documents;

        for (auto* kind : kinds)
            documents.push_back (save (*kind));

        return documents;
    }();

    // What each kind saves as before this input. Restoring a kind's initial document (a load and
    // a save, the most of what an input costs) is needed only after an input that loaded a file,
    // as any kind: the state holds the kit and the randomizer.
    static std::vector<nlohmann::json> before (std::size (kinds));
    static std::vector<bool> changed (std::size (kinds), true);

    const auto file = Fuzzing::writeTemporary (data, size, ".json");

    for (size_t k = 0; k < std::size (kinds); ++k)
    {
        auto& kind = *kinds[k];

        if (changed[k])
        {
            kind.loadFromJson (initial[k], {});
            before[k] = save (kind);
            changed[k] = false;
        }

        if (kind.load (file).is_null())
        {
            Fuzzing::require (save (kind) == before[k], "a refused preset file leaves the preset as it was");
            continue;
        }

        changed.assign (changed.size(), true);
        const auto loaded = save (kind);
        kind.loadFromJson (loaded, {});
        Fuzzing::require (save (kind) == loaded, "a loaded preset saves and loads back to the same document");
    }

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), 8);
    processor.processBlock (audio, midi);
    Fuzzing::require (Fuzzing::isFinite (audio), "the audio after loading presets is finite");

    Fuzzing::dispatchPending();
    return 0;
}
