#include "sequencer/SequencePlayer.h"

#include "foundation/MidiBuffers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Kelvra::Sequencer
{
namespace
{
    constexpr auto off = (int32_t) NoteState::off;
    constexpr auto sounding = (int32_t) NoteState::sounding;
    constexpr auto notSeenAgain = (int32_t) NoteState::notSeenAgain;

    constexpr int reservedEntries = 10000;
    constexpr int reservedCues = 100;

    uint8_t statusByte (int kind, int channel)
    {
        return (uint8_t) (kind | juce::jlimit (0, 15, channel));
    }

    bool isInNoteTable (const NoteEvent& note)
    {
        return note.channel >= 0 && note.channel < SegmentRenderer::numChannels
               && note.noteNum >= 0 && note.noteNum < SegmentRenderer::numNotes;
    }

    /** The entries of `entries` that can overlap the time from `from` up to `hi`: all of them,
        or, where `index` covers the list, those from the first whose start plus the longest
        length reaches past `from` (or, with `fromCounts`, that starts at `from` or later) to the
        last that starts before `hi`. Entries outside cannot overlap; inside, the caller still
        looks at each. */
    template <typename Entries>
    std::pair<size_t, size_t> candidates (const Entries& entries, const RenderedIndex::List* index, double from, double hi, bool fromCounts)
    {
        if (index == nullptr || ! index->covers (entries))
            return { 0, entries.size() };

        const auto longest = index->longest;
        const auto first = std::partition_point (entries.begin(), entries.end(), [&] (const auto& entry) {
            const auto start = entry.time.start;
            return ! (start + longest > from || (fromCounts && start >= from));
        });
        const auto last = std::partition_point (first, entries.end(), [&] (const auto& entry) { return entry.time.start < hi; });
        return { (size_t) (first - entries.begin()), (size_t) (last - entries.begin()) };
    }

    /** A velocity of 0..1 (plus the random part) as a MIDI velocity of 1..127. */
    uint8_t toMidiVelocity (double v)
    {
        const auto scaled = v >= 0.01 ? std::min (v, 1.0) * 127.0 : 1.27;
        return (uint8_t) juce::jlimit (0, 127, (int) std::nearbyint (scaled)); // halves to even
    }
} // namespace

//==============================================================================
double LoopFold::foldWithNewQuotient (double p) noexcept
{
    // Not at 0: fmod keeps the sign of a zero.
    if (p > 0.0)
    {
        // With an exact product the subtraction has just tried this quotient.
        if (! productExact)
            if (const auto r = std::fma (-quotient, length, p); r >= 0.0 && r < length)
                return r;

        quotient = std::floor (p / length);
        product = quotient * length;
        // The rounding error of a product is itself a double, which the fused multiply-add gives
        // exactly; far down among the subnormal numbers it may not be, so none is trusted there.
        productExact = quotient == 0.0 || (std::abs (product) >= 0x1p-960 && std::fma (quotient, length, -product) == 0.0);

        if (const auto r = productExact ? p - product : std::fma (-quotient, length, p); r >= 0.0 && r < length)
            return r;
    }

    return std::fmod (p, length);
}

//==============================================================================
SegmentTimes::SegmentTimes (const double* positions, int numSamples, double endPosition, bool knownAscending)
    : p (positions), count (numSamples), end (endPosition), ascending (true)
{
    for (int i = 0; i + 1 < count && ! knownAscending; ++i)
    {
        if (! (p[i + 1] >= p[i]))
        {
            ascending = false;
            break;
        }
    }
}

int SegmentTimes::sampleOf (double t) const
{
    if (count <= 1)
        return 0;

    if (! ascending)
    {
        for (int i = 0; i < count - 1; ++i)
        {
            const auto a = p[i];
            const auto b = std::max (p[i + 1], a);

            if ((a == b && t == a) || (a <= t && t < b))
                return i;
        }

        return count - 1;
    }

    // A sample that does not move holds its own position before a later one can.
    const auto k = (int) (std::lower_bound (p, p + count, t) - p);

    if (k < count - 1 && p[k] == t && p[k + 1] == t)
        return k;

    const auto j = (int) (std::upper_bound (p, p + count, t) - p);
    return j == 0 ? count - 1 : j - 1;
}

//==============================================================================
SegmentRenderer::SegmentRenderer()
{
    active.events.reserve (reservedEntries);
    active.playHeads.reserve (reservedEntries);
    active.cueMarks.reserve (reservedEntries);
    Midi::reserve (midi);
    livePlayHeads.reserve (reservedEntries);
}

const SegmentTimes& SegmentRenderer::timesOf (const Segment& segment)
{
    const auto* first = segment.position.positions.data() + segment.start;

    if (times.p != first || times.count != segment.count || times.end != segment.end)
        times = SegmentTimes (first, segment.count, segment.end, segment.ascending);

    return times;
}

template <typename Visit>
void SegmentRenderer::forEachNoteNotOff (Visit&& visit)
{
    for (int row = 0; row < numChannels; ++row)
    {
        for (int word = 0; word < numNotes / 64; ++word)
        {
            // A copy: the visit may switch the note it visits off.
            for (auto bits = notOff[row][word]; bits != 0; bits &= bits - 1)
                visit (row, 64 * word + __builtin_ctzll (bits));
        }
    }
}

void SegmentRenderer::addNoteOff (int channel, int note, int sample)
{
    const uint8_t message[] = { statusByte (0x80, channel), (uint8_t) (note & 127), 0 };
    Midi::add (midi, message, 3, sample);
}

void SegmentRenderer::emitNote (const Segment& segment, const NoteEvent& event, double time)
{
    if (! isInNoteTable (event))
        return;

    const auto sample = timesOf (segment).sampleOf (time);
    auto& entry = notes[event.channel][event.noteNum];

    if (entry.state != off)
    {
        addNoteOff (event.channel, event.noteNum, sample);
        setOff (event.channel, event.noteNum);
    }

    // A chance of 0 never plays, a chance of 1 always does.
    if (random.nextFloat() < event.chance)
    {
        const auto u = random.nextFloat();
        auto v = (double) event.velocity;

        if (event.velocityMin != event.velocityMax)
            v += event.velocityMin + (event.velocityMax - event.velocityMin) * u;

        const uint8_t message[] = { statusByte (0x90, event.channel), (uint8_t) (event.noteNum & 127), toMidiVelocity (v) };
        Midi::add (midi, message, 3, sample);
    }

    // Also when the chance failed: the event's end still sends its note-off.
    entry = { sounding, event.channel };
    setOn (event.channel, event.noteNum);
    notesMaySound = true;
}

void SegmentRenderer::render (const Segment& segment)
{
    midi.clear();

    if (segment.count <= 0)
        return;

    const auto& segmentTimes = timesOf (segment);
    const auto first = segmentTimes.p[0];
    const auto last = segmentTimes.p[segment.count - 1];
    const auto hi = std::max ({ segment.end, last, first });

    // Playing went backwards (a loop wrap, a jump back, a restart), or back to where the previous
    // segment started: everything sounding ends.
    const auto backwards = first < lastStart || (first == lastStart && lastEnd > lastStart);

    if (backwards && notesMaySound)
    {
        forEachNoteNotOff ([this] (int row, int note) {
            addNoteOff (row, note, 0);
            setOff (row, note);
        });

        notesMaySound = false;
    }

    // Consecutive blocks of a host can overlap by a rounding error: time before the previous
    // segment's end has been played already.
    const auto step = segment.position.quarterNotesPerSample;
    const auto overlapsByRounding = ! backwards && first < lastEnd && lastEnd - first < step;
    const auto from = overlapsByRounding ? std::min (lastEnd, hi) : first;

    // Playing the same events on from where the previous segment ended (within the transport's
    // tolerance): a note that began before that end was met there, so it does not start again
    // here; a note another one's end has cut off stays off, wherever the blocks are cut. After a
    // start, a move or other events, a note entered in its middle starts again.
    const auto playing = segment.position.isPlaying();
    const auto continues = lastPlayed && playing && &segment.source == lastSource && ! backwards
                           && std::abs (first - lastEnd) <= (double) PlayPosition::jumpTolerance * step;
    const auto metUpTo = continues ? lastEnd : -std::numeric_limits<double>::infinity();
    lastStart = first;
    lastEnd = hi;
    lastPlayed = playing;
    lastSource = &segment.source;

    active.events.clear();
    active.playHeads.clear();

    const auto& events = segment.source.events;
    const auto [firstEvent, lastEvent] = candidates (events, segment.index != nullptr ? &segment.index->events : nullptr, from, hi, true);

    for (auto i = firstEvent; i < lastEvent; ++i)
    {
        const auto& event = events[i];

        // Only a hand-edited note list can hold notes outside the table; they are skipped.
        if (! event.enabled || ! isInNoteTable (event.event))
            continue;

        const auto start = event.time.start;
        const auto end = std::max (start + event.time.length, start);

        if (start < hi && (end > from || start >= from))
            active.events.push_back (event);
    }

    const auto& playHeads = segment.source.playHeads;
    const auto [firstPlayHead, lastPlayHead] = candidates (playHeads, segment.index != nullptr ? &segment.index->playHeads : nullptr, from, hi, false);

    for (auto i = firstPlayHead; i < lastPlayHead; ++i)
    {
        const auto& mark = playHeads[i];
        const auto start = mark.time.start;

        if (mark.enabled && start < hi && std::max (start + mark.time.length, start) > from)
            active.playHeads.push_back (mark);
    }

    for (const auto& event : active.events)
    {
        const auto& note = event.event;
        auto& entry = notes[note.channel][note.noteNum];
        const auto start = event.time.start;

        if (from <= start && start < hi)
            emitNote (segment, note, start);

        if (entry.state == off && ! (start < metUpTo))
            emitNote (segment, note, from); // sounds here but began before: starts again
        else if (entry.state == notSeenAgain)
            entry.state = sounding;

        const auto end = start + event.time.length;

        if (from <= end && end < hi && entry.state != off)
        {
            addNoteOff (note.channel, note.noteNum, segmentTimes.sampleOf (end));
            setOff (note.channel, note.noteNum);
        }
    }

    // A note that sounded in the previous segment but whose event no longer overlaps ends here.
    if (notesMaySound)
    {
        auto stillSounding = false;

        forEachNoteNotOff ([this, &stillSounding] (int row, int note) {
            auto& entry = notes[row][note];

            if (entry.state == sounding)
            {
                entry.state = notSeenAgain;
                stillSounding = true;
            }
            else if (entry.state == notSeenAgain)
            {
                addNoteOff (entry.channel, note, 0);
                setOff (row, note);
            }
        });

        notesMaySound = stillSounding;
    }

    for (const auto& mark : segment.source.cueMarks)
    {
        auto* pattern = mark.event.get();

        if (pattern == nullptr || pattern->fired)
            continue;

        const auto start = mark.time.start;

        if (start < hi && from < std::max (start + 0.001, start))
        {
            pattern->fired = true;
            segment.cues.push_back ({ pattern->slot, segmentTimes.sampleOf (std::max (from, start)), start });
        }
    }

    for (const auto& mark : livePlayHeads)
    {
        const auto start = mark.time.start;

        if (mark.event != nullptr
            && (! playing || ! (start < hi) || ! (std::max (start + mark.time.length, start) > from)))
            mark.event->state.store (off);
    }

    livePlayHeads.clear();

    for (const auto& mark : active.playHeads)
    {
        if (mark.event != nullptr)
        {
            mark.event->state.store (sounding);
            mark.event->position.store ((hi - mark.time.start) / mark.time.length);
        }

        livePlayHeads.push_back (mark);
    }
}

//==============================================================================
SequencePlayer::SequencePlayer()
{
    Midi::reserve (midi);
    cues.reserve (reservedCues);
}

void SequencePlayer::renderSegment (const RenderedEvents& source, int start, int count, double end, const RenderedIndex* index, bool ascending)
{
    if (count <= 0)
        return;

    const auto firstNewCue = cues.size();
    renderer.render ({ source, position, start, count, cues, end, index, ascending });

    // Cues count from the range, so that a switch lands on the sample where the cue was passed.
    for (auto i = firstNewCue; i < cues.size(); ++i)
        cues[i].sample += start;

    if (start == 0 && midi.isEmpty())
    {
        midi.swapWith (renderer.midi); // both keep their reserved room
        return;
    }

    for (const auto message : renderer.midi)
        Midi::add (midi, message.data, message.numBytes, message.samplePosition + start);
}

void SequencePlayer::renderBlock (const RenderRange& range, const PlaybackSlot& slot)
{
    cues.clear();
    midi.clear();

    if (range.jumped)
        startOffset = 0.0;

    if (restartPending)
    {
        restartPending = false;
        startOffset = restartPosition;
    }

    const auto& transport = range.position.positions;
    const auto available = (int) transport.size() - range.offset;
    const auto n = range.offset < 0 ? 0 : juce::jlimit (0, std::max (0, available), range.length);
    jassert (n == range.length);

    auto& positions = position.positions;
    positions.resize ((size_t) n);
    position.info.setIsPlaying (range.position.isPlaying());
    position.quarterNotesPerSample = range.position.quarterNotesPerSample;

    const auto* const from = transport.data() + std::max (0, range.offset);
    auto* const to = positions.data();

    // Where the transport stands after the range: the next sample, or the block's end.
    const auto after = range.offset + n;
    auto next = (after < (int) transport.size() ? transport[(size_t) after] : range.position.endPosition) - startOffset;

    const auto& source = (slot.playing && range.position.isPlaying()) ? slot.rendered : silence;
    const auto* index = &source == &slot.rendered ? &slot.index : nullptr;
    const auto step = range.position.quarterNotesPerSample;
    const auto endAfter = [step] (double lastPosition, double nextPosition)
    {
        return nextPosition >= lastPosition ? nextPosition : lastPosition + step;
    };

    // A loop without a positive length cannot fold anything; such a slot plays straight on.
    if (slot.looping && slot.length > 0.0 && std::isfinite (slot.length))
    {
        LoopFold fold (slot.length);
        next = fold (next);

        // One pass: each position is folded into the loop, and the block is cut where the folded
        // positions go down, so each segment rises (unless a position is not a number). A stopped
        // transport repeats one position: it is folded once.
        auto lastIn = std::numeric_limits<double>::quiet_NaN();
        auto lastOut = 0.0;
        auto previous = 0.0;
        auto segmentStart = 0;
        auto numbers = true;

        for (int i = 0; i < n;)
        {
            // Mostly the positions rise within one pass of the loop: a run of them at once.
            if (const auto run = fold.foldRising (from + i, startOffset, to + i, n - i, previous); run > 0)
            {
                i += run;
                lastIn = from[i - 1] - startOffset;
                lastOut = previous = to[i - 1];
                continue;
            }

            for (const auto end = std::min (n, i + LoopFold::runLength); i < end; ++i)
            {
                if (const auto p = from[i] - startOffset; ! (p == lastIn))
                {
                    lastIn = p;
                    lastOut = fold (p);
                    numbers = numbers && lastOut == lastOut;
                }

                const auto p = lastOut;
                to[i] = p;

                if (previous > p)
                {
                    if (i > segmentStart)
                        renderSegment (source, segmentStart, i - segmentStart, to[i - 1] + step, index, numbers);

                    segmentStart = i;
                }

                previous = p;
            }
        }

        if (n > segmentStart)
            renderSegment (source, segmentStart, n - segmentStart, endAfter (to[n - 1], next), index, numbers);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            to[i] = from[i] - startOffset;

        if (n > 0)
            renderSegment (source, 0, n, endAfter (to[n - 1], next), index);
    }

    // By sample, keeping the order of equal samples (no allocation).
    for (size_t i = 1; i < cues.size(); ++i)
        for (auto j = i; j > 0 && cues[j - 1].sample > cues[j].sample; --j)
            std::swap (cues[j - 1], cues[j]);

    // A stopped transport repeats one position (see PlayPosition): the same block again would
    // leave everything as this one did.
    stillBlock = { ! range.position.isPlaying() && n > 0 && midi.isEmpty() && cues.empty() && renderer.isQuiet(),
                   n > 0 ? transport[(size_t) range.offset] : 0.0, slot.looping, slot.length };
}

bool SequencePlayer::wouldRepeat (const RenderRange& range, const PlaybackSlot& slot) const noexcept
{
    const auto& transport = range.position.positions;

    return stillBlock.valid && ! range.jumped && ! restartPending && ! range.position.isPlaying()
           && range.length > 0 && range.offset >= 0 && (size_t) range.offset < transport.size()
           && transport[(size_t) range.offset] == stillBlock.position // NOLINT: the very same position
           && slot.looping == stillBlock.looping && slot.length == stillBlock.length; // NOLINT: the very same loop
}
} // namespace Kelvra::Sequencer
