// The editing operations on pulses, lanes and patterns that the interface runs inside its undo
// steps, and the bar clipboard. Message thread only. Every index or range the interface or a
// clipboard hands in is checked: one outside the pattern does nothing.

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "sequencer/BarClipboard.h"
#include "sequencer/Lanes.h"

#include <algorithm>

namespace Kelvra::Sequencer::Modifiers
{
// Resizing keeps the surviving steps' notes but not their times: every step is laid out again. 0
// is allowed and leaves the pulse without steps.
void StepPulseSequencer::setNumSteps (int n)
{
    if (n < 0)
        return;

    // Steps from n on go; new ones are disabled default notes, timed by the layout below.
    steps.resize ((size_t) n);

    layoutSteps();
    broadcaster.broadcast();
}

// Times are fractions of the pulse, which rendering multiplies by the pulse's length. With 4 steps
// and a gate of 0.5, a slice is 0.25, so the steps start at 0, 0.25, 0.5 and 0.75 and each lasts
// 0.125.
void StepPulseSequencer::layoutSteps()
{
    if (steps.empty())
        return;

    const auto slice = 1.0 / (double) steps.size();
    double start = 0.0;

    for (auto& step : steps)
    {
        step.time = { start, gate * slice };
        start += slice;
    }
}

// A positive n moves steps later, a negative one earlier, wrapping at the ends: A B C D becomes D
// A B C for 1 and B C D A for -1. Whole events move, their times included, and nothing is laid out
// or broadcast here.
bool rotateSteps (TimedEvent<NoteEvent>* first, TimedEvent<NoteEvent>* last, int n)
{
    if (n == 0 || first == nullptr || last == nullptr || last < first)
        return false;

    const auto count = (int) (last - first);

    // A turn by exactly count is accepted: it leaves the order as it was and still returns true.
    if (n > count || -n > count)
        return false;

    if (n > 0)
        std::rotate (first, last - n, last);
    else
        std::rotate (first, first - n, last);

    return true;
}

//==============================================================================
Pulses::IndexRange Pulses::getIndexRange (const TimeRange& range) const
{
    const auto count = (int) size();

    if (count == 0)
        return {};

    // A negative length becomes an empty range. The end is exclusive: with starts 0, 1, 2 and 3, a
    // range from 1 of length 2 finds first 1 and last 2, both inclusive.
    const auto end = std::max (range.start + range.length, range.start);
    const auto starts = getStarts();
    // When no pulse starts in the range, both indices stay at count: copyRange then copies
    // nothing, while pasteAt and insertBar append.
    IndexRange found { count, count };
    bool any = false;

    for (int i = 0; i < count; ++i)
    {
        const auto start = starts[(size_t) i];

        if (range.start <= start && start < end)
        {
            if (! any)
                found.first = i;

            found.last = i;
            any = true;
        }
    }

    if (any)
        found.last = std::max (found.last, found.first);

    return found;
}

Pulses Pulses::copyRange (const TimeRange& range) const
{
    const auto found = getIndexRange (range);
    Pulses copies;

    if (found.first >= (int) size())
        return copies;

    for (int i = found.first; i <= found.last && i < (int) size(); ++i)
        copies.push_back ((*this)[(size_t) i]); // an owning pointer copies its pulse through clone()

    return copies;
}

// The copies go in before the first pulse that starts in the range, in their own order; existing
// pulses move back and none is replaced.
void Pulses::pasteAt (const Pulses& copied, const TimeRange& range)
{
    if (copied.empty())
        return;

    const auto first = getIndexRange (range).first;

    for (size_t i = 0; i < copied.size(); ++i)
        insertEmpty ((size_t) first + i) = copied[i];
}

//==============================================================================
void TimedSteps::setBars (const Bars& bars)
{
    std::vector<double> durations;

    for (const auto& bar : bars)
        for (int i = 0; i < bar.num; ++i)
            durations.push_back (bar.getPulseLength());

    // Pulses that remain keep their steps and only get a new duration; surplus ones at the end are
    // dropped. Bars with num 4 and 3 give 7 pulses.
    pulses.resize ((int) durations.size());

    for (size_t i = 0; i < durations.size(); ++i)
    {
        auto& pulse = pulses[i];

        if (pulse == nullptr)
            pulse = std::make_unique<StepPulseSequencer>();

        pulse->duration.duration = durations[i];
        pulse->duration.mode = Duration::fixedMode;
    }

    broadcaster.broadcast();
}

//==============================================================================
void EventsContainer::insertLane (int index)
{
    // An index equal to the number of lanes is valid and appends.
    if ((int) lanes.size() >= maxLanes || index < 0 || index > (int) lanes.size())
        return;

    auto& lane = lanes.insertEmpty ((size_t) index);
    lane = std::make_unique<TimedSteps>();
    lane->setBars (time.bars);

    broadcaster.broadcast();
}

// The new bar goes after `index` and repeats that bar's values; -1 puts a default bar in front.
// Only the bar's layout is repeated: the lanes get new pulses, not copies of the old ones.
void EventsContainer::insertBar (int index)
{
    if (index < -1 || index >= (int) time.bars.size() || (int) time.bars.size() >= MusicalTime::maxBars)
        return;

    // Held by value, because the insertion below may move the bars in memory.
    const auto bar = index >= 0 ? time.bars[(size_t) index] : Bar {};
    time.bars.insert (time.bars.begin() + (index + 1), bar);
    time.barsChanged.broadcast();

    const TimeRange range { time.getStartOf (index + 1), bar.getLength() };

    for (auto& lane : lanes)
    {
        if (lane == nullptr)
            continue;

        auto& pulses = lane->pulses;
        // The lane does not hold the new bar's pulses yet, so this finds the pulse that now starts
        // where the bar goes. With two bars of 4 pulses and index 0, first is 4: the new pulses
        // take 4 to 7 and the old second bar moves to 8 to 11.
        const auto first = pulses.getIndexRange (range).first;
        pulses.insertNew (first, bar.num);

        for (int i = first; i < first + bar.num && i < (int) pulses.size(); ++i)
        {
            pulses[(size_t) i]->duration.duration = bar.getPulseLength();
            pulses[(size_t) i]->duration.mode = Duration::fixedMode;
        }

        lane->broadcaster.broadcast();
    }

    broadcaster.broadcast();
}

// Replaces the clipboard's content with the bar and its pulses as JSON, so later edits to the
// pattern do not reach it. An index outside the bars leaves the earlier content in place.
void EventsContainer::copyBar (int index) const
{
    if (index < 0 || index >= (int) time.bars.size())
        return;

    auto& clipboard = Singleton::get<BarClipboard>();
    auto bar = time.bars[(size_t) index];

    {
        Json::Saver saver ({}, "");
        bar.reflect (saver);
        saver.write (clipboard.bar);
    }

    clipboard.lanes.clear();
    const TimeRange range { time.getStartOf (index), bar.getLength() };

    for (const auto& lane : lanes)
    {
        // A missing lane still adds an entry, made from no pulses, so that entry i of the
        // clipboard belongs to lane i.
        auto copies = lane != nullptr ? lane->pulses.copyRange (range) : Pulses {};
        Json::Saver saver ({}, "");
        ChildContainerSerializer { "Step", copies, false, reflectNamedModifier }.reflect (saver);

        nlohmann::json value;
        saver.write (value);
        clipboard.lanes.push_back (std::move (value));
    }
}
} // namespace Kelvra::Sequencer::Modifiers
