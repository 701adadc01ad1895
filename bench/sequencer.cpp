#include <benchmark/benchmark.h>

#include "sequencer/Lanes.h"

using namespace Kelvra::Sequencer;
using namespace Kelvra::Sequencer::Modifiers;

// Re-rendering a full pattern with swing, as the message thread does after every edit: 16 lanes
// over state.range (0) bars of 4/4, every pulse sliced into four enabled steps.
static void renderFullPattern (benchmark::State& state)
{
    LoopFitter pattern;
    pattern.container.time.bars.assign ((size_t) state.range (0), Bar {});

    for (int l = 0; l < 16; ++l)
    {
        pattern.container.lanes.push_back (std::make_unique<TimedSteps>());
        auto& lane = *pattern.container.lanes.back();

        for (int p = 0; p < 4 * state.range (0); ++p)
        {
            lane.pulses.push_back (std::make_unique<StepPulseSequencer>());
            auto& pulse = *lane.pulses.back();
            pulse.duration.mode = Duration::fixedMode;
            pulse.steps.resize (4);

            for (int s = 0; s < 4; ++s)
                pulse.steps[(size_t) s] = { { s / 4.0, pulse.gate / 4.0 }, {}, true };
        }
    }

    PlaybackSlot slot;
    slot.clip.mod = std::make_unique<ModRef> (&pattern);
    slot.playing = true;

    for (auto _ : state)
    {
        renderWithSwing (slot, 0.6, 0.5);
        benchmark::DoNotOptimize (slot.rendered.events.data());
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) slot.rendered.events.size());
}
BENCHMARK (renderFullPattern)->Arg (1)->Arg (4)->Arg (16);
