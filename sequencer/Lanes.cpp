#include "sequencer/Lanes.h"

#include <algorithm>
#include <limits>

namespace Kelvra::Sequencer::Modifiers
{
StepPulseSequencer::StepPulseSequencer()
{
    TimedEvent<NoteEvent> step;
    step.time = { 0.0, gate };
    steps.push_back (step);
    makePlayHead (playHead);
}

StepPulseSequencer::StepPulseSequencer (const StepPulseSequencer& other)
    : Base (other),
      duration (other.duration),
      gate (other.gate),
      grid (other.grid),
      steps (other.steps)
{
    makePlayHead (playHead);
}

void StepPulseSequencer::render (RenderedEvents& out) const
{
    out.range = { 0.0, duration.getLength() };
    renderAt (out, 0.0);
}

void StepPulseSequencer::renderAt (RenderedEvents& out, double offset) const
{
    const auto length = duration.getLength();

    for (const auto& step : steps)
    {
        if (! step.enabled)
            continue;

        auto& note = out.events.emplace_back (step);
        note.time = { step.time.start * length + offset, step.time.length * length };
    }

    if (! steps.empty())
        out.playHeads.push_back ({ { offset, length }, playHead, true });
}

void StepPulseSequencer::reflect (Reflector& r)
{
    duration.reflectIn (r);
    r.value ("length", gate);
    r.addChild ("Steps", ChildContainerSerializer { "Step", steps }.atMost (maxSteps));
    r.value ("grid", grid);

    if (r.isLoading())
    {
        // A step's time is a fraction of its pulse.
        gate = std::clamp (gate, 0.0, 1.0);

        for (auto& step : steps)
            step.time = { std::min (step.time.start, 1.0), std::min (step.time.length, 1.0) };
    }

    if (r.isLoading())
        broadcaster.broadcast();
}

//==============================================================================
void Pulses::resize (int n)
{
    n = std::max (0, n);

    if ((int) size() > n)
        OwnedVector::erase (begin() + n, end());

    while ((int) size() < n)
        push_back (std::make_unique<StepPulseSequencer>());
}

void Pulses::erase (int a, int b)
{
    if (empty() || a == b || a < 0 || b < a || b > (int) size())
        return;

    OwnedVector::erase (begin() + a, begin() + b);
}

void Pulses::insertNew (int index, int n)
{
    if (index < 0 || index > (int) size())
        return;

    for (int i = 0; i < n; ++i)
        insertEmpty ((size_t) index) = std::make_unique<StepPulseSequencer>();
}

std::vector<double> Pulses::getStarts() const
{
    std::vector<double> starts;
    starts.reserve (size());
    double start = 0.0;

    for (const auto& pulse : *this)
    {
        starts.push_back (start);

        if (pulse != nullptr)
            start += pulse->duration.getLength();
    }

    return starts;
}

//==============================================================================
void TimedSteps::render (RenderedEvents& out) const
{
    if (! mute)
    {
        double offset = 0.0;

        // Each pulse's notes go straight to their place: no list per pulse. The pulses lie apart
        // in memory: the ones a few places ahead are fetched while this one is rendered.
        const auto count = pulses.size();

        for (size_t i = 0; i < count; ++i)
        {
            if (i + 8 < count)
                __builtin_prefetch (pulses[i + 8].get());

            if (i + 4 < count && pulses[i + 4] != nullptr)
            {
                __builtin_prefetch (pulses[i + 4]->steps.data());
                __builtin_prefetch (pulses[i + 4]->playHead.get());
            }

            const auto& pulse = pulses[i];

            if (pulse == nullptr)
                continue;

            pulse->renderAt (out, offset);
            offset += pulse->duration.getLength();
        }

        out.sortByStart();
        out.range = { 0.0, offset };

        for (auto& note : out.events)
            note.event.channel = channel;
    }

    if (out.range.length == 0.0)
        out.range = { 0.0, duration.getLength() };
}

void TimedSteps::reflect (Reflector& r)
{
    r.addChild ("Sequences", ChildContainerSerializer { "Step", pulses, false, reflectNamedModifier }.atMost (maxPulses));
    duration.reflectIn (r);
    r.value ("mute", mute);
    r.value ("solo", solo);

    if (r.isLoading())
        broadcaster.broadcast();
}

//==============================================================================
EventsContainer::EventsContainer()
{
    bindBarChange();
}

EventsContainer::EventsContainer (const EventsContainer& other)
    : Cloneable (other),
      maxLanes (other.maxLanes),
      lanes (other.lanes),
      time (other.time)
{
    bindBarChange();
}

EventsContainer& EventsContainer::operator= (const EventsContainer& other)
{
    if (this != &other)
    {
        Base::operator= (other);
        maxLanes = other.maxLanes;
        lanes = other.lanes;
        time = other.time;
        bindBarChange();
    }

    return *this;
}

void EventsContainer::bindBarChange()
{
    time.onBarChange = [this] (int barIndex, const Bar& oldBar, const Bar& newBar)
    { onBarChanged (barIndex, oldBar, newBar); };
}

void EventsContainer::reflect (Reflector& r)
{
    r.addChild ("Sequences", ChildContainerSerializer { "Sequence", lanes, false, reflectNamedModifier }.atMost (maxLanes));
    r.addChild ("LoopTime", time);

    if (r.isLoading())
        broadcaster.broadcast();
}

void EventsContainer::render (RenderedEvents& out) const
{
    Runs runs;
    render (out, runs);
}

void EventsContainer::render (RenderedEvents& out, Runs& runs) const
{
    const auto length = time.getLength();

    std::vector<int> soloed;

    for (int i = 0; i < (int) lanes.size(); ++i)
        if (lanes[(size_t) i] != nullptr && lanes[(size_t) i]->solo)
            soloed.push_back (i);

    const auto render = [&] (int index) {
        runs.events.push_back (out.events.size());
        runs.playHeads.push_back (out.playHeads.size());
        runs.cueMarks.push_back (out.cueMarks.size());
        renderLane (out, *lanes[(size_t) index], length, index);
    };

    if (! soloed.empty())
    {
        for (auto index : soloed)
            render (index);
    }
    else
    {
        for (int i = 0; i < (int) lanes.size(); ++i)
            if (lanes[(size_t) i] != nullptr)
                render (i);
    }

    out.range = { 0.0, length };
}

void EventsContainer::renderLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex)
{
    // The lane's own render, kept between calls so that rendering allocates only when a lane
    // grows (message thread only).
    static thread_local RenderedEvents once;
    once.events.clear();
    once.playHeads.clear();
    once.cueMarks.clear();
    once.range = {};
    lane.render (once);
    const auto laneLength = once.range.length;
    const auto end = std::max (patternLength, 0.0);

    // The lane repeats from 0 until its repetitions reach the pattern's end; what starts inside
    // the pattern is kept. A lane whose length does not move the offset forward (0, negative or
    // not a number) is played once.
    // Where the repetitions start.
    static thread_local std::vector<double> offsets;
    offsets.clear();

    // A pattern renders at most maxRenderedNotes notes: no repetition starts once the lane's
    // notes so far fill the room left.
    const auto room = out.events.size() < maxRenderedNotes ? maxRenderedNotes - out.events.size() : 0;

    for (double offset = 0.0; offset < patternLength && (int) offsets.size() < maxLaneRepetitions
                              && offsets.size() * once.events.size() < room;)
    {
        offsets.push_back (offset);
        const auto next = offset + laneLength;

        if (! (next > offset))
            break;

        offset = next;
    }

    // The last repetition takes the scratch list's entries rather than copies (the marks then
    // change no reference counts).
    const auto appendShifted = [end] (auto& destination, auto& source, size_t limit, auto&& adjust) {
        for (size_t r = 0; r < offsets.size(); ++r)
        {
            const auto offset = offsets[r];
            const auto last = r + 1 == offsets.size();

            for (auto& entry : source)
            {
                const auto start = entry.time.start + offset;

                if (start >= 0.0 && start < end && destination.size() < limit)
                {
                    auto& added = last ? destination.emplace_back (std::move (entry)) : destination.emplace_back (entry);
                    added.time.start = start;
                    adjust (added);
                }
            }
        }
    };

    const auto noteChannel = [laneIndex] (TimedEvent<NoteEvent>& note) {
        if (laneIndex > 0)
            note.event.channel = laneIndex;
    };
    const auto asItIs = [] (auto&) {};

    // Notes first, then the marks, as they are listed.
    constexpr auto unlimited = std::numeric_limits<size_t>::max();
    appendShifted (out.events, once.events, maxRenderedNotes, noteChannel);
    appendShifted (out.playHeads, once.playHeads, unlimited, asItIs);
    appendShifted (out.cueMarks, once.cueMarks, unlimited, asItIs);

    // The marks' records are not kept alive by the scratch list.
    once.playHeads.clear();
    once.cueMarks.clear();
}

