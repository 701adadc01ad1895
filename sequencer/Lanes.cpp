#include "sequencer/Lanes.h"

#include "sequencer/PatternRender.h"
#include "sequencer/StartOrder.h"

#include <algorithm>
#include <atomic>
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

void StepPulseSequencer::renderAt (RenderedEvents& out, double offset, int32_t channel) const
{
    const auto length = duration.getLength();

    for (const auto& step : steps)
    {
        if (! step.enabled)
            continue;

        auto& note = out.events.emplace_back (step);
        note.time = { step.time.start * length + offset, step.time.length * length };

        if (channel != keepChannel)
            note.event.channel = channel;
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
namespace
{
    /** Appends every pulse's notes and marks one after another from 0; returns where the last
        pulse ends. */
    double appendPulses (const Pulses& pulses, RenderedEvents& out, int32_t channel)
    {
        double offset = 0.0;

        // Each pulse's notes go straight to their place: no list per pulse. The pulses lie apart
        // in memory, and what a render reads of one spans cache lines of its own: the members of
        // the pulses well ahead are fetched while this one is rendered, and the steps and marks
        // they point to a few pulses ahead.
        const auto count = pulses.size();

        for (size_t i = 0; i < count; ++i)
        {
            if (i + 16 < count && pulses[i + 16] != nullptr)
            {
                const auto* ahead = reinterpret_cast<const char*> (pulses[i + 16].get());

                for (size_t line = 0; line < sizeof (StepPulseSequencer); line += 64)
                    __builtin_prefetch (ahead + line);
            }

            if (i + 6 < count && pulses[i + 6] != nullptr)
            {
                __builtin_prefetch (pulses[i + 6]->steps.data());
                __builtin_prefetch (pulses[i + 6]->playHead.get());
            }

            const auto& pulse = pulses[i];

            if (pulse == nullptr)
                continue;

            pulse->renderAt (out, offset, channel);
            offset += pulse->duration.getLength();
        }

        return offset;
    }
} // namespace

void TimedSteps::render (RenderedEvents& out) const
{
    if (! mute)
    {
        const auto offset = appendPulses (pulses, out, StepPulseSequencer::keepChannel);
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
    appendLanes (*this, out);
}

void EventsContainer::renderLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex)
{
    appendLane (out, lane, patternLength, laneIndex);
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
std::uint32_t PatternIdentity::next() noexcept
{
    static std::atomic<std::uint32_t> counter { 0 };
    auto value = ++counter;

    // After four billion patterns the count wraps; 0 stays "no pattern".
    while (value == 0)
        value = ++counter;

    return value;
}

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
    if (out.events.empty() && out.playHeads.empty() && out.cueMarks.empty())
    {
        renderFitted (*this, out, nullptr);
        return;
    }

    // Onto what a record holds already: the lanes go after it, merged by start among themselves
    // (equal starts in lane order), then the whole record is put in order with the fitter's mark.
    const auto events = out.events.size(), marks = out.playHeads.size();
    container.render (out);
    std::stable_sort (out.events.begin() + (std::ptrdiff_t) std::min (events, out.events.size()), out.events.end(), startsBefore<TimedEvent<NoteEvent>>);
    std::stable_sort (out.playHeads.begin() + (std::ptrdiff_t) marks, out.playHeads.end(), startsBefore<PlayHeadMark>);
    out.playHeads.push_back ({ { 0.0, container.time.getLength() }, playHead, true });
    out.sortByStart();
}
} // namespace Kelvra::Sequencer::Modifiers
