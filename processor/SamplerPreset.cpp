#include "processor/SamplerPreset.h"

#include "foundation/Files.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Singleton.h"
#include "plugin/AudioParameters.h"
#include "processor/KitDefaults.h"
#include "sampler/SampleList.h"

namespace Kelvra::Audio::DrumSampler
{
namespace
{
    /** Every parameter of the list and of its groups back to its default. */
    void resetAll (ParamList& list)
    {
        list.resetToDefaults();

        for (const auto& entry : list.getNamed())
            if (entry.child != nullptr)
                resetAll (*entry.child);
    }

    using Midi::NoteMapper::firstPadNote;
} // namespace

SamplerState::SamplerState()
    : liveEnable (Events::makeCollected<LiveEnable>()),
      mapListener (broadcaster, CallbackFunc { [this] { setPlaybackConfig(); } }, false)
{
    Pads::assign (padSetRing, pads);

    for (int i = 0; i < Pads::kitSize; ++i)
        mapping.resetEntry (firstPadNote + i);

    Singleton::get<Sample::List>();

    for (int i = 0; i < Pads::kitSize; ++i)
    {
        auto& pad = pads.pads[(size_t) i];
        pad.params->note->setDefaultNote (firstPadNote + i);
        pad.name = Plugins::Taktiva::getDefaultPadName (i);
        pad.initPadFunc = Plugins::Taktiva::getDefaultPadInit (i);
    }

    for (auto& pad : pads.pads)
    {
        pad.initPadFunc (pad);
        pad.playback->broadcaster.broadcast();
    }

    broadcaster.broadcast();
}

void SamplerState::restoreDefaultPad (int index)
{
    if (index < 0 || index >= (int) pads.pads.size())
        return;

    auto& pad = pads.pads[(size_t) index];
    resetAll (*pad.params);
    pad.params->note->setDefaultNote (firstPadNote + index);
    pad.name = Plugins::Taktiva::getDefaultPadName (index);
    pad.initPadFunc = Plugins::Taktiva::getDefaultPadInit (index);

    // New layers, so that no layer setting of the sound it had stays.
    pad.layers.clear();
    pad.initPadFunc (pad);
    pad.updateLayerRates();
    pad.playback->broadcaster.broadcast();
}
} // namespace Kelvra::Audio::DrumSampler

namespace Kelvra::Audio::Plugins::Taktiva
{
juce::File SamplerPreset::getUserFolder() const { return Files::getDocumentsFolder().getChildFile ("Kits"); }

juce::String SamplerPreset::getTypeName() const { return "Taktiva Kit"; }

Binaries::ResourceRef SamplerPreset::getFactoryArchiveName() const { return { "FactoryKits.zip", Binaries::binaryDataCategory }; }

juce::File SamplerPreset::getFactoryFolder() const { return Files::getDataFolder().getChildFile ("Kits"); }

void SamplerPreset::reflectContent (Reflector& r)
{
    const bool loading = r.isLoading();
    auto& kit = content;

    if (loading)
        for (int i = 0; i < DrumSampler::Pads::kitSize; ++i)
            kit.mapping.resetEntry (Midi::NoteMapper::firstPadNote + i);

    // How many pads the document holds (-1: it says nothing about the pads).
    int numStored = -1;

    if (loading)
    {
        if (auto* padsChild = r.getChild ("Pads"))
        {
            // A pad list that is no list is left as it was, like a missing one.
            auto* list = padsChild->getChild ("Pads");
            numStored = list == nullptr ? 0 : list->isListNode() ? std::max (0, list->getNumChildren()) : -1;
        }
    }

    r.addChild ("Pads", kit.pads);

    // A kit of fewer pads gets the default pads in the places it leaves empty.
    for (int i = std::max (0, numStored); numStored >= 0 && i < (int) kit.pads.pads.size(); ++i)
        kit.restoreDefaultPad (i);

    r.addChild ("Params", kit.params);

    if (auto* mappingChild = r.getChild ("Mapping"))
        Midi::NoteMapper::State::reflectMappings (kit.mapping, *mappingChild);

    if (r.context.scope == Reflector::Context::wholeState)
        r.addChild ("LiveEnable", *kit.liveEnable);

    if (loading)
        kit.broadcaster.broadcast();
}

//==============================================================================
juce::String PadMappingParam::getTextForValue (float normalised) const
{
    return noteName (Parameters::truncateToInt (getRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised))));
}

void PadMappingParam::setText (const juce::String& text)
{
    // Read in the numbering the text is shown in, one octave above the note parameters' (C3 is 60).
    writeInt (juce::jlimit (0, 127, noteNameToNote (text) + 12));
}

juce::String PadMappingParam::noteName (int note)
{
    static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (note / 12 - 2);
}
} // namespace Kelvra::Audio::Plugins::Taktiva
