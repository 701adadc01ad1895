/*
 * Covers the sections that are switched off. Every listener calls updateOverlays(), which rebuilds
 * the whole set of veils from the current switches and brush, so no earlier state has to be
 * tracked.
 */
#include "gui/editor/Overlays.h"

#include "gui/editor/DrumPad.h"
#include "gui/kit/Shapes.h"
#include "sequencer/UIState.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    void veil (OptionalComp& slot) { slot.setComp (std::make_unique<Shapes::BypassModuleOverlay>()); }
} // namespace

// The listeners are declared after the slots, so they are destroyed first and no callback can
// reach a slot that is gone.
Overlays::Overlays (Audio::Plugins::Taktiva::State& stateToUse)
    : state (stateToUse),
      seqListener (state.sequencer.patterns.live->enable, [this] { updateOverlays(); }, false),
      samplerListener (state.kit.content.liveEnable->sampler, [this] { updateOverlays(); }, false),
      auxListener (state.kit.content.liveEnable->aux, [this] { updateOverlays(); }, false),
      brushListener (Parameters::Connector (std::make_unique<::Kelvra::Sequencer::UIState::BrushParam> (state.uiState)),
                     CallbackFunc { [this] { updateOverlays(); } },
                     false),
      masterListener (state.kit.content.liveEnable->master, [this] { updateOverlays(); }, true)
{
    for (auto* slot : { &sequencer, &sampler, &aux, &master })
        addAndMakeVisible (*slot);
}

Overlays::~Overlays() = default;

void Overlays::resized()
{
    placeChild (sequencer, "SequencerOverlay");
    placeChild (sampler, "SamplerOverlay");
    placeChild (aux, "AuxOverlay");
    placeChild (master, "MasterOverlay");
}

void Overlays::updateOverlays()
{
    // Clearing all four first lets the early returns below leave the remaining sections without a
    // veil.
    for (auto* slot : { &sequencer, &sampler, &aux, &master })
        slot->setComp (nullptr);

    auto& live = *state.kit.content.liveEnable;

    if (! state.sequencer.patterns.live->enable.get())
        veil (sequencer);

    if (isRandomizeBrush (state.uiState))
    {
        // With this brush the sampler and aux switches are ignored.
        if (! live.master.get())
            veil (master);

        return;
    }

    // The sampler veil stands alone: with sampler, aux and master all off, neither of the other
    // two is veiled.
    if (! live.sampler.get())
    {
        veil (sampler);
        return;
    }

    if (! live.master.get())
        veil (master);

    if (! live.aux.get())
        veil (aux);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
