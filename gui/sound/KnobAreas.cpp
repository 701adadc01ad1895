/*
 * Builds the knob layers of a pad. Each layer's constructor calls addKnob once for each of its
 * parameters; that stores the knob with its two layout keys in the shared list and returns a
 * reference, which the layer keeps under a name. The base class then lays out and destroys the
 * knobs through the list alone, so a layer needs no layout code of its own.
 */
#include "gui/sound/KnobAreas.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
SoundKnob::SoundKnob (Audio::ParamHolderBase& parameter, const juce::String& caption, std::string knobKey, std::string tipKey)
    : knob (Parameters::Connector (parameter), caption),
      tip (knob, Parameters::Connector (parameter)),
      key (std::move (knobKey)),
      valueKey (std::move (tipKey))
{
}

//==============================================================================
KnobArea::~KnobArea()
{
    // Each tooltip goes before its knob.
    while (! knobs.empty())
        knobs.pop_back();
}

// The reference stays valid while `knobs` grows, because the vector moves only the pointers and
// not the SoundKnob objects. Removing an entry from the list would leave the layer's named
// reference dangling.
SoundKnob& KnobArea::addKnob (Audio::ParamHolderBase& parameter, const juce::String& caption, std::string key, std::string valueKey)
{
    knobs.push_back (std::make_unique<SoundKnob> (parameter, caption, std::move (key), std::move (valueKey)));
    addAndMakeVisible (knobs.back()->knob);
    return *knobs.back();
}

void KnobArea::resized()
{
    for (auto& k : knobs)
    {
        placeChild (k->knob, k->key);
        // While shown the value label lies in the editor, on a rectangle of the whole editor.
        Utils::placeByFractions (k->tip.popup, getDimension (k->valueKey));
    }
}

//==============================================================================
EnvelopeArea::EnvelopeArea (Audio::DrumSampler::PadParams& p)
    : params (p),
      attack (addKnob (p.adsr.attack, "Attack", "AttackSlider", "AttackValue")),
      damp (addKnob (p.length, "Damp", "DecaySlider", "DecayValue"))
{
}

PitchArea::PitchArea (Audio::DrumSampler::PitchParams& p)
    : params (p),
      pitch (addKnob (p.tune, "Pitch", "PitchSlider", "PitchValue")),
      fine (addKnob (p.fine, "Fine", "FineSlider", "FineValue"))
{
}

// addKnob can be called in the initializer list because the base class, and with it `knobs`, is
// already built.
EffectsArea::EffectsArea (Audio::DrumSampler::PadParams& p)
    : params (p),
      hpf (addKnob (p.hipass, "HPF", "HPF", "HPFValue")),
      cutoff (addKnob (p.filter.cutoff, "Cutoff", "CutoffKnob", "CutoffValue")),
      reso (addKnob (p.filter.reso, "Reso", "ResoKnob", "ResoValue")),
      drive (addKnob (p.drive.gain, "Drive", "DriveKnob", "DriveValue")),
      crush (addKnob (p.bitCrush, "Crush", "CrushKnob", "CrushValue")),
      comp (addKnob (p.compressor, "Comp", "CompKnob", "CompValue"))
{
}
} // namespace Kelvra::GUI::Plugins::Taktiva
