#include "sequencer/PatternRender.h"

#include "sequencer/StartOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace Kelvra::Sequencer::Modifiers
{
namespace
{
    constexpr auto maxNotes = EventsContainer::maxRenderedNotes;

    /** A rendered play-head mark while the render works: its time and the pulse's or fitter's
        share of the record it points at. */
    struct MarkRef
    {
        TimeRange time;
        const std::shared_ptr<PlayHead>* share;
    };

    /** Where one lane's notes and marks lie in the working lists. */
    struct Run
    {
        size_t firstNote = 0, endNote = 0, firstMark = 0, endMark = 0;
    };

    /** A run of entries sorted by start. */
    struct Span
    {
        size_t begin = 0, end = 0;
    };

    /** The lane repeats from 0 at `offsets`; what starts inside [0, end) stays, in the order of the
        repetitions. `list` holds the first repetition from `first` on. */
    template <typename List>
    void repeat (List& list, size_t first, const std::vector<double>& offsets, double end)
    {
        const auto inside = [end] (double start) { return start >= 0.0 && start < end; };
        const auto count = list.size() - first;

        if (offsets.size() > 1)
        {
            list.reserve (list.size() + count * (offsets.size() - 1)); // no entry moves below

            for (size_t r = 1; r < offsets.size(); ++r)
            {
                for (size_t k = first; k < first + count; ++k)
                {
                    const auto start = list[k].time.start + offsets[r];

                    if (inside (start))
                        list.emplace_back (list[k]).time.start = start;
                }
            }
        }

        const auto begin = list.begin() + (std::ptrdiff_t) first;
        const auto firstEnd = begin + (std::ptrdiff_t) count;
        const auto kept = offsets.empty() ? begin : std::remove_if (begin, firstEnd, [&] (const auto& entry) { return ! inside (entry.time.start); });
        list.erase (kept, firstEnd);
    }

    /** Each repetition is sorted, and they follow one another unless a step lies outside its
        pulse; a run is put in order only then, keeping the order of equal starts. */
    template <typename List>
    void sortRepeatedRun (List& list, size_t first, size_t numRepetitions)
    {
        const auto begin = list.begin() + (std::ptrdiff_t) first;

        if (numRepetitions > 1 && ! std::is_sorted (begin, list.end(), startsBefore<typename List::value_type>))
            std::stable_sort (begin, list.end(), startsBefore<typename List::value_type>);
    }

    /** Fetches the lines of (at most the first 256 bytes of) a pulse's steps, the last one too
        when they do not start on a line. */
    inline void prefetchSteps (const TimedEvents<NoteEvent>& steps)
    {
        if (steps.empty())
            return;

        const auto* first = reinterpret_cast<const char*> (steps.data());
        const auto* end = first + std::min (steps.size() * sizeof (steps[0]), (size_t) 256);

        for (const auto* line = first; line < end; line += 64)
            __builtin_prefetch (line);

        __builtin_prefetch (end - 1);
    }

    /** The pulses lie apart in memory, and a render reads little of each: the members it reads
        of the pulse a few places ahead, and the steps of the one just before that, are fetched
        while this one is laid out. */
    inline void prefetchAhead (const Pulses& pulses, size_t i)
    {
        if (i + 16 < pulses.size())
        {
            if (const auto* ahead = pulses[i + 16].get())
            {
                __builtin_prefetch (&ahead->duration.duration);
                __builtin_prefetch (&ahead->duration.mode);
                __builtin_prefetch (&ahead->steps);
                __builtin_prefetch (&ahead->playHead);
            }
        }

        if (i + 8 < pulses.size())
        {
            if (const auto* near = pulses[i + 8].get())
            {
                prefetchSteps (near->steps);
            }
        }
    }

    /** The working lists of a render. */
    struct Runs
    {
        /** The notes as they are written, but for the swing. */
        std::vector<TimedEvent<NoteEvent>> notes;
        std::vector<MarkRef> marks;
        std::vector<Run> runs;
        std::vector<double> offsets;
        /** Whether a lane was rendered (a muted one too): the note limit then applies to the list. */
        bool anyLane = false;

        void clear()
        {
            notes.clear();
            marks.clear();
            runs.clear();
            anyLane = false;
        }

        /** Lays out `lane` repeated until `patternLength`, the list it goes to holding `base`
            notes before this render's. */
        void add (const TimedSteps& lane, double patternLength, int laneIndex, size_t base)
        {
            anyLane = true;

            if (lane.mute)
                return;

            Run run;
            run.firstNote = notes.size();
            run.firstMark = marks.size();
            const auto channel = laneIndex > 0 ? laneIndex : lane.channel;
            const auto before = base + notes.size();

            // The first repetition: every pulse's enabled steps and its mark, one pulse after
            // another from 0, then sorted by start.
            double offset = 0.0;
            const auto& pulses = lane.pulses;

            for (size_t i = 0; i < pulses.size(); ++i)
            {
                prefetchAhead (pulses, i);
                const auto& pulse = pulses[i];

                if (pulse == nullptr)
                    continue;

                const auto length = pulse->duration.getLength();

                for (const auto& step : pulse->steps)
                {
                    if (! step.enabled)
                        continue;

                    auto& note = notes.emplace_back (step);
                    note.time = { step.time.start * length + offset, step.time.length * length };

                    if (channel != StepPulseSequencer::keepChannel)
                        note.event.channel = channel;
                }

                if (! pulse->steps.empty())
                    marks.push_back ({ { offset, length }, &pulse->playHead });

                offset += length;
            }

            sortByStartFrom (notes, run.firstNote);
            sortByStartFrom (marks, run.firstMark);

            // The lane repeats from 0 until its repetitions reach the pattern's end. A lane whose
            // length does not move the offset forward (0, negative or not a number) plays once. A
            // pattern renders at most maxRenderedNotes notes: no repetition starts once the lane's
            // notes so far fill the room left.
            const auto laneLength = offset == 0.0 ? lane.duration.getLength() : offset;
            const auto numNotes = notes.size() - run.firstNote;
            const auto room = before < maxNotes ? maxNotes - before : 0;
            offsets.clear();

            for (double at = 0.0; at < patternLength && (int) offsets.size() < EventsContainer::maxLaneRepetitions
                                  && offsets.size() * numNotes < room;)
            {
                offsets.push_back (at);
                const auto next = at + laneLength;

                if (! (next > at))
                    break;

                at = next;
            }

            const auto end = std::max (patternLength, 0.0);
            repeat (notes, run.firstNote, offsets, end);
            repeat (marks, run.firstMark, offsets, end);

            if (base + notes.size() > maxNotes)
                notes.resize (base < maxNotes ? maxNotes - base : 0);

            sortRepeatedRun (notes, run.firstNote, offsets.size());
            sortRepeatedRun (marks, run.firstMark, offsets.size());

            run.endNote = notes.size();
            run.endMark = marks.size();
            runs.push_back (run);
        }

        /** Lays out the soloed lanes of `pattern`, or every lane when none is soloed, in order. */
        void addLanes (const EventsContainer& pattern, size_t base)
        {
            const auto length = pattern.time.getLength();
            const auto anySoloed = std::any_of (pattern.lanes.begin(), pattern.lanes.end(), [] (const auto& lane) { return lane != nullptr && lane->solo; });

            for (size_t i = 0; i < pattern.lanes.size(); ++i)
                if (const auto& lane = pattern.lanes[i]; lane != nullptr && (lane->solo || ! anySoloed))
                    add (*lane, length, (int) i, base);
        }

        /** Appends the runs to `out` one after another, as they are. */
        void appendTo (RenderedEvents& out) const
        {
            if (anyLane && out.events.size() > maxNotes)
                out.events.resize (maxNotes);

            out.events.reserve (out.events.size() + notes.size());
            out.playHeads.reserve (out.playHeads.size() + marks.size());

            for (const auto& run : runs)
            {
                out.events.insert (out.events.end(), notes.begin() + (std::ptrdiff_t) run.firstNote, notes.begin() + (std::ptrdiff_t) run.endNote);

                for (size_t k = run.firstMark; k < run.endMark; ++k)
                    out.playHeads.push_back ({ marks[k].time, *marks[k].share, true });
            }
        }
    };

    Runs& workingRuns()
    {
        static thread_local Runs runs;
        return runs;
    }

    /** Calls `write (entry)` for the entries of the sorted spans of `entries` in order of start;
        entries with equal starts keep the order of their spans, and within a span their own. */
    template <typename Entry, typename Write>
    void mergeByStart (const Entry* entries, const std::vector<Span>& spans, Write&& write)
    {
        struct Head
        {
            const Entry* at;
            const Entry* end;
        };

        // The heads live on the stack (a pattern has at most 16 lanes) unless there are more.
        constexpr size_t numLocal = 32;
        Head local[numLocal];
        std::vector<Head> more (spans.size() > numLocal ? spans.size() : 0);
        auto* heads = more.empty() ? local : more.data();
        size_t live = 0;

        for (const auto& span : spans)
            if (span.begin != span.end)
                heads[live++] = { entries + span.begin, entries + span.end };

        // Each round writes every entry that starts at the earliest start left, span by span: in a
        // drum pattern the lanes' hits share their starts, so a round writes many entries.
        while (live > 0)
        {
            auto earliest = heads[0].at->time.start;

            for (size_t i = 1; i < live; ++i)
                earliest = std::min (earliest, heads[i].at->time.start);

            size_t kept = 0;

            for (size_t i = 0; i < live; ++i)
            {
                auto head = heads[i];

                while (head.at != head.end && head.at->time.start == earliest)
                    write (*head.at++);

                if (head.at != head.end)
                    heads[kept++] = head;
            }

            live = kept;
        }
    }

    /** Gives the time an entry is written with: the rendered one, or its start and end swung. */
    struct Swing
    {
        SwingWarper* warp;
        double lastStart = std::numeric_limits<double>::quiet_NaN(), lastEnd = lastStart;
        double start = 0.0, end = 0.0;

        TimeRange operator() (const TimeRange& time)
        {
            if (warp == nullptr)
                return time;

            const auto s = swingStart (time.start);
            return { s, std::max (0.0, swingEnd (time.start + time.length) - s) };
        }

        // Entries written one after another mostly share their start and often their end.
        double swingStart (double s)
        {
            if (s != lastStart)
                start = (*warp) (lastStart = s);

            return start;
        }

        double swingEnd (double e)
        {
            if (e != lastEnd)
                end = (*warp) (lastEnd = e);

            return end;
        }
    };

    /** Whether two times are the very same numbers (bit for bit: -0 is not 0). */
    inline bool sameTime (const TimeRange& a, const TimeRange& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (TimeRange)) == 0;
    }

    /** Whether two notes are the same in every field. */
    inline bool sameNote (const TimedEvent<NoteEvent>& a, const TimedEvent<NoteEvent>& b) noexcept
    {
        static_assert (sizeof (NoteEvent) == 6 * 4, "a note's fields fill it without gaps");
        return sameTime (a.time, b.time) && std::memcmp (&a.event, &b.event, sizeof (NoteEvent)) == 0 && a.enabled == b.enabled;
    }

    /** Writes notes over the entries of a list, adding entries past its end, and notes whether the
        list changed: an entry that holds the note already is left untouched (not even written
        again, so an unchanged render costs reads only). `finish` cuts the list to what was written. */
    struct NoteWriter
    {
        explicit NoteWriter (std::vector<TimedEvent<NoteEvent>>& listToWrite)
            : list (listToWrite), data (list.data()), size (list.size())
        {
        }

        void put (const TimedEvent<NoteEvent>& note)
        {
            if (count < size)
            {
                // The old list is read once from end to end, and the lists of a pattern list
                // together are far larger than the caches: ask for the notes a few ahead early.
                if (count + prefetchDistance < size)
                    __builtin_prefetch (data + count + prefetchDistance);

                auto& old = data[count++];

                if (! sameNote (old, note))
                {
                    old = note;
                    changed = true;
                }

                return;
            }

            list.push_back (note);
            data = list.data();
            size = list.size();
            ++count;
            changed = true;
        }

        void finish()
        {
            if (count != list.size())
            {
                list.resize (count);
                changed = true;
            }
        }

        static constexpr size_t prefetchDistance = 16;

        std::vector<TimedEvent<NoteEvent>>& list;
        TimedEvent<NoteEvent>* data;
        size_t size;
        size_t count = 0;
        bool changed = false;
    };

    /** Writes play-head marks over the entries of a list as NoteWriter writes notes: a mark that
        holds its time and record already is left untouched (its record's count too). */
    struct MarkWriter
    {
        explicit MarkWriter (std::vector<PlayHeadMark>& listToWrite) : list (listToWrite) {}

        void put (const TimeRange& time, const std::shared_ptr<PlayHead>& record)
        {
            if (count < list.size())
            {
                auto& old = list[count++];

                if (! sameTime (old.time, time) || old.event.get() != record.get() || ! old.enabled)
                {
                    old.time = time;

                    if (old.event.get() != record.get())
                        old.event = record;

                    old.enabled = true;
                    changed = true;
                }

                return;
            }

            list.push_back ({ time, record, true });
            ++count;
            changed = true;
        }

        void finish()
        {
            if (count != list.size())
            {
                list.resize (count);
                changed = true;
            }
        }

        std::vector<PlayHeadMark>& list;
        size_t count = 0;
        bool changed = false;
    };

    /** Reads a lane's notes in order of start straight from its pulses, and the marks of its
        pulses as it passes them. This gives what laying the lane out gives when the lane plays
        once in its pattern and its pulses' enabled steps come in order of start, which `seek`
        checks as it reads. */
    class LaneReader
    {
    public:
        enum Found
        {
            irregular = -1, // the lane repeats or its steps are out of order: lay it out
            laneDone = 0,
            note = 1
        };

        /** A reader of `laneToRead` whose marks go to `marksToUse` (at most one a pulse). */
        LaneReader (const TimedSteps& laneToRead, int laneIndex, double patternLengthToUse, std::vector<MarkRef>& marksToUse)
            : lane (&laneToRead),
              patternLength (patternLengthToUse),
              channel (laneIndex > 0 ? laneIndex : laneToRead.channel)
        {
            if (marksToUse.size() < lane->pulses.size())
                marksToUse.resize (lane->pulses.size());

            marks = marksToUse.data();
        }

        /** Moves to the next note that starts inside the pattern, from the step after the last one found. */
        Found seek()
        {
            for (;;)
            {
                for (; step != stepsEnd; ++step)
                {
                    if (! step->enabled)
                        continue;

                    const auto start = step->time.start * length + offset;

                    if (! (start >= last))
                        return irregular;

                    last = start;

                    if (start >= 0.0 && start < patternLength)
                    {
                        noteStart = start;
                        return note;
                    }
                }

                offset += length;

                if (const auto entered = enterNextPulse(); entered != note)
                    return entered;
            }
        }

        /** Writes the note found with `writer`, its time as `time` gives it, and moves past its step. */
        void write (NoteWriter& writer, Swing& time)
        {
            TimedEvent<NoteEvent> written;
            written.time = time ({ noteStart, step->time.length * length });
            written.event = step->event;
            written.enabled = step->enabled;

            if (channel != StepPulseSequencer::keepChannel)
                written.event.channel = channel;

            writer.put (written);
            ++step;
        }

        double getStart() const noexcept { return noteStart; }
        const MarkRef* marksBegin() const noexcept { return marks; }
        const MarkRef* marksEnd() const noexcept { return marks + numMarks; }

    private:
        Found enterNextPulse()
        {
            const auto& pulses = lane->pulses;

            while (next < pulses.size() && pulses[next] == nullptr)
                ++next;

            if (next == pulses.size())
            {
                // The lane plays once when its repetition reaches the pattern's end (or its
                // length does not move a repetition forward).
                const auto laneLength = offset == 0.0 ? lane->duration.getLength() : offset;
                return ! (laneLength > 0.0) || ! (laneLength < patternLength) ? laneDone : irregular;
            }

            if (next + 3 < pulses.size() && pulses[next + 3] != nullptr)
            {
                const auto& ahead = *pulses[next + 3];
                __builtin_prefetch (&ahead.duration.duration);
                __builtin_prefetch (&ahead.duration.mode);
                __builtin_prefetch (&ahead.steps);
            }

            if (next + 1 < pulses.size() && pulses[next + 1] != nullptr)
            {
                prefetchSteps (pulses[next + 1]->steps);
            }

            const auto& pulse = *pulses[next++];
            length = pulse.duration.getLength();
            step = pulse.steps.data();
            stepsEnd = step + pulse.steps.size();

            if (! pulse.steps.empty())
            {
                if (! (offset >= lastMark))
                    return irregular;

                lastMark = offset;

                if (offset >= 0.0 && offset < patternLength)
                    marks[numMarks++] = { { offset, length }, &pulse.playHead };
            }

            return note;
        }

        const TimedSteps* lane;
        MarkRef* marks;
        size_t numMarks = 0;
        double patternLength;
        int32_t channel;
        size_t next = 0;
        const TimedEvent<NoteEvent>* step = nullptr;
        const TimedEvent<NoteEvent>* stepsEnd = nullptr;
        double offset = 0.0, length = 0.0;
        double noteStart = 0.0;
        double last = -std::numeric_limits<double>::infinity(), lastMark = last;
    };

    /** A step of a pulse that renders, while the pulse's notes are merged: its start and length
        in the pattern, the step and the channel its note gets. */
    struct PendingNote
    {
        TimeRange time;
        const TimedEvent<NoteEvent>* step;
        int32_t channel;
    };

    /** Writes the note of `step` at `time` (as the pattern has it) with `notes`, swung by `swing`. */
    inline void writeNote (NoteWriter& notes, Swing& swing, const TimedEvent<NoteEvent>& step, const TimeRange& time, int32_t channel)
    {
        TimedEvent<NoteEvent> note;
        note.time = swing (time);
        note.event = step.event;
        note.enabled = step.enabled;

        if (channel != StepPulseSequencer::keepChannel)
            note.event.channel = channel;

        notes.put (note);
    }

    /** Renders `pattern` pulse by pulse when its playing lanes run in step, as the lanes of a
        pattern of bars do: every lane has as many pulses, the pulses of one place are equally long
        (longer than nothing) and none is missing, and every enabled step starts inside its pulse,
        in order. Then every note of a pulse starts before those of the next in every lane, and the
        pulses' notes, merged by start one pulse after another (equal starts in lane order), are what
        merging the whole lanes gives; so are the marks, those of a pulse all starting with it (the
        fitter's own, `fitterHead`, after the first pulse's). Writes notes and marks swung; false as
        soon as the lanes turn out not to run in step, or the pattern to reach the note limit (the
        writers are then to be started again). */
    bool renderInStep (const EventsContainer& pattern, double length, NoteWriter& notes, MarkWriter& marks, Swing& noteTime,
                       Swing& markTime, const std::shared_ptr<PlayHead>& fitterHead)
    {
        if (! (length > 0.0))
            return false;

        // The playing lanes and their channels, on the stack (a pattern has at most 16 lanes)
        // unless there are more.
        struct Lane
        {
            const OwningPointer<StepPulseSequencer>* pulses;
            int32_t channel;
        };

        constexpr size_t numLocal = 32;
        Lane localLanes[numLocal];
        const StepPulseSequencer* localPulses[numLocal];
        const auto count = pattern.lanes.size();
        std::vector<Lane> moreLanes (count > numLocal ? count : 0);
        std::vector<const StepPulseSequencer*> morePulses (count > numLocal ? count : 0);
        auto* lanes = moreLanes.empty() ? localLanes : moreLanes.data();
        auto** pulses = morePulses.empty() ? localPulses : morePulses.data();
        const TimedEvent<NoteEvent>* localSteps[numLocal];
        std::vector<const TimedEvent<NoteEvent>*> moreSteps (count > numLocal ? count : 0);
        auto** steps = moreSteps.empty() ? localSteps : moreSteps.data();

        const auto anySoloed = std::any_of (pattern.lanes.begin(), pattern.lanes.end(), [] (const auto& lane) { return lane != nullptr && lane->solo; });
        size_t numLanes = 0, numPulses = 0;

        for (size_t i = 0; i < count; ++i)
        {
            const auto* lane = pattern.lanes[i].get();

            if (lane == nullptr || ! (lane->solo || ! anySoloed) || lane->mute)
                continue;

            if (numLanes == 0)
                numPulses = lane->pulses.size();
            else if (lane->pulses.size() != numPulses)
                return false;

            lanes[numLanes++] = { lane->pulses.data(), i > 0 ? (int32_t) i : lane->channel };
        }

        if (numLanes == 0 || numPulses == 0)
            return false;

        static thread_local std::vector<PendingNote> pending;
        static thread_local std::vector<Span> spans;
        double offset = 0.0;

        for (size_t k = 0; k < numPulses; ++k)
        {
            // The pulses two places on and the steps of the next are fetched while this one is read.
            if (k + 2 < numPulses)
            {
                for (size_t l = 0; l < numLanes; ++l)
                {
                    if (const auto* ahead = lanes[l].pulses[k + 2].get())
                    {
                        __builtin_prefetch (&ahead->duration.duration);
                        __builtin_prefetch (&ahead->duration.mode);
                        __builtin_prefetch (&ahead->steps);
                    }
                }
            }

            if (k + 1 < numPulses)
                for (size_t l = 0; l < numLanes; ++l)
                    if (const auto* near = lanes[l].pulses[k + 1].get())
                        prefetchSteps (near->steps);

            const auto* first = lanes[0].pulses[k].get();

            if (first == nullptr)
                return false;

            const auto pulseLength = first->duration.getLength();
            const auto next = offset + pulseLength;

            if (! (pulseLength > 0.0) || ! (next > offset))
                return false;

            auto sameSteps = true;
            const auto numSteps = first->steps.size();

            for (size_t l = 0; l < numLanes; ++l)
            {
                const auto* pulse = lanes[l].pulses[k].get();

                if (pulse == nullptr || ! (pulse->duration.getLength() == pulseLength))
                    return false;

                pulses[l] = pulse;
                sameSteps = sameSteps && pulse->steps.size() == numSteps;
            }

            // The marks of the pulses that hold steps, when they start inside the pattern.
            if (offset < length)
            {
                const auto time = markTime ({ offset, pulseLength });

                for (size_t l = 0; l < numLanes; ++l)
                    if (! pulses[l]->steps.empty())
                        marks.put (time, pulses[l]->playHead);
            }

            if (k == 0)
                marks.put (markTime ({ 0.0, length }), fitterHead);

            // Pulses sliced alike, with steps at the same places and starts that grow step by step
            // inside the pulse, give their notes step after step, lane by lane. Whether they are
            // sliced alike is found out while they are written: the notes written so far are
            // written again by the merge below when they are not.
            const auto* firstSteps = first->steps.data();
            const auto before = notes.count;

            for (size_t l = 0; sameSteps && l < numLanes; ++l)
                steps[l] = pulses[l]->steps.data();

            for (size_t i = 0; sameSteps && i < numSteps; ++i)
            {
                const auto fraction = firstSteps[i].time.start;
                const auto start = fraction * pulseLength + offset;

                if (! (start >= offset && start < next && (i == 0 || start > firstSteps[i - 1].time.start * pulseLength + offset)))
                {
                    sameSteps = false;
                    break;
                }

                const auto inside = start < length;
                const auto swungStart = noteTime.warp != nullptr && inside ? noteTime.swingStart (start) : start;

                for (size_t l = 0; l < numLanes; ++l)
                {
                    const auto& step = steps[l][i];

                    if (! (step.time.start == fraction))
                    {
                        sameSteps = false;
                        break;
                    }

                    if (! step.enabled || ! inside)
                        continue;

                    TimedEvent<NoteEvent> note;
                    const auto noteLength = step.time.length * pulseLength;
                    note.time = noteTime.warp != nullptr ? TimeRange { swungStart, std::max (0.0, noteTime.swingEnd (start + noteLength) - swungStart) }
                                                         : TimeRange { start, noteLength };
                    note.event = step.event;
                    note.enabled = true;

                    if (lanes[l].channel != StepPulseSequencer::keepChannel)
                        note.event.channel = lanes[l].channel;

                    notes.put (note);
                }
            }

            if (! sameSteps)
            {
                notes.count = before;

                // Any other pulses: each lane's enabled steps in order inside the pulse, merged.
                pending.clear();
                spans.clear();

                for (size_t l = 0; l < numLanes; ++l)
                {
                    const auto begin = pending.size();
                    auto last = offset;

                    for (const auto& step : pulses[l]->steps)
                    {
                        if (! step.enabled)
                            continue;

                        const auto start = step.time.start * pulseLength + offset;

                        if (! (start >= last && start < next))
                            return false;

                        last = start;

                        if (start < length)
                            pending.push_back ({ { start, step.time.length * pulseLength }, &step, lanes[l].channel });
                    }

                    spans.push_back ({ begin, pending.size() });
                }

                mergeByStart (pending.data(), spans, [&] (const PendingNote& note) {
                    writeNote (notes, noteTime, *note.step, note.time, note.channel);
                });
            }

            // Below the note limit every lane plays whole; at it the general render cuts.
            if (notes.count >= maxNotes)
                return false;

            offset = next;
        }

        // Lanes shorter than the pattern repeat.
        return offset >= length;
    }

    /** The notes of the lanes of `pattern`, each read straight from its pulses, merged by start
        with `writer`, and their marks laid out lane after lane in `runs.marks` (`markSpans` says
        where). False, leaving the lists to be written again, when a lane repeats, holds steps
        out of order or the pattern reaches the note limit. */
    bool mergeLanesDirectly (const EventsContainer& pattern, double length, NoteWriter& writer, Swing noteTime, Runs& runs, std::vector<Span>& markSpans)
    {
        if (! (length > 0.0))
            return false;

        static thread_local std::vector<LaneReader> readers;
        static thread_local std::vector<std::vector<MarkRef>> laneMarks;
        readers.clear();

        const auto anySoloed = std::any_of (pattern.lanes.begin(), pattern.lanes.end(), [] (const auto& lane) { return lane != nullptr && lane->solo; });
        const auto plays = [anySoloed] (const auto& lane) { return lane != nullptr && (lane->solo || ! anySoloed) && ! lane->mute; };
        laneMarks.resize (std::max (laneMarks.size(), pattern.lanes.size()));

        for (size_t i = 0; i < pattern.lanes.size(); ++i)
            if (plays (pattern.lanes[i]))
                readers.emplace_back (*pattern.lanes[i], (int) i, length, laneMarks[readers.size()]);

        // The readers with notes left, in lane order, on the stack (a pattern has at most 16
        // lanes) unless there are more.
        constexpr size_t numLocal = 32;
        LaneReader* local[numLocal];
        std::vector<LaneReader*> more (readers.size() > numLocal ? readers.size() : 0);
        auto** live = more.empty() ? local : more.data();
        size_t numLive = 0;
        auto earliest = std::numeric_limits<double>::infinity();

        for (auto& reader : readers)
        {
            const auto found = reader.seek();

            if (found == LaneReader::irregular)
                return false;

            if (found == LaneReader::note)
            {
                live[numLive++] = &reader;
                earliest = std::min (earliest, reader.getStart());
            }
        }

        // Each round writes every note that starts at the earliest start left, lane by lane, and
        // finds the earliest start of the next round as it goes.
        while (numLive > 0)
        {
            const auto roundStart = earliest;
            earliest = std::numeric_limits<double>::infinity();
            size_t kept = 0;

            for (size_t i = 0; i < numLive; ++i)
            {
                auto* reader = live[i];
                auto found = LaneReader::note;

                while (found == LaneReader::note && reader->getStart() == roundStart)
                {
                    // Below the note limit every lane plays whole; at it the general render cuts.
                    if (writer.count + 1 >= maxNotes)
                        return false;

                    reader->write (writer, noteTime);
                    found = reader->seek();
                }

                if (found == LaneReader::irregular)
                    return false;

                if (found == LaneReader::note)
                {
                    live[kept++] = reader;
                    earliest = std::min (earliest, reader->getStart());
                }
            }

            numLive = kept;
        }

        for (const auto& reader : readers)
        {
            const auto first = runs.marks.size();
            runs.marks.insert (runs.marks.end(), reader.marksBegin(), reader.marksEnd());
            markSpans.push_back ({ first, runs.marks.size() });
        }

        return true;
    }
} // namespace

