#pragma once

#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "processor/HitQueue.h"
#include "sampler/Pads.h"
#include "sampler/SamplerParams.h"
#include "sequencer/UIState.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
class SoundsModule;

/** The bottom area while a brush other than randomize is chosen: the sounds module of the
    selected pad, built anew whenever another pad is selected (the new module is complete before
    the old one goes). While the selection names no pad of the kit it shows nothing. The four
    references must outlive the holder. Message thread. */
class SoundsModuleHolder : public Widget
{
public:
    SoundsModuleHolder (Audio::DrumSampler::Pads& pads,
                        Audio::Plugins::Taktiva::HitQueue& hitQueue,
                        ::Kelvra::Sequencer::UIState::State& uiState,
                        Audio::DrumSampler::SamplerParams& kitParams);
    ~SoundsModuleHolder() override;

    void resized() override;

    /** The module shown now, or null. */
    SoundsModule* getModule() const;

    Audio::DrumSampler::Pads& pads;
    Audio::Plugins::Taktiva::HitQueue& hitQueue;
    ::Kelvra::Sequencer::UIState::State& uiState;
    Audio::DrumSampler::SamplerParams& kitParams;
    OptionalComp holder;

private:
    void rebuild();

    // Declared last, so it stops first: no rebuild starts while the holder is taken down.
    Parameters::Listener selectedListener;

    JUCE_DECLARE_NON_COPYABLE (SoundsModuleHolder)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