void EventsContainer::onBarChanged (int barIndex, const Bar& oldBar, const Bar& newBar)
{
    // Bars come from the signature parameters, which only offer valid ones; anything else would
    // make negative counts or endless pulses.
    if (! oldBar.isValid() || ! newBar.isValid())
        return;

    const auto barStart = time.getStartOf (barIndex);
    const auto barEnd = barStart + oldBar.getLength();

    for (auto& lane : lanes)
    {
        if (lane == nullptr)
            continue;

        auto& pulses = lane->pulses;
        const auto starts = pulses.getStarts();
        const auto count = (int) pulses.size();
        int first = count;
        int last = count;

        for (int i = 0; i < count; ++i)
        {
            if (starts[(size_t) i] >= barStart && starts[(size_t) i] < barEnd)
            {
                if (first == count)
                    first = i;

                last = i;
            }
        }

        if (newBar.num < oldBar.num)
        {
            pulses.erase (first + newBar.num, first + oldBar.num);
        }
        else if (newBar.num > oldBar.num)
        {
            // With no pulse inside the bar, `last` is the pulse count: the new pulses go to the
            // end of the lane, where the padding below would put them as well.
            pulses.insertNew (std::min (last + 1, (int) pulses.size()), newBar.num - oldBar.num);
        }

        if ((int) pulses.size() < first + newBar.num)
            pulses.resize (first + newBar.num);

        for (int i = first; i < first + newBar.num; ++i)
        {
            auto& pulse = pulses[(size_t) i];

            if (pulse == nullptr)
                pulse = std::make_unique<StepPulseSequencer>();

            pulse->duration.duration = newBar.getPulseLength();
            pulse->duration.mode = Duration::fixedMode;
        }

        lane->broadcaster.broadcast();
    }
}

//==============================================================================
LoopFitter::LoopFitter()
{
    makePlayHead (playHead);
}

void LoopFitter::reflect (Reflector& r)
{
    if (auto* child = r.getChild ("Events"))
        container.reflectNamed (*child);
}

LoopFitter& LoopFitter::createInto (OwningPointer<LoopFitter>& entry)
{
    entry = std::make_unique<LoopFitter>();
    return *entry;
}

void LoopFitter::render (RenderedEvents& out) const
{
    // Each lane's render is sorted by start: merging the lanes costs far less than sorting
    // everything, and leaves only the fitter's own mark to put in its place.
    EventsContainer::Runs runs;
    container.render (out, runs);
    mergeRunsByStart (out.events, runs.events);
    mergeRunsByStart (out.playHeads, runs.playHeads);
    mergeRunsByStart (out.cueMarks, runs.cueMarks);

    const auto length = container.time.getLength();
    out.playHeads.push_back ({ { 0.0, length }, playHead, true });
    out.sortByStart();
}
} // namespace Kelvra::Sequencer::Modifiers
