#pragma once

#include "foundation/Atomic.h"
#include "plugin/ParamHolder.h"
#include "sequencer/TimeParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// The sequencer's transport. Once per audio block TransportControl::process decides where the
// sequencer stands: it follows the host's play head when there is one, otherwise it runs its own
// clock at its own tempo. The result is a PlayPosition: the musical position (in quarter notes) of
// every sample of the block, whether it jumped, and the host-style position record.
//
// Threads: process and the PlayPosition belong to the thread that runs the block (the audio
// thread; the MIDI-file export runs a private transport on the message thread). The interface
// reads and writes `playing`, `position` and `samplePosition` with atomic loads and stores; a
// change takes effect at the start of the next block. Nothing here locks.

namespace Kelvra::Sequencer
{
/** The transport's record of one block: the position of every sample and the position record a
    host would give. One per place that plays. */
struct PlayPosition
{
    /** A record of 4/4 at 100 BPM, playing, with everything else absent. */
    PlayPosition();

    /** Before playing (not while a block runs): keeps room for `maxBlockSize` positions, so blocks
        up to that size never allocate. */
    void prepare (double newSampleRate, int maxBlockSize);

    /** The block's thread, through TransportControl::process, for each block of `numSamples` samples: takes the host's
        record (or continues the own one when `host` is null), tells whether the block jumped,
        and fills `positions`. A host that answers nothing leaves the record as it was. */
    void advance (juce::AudioPlayHead* host, int numSamples);

    /** advance with the record a host gave for this block (null: the own clock goes on). */
    void advanceWith (const juce::AudioPlayHead::PositionInfo* hostRecord, int numSamples);

    /** The block's thread: puts `bpm` into the record as its tempo and uses it for the positions of the next block. */
    void setTempo (double bpm);

    /** Whether the record says the transport plays. */
    bool isPlaying() const noexcept { return info.getIsPlaying(); }

    /** The position the record gives in quarter notes (0 when absent). */
    double getRecordPosition() const { return info.getPpqPosition().orFallback (0.0); }

    /** Set when this block does not continue the previous one. */
    bool jumped = false;
    /** The position after the last sample of the block. */
    double endPosition = 0.0;
    double sampleRate = 44100.0;
    double quarterNotesPerSample = 100.0 / (44100.0 * 60.0);
    /** Where the next block should start, in samples, if nothing jumps. */
    int64_t expectedSample = 0;
    /** Makes the next advance report a jump; advance clears it. */
    bool forceJump = false;
    /** The position of each sample of the block, in quarter notes. */
    std::vector<double> positions;
    juce::AudioPlayHead::PositionInfo info;

    /** While playing, a host's sample time may differ this much from the expected one (from
        -tolerance up to tolerance - 1 samples) without counting as a jump. */
    static constexpr int64_t jumpTolerance = 30;

private:
    void setTempoOfPositions (double bpm);
    double positionAfter (int64_t samples) const;
    double foldIntoLoop (double x) const;

    // The own clock counts positions from the sample at which it last started, moved or changed
    // tempo, so rounding neither accumulates nor depends on how the blocks are cut.
    double tempo = 100.0;
    double anchorPosition = 0.0;
    int64_t anchorSample = 0;
    double anchorTempo = 0.0;
    double clockEndPosition = 0.0;
    int64_t clockEndSample = 0;
    bool clockValid = false;
};

/** The sequencer's transport: tempo, swing and swing reference, and the play state. */
class TransportControl
{
public:
    /** Makes the tempo, then "Swing", then "SwingRef". */
    TransportControl();

    /** Whether a host's answer drives the transport: it has to report a musical position. */
    static bool drives (const juce::Optional<juce::AudioPlayHead::PositionInfo>& hostRecord);

    /** Audio thread, first in every block (and once by the MIDI-file export, without a host):
        fills `pos` for a block of `numSamples` samples and publishes the play state and position.
        The host drives the transport only when its play head reports a musical position (and the
        own transport is not forced); otherwise the own transport runs, from where the host left
        it: under a player that hands over only a sample count (JUCE's AudioProcessorPlayer, as
        in the standalone application) and under a host that reports nothing. */
    void process (juce::AudioPlayHead* host, PlayPosition& pos, int numSamples);

    /** Any thread but the audio thread: moves the own transport back to the start. The next block
        starts there even when a block running now publishes its end position afterwards. */
    void rewind();

    /** Any thread but the audio thread: stops the own transport and moves it back to the start as
        one change. The play flag goes off at once; the positions go to 0 at the next block, which
        takes both together: no block ever plays from a position that is only half reset. */
    void stop();

    /** Message thread: saves or loads "BPM", "Swing" and "SwingRef". */
    void reflect (Reflector& r);

    /** Message thread: the swing amount the slots render with, from the normalised "Swing" value
        (0.5 for 0%), kept within 0.001..0.999 and compressed above 0.8 and below 0.2, so always
        between 0.1005 and 0.8995. */
    double getSwingAmount() const;

    /** Message thread: the swing period in quarter notes: 0.5, 1.0 or 2.0 for "1/8", "1/4" and
        "1/2" (1.0 for any other index). */
    double getSwingPeriod() const;

    /** Whether the own transport runs; while following a host, the host's play state. */
    Atomic<bool> playing { false };
    BPMParameter tempo;
    /** Ignore the host's play head even when there is one. */
    Atomic<bool> useOwnTransport { false };
    /** The position in quarter notes at the end of the last block. */
    Atomic<double> position { 0.0 };
    /** The sample count at the end of the last block. */
    Atomic<int64_t> samplePosition { 0 };
    /** Set by rewind, taken by the next block of the own transport. */
    Atomic<bool> rewindRequested { false };
    Audio::ParamHolder<SwingParam> swing;
    Audio::ParamHolder<juce::AudioParameterChoice> swingRef;

    JUCE_DECLARE_NON_COPYABLE (TransportControl)
};

} // namespace Kelvra::Sequencer

namespace Kelvra::Audio
{
/** A PlayPosition presented as a JUCE play head. It answers from the thread that runs the block. */
class InternalPlayHead : public juce::AudioPlayHead
{
public:
    explicit InternalPlayHead (const Sequencer::PlayPosition& positionToPresent) : position (positionToPresent) {}

    /** Always a record: a copy of the position's. */
    juce::Optional<PositionInfo> getPosition() const override { return position.info; }
    bool canControlTransport() override { return false; }
    void transportPlay (bool) override {}
    void transportRecord (bool) override {}
    void transportRewind() override {}

private:
    const Sequencer::PlayPosition& position;
};
} // namespace Kelvra::Audio
