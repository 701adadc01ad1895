/*
 * Ties the kit, the sequencer and the interface into one product state and reads or writes it as a
 * tree. Connectors reacts to parameter changes, closing the slice view or asking the sequencer for
 * a render. On a load, reflectState first notes the master volume if it must survive, then
 * reflectContent reads the kit, the sequencer part and the channel. The sequencer part ends by
 * syncing the slots, which needs the transport and the patterns already in place. Saving runs
 * through the same methods, with the loading-only steps skipped.
 */
#include "processor/State.h"

#include "foundation/Files.h"
#include "sequencer/Lanes.h"

#include <algorithm>

namespace Kelvra::Audio::Plugins::Taktiva
{
Connectors::Connectors (State& stateToUse)
    : state (stateToUse),
      params (stateToUse.params),
      uiState (stateToUse.uiState),
      slice (Parameters::Connector (uiState.sliceParam), CallbackFunc { [this] { params.showSlice.setValueNotifying (0.0f); } }, true),
      showSlice (Parameters::Connector (params.showSlice),
                 CallbackFunc { [this]
                                {
                                    // Only opening the slice view clears the flag. Closing it, as
                                    // the callback above does by writing 0, leaves closedBySlice
                                    // as it is.
                                    if (params.showSlice.getBool())
                                        params.closedBySlice.setValueNotifying (0.0f);
                                } },
                 true),
      swingConnector (Parameters::Connector (*state.sequencer.transport.swing.get()), CallbackFunc { [this] { state.sequencer.requestUpdateForSwing(); } }, false),
      swingRef (Parameters::Connector (*state.sequencer.transport.swingRef.get()), CallbackFunc { [this] { state.sequencer.requestUpdateForSwing(); } }, false)
{
}

//==============================================================================
State::State()
    : sequencer (kit.content.mapping),
      fingerDrumming (kit.content.hitQueue, uiState, kit.content.pads, keys)
{
    screen.reset (new ScreenState());

    // The hooks below reach into members of this state by pointer or captured this, so they are
    // valid only while the state lives.
    uiState.getNoteNum = [this] { return kit.content.pads.selected.getInt(); };
    uiState.stepRandomize = &sequencer.randomizer.settings;
    sequencer.outputChannel = [this] { return params.channel.get(); };
    params.addHostParameters (sequencer.transport, kit.content.params, kit.content.pads);
    // The connectors hold a reference to this state, so no shared owner may use them after it is
    // gone.
    connectors = std::make_shared<Connectors> (*this);
}

State::~State()
{
    // The interface state's bindings call into it; the map outlives it by declaration order.
    interfaceKeys.clearBindings();
}

Version State::getVersion() const
{
    return Version::fromString ("0.2.3");
}

juce::File State::getInitialPresetFile() const
{
    return getFactoryFolder().getChildFile ("Tutorial").getChildFile ("This is Taktiva.json");
}

void State::initialise()
{
    // The kit and the randomizer are presets in their own right, so each is initialised in
    // addition to the base state.
    Plugin::State<Params>::initialise();
    kit.initialise();
    sequencer.randomizer.initialise();
}

juce::AudioProcessorParameter& State::getMasterVolume() const
{
    return *kit.content.params.master.get();
}

namespace
{
    /** Whether a load must leave the master volume as it is: whole-state presets do; the state
        blob and undo steps bring back the volume they hold. */
    bool keepsMasterVolume (const Reflector& r)
    {
        return r.isLoading() && r.context.scope != Reflector::Context::wholeState
               && r.context.origin != Reflector::Context::originUndo;
    }
} // namespace

void State::reflectState (Reflector& r)
{
    // Reading the kit overwrites the master parameter, so its value has to be noted before the
    // load begins.
    if (keepsMasterVolume (r))
        shared.heldMasterValue = getMasterVolume().getValue();

    Plugin::State<Params>::reflectState (r);
}

void State::reflectContent (Reflector& r)
{
    const auto loading = r.isLoading();
    const auto wholeState = r.context.scope == Reflector::Context::wholeState;

    // The kit lock holds back loading only; saving writes the kit even while it is locked.
    if (! (loading && shared.kitLock.get()))
        r.addChild ("Sampler", kit);

    // This follows the kit because an older document's note mapping is read in here, and loading
    // the kit resets the pad notes' mapping to its defaults.
    if (auto* seq = r.getChild ("Seq"))
        reflectSequencer (*seq);

    // setValue takes the same normalised value that getValue returned and, unlike
    // setValueNotifyingHost, does not report a change to the host.
    if (keepsMasterVolume (r))
        getMasterVolume().setValue (shared.heldMasterValue);

    // The value call stands before the loading test because it also writes the channel when
    // saving. A loaded 20 becomes 16 and a loaded -1 becomes 0.
    if (wholeState && r.value ("Channel", params.channel) && loading)
        params.channel.exchange (std::clamp (params.channel.get(), 0, 16));
}

void State::reflectSequencer (Reflector& seq)
{
    const auto loading = seq.isLoading();
    const auto wholeState = seq.context.scope == Reflector::Context::wholeState;
    auto& live = *sequencer.slots.live;

    if (auto* liveState = seq.getChild ("Seq"))
    {
        liveState->addChild ("Transport", sequencer.transport);

        // Slots and the live record belong to the whole state only. A preset leaves the existing
        // slots in place, to be matched to its patterns by the sync at the end.
        if (wholeState)
        {
            if (auto* slots = liveState->getChild ("Slots"))
            {
                slots->addChild ("Slots", ChildContainerSerializer { "Slot", sequencer.slots.slots }.atMost (Patterns::maxPatterns));
                slots->addChild ("Live", live);
            }
        }

        if (loading)
            sequencer.broadcaster.broadcast();
    }

    if (auto* patterns = seq.getChild ("Patterns"))
    {
        patterns->addChild ("Patterns", ChildContainerSerializer { "Pattern", sequencer.patterns.patterns, false, Sequencer::Modifiers::reflectNamedModifier }
                                            .atMost (Patterns::maxPatterns));

        // Everything else relies on at least one pattern: a document without any gets pattern A.
        if (loading && sequencer.patterns.patterns.empty())
            sequencer.patterns.insertPattern (0);
    }

    if (loading)
    {
        // A preset brings no live record, so playback starts from slot 0 with nothing queued. With
        // the old identity left in, getCurrentSlot could still answer the place of the pattern
        // that played before the load.
        if (! wholeState)
        {
            live.currentSlot.exchange (0);
            live.currentIdentity.exchange (0);
            live.nextSlot.exchange (-1);
        }

        sequencer.patterns.broadcaster.broadcast();
    }

    // Read from documents of an older layout; written empty.
    if (auto* mapping = seq.getChild ("MidiMapping"))
        if (loading && ! shared.kitLock.get())
            Midi::NoteMapper::State::reflectMappings (kit.content.mapping, *mapping);

    if (wholeState)
        seq.addChild ("Randomizer", sequencer.randomizer);

    // Called directly instead of through requestUpdate, so the slots fit the loaded patterns
    // before this returns. If a document holds three slots and five patterns, two slots are added
    // here.
    if (loading)
        sequencer.syncSlotsToPatterns();
}
} // namespace Kelvra::Audio::Plugins::Taktiva
