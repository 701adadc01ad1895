/*
 * Keeps the shown module matched to the selected pad: a change of the selection parameter calls
 * rebuild(), which replaces the module or clears the slot.
 */
#include "gui/sound/SoundsModuleHolder.h"

#include "gui/sound/SoundsModule.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
SoundsModuleHolder::SoundsModuleHolder (Audio::DrumSampler::Pads& kitPads,
                                        Audio::Plugins::Taktiva::HitQueue& queue,
                                        ::Kelvra::Sequencer::UIState::State& state,
                                        Audio::DrumSampler::SamplerParams& kit)
    : pads (kitPads),
      hitQueue (queue),
      uiState (state),
      kitParams (kit),
      selectedListener (Parameters::Connector (pads.selected), CallbackFunc { [this] { rebuild(); } }, true)
{
    addAndMakeVisible (holder);
}

SoundsModuleHolder::~SoundsModuleHolder() = default;

// Null while the slot is empty, since a dynamic_cast of a null pointer gives null.
SoundsModule* SoundsModuleHolder::getModule() const
{
    return dynamic_cast<SoundsModule*> (holder.getComp());
}

void SoundsModuleHolder::rebuild()
{
    // SoundsModule indexes the pads without a check, so the range is tested here. With 16 pads, 0
    // to 15 build a module and 16 clears the slot.
    const auto index = pads.selected.getInt();

    // The selection's range holds one value more than there are pads; that value shows nothing.
    if (index < 0 || index >= (int) pads.pads.size())
    {
        holder.setComp (nullptr);
        return;
    }

    auto module = std::make_unique<SoundsModule> (pads, index, hitQueue, uiState, kitParams);
    holder.setComp (std::move (module));
}

void SoundsModuleHolder::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        holder.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
