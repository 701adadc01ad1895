#pragma once

#include "foundation/Atomic.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "processor/State.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Veils the sections of the main view whose switch is off ("Sequencer", "Sampler", "AUX" and
    "Master" of the main preset menu): a half-transparent black cover that swallows the mouse.
    Outside a veil the view beneath stays usable. While the randomize brush is chosen the bottom
    row shows the randomizer module, which only the master veil covers. Message thread. */
class Overlays : public Widget
{
public:
    explicit Overlays (Audio::Plugins::Taktiva::State& state);
    ~Overlays() override;

    void resized() override;

    /** The veil of each section, or null while the section is not veiled. */
    juce::Component* getSequencerVeil() const noexcept { return sequencer.getComp(); }
    juce::Component* getSamplerVeil() const noexcept { return sampler.getComp(); }
    juce::Component* getAuxVeil() const noexcept { return aux.getComp(); }
    juce::Component* getMasterVeil() const noexcept { return master.getComp(); }

    Audio::Plugins::Taktiva::State& state;
    OptionalComp sequencer;
    OptionalComp sampler;
    OptionalComp aux;
    OptionalComp master;

private:
    void updateOverlays();

    AtomicListener<bool> seqListener;
    AtomicListener<bool> samplerListener;
    AtomicListener<bool> auxListener;
    Parameters::Listener brushListener;
    AtomicListener<bool> masterListener;

    JUCE_DECLARE_NON_COPYABLE (Overlays)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
