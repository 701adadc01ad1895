#pragma once

#include "foundation/Atomic.h"
#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "processor/LiveSlots.h"
#include "processor/MidiExport.h"
#include "processor/NoteMapper.h"
#include "processor/RandomizerPreset.h"
#include "sequencer/Lanes.h"
#include "sequencer/Transport.h"

#include <functional>
#include <memory>
#include <vector>

// The sequencer half of the product state: the pattern list, one playback slot per pattern (slot i
// plays pattern i), the transport and the step-randomizer preset. Edits do not re-render the slots
// themselves: they ask for an update, and on the next tick of the shared 10 ms timer the state
// points the slots at the patterns, renders them with the current swing and broadcasts, upon which
// the processor hands the slots to the audio thread. Message thread only, except the live-slot
// record, which the audio thread shares.

namespace Kelvra::Audio::Plugins::Taktiva
{
class SequencerState;

/** The pattern list: at most 27 patterns, named by letter. */
class Patterns
{
public:
    /** An empty list watching `liveSlots`' current slot. */
    explicit Patterns (Sequencer::LiveSlots& liveSlots);

    /** Message thread: inserts a new pattern with three lanes at `index` (0 to the number of
        patterns; the later ones move one place on) and broadcasts. Its name is the first letter
        A to Z that no pattern has (Z when every letter is taken). The pattern that plays keeps
        playing from its new place (the audio thread follows it). Nothing happens once there are
        maxPatterns. */
    void insertPattern (int index);

    int getNumPatterns() const noexcept { return static_cast<int> (patterns.size()); }

    /** Message thread: the first letter A to Z that names no pattern, "Z" when all do. */
    juce::String getFreeName() const;

    /** Message thread: asks the audio thread to make slot `slot` current: a note-on of note
        60 + slot in the live-slot queue. Requests go out in order; one waits, with every later
        one, while the list holds another number of patterns than the slots last handed to the
        audio thread (which would count the old list's slots), or while the queue is full. Waiting
        requests go out with the next handover or on a later tick of the shared timer; none is
        dropped. */
    void selectSlot (int slot);

    /** Message thread, while no audio thread runs (LiveSlots::isAudioRunning): makes slot `slot`
        current at once, in place of the audio thread, forgetting requests still waiting, and
        broadcasts. Nothing for a slot outside the list. */
    void makeCurrentNow (int slot);

    /** Message thread: the slot that is current once the waiting requests are sent: the last
        request waiting, else the place in this list of the pattern the audio thread plays, else
        (no block has played, or that pattern is gone) the live-slot record's current slot. */
    int getCurrentSlot() const;

    /** Message thread: `count` patterns were inserted at `index` (a negative count: removed from
        there). Requests still waiting name places in the list they were made for: those after
        the change move with their patterns. */
    void patternsMoved (int index, int count);

    /** Message thread: the audio thread has been handed `count` slots (the state calls this
        after every handover); sends the requests that waited for them. */
    void slotsHandedOver (int count);

    /** Message thread: the requests not yet in the live-slot queue, oldest first. */
    const std::vector<int>& getWaitingSelections() const noexcept { return waitingSelections; }

    /** Message thread: puts pattern `index` of `list` on the pattern clipboard
        (Kelvra::Singleton::get<nlohmann::json>()), in the form the state saves each pattern in,
        replacing what the clipboard held. An index outside the list leaves the clipboard as it
        was. */
    static void copyToClipboard (OwnedVector<Sequencer::Modifiers::LoopFitter>& list, int index);

    static constexpr int maxPatterns = 27;

    /** Fired when the list or the current slot changes. */
    Events::Broadcaster broadcaster;
    /** Message thread: writes pattern `index` as a MIDI file named `name` for dragging out; answers
        the file, or why there is none (always the latter until the state gives it the exporter). */
    std::function<ExportedMidiFile (int index, const juce::String& name)> exportMidi {
        [] (int, const juce::String&) { return ExportedMidiFile { {}, juce::Result::fail ("MIDI files cannot be exported here") }; }
    };
    Sequencer::LiveSlots* live;
    /** Broadcasts when the audio thread has switched to another slot. */
    AtomicListener<int> currentListener;
    OwnedVector<Sequencer::Modifiers::LoopFitter> patterns;

private:
    void sendWaitingSelections();

    /** The number of slots last handed to the audio thread; -1 while nobody hands slots over
        (requests then never wait for a handover). */
    int handedOverSlots = -1;
    std::vector<int> waitingSelections;
    /** Sends waiting requests on the shared timer's ticks. */
    Events::Listener selectionTimer;
};

/** Turns the update requests made until the next shared-timer tick into one re-render of its
    state's slots. */
class CurrentLoopListener
{
public:
    explicit CurrentLoopListener (SequencerState& stateToUse);

    SequencerState& state;
    Events::UpdateTimer timer;
};

/** Holds the state's CurrentLoopListener, through which update requests reach the state. It is
    kept while the pattern list changes, so a request made just before a change is not lost. */
class PatternListener
{
public:
    explicit PatternListener (SequencerState& stateToUse);

    SequencerState& state;
    std::unique_ptr<CurrentLoopListener> current;
};

/** The sequencer's share of the product state. */
class SequencerState
{
public:
    /** Pattern "A" with three lanes and one slot that nothing has rendered yet; the first
        re-render comes with the first update request (or a loaded state). */
    explicit SequencerState (Midi::NoteMapper::State& noteMapping);

    /** Message thread: one slot per pattern (surplus slots deleted, new ones playing and looping),
        slot i pointed at pattern i, every slot rendered with the transport's swing; then the
        change broadcast. */
    void syncSlotsToPatterns();

    /** Message thread: asks for one syncSlotsToPatterns on the next shared-timer tick; requests
        until then make a single re-render. */
    void requestUpdate();

    /** Message thread, when the swing or its grid moved: asks for a re-render only when the slots
        were last rendered with another swing (a load renders with the swing it brings at once). */
    void requestUpdateForSwing();

    /** Message thread: writes pattern `index` as the Standard MIDI File "<name>.mid" in the
        export folder (MidiExport::getExportFolder), replacing an earlier one, and answers it;
        files of the folder older than the export before this one are deleted (the one before
        may still be read by the program it was dragged to); the pattern is
        played once with the transport's tempo and swing, the kit's note mapping and the output
        channel. When the file cannot be written (or there is no such pattern), no file is handed
        out and the result says why. Neither the slots nor the audio thread are touched. */
    ExportedMidiFile exportMidiFile (int index, const juce::String& name);

    /** The kit's note mapping, which exported MIDI files follow. */
    Midi::NoteMapper::State& mapping;
    Sequencer::PlaybackSlots slots;
    Sequencer::TransportControl transport;
    /** Fired at the end of every syncSlotsToPatterns. */
    Events::Broadcaster broadcaster;
    Patterns patterns;
    Randomizer::Preset randomizer;
    PatternListener patternListener;
    /** Message thread: the output MIDI channel that exported files follow (0 keeps each message's
        channel); the product state points it at its "Channel". */
    std::function<int()> outputChannel { [] { return 0; } };

    /** Deletes the exported files older than the last export. */
    ~SequencerState();

private:
    /** The file of the last export; none before the first. */
    juce::File lastExport;

    /** The swing amount and period the slots were last rendered with (none before the first). */
    double renderedSwingAmount = -1.0;
    double renderedSwingPeriod = -1.0;

    JUCE_DECLARE_NON_COPYABLE (SequencerState)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
