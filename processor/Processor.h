#pragma once

#include "plugin/PluginProcessor.h"
#include "processor/GlobalSettings.h"
#include "processor/MidiMetaSlot.h"
#include "processor/NoteMapper.h"
#include "processor/SlotRing.h"
#include "processor/State.h"
#include "sampler/Sampler.h"
#include "sequencer/MidiChannel.h"
#include "sequencer/Transport.h"
#include "sequencer/TransportController.h"

#include <array>
#include <atomic>
#include <memory>

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product's audio processor. It owns the whole product state and the engine that plays it:
    every block follows the host's transport (or its own), renders the sequencer's notes through
    the note mapping into the MIDI stream with the live-slot switches, adds the pad hits of the
    interface and the computer keyboard, lets the drum sampler render every pad and runs each pad
    through its output stage into the main output or its own, then the aux buses and the master
    chain.

    Threads: constructed and destroyed on the thread that creates the plug-in (the message thread
    for the standalone application), prepared on the host's thread while no block runs, blocks on
    the audio thread. The audio thread takes the playback slots and the kit's pads only from their
    five-slot rings, reads parameters, switches and the note mapping as atomic values, and takes
    the pad hits and live-slot messages under their short spin locks; it never allocates once
    prepared (MIDI buffers only grow beyond their reserved room). */
class Processor : public Plugin::Processor<State>
{
public:
    /** The number of pads, and of per-pad output buses in the VST3 build. */
    static constexpr int numPads = DrumSampler::Sampler::numPads;

    /** The names of the pads' own outputs, in pad order. */
    static const std::array<const char*, numPads> padOutputNames;

    /** Whether this program is the standalone application (which has the main output only and
        binds the transport keys). */
    static bool isStandalone();

    /** No inputs; "Main" (stereo, active) and, in plug-in builds, one stereo output per pad
        (inactive; in an AAX build only the first fourteen, active). */
    static BusesProperties makeBuses();

    /** The thread that creates the plug-in. */
    Processor();
    ~Processor() override;

    /** The host's thread, while no block runs: prepares the transport, the sequencer, the sampler
        and the effects for the rate and block size, and gives the kit's pads the playback
        configuration (on the message thread, waiting for it, so it never meets a kit edit). */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** No inputs. Standalone: a two-channel first output. Plug-in: 1 to 17 outputs, the main one
        stereo, every pad output stereo or switched off. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Whatever thread changes the layout, while no block runs: the next block finds the pad
        outputs again. */
    void processorLayoutsChanged() override;

    using Plugin::Processor<State>::processBlock;
    /** Audio thread: one block (see the class comment). Blocks longer than prepared are played in
        pieces of the prepared size. With fewer than two output channels the output is silent and
        the MIDI passes unchanged. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    bool producesMidi() const override { return true; }

    /** Not while a block runs: whether a block that finds nothing to do rests (on unless a test
        compares with every block worked through). At rest, with the transport standing still,
        no MIDI in or queued, no voice sounding and every stage asleep, a block leaves the
        sequencer's players, the pads and the effects alone and only moves on what working on
        silence would move; the output, the meters, the play heads and the pads' views read as
        after a full block. */
    void setRestsWhenIdle (bool shouldRest) noexcept;
    /** How many blocks rested so far (audio thread; tests read it between blocks). */
    uint64_t getNumBlocksRested() const noexcept { return blocksRested; }

    /** The output level of channels 0 and 1 over the last block, for the interface (the state's
        record). */
    LevelMeter& outputMeter { state.outputMeter };

