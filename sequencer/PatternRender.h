#pragma once

#include "sequencer/Lanes.h"

// How the lanes of a pattern render. Each lane is laid out once, as a run of small records (a time
// and the step or play-head record it comes from) sorted by start and repeated until the pattern
// ends. The runs are then written out lane after lane (the pattern's own render), or merged by start
// straight into the final lists of a loop fitter, with the swing applied as each entry is written:
// one pass over the pulses and one over the notes, whatever the number of lanes. Message thread
// only; the working lists are kept from one render to the next (one set per thread).

namespace Kelvra::Sequencer::Modifiers
{
/** EventsContainer::render: appends the lanes of `pattern` to `out`, lane after lane. */
void appendLanes (const EventsContainer& pattern, RenderedEvents& out);

/** EventsContainer::renderLane: appends `lane`, repeated until `patternLength`, to `out`. */
void appendLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex);

/** LoopFitter::render of `fitter` into `out`, replacing what `out` held. The lists keep their room,
    and a mark that already points at the record it gets is left as it is. With `warp`, the start and
    end of every entry are what `warp` gives for them (renderWithSwing's swing). */
void renderFitted (const LoopFitter& fitter, RenderedEvents& out, SwingWarper* warp);
} // namespace Kelvra::Sequencer::Modifiers
