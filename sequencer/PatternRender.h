#pragma once

#include "sequencer/Lanes.h"

// How the lanes of a pattern render. A loop fitter whose lanes run in step (pulses of the same
// lengths one under the other, as the bars make them, with every enabled step inside its pulse
// and in order) is rendered pulse by pulse: the notes of the lanes' pulses at one place merged by
// start (pulses sliced alike step after step, lane by lane), then the next place's. One whose
// lanes each fill the pattern once, with their steps in order of start (as the editor keeps
// them), is read straight from its pulses: the lanes are merged by start as they are read. Either
// way each note is written once, swung, into the slot's list. Any other pattern (a lane that
// repeats, steps out of order, the note limit reached) has each lane laid out first, as a run of
// notes sorted by start and repeated until the pattern ends; the runs are then written lane after
// lane (the pattern's own render) or merged the same way. Message thread only; the working lists
// are kept from one render to the next (per thread).

namespace Kelvra::Sequencer::Modifiers
{
/** EventsContainer::render: appends the lanes of `pattern` to `out`, lane after lane. */
void appendLanes (const EventsContainer& pattern, RenderedEvents& out);

/** EventsContainer::renderLane: appends `lane`, repeated until `patternLength`, to `out`. */
void appendLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex);

/** LoopFitter::render of `fitter` into `out`, replacing what `out` held, and whether that changed
    anything of `out`. The lists keep their room, and an entry that holds what it gets already is
    left untouched. With `warp`, the start and end of every entry are what `warp` gives for them
    (renderWithSwing's swing). */
bool renderFitted (const LoopFitter& fitter, RenderedEvents& out, SwingWarper* warp);
} // namespace Kelvra::Sequencer::Modifiers
