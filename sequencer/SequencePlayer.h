#pragma once

#include "sequencer/Modifiers.h"
#include "sequencer/Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Plays a playback slot's rendered events on the audio thread: a SequencePlayer takes a range of
// samples of the current block, works out where in the slot every sample falls (the transport's
// positions shifted to the slot's own time origin and folded into its loop), and produces note-ons
// and note-offs at sample offsets, the progress of the play heads the interface shows and the cue
// marks passed. A SegmentRenderer plays one continuous stretch of those positions.
//
// Threads: a player belongs to the thread that renders it (the audio thread; the MIDI-file export
// uses a private one on the message thread). It never locks; it allocates only when a block holds
// more than it reserved. PlayHead records are written with atomic stores for the interface.

namespace Kelvra::Sequencer
{
/** One range of samples of a block to render. */
struct RenderRange
{
    /** The transport jumped at the start of this range (only a range starting at the block's
        first sample carries the block's flag). */
    bool jumped = false;
    /** The block's positions; its record says whether the transport plays. */
    const PlayPosition& position;
    /** The range's first sample within the block. */
    int32_t offset = 0;
    int32_t length = 0;
};

/** A cue mark passed while rendering: the slot it selects, the sample at which it was passed
    (counted from the first sample of the rendered range) and the mark's time. */
struct Cue
{
    int32_t slot = 0;
    int32_t sample = 0;
    double time = 0.0;
};

/** One continuous stretch of positions to render. */
struct Segment
{
    const RenderedEvents& source;
    PlayPosition& position;
    /** The first index into position.positions, and the number of samples. */
    int32_t start = 0;
    int32_t count = 0;
    /** Where passed cues are appended. */
    std::vector<Cue>& cues;
    /** The position at which the segment's last sample ends: the next sample's position when
        playing continues, one sample further when the segment ends at a wrap. */
    double end = 0.0;
    /** What is known of `source`'s order, or null: then every entry is looked at. */
    const RenderedIndex* index = nullptr;
    /** Whether the positions are known never to go down (otherwise they are looked at). */
    bool ascending = false;
};

/** std::fmod (p, length) of a loop's positions, which move on a little a sample. For p above 0
    the result p - q length, q the whole number of lengths in p, is exact, and one fused
    multiply-add gives it exactly for that q; the q of the position before mostly is the one, and
    a result is taken only from 0 up to below `length` (only the right q gives that). Any other
    position goes to std::fmod. While q length is itself a double (a whole number of beats, for
    one), a plain subtraction gives the fused multiply-add's very value. */
struct LoopFold
{
    /** `loopLength` above 0. */
    explicit LoopFold (double loopLength) noexcept : length (loopLength) {}

    double operator() (double p) noexcept
    {
        if (p > 0.0 && productExact)
            if (const auto r = p - product; r >= 0.0 && r < length)
                return r;

        return foldWithNewQuotient (p);
    }

    /** Folds from[i] - offset into to[i], eight at a time, as long as the call operator would take
        all eight from the quotient it holds and they never go down (from `previous` on). Returns
        how many it folded: 0 when the next eight do not. */
    int foldRising (const double* from, double offset, double* to, int count, double previous) const noexcept
    {
        // Two positions side by side.
        using Pair = double __attribute__ ((vector_size (16)));

        int done = 0;

        if (! productExact)
            return done;

        const Pair offsets = { offset, offset }, products = { product, product }, lengths = { length, length }, zeros = {};

        for (; done + runLength <= count; done += runLength)
        {
            Pair r[runLength / 2];
            Pair last = { previous, previous };
            auto taken = zeros == zeros;

            for (int j = 0; j < runLength / 2; ++j)
            {
                Pair p;
                std::memcpy (&p, from + done + 2 * j, sizeof p);
                p -= offsets;
                r[j] = p - products;
                const Pair before = __builtin_shufflevector (last, r[j], 1, 2);
                taken &= (p > zeros) & (r[j] >= zeros) & (r[j] < lengths) & (r[j] >= before);
                last = r[j];
            }

            if (! (taken[0] != 0 && taken[1] != 0))
                break;

            std::memcpy (to + done, r, sizeof r);
            previous = last[1];
        }

        return done;
    }

    static constexpr int runLength = 8;

    const double length;
    double quotient = 0.0;
    /** quotient * length, and whether that product is exact. */
    double product = 0.0;
    bool productExact = true;

private:
    double foldWithNewQuotient (double p) noexcept;
};

/** The positions of one segment, and which sample a time falls on. */
struct SegmentTimes
{
    SegmentTimes() = default;
    SegmentTimes (const double* positions, int count, double end, bool knownAscending = false);

    /** The first sample i whose stretch of time, from its own position up to the next sample's
        (for the last sample: up to `end`), holds t; a sample that does not move holds only its
        own position. count - 1 when no sample holds t. */
    int sampleOf (double t) const;