    /** The block's transport position. */
    Sequencer::PlayPosition playPosition;
    /** Plays the sequencer and switches the live slots inside the block. */
    MidiMetaSlot midiMetaSlot;
    DrumSampler::Sampler sampler;

private:
    /** The host's play head as seen from a later piece of a host block: the same record, moved on
        by the piece's offset. */
    class PieceHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        juce::AudioPlayHead* host = nullptr;
        int offset = 0;
        double sampleRate = 44100.0;
    };

    /** Audio thread: steps 3 to 26 for samples start to start + n - 1 of `output` (n at most the
        prepared size), with the transport read from `head` (none: the own transport). */
    void processRange (juce::AudioBuffer<float>& output, int start, int n, juce::MidiBuffer& midi, juce::AudioPlayHead* head);
    /** Audio thread: the pads' output stages from sample `start` of `output`; `main` is the
        two-channel view of that range. */
    void runPadStages (DrumSampler::Pads& pads, juce::AudioBuffer<float>& output, int start, juce::AudioBuffer<float>& main);
    /** Audio thread: the aux effects and returns, the master chain and the master volume. */
    void runBusesAndMaster (juce::AudioBuffer<float>& main);
    /** Audio thread, after the block's MIDI is complete: when the pads, their stages and the
        effects have nothing to do (no MIDI, no voice, every stage asleep or faded out, no ramp to
        start, the pads' views cleared by an earlier block), does only what working on silence
        would change and returns true; otherwise changes nothing and returns false. */
    bool restSilently (DrumSampler::Pads& pads, const juce::MidiBuffer& midi, int n);
    /** Whether the master low-pass is switched on and not fully open. */
    bool masterFilterRuns() const;
    /** Audio thread: removes repeated note-ons and note-offs of notes that are not on. */
    void cleanNotes (juce::MidiBuffer& midi);
    /** Audio thread, when the layout or the block's channel count changed: the first channel of
        each pad's own output in the block's buffer, or -1 when the host does not provide it. */
    void findPadOutputs (int numChannels) noexcept;

    const bool standalone;
    GlobalSettings& globalSettings;
    Sequencer::PlaybackSlots& slots;
    SlotRing slotRing;
    Events::Listener seqListener;
    Midi::NoteMapper::Tracker tracker;
    /** The block's host notes that no pad answers and the queued live-slot messages. */
    juce::MidiBuffer sideBuffer;
    Sequencer::MidiChannelMapper channelRemap;

    /** The host's MIDI of the block, the MIDI of the piece of it being played, the block's output
        and a spare buffer of the same room (see processBlock). */
    juce::MidiBuffer inputMidi, pieceMidi, outputMidi, spareMidi;
    bool spareUnused = true;
    PieceHead pieceHead;
    int preparedBlockSize = 0;
    std::array<int, numPads> padOutputs {};
    /** The channel count `padOutputs` was found for; -1 after a change of layout. */
    std::atomic<int> padOutputsChannels { -1 };
    /** Per pad: the layer mix value and layer count its layer gains were last worked out for,
        and those gains. */
    struct LayerMix
    {
        float value = -1.0f;
        size_t layers = 0;
        std::array<float, 2> gains {};
    };
    std::array<LayerMix, numPads> layerMixes {};

    bool restsWhenIdle = true;
    uint64_t blocksRested = 0;
    std::unique_ptr<Events::SharedTimer::RestGate> restGate;
    /** The pads whose views the last full block only cleared, no note or voice playing into
        them, and the length cleared (null: none). */
    const DrumSampler::Pads* clearedPads = nullptr;
    int clearedLength = 0;
    /** Whether a voice sounded at the end of the last full block. */
    bool voicesMaySound = true;
    /** What the stages' checks of a resting block depend on beyond the stages themselves. */
    struct RestSettings
    {
        float masterVolume = 0.0f;
        std::array<float, 4> busGains {};
        float compression = 0.0f, crush = 0.0f, cutoff = 0.0f;
        int numBusChannels = 0;
        bool aux = false, master = false, filterOn = false, skipsSilence = false;
        /** Worked out from the two filter settings (not compared). */
        bool filterRuns = false;

        bool operator== (const RestSettings& o) const noexcept
        {
            // NOLINTNEXTLINE: the very values the checks compared
            return masterVolume == o.masterVolume && busGains == o.busGains && compression == o.compression && crush == o.crush
                   && cutoff == o.cutoff && numBusChannels == o.numBusChannels && aux == o.aux && master == o.master
                   && filterOn == o.filterOn && skipsSilence == o.skipsSilence;
        }
    };
    /** Whether the last block (or piece) rested, and with what settings: the next one that finds
        the same rests without checking every stage again. */
    bool restedLast = false;
    RestSettings restedWith;

    /** Message thread, on every tick of the shared timer: keeps each pad's host-visible "Note"
        and its mapping entry in step. A change of the mapping (the interface, a load) sets the
        "Note", telling the host; a change of the "Note" (the host's automation) sets the mapping.
        The audio thread reads the mapping and never writes a parameter. */
    void syncPadNotes();
    /** Every saved state holds the "Note" values and the mapping in step, whichever changed last. */
    void beforeSaving() override { syncPadNotes(); }
    std::array<int, numPads> syncedPadNotes {};
    std::unique_ptr<Events::Listener> padNoteSync;

    /** Standalone only: Return and Space drive the own transport. The map goes first. */
    std::unique_ptr<Sequencer::TransportController> transportController;
    std::unique_ptr<GUI::Keyboard::Map> transportKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
