#pragma once

#include "processor/LiveSlots.h"
#include "sequencer/SequencePlayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The block renderer of the sequencer. In every audio block it plays the current playback slot
// through one player and, through a second player, a small looping "meta" slot whose only content
// is a cue at time 0: the cue comes round at every multiple of the quantize length, and when a
// live-slot switch is armed it marks the exact sample at which the queued slot takes over.
//
// Threads: everything here runs on the audio thread inside the processor's block, except
// construction. No lock is taken; nothing allocates in steady state.

namespace Kelvra::Sequencer
{
class PatternController;

/** What one call of renderBlockEvents works on. */
struct RenderContext
{
    /** The whole block: the block's jump flag, its positions, offset 0 and its length. */
    RenderRange block;
    PatternController& controller;
    /** The slots handed over for this block, with the live-slot record. */
    SlotSnapshot& playback;
};

class PatternController
{
public:
    /** A meta slot playing and looping over 4 quarter notes with one cue at 0, whose record (slot
        0, not fired) the garbage collector shares. Any thread but the audio thread. */
    PatternController();
    virtual ~PatternController();

    /** Before playing (prepare-to-play, never while a block runs): makes room in both players
        for blocks of up to `maxBlockSize` samples, so that no block allocates. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Audio thread: whether `message` is a live-slot command. This class: never. */
    virtual bool accepts (const juce::MidiMessage& message);

    /** Audio thread: carries out a live-slot command. This class: does nothing. */
    virtual void apply (const juce::MidiMessage& message, const RenderRange& range, SlotSnapshot& playback);

    /** Audio thread: the switching grid becomes `quarterNotes` (the meta slot's loop and its
        cue's span). A grid that is not a positive number uses 4 quarter notes. */
    void syncQuantize (double quarterNotes);

    /** The cue loop. */
    PlaybackSlot metaSlot;
    /** The record the cue points at: the slot requested last and whether the request was met. */
    std::shared_ptr<PatternData> pattern;
    /** The sequencer's MIDI of the block, samples counted from the block's start. */
    juce::MidiBuffer out;
    /** Working buffer of one renderBlockEvents call. */
    juce::MidiBuffer scratch;
    SequencePlayer metaPlayer;
    SequencePlayer slotPlayer;
    /** Played instead of a slot when there is none, so notes still sounding end. */
    PlaybackSlot noSlot;
    /** Audio thread: the identity of the pattern whose switch waits for its boundary (0: none). */
    std::uint32_t armedIdentity = 0;
    /** Audio thread: the generation of the slot snapshot played last. */
    std::uint64_t playedGeneration = 0;
    /** Whether a block that would only repeat the last one (a transport standing still, nothing
        sounding, no switch asked for) is left unrendered; off only where a test compares with
        every block rendered. Not while a block runs. */
    bool skipsRepeatedBlocks = true;

    JUCE_DECLARE_NON_COPYABLE (PatternController)
};

/** Audio thread: renders samples `from` (inclusive) to `to` (exclusive) of the block into the
    controller's `out`, switching to a queued slot at the exact sample where the transport reaches
    the next multiple of the quantize length (the old slot's notes end there and the new slot
    plays from its own time 0). Returns to - from; nothing is rendered when to <= from. */
int renderBlockEvents (int from, const RenderContext& ctx, int to);

/** Audio thread: renders samples `from` to `to` of the range that starts at `offset` with the
    current slot into the controller's `scratch` (used by renderBlockEvents). A current slot
    beyond the list plays the last slot and cancels a queued switch; without slots only notes
    still sounding are ended. Returns to - from. */
int renderSlotEvents (int offset, const RenderContext& ctx, int from, int to);

/** Audio thread: the sequencer's part of one block. Empties the controller's `out`; then, while
    the live-slot record is enabled: a jump cancels a queued switch and the queued messages; the
    quantize grid is synced; the queued messages are drained into `slotRequests` (which holds
    the block's MIDI notes that no pad answers to); and the block is rendered in ranges split at
    every request the controller accepts, each applied between its two ranges. */
void renderSequencerBlock (const RenderContext& ctx, juce::MidiBuffer& slotRequests);
} // namespace Kelvra::Sequencer