    const double* p = nullptr;
    int count = 0;
    double end = 0.0;
    /** Positions never go down, so sampleOf can search by halves; otherwise it walks them. */
    bool ascending = false;
};

/** Plays one segment: keeps the table of sounding notes, ends them on backward moves, restarts
    notes entered in the middle and draws note chance and random velocity. */
class SegmentRenderer
{
public:
    SegmentRenderer();

    /** The player's thread: renders the segment into `midi` (samples counted from the segment's
        first sample). */
    void render (const Segment& segment);

    /** The player's thread: starts `event` at time t of the segment, ending it first if it
        sounds. */
    void emitNote (const Segment& segment, const NoteEvent& event, double time);

    /** Whether no note of the table can sound and no play head is live. */
    bool isQuiet() const noexcept { return ! notesMaySound && livePlayHeads.empty(); }

    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    struct NoteSlot
    {
        int32_t state = (int32_t) NoteState::off;
        int32_t channel = 1;
    };

    double lastStart = 0.0;
    /** The slot's events and play-head marks that overlap the current segment. */
    RenderedEvents active;
    juce::MidiBuffer midi;
    /** By channel value, then note number. Written by this renderer only. */
    NoteSlot notes[numChannels][numNotes];
    /** Which entries of `notes` are not off, a bit each in the same order (64 notes a word), so
        that the renderer visits only those. */
    uint64_t notOff[numChannels][numNotes / 64] {};
    /** The play-head marks active in the previous segment. */
    std::vector<PlayHeadMark> livePlayHeads;
    juce::Random random;

private:
    const SegmentTimes& timesOf (const Segment& segment);
    void addNoteOff (int channel, int note, int sample);
    /** Calls visit (row, note) for every entry of `notes` that is not off, in the table's order. */
    template <typename Visit>
    void forEachNoteNotOff (Visit&& visit);
    void setOn (int row, int note) noexcept { notOff[row][note / 64] |= uint64_t { 1 } << (note % 64); }
    void setOff (int row, int note) noexcept
    {
        notes[row][note].state = (int32_t) NoteState::off;
        notOff[row][note / 64] &= ~(uint64_t { 1 } << (note % 64));
    }

    /** The end of the previous segment: a segment that starts less than a sample before it
        continues from there. */
    double lastEnd = 0.0;
    /** Whether the previous segment played, and what. */
    bool lastPlayed = false;
    const RenderedEvents* lastSource = nullptr;
    SegmentTimes times;
    /** False only while every entry of `notes` is off, so silence skips the table. */
    bool notesMaySound = false;
};

/** Plays one playback slot block by block. */
class SequencePlayer
{
public:
    SequencePlayer();

    /** Audio thread: renders `range` of `slot` into `midi` and `cues`, replacing what they held.
        Prepare `position` for the largest block first to keep the first block free of
        allocation too. */
    void renderBlock (const RenderRange& range, const PlaybackSlot& slot);

    /** The player's thread: renders samples start .. start + count - 1 of `position` (the last one ending at `end`) and
        appends the messages to `midi`. `index`, when given, is what is known of `source`'s order;
        `ascending` says the positions are known never to go down. */
    void renderSegment (const RenderedEvents& source, int start, int count, double end, const RenderedIndex* index = nullptr,
                        bool ascending = false);

    /** Audio thread: whether rendering `range` of `slot` would only repeat the last renderBlock:
        the transport stands still where it stood then, nothing jumps or restarts, the slot loops
        as it did, and that block ended every note and play head and gave no message or cue. Such
        a block changes nothing and gives nothing, so it need not be rendered. */
    bool wouldRepeat (const RenderRange& range, const PlaybackSlot& slot) const noexcept;

    /** The next renderBlock moves the slot's time origin to restartPosition. */
    bool restartPending = true;
    double restartPosition = 0.0;
    /** The transport position that is the slot's time 0. */
    double startOffset = 0.0;
    /** Played when the slot or the transport does not play. */
    RenderedEvents silence;
    /** The messages of the last renderBlock, samples counted from the range's first sample. */
    juce::MidiBuffer midi;
    /** The cues passed in the last renderBlock, by sample. */
    std::vector<Cue> cues;
    /** The positions in the slot's own time; only they, the playing flag and the transport's
        quarter notes per sample are used. */
    PlayPosition position;
    Audio::InternalPlayHead playHead { position };
    SegmentRenderer renderer;

private:
    /** What the last renderBlock played while the transport stood still, when it gave nothing and
        left nothing sounding. */
    struct StillBlock
    {
        bool valid = false;
        double position = 0.0;
        bool looping = false;
        double length = 0.0;
    };

    StillBlock stillBlock;
};
} // namespace Kelvra::Sequencer
