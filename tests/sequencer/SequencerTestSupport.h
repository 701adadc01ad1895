#pragma once

#include "sequencer/Lanes.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace Kelvra::Testing
{
using namespace Kelvra::Sequencer;
using namespace Kelvra::Sequencer::Modifiers;

/** Appends a new default object to an owned list and returns it. */
template <typename T>
T& appendNew (OwnedVector<T>& list)
{
    list.push_back (std::make_unique<T>());
    return *list.back();
}

/** Gives the pulse `count` steps laid out evenly (step i at i / count, gate / count long); the
    steps whose index is listed in `enabled` are on. */
inline void layOutSteps (StepPulseSequencer& pulse, int count, std::initializer_list<int> enabled)
{
    pulse.steps.assign ((size_t) count, {});

    for (int i = 0; i < count; ++i)
        pulse.steps[(size_t) i].time = { (double) i / count, pulse.gate / count };

    for (auto index : enabled)
        pulse.steps[(size_t) index].enabled = true;
}

/** A lane holding one pulse of fixed length per count of every bar, each with one enabled step
    at its start. */
inline std::unique_ptr<TimedSteps> makeLane (const Bars& bars)
{
    auto lane = std::make_unique<TimedSteps>();

    for (const auto& bar : bars)
    {
        for (int i = 0; i < bar.num; ++i)
        {
            auto& pulse = appendNew (lane->pulses);
            pulse.duration.duration = 4.0 / bar.denum;
            pulse.duration.mode = Duration::fixedMode;
            layOutSteps (pulse, 1, { 0 });
        }
    }

    return lane;
}

/** A pattern of the given bars with `laneCount` lanes built from them. */
inline std::unique_ptr<LoopFitter> makePattern (const Bars& bars, int laneCount)
{
    auto pattern = std::make_unique<LoopFitter>();
    pattern->container.time.bars = bars;

    for (int i = 0; i < laneCount; ++i)
        pattern->container.lanes.push_back (makeLane (bars));

    return pattern;
}

template <typename List>
std::vector<double> startsOf (const List& list)
{
    std::vector<double> starts;

    for (const auto& entry : list)
        starts.push_back (entry.time.start);

    return starts;
}

template <typename List>
std::vector<double> lengthsOf (const List& list)
{
    std::vector<double> lengths;

    for (const auto& entry : list)
        lengths.push_back (entry.time.length);

    return lengths;
}

inline std::vector<int> channelsOf (const RenderedEvents& record)
{
    std::vector<int> channels;

    for (const auto& note : record.events)
        channels.push_back (note.event.channel);

    return channels;
}

template <typename Modifier>
RenderedEvents renderOf (const Modifier& modifier)
{
    RenderedEvents out;
    modifier.render (out);
    return out;
}
} // namespace Kelvra::Testing
