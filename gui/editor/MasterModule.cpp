/*
 * Binds the controls of the master section to parameters of the kit and lays them out by named
 * rectangles. The constructor wires and shows the children but sets no bounds, so nothing has a
 * position until resized() runs. Each control shares its parameter with its tooltip, which is why
 * connectors to the same parameter are made twice.
 */
#include "gui/editor/MasterModule.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
// The tooltip is constructed on the knob, so the knob has to stay declared before it in the
// struct.
MasterModule::Knob::Knob (const Parameters::Connector& connector, const juce::String& caption, const std::string& rectangle)
    : knob (connector, caption),
      tip (knob, Parameters::Connector (connector)),
      key (rectangle)
{
}

//==============================================================================
MasterModule::MasterModule (Audio::Plugins::Taktiva::State& state)
    : masterParams (state.kit.content.params),
      levels (state.outputMeter),
      header (Parameters::Connector (masterParams.multiOut)),
      cutoff (Parameters::Connector (masterParams.filter.cutoff), "Cutoff", "MasterCutoff"),
      reso (Parameters::Connector (masterParams.filter.reso), "Reso", "MasterReso"),
      crush (Parameters::Connector (masterParams.masterCrush), "Crush", "MasterCrush"),
      comp (Parameters::Connector (masterParams.masterComp), "Comp", "MasterComp"),
      delay (Parameters::Connector (masterParams.delay), "Delay", "MasterDelay"),
      volume (Parameters::Connector (masterParams.master), "Label", levels),
      volumeTip (volume, Parameters::Connector (masterParams.master))
{
    // Children added later lie in front, so the background and gradient come first. The tooltips
    // are left out of this list.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &gradient, &header, &cutoff.knob, &reso.knob,
                                                                  &crush.knob, &delay.knob, &volume, &faderCaption, &comp.knob })
        addAndMakeVisible (child);
}

MasterModule::~MasterModule() = default;

void MasterModule::resized()
{
    // The background fills the module, while the children below take rectangles looked up by name.
    Utils::placeByFractions (background, { 0.0f, 0.0f, 1.0f, 1.0f });

    placeChild (gradient, "MasterGradient");
    placeChild (header, "MasterHeader");
    placeChild (cutoff.knob, cutoff.key);
    placeChild (reso.knob, reso.key);
    placeChild (crush.knob, crush.key);
    placeChild (delay.knob, delay.key);
    placeChild (volume, "MasterVolume");
    placeChild (comp.knob, comp.key);
    placeChild (faderCaption, "MasterVolumeLabel");

    // The value tooltips are placed on rectangles of the whole editor, into which they move while
    // shown.
    for (auto* knob : { &cutoff, &reso, &crush, &comp, &delay })
        Utils::placeByFractions (knob->tip.popup, getDimension (knob->key + "Value"));

    // The fader is not a Knob, so the loop above misses its tooltip.
    Utils::placeByFractions (volumeTip.popup, getDimension ("MasterVolumeValue"));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
