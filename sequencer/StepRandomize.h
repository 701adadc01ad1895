#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "plugin/Connector.h"
#include "sequencer/Lanes.h"

#include <cstdint>

namespace Kelvra::Sequencer::Modifiers
{
/** What the randomize brush randomizes in a pulse and within which limits: the step count, which
    steps are on, which drum each step plays and how loud. The randomizer preset saves these
    settings and the randomizer module edits them; its broadcaster tells the module's views of a
    change. Message thread only. */
struct StepRandomize : Events::HasBroadcaster
{
    /** Velocity limits, 0 to 1. */
    struct Range
    {
        float start = 0.0f;
        float end = 1.0f;
    };

    /** Message thread: randomizes the pulse with these settings and notifies the pulse. Every
        call draws from a new randomly seeded generator. The step count is drawn from the counts
        of possibleSlices that a pulse can take (1 to 42); without one it stays. */
    void randomize (StepPulseSequencer& pulse);

    /** Message thread: a connector owning a new percent parameter over `spacing` (shown from
        -100% to 100%, 0% for the neutral 0.5), which the randomizer module's spacing control
        binds to. */
    static Parameters::Connector createContinuityParam (StepRandomize& settings);

    /** The probability that a step is switched on. */
    float triggerChance = 0.5f;
    /** Switch steps on and off at random. */
    bool noteOnOff = true;
    /** Leave steps that are on untouched. */
    bool onlyFillEmpty = false;
    /** Give the pulse a step count drawn from possibleSlices. */
    bool slice = true;
    Vector<int32_t> possibleSlices { 2, 4, 8 };
    /** Give each step a drum drawn from possibleNotes. */
    bool noteNumbers = true;
    /** Pads 0 to 15; pad p plays note p + 36. */
    Vector<int32_t> possibleNotes;
    /** Give each step a velocity drawn from velocityRange. */
    bool velocity = true;
    Range velocityRange;
    /** How a step after a step switched on is treated: 0 always on, 1 never on, 0.5 neutral. */
    float spacing = 0.5f;
    /** The page of slice counts the randomizer module shows. */
    int32_t currentPage = 0;
    /** Not saved: whether the last step switched was switched on. It carries over to the next
        step, pulse and call, so randomizing a lane keeps its spacing across pulses. */
    bool lastStepOn = false;

    /** The number of pads a note can be drawn from. */
    static constexpr int32_t numPads = 16;
};
} // namespace Kelvra::Sequencer::Modifiers
