#pragma once

#include "gui/editor/DrumMousePlayer.h"
#include "gui/editor/PadMeter.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/FileDrag.h"
#include "gui/kit/Images.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Shapes.h"
#include "gui/kit/Widget.h"
#include "plugin/Parameter.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
class State;
class HitQueue;
} // namespace Kelvra::Audio::Plugins::Taktiva

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Whether a drum pad shows as selected, as a switch (not undoable). With the randomize brush in
    force (held keys count) it is the pad's membership of the randomizer's drums: on while the pad
    is listed; switching it on lists the pad once, off removes it. Otherwise it is the kit's
    selected pad: on while this pad is selected; switching it on selects the pad, and a selected
    pad cannot be switched off. */
class DrumPadSelectedParam : public Parameters::WithOwnGesture<>
{
public:
    DrumPadSelectedParam (Audio::Plugins::Taktiva::State& state,
                          Sequencer::UIState::State& uiState,
                          Audio::DrumSampler::Pads& pads,
                          int padIndex);

    float getValue() const override;
    void setValueNotifying (float x) override;
    bool isUndoable() const override { return false; }

    Audio::Plugins::Taktiva::State& state;
    Sequencer::UIState::State& uiState;
    Audio::DrumSampler::Pads& pads;
    const int padIndex;
};

/** Whether a drum pad is veiled, as a read-only switch: with the randomize brush in force, on
    while the pad is not among the randomizer's drums; otherwise on while the pad is not audible
    (muted, or another pad soloed), as the audio thread found at its last block. */
class DrumOverlayParam : public Parameters::WithOwnGesture<>
{
public:
    DrumOverlayParam (Audio::Plugins::Taktiva::State& state,
                      Sequencer::UIState::State& uiState,
                      Audio::DrumSampler::Pads& pads,
                      int padIndex);

    float getValue() const override;
    void setValueNotifying (float) override {}
    bool isUndoable() const override { return false; }

    Audio::Plugins::Taktiva::State& state;
    Sequencer::UIState::State& uiState;
    Audio::DrumSampler::Pads& pads;
    const int padIndex;
};

/** Message thread: whether the randomize brush is in force (held keys count). */
bool isRandomizeBrush (const Sequencer::UIState::State& uiState);
/** Message thread: whether pad `padIndex` is among the randomizer's drums. */
bool isRandomizerDrum (const Audio::Plugins::Taktiva::State& state, int padIndex);

/** One of the kit module's sixteen pads. It shows the pad's background (selected, plain or under
    the mouse), its role's icon and colour bar, and lights up with the pad's output. A press (either
    button) selects the pad and plays it (or, with the randomize brush, adds it to or removes it
    from the randomizer's drums); a sound file dropped on it becomes the pad's sample (white veil
    while files hover). It is veiled while it is silenced by mute or solo (or, with the randomize
    brush, while it is not among the randomizer's drums), and covered by its MIDI note editor
    while the MIDI-map switch is on, which then takes every press. Message thread. */
class DrumPad : public Widget,
                public FileDragger
{
public:
    DrumPad (Audio::Plugins::Taktiva::State& state,
             Sequencer::UIState::State& uiState,
             Audio::DrumSampler::Pads& pads,
             int padIndex);
    ~DrumPad() override;

    /** The drag veil while files hover over the pad. */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The MIDI note editor shown now, or null. */
    juce::Component* getMidiEditor() const { return midiHolder.getComp(); }
    /** The veil shown now, or null. */
    juce::Component* getOverlay() const { return overlayHolder.getComp(); }

    Audio::Plugins::Taktiva::State& state;
    Sequencer::UIState::State& uiState;
    Audio::DrumSampler::Pads& pads;
    const int padIndex;
    DrumPadSelectedParam selectedParam;
    DrumOverlayParam overlayParam;
    Audio::Plugins::Taktiva::HitQueue& hitQueue;
    OptionalComp midiHolder;
    OptionalComp overlayHolder;
    Buttons::ImageToggle selection;
    SVGImage icon;
    Shapes::FilledRect colourBar;
    DrumMousePlayer player;
    PadMeter meter;

private:
    void updateMidiEditor();
    void updateOverlay();

    Parameters::Listener midiMapListener;
    Parameters::Listener padOnOffListener;

    JUCE_DECLARE_NON_COPYABLE (DrumPad)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
