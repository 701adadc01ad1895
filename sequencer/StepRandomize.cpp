/*
 * Redraws a pulse sequencer's step count and its steps' on/off state, note and velocity at random,
 * each behind its own switch. Steps are walked in order because the chance of one coming on can
 * depend on the one decided before it. A separate factory wraps the setting that steers this
 * dependence as a parameter.
 */
#include "sequencer/StepRandomize.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace Kelvra::Sequencer::Modifiers
{
void StepRandomize::randomize (StepPulseSequencer& pulse)
{
    juce::Random random;

    if (slice)
    {
        // Only counts a pulse can take are drawn from; a list of none leaves the count alone.
        std::vector<int32_t> counts;

        for (auto count : possibleSlices)
            if (count >= 1 && count <= StepPulseSequencer::maxSteps)
                counts.push_back (count);

        if (! counts.empty())
            pulse.setNumSteps (counts[(size_t) random.nextInt ((int) counts.size())]);
    }

    for (auto& step : pulse.steps)
    {
        if (onlyFillEmpty && step.enabled)
            continue;

        if (noteOnOff)
        {
            const auto u = random.nextFloat();
            auto p = triggerChance;

            if (lastStepOn)
            {
                // A spacing of 0.5 leaves the chance alone, less pulls it towards 1, more towards
                // 0. From a chance of 0.5, spacing 0.25 gives 0.75 and spacing 0.75 gives 0.25.
                const auto c = 1.0f - spacing;

                if (c > 0.5f)
                    p = p + (1.0f - p) * (2.0f * c - 1.0f);
                else if (c < 0.5f)
                    p = p * 2.0f * c;
            }

            // nextFloat stays below 1, so a chance of 1 always switches the step on and 0 never
            // does.
            step.enabled = u < p;
            lastStepOn = step.enabled;
        }

        if (noteNumbers && ! possibleNotes.empty())
        {
            // A pad outside the kit (only a hand-edited preset holds one) keeps the step's note.
            const auto pad = possibleNotes[(size_t) random.nextInt ((int) possibleNotes.size())];

            if (pad >= 0 && pad < numPads)
                step.event.noteNum = pad + 36;
        }

        if (velocity)
            step.event.velocity = velocityRange.start + (velocityRange.end - velocityRange.start) * random.nextFloat();
    }

    pulse.broadcaster.broadcast();
}

Parameters::Connector StepRandomize::createContinuityParam (StepRandomize& settings)
{
    return Parameters::Connector (new Parameters::PercentParam (settings.spacing, { -100.0f, 100.0f, 1.0f, 1.0f }, 0.5f));
}
} // namespace Kelvra::Sequencer::Modifiers
