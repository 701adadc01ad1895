/*
 * Assembles the editing panel of one pad from stacked layers and passes each the part of the pad
 * or kit it edits. The layers share the same bounds, so their stacking and their click handling
 * decide which one gets a press.
 */
#include "gui/sound/SoundsModule.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
SoundsModule::SoundsModule (Audio::DrumSampler::Pads& kitPads,
                            int index,
                            Audio::Plugins::Taktiva::HitQueue& queue,
                            Sequencer::UIState::State& state,
                            Audio::DrumSampler::SamplerParams& kit)
    : pads (kitPads),
      padIndex (index),
      pad (pads.pads[(size_t) index]),
      params (*pad.params),
      kitParams (kit),
      hitQueue (queue),
      uiState (state),
      header (pad.name),
      back (pad, index),
      envelope (params),
      pitch (params.pitch),
      effects (params),
      sends (params, kit),
      volume (pads, pad),
      sample (pad, index),
      player (pads, index, queue, *this, state)
{
    // The module's own surface plays the pad; the layers let clicks through where they have no
    // control.
    setInterceptsMouseClicks (true, true);

    // The back comes first and so lies behind the rest; the sample block comes last, in front of
    // the full-size layers that would otherwise overlap it.
    for (auto* child : std::initializer_list<juce::Component*> { &back, &header, &envelope, &pitch, &effects, &sends, &volume, &sample })
        addAndMakeVisible (child);
}

SoundsModule::~SoundsModule() = default;

void SoundsModule::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Each layer gets the full module area because it places its own controls as parts of that
    // area.
    for (auto* layer : std::initializer_list<juce::Component*> { &envelope, &pitch, &effects, &sends, &volume })
        layer->setBounds (getLocalBounds());

    placeChild (sample, "SampleArea");
    placeChild (header, "SoundsLabel");
    back.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
