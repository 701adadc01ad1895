#pragma once

#include "gui/kit/Keyboard.h"
#include "plugin/Parameter.h"
#include "plugin/PluginState.h"
#include "processor/FingerDrumming.h"
#include "processor/SamplerPreset.h"
#include "processor/Params.h"
#include "processor/SequencerState.h"
#include "sequencer/UIState.h"

#include <memory>

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product editor's screen record: 960 by 540 by default, the resize corner not drawn. */
class ScreenState : public Presets::Screen
{
public:
    bool drawsResizeCorner() const override { return false; }
    Dimensions<int> getDefaultSize() const override { return { 960, 540 }; }
};

/** Flags of the state that its loads consult. Not saved. */
struct SharedState
{
    /** The kit lock, a setting of the kit module's lock button (no undo step): while it is on,
        every load of the whole state keeps the current kit and its note mapping. */
    Atomic<bool> kitLock { false };
    /** The master volume's normalised value while a whole-state preset loads, which must not
        change it. */
    float heldMasterValue = 0.0f;
};

class State;

/** Couplings of interface values that the state keeps while it lives. Message thread. */
class Connectors
{
public:
    explicit Connectors (State& stateToUse);

    State& state;
    Params& params;
    Sequencer::UIState::State& uiState;
    /** A new slice number closes the slice pop-up. */
    Parameters::Listener slice;
    /** Opening the slice pop-up turns the switch after it off. */
    Parameters::Listener showSlice;
    /** A new swing amount or grid renders the slots again. */
    Parameters::Listener swingConnector;
    Parameters::Listener swingRef;

    JUCE_DECLARE_NON_COPYABLE (Connectors)
};

/** The whole persistent state of the product: the kit, the sequencer (transport, playback and live
    slots, patterns, step-randomizer settings), the note mapping, the output MIDI channel, the
    editor's screen record and the product parameters. One tree serves the plug-in state blob
    (scope 1), whole-state preset files and undo snapshots (scope 0). Message thread. */
class State : public Plugin::State<Params>
{
public:
    State();
    ~State() override;

    /** The oldest state document this program still loads: 0.2.3. */
    Version getVersion() const override;
    /** The factory folder's "Tutorial/This is Taktiva.json". */
    juce::File getInitialPresetFile() const override;
    /** The state's own kind, then the kit's, then the step randomizer's. */
    void initialise() override;
    /** Remembers the master volume before a load of a whole-state preset (neither the state blob
        nor an undo step), then the screen record (state blob only) and the parameter list. */
    void reflectState (Reflector& r) override;
    /** "Sampler" (the kit; not read while the kit is locked), "Seq" (transport, slots and live
        settings in the state blob only, patterns, the randomizer in the state blob only) and, in
        the state blob only, "Channel". A load other than the state blob makes slot 0 the current
        slot and drops a queued slot change; a whole-state preset keeps the master volume, while
        an undo step brings back the volume it recorded. */
    void reflectContent (Reflector& r) override;

    SamplerPreset kit;
    /** The product's one key table, shared by every key map. */
    GUI::Keyboard::KeyTable keys;
    SharedState shared;
    SequencerState sequencer;
    /** The key bindings of the sequencer's interface state. */
    GUI::Keyboard::Map interfaceKeys { keys };
    Sequencer::UIState::State uiState { interfaceKeys };
    FingerDrumming fingerDrumming;
    std::shared_ptr<Connectors> connectors;
    /** The output level of channels 0 and 1 over the last block, after the master chain: stored
        by the processor on the audio thread, read by the interface's meters. Not saved. */
    LevelMeter outputMeter;

private:
    void reflectSequencer (Reflector& seq);
    juce::AudioProcessorParameter& getMasterVolume() const;

    JUCE_DECLARE_NON_COPYABLE (State)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