void appendLanes (const EventsContainer& pattern, RenderedEvents& out)
{
    auto& runs = workingRuns();
    runs.clear();
    runs.addLanes (pattern, out.events.size());
    runs.appendTo (out);
    out.range = { 0.0, pattern.time.getLength() };
}

void appendLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex)
{
    auto& runs = workingRuns();
    runs.clear();
    runs.add (lane, patternLength, laneIndex, out.events.size());
    runs.appendTo (out);
}

bool renderFitted (const LoopFitter& fitter, RenderedEvents& out, SwingWarper* warp)
{
    const auto length = fitter.container.time.getLength();
    NoteWriter notes { out.events };
    MarkWriter marks { out.playHeads };
    Swing noteTime { warp }, markTime { warp };

    // A pattern whose lanes run in step renders pulse by pulse; else one whose lanes fill it once,
    // with their steps in order, is read straight from its pulses; any other is laid out lane by
    // lane first. The notes and marks are written over the old ones.
    if (! renderInStep (fitter.container, length, notes, marks, noteTime, markTime, fitter.playHead))
    {
        notes.count = 0;
        marks.count = 0;

        auto& runs = workingRuns();
        runs.clear();
        static thread_local std::vector<Span> spans;
        spans.clear();

        if (! mergeLanesDirectly (fitter.container, length, notes, noteTime, runs, spans))
        {
            runs.clear();
            runs.addLanes (fitter.container, 0);
            spans.clear();

            for (const auto& run : runs.runs)
                spans.push_back ({ run.firstNote, run.endNote });

            notes.count = 0;

            mergeByStart (runs.notes.data(), spans, [&] (const TimedEvent<NoteEvent>& rendered) {
                auto note = rendered;
                note.time = noteTime (rendered.time);
                notes.put (note);
            });

            spans.clear();

            for (const auto& run : runs.runs)
                spans.push_back ({ run.firstMark, run.endMark });
        }

        // The marks, then the fitter's own over the whole pattern, after the marks that start with it.
        spans.push_back ({ runs.marks.size(), runs.marks.size() + 1 });
        runs.marks.push_back ({ { 0.0, length }, &fitter.playHead });

        mergeByStart (runs.marks.data(), spans, [&] (const MarkRef& ref) {
            marks.put (markTime (ref.time), *ref.share);
        });
    }

    notes.finish();
    marks.finish();
    auto changed = notes.changed || marks.changed;

    if (! out.cueMarks.empty() || ! sameTime (out.range, { 0.0, length }))
        changed = true;

    out.cueMarks.clear();
    out.range = { 0.0, length };
    return changed;
}
} // namespace Kelvra::Sequencer::Modifiers
