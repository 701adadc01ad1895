#pragma once

#include "gui/editor/DrumMousePlayer.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/kit/Widget.h"
#include "gui/sound/KnobAreas.h"
#include "gui/sound/SampleArea.h"
#include "gui/sound/SendsArea.h"
#include "gui/sound/SoundsBack.h"
#include "gui/sound/VolumeArea.h"
#include "processor/HitQueue.h"
#include "sampler/Pads.h"
#include "sampler/SamplerParams.h"
#include "sequencer/UIState.h"

// The sounds module: the bottom panel that edits one pad, fixed for the module's life (another
// selected pad gets a new module). Under the header with the pad's name lie the painted back and
// the layers of controls (envelope, pitch, effects, sends, volume), each covering the module, and
// the sample block on the left; a press on the module's own surface, outside every control and
// the sample block, plays the pad. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class SoundsModule : public Widget
{
public:
    /** The pads, the queue, the interface state and the kit's parameters must outlive the module;
        `padIndex` must name one of the pads. */
    SoundsModule (Audio::DrumSampler::Pads& pads,
                  int padIndex,
                  Audio::Plugins::Taktiva::HitQueue& hitQueue,
                  ::Kelvra::Sequencer::UIState::State& uiState,
                  Audio::DrumSampler::SamplerParams& kitParams);
    ~SoundsModule() override;

    void resized() override;

    Audio::DrumSampler::Pads& pads;
    const int padIndex;
    Audio::DrumSampler::Pad& pad;
    Audio::DrumSampler::PadParams& params;
    Audio::DrumSampler::SamplerParams& kitParams;
    Audio::Plugins::Taktiva::HitQueue& hitQueue;
    ::Kelvra::Sequencer::UIState::State& uiState;

    HeaderLabel header;
    SoundsBack back;
    EnvelopeArea envelope;
    PitchArea pitch;
    EffectsArea effects;
    SendsArea sends;
    VolumeArea volume;
    SampleArea sample;
    /** Hears the presses on the module's own surface only. */
    DrumMousePlayer player;

private:
    JUCE_DECLARE_NON_COPYABLE (SoundsModule)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
