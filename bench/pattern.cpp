#include <benchmark/benchmark.h>

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"
#include "gui/kit/AssetScheme.h"
#include "gui/pattern/PatternModule.h"
#include "gui/pattern/SeqDisplay.h"
#include "processor/State.h"

#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace Kelvra;
using Kelvra::GUI::Plugins::Taktiva::PatternModule;

// The pattern module on the largest pattern a user commonly programs: 16 lanes of 16 bars of 4/4,
// 8 steps a pulse (8192 step views), in a host with the shipped schemes at the design size.
//   patternModuleBuild:   a rebuild of the module with its layout, as the editor makes one after
//                         every change of the pattern list, the old module deleted with it; the
//                         slowest of five (goal: within one 60 Hz frame, 16 ms);
//   patternModuleIdle:    the message thread's CPU share that the open module adds while nothing
//                         plays (goal: under 2 % of one core), the median of three pairs of runs
//                         without and with the module (single runs scatter on a busy machine);
//   patternModulePlaying: the same while the play head runs through every lane, each pulse's
//                         record written at every tick as the audio thread writes it (painting is
//                         not counted: the host is not on screen);
//   patternModulePaste:   the same, idle, with the paste brush in force (every tick the grid looks
//                         where the pointer is, for the preview of a paste);
//   patternModuleStroke:  one event of a note-brush stroke across a row (the step under the
//                         pointer found and switched on) together with the repaint it causes (the
//                         row painted over the changed pulse's cell), slowest over strokes through
//                         all 64 pulses (goal: within one 60 Hz frame, 16 ms).

namespace
{
struct Host : juce::Component, GUI::AssetScheme::Holder
{
    Host()
    {
        GUI::AssetScheme::loadFiles (scheme);
        setSize (1920, 1080);
    }
};

void makeLargePattern (Audio::Plugins::Taktiva::State& state)
{
    auto& pattern = state.sequencer.patterns.patterns[0]->container;

    while (pattern.lanes.size() < 16)
        pattern.insertLane ((int) pattern.lanes.size());

    while (pattern.time.bars.size() < 16)
        pattern.insertBar ((int) pattern.time.bars.size() - 1);

    for (auto& lane : pattern.lanes)
        for (auto& pulse : lane->pulses)
            pulse->setNumSteps (8);
}

std::unique_ptr<PatternModule> show (Host& host, Audio::Plugins::Taktiva::State& state)
{
    auto module = std::make_unique<PatternModule> (state);
    host.addAndMakeVisible (*module);
    GUI::Utils::placeByFractions (*module, host.getScheme().getDimension ("SequencerArea"));
    return module;
}

void dispatchFor (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    }
}

void patternModuleBuild (benchmark::State& state)
{
    Audio::Plugins::Taktiva::State product;
    makeLargePattern (product);
    Host host;
    // The editor's first build (which also reads the art) is not a rebuild.
    auto module = show (host, product);
    Bench::Timings timings;

    for (auto _ : state)
    {
        // The old module goes as the editor lets it go: with the new one's build.
        timings.add ([&] {
            module.reset();
            module = show (host, product);
        });
        benchmark::DoNotOptimize (module.get());
    }

    timings.report (state, "build");
    state.counters["steps"] = 16.0 * 64.0 * 8.0;
}

/** The message thread's CPU share (in percent) over `seconds` of dispatching. */
double messageThreadShare (double seconds)
{
    const auto cpuStart = Bench::threadCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    dispatchFor (seconds);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return 100.0 * (Bench::threadCpuSeconds() - cpuStart) / wall;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void messageThread (benchmark::State& state, bool playing, Sequencer::UIState::Brush brush = Sequencer::UIState::Brush::note)
{
    Audio::Plugins::Taktiva::State product;
    makeLargePattern (product);
    product.uiState.currentBrush = (int32_t) brush;
    Host host;
    auto& pattern = product.sequencer.patterns.patterns[0]->container;

    // Every tick moves the play head on by a tenth of a pulse, as playing at 150 bpm does.
    double position = 0.0;
    Events::Listener playHead (Singleton::get<Events::SharedTimer>(), CallbackFunc { [&] {
                                   if (! playing)
                                       return;

                                   position += 0.1;
                                   const auto pulses = (double) pattern.lanes[0]->pulses.size();
                                   const auto current = (int) std::fmod (position, pulses);

                                   for (auto& lane : pattern.lanes)
                                       for (int i = 0; i < (int) lane->pulses.size(); ++i)
                                       {
                                           auto& record = *lane->pulses[(size_t) i]->playHead;
                                           record.state = i == current ? 0 : 1;
                                           record.position = i == current ? std::fmod (position, 1.0) : 0.0;
                                       }
                               } },
                               false);

    for (auto _ : state)
    {
        // Each time the same run without the module first: what the loop, the timer and the
        // state cost anyway is not the module's. A machine shared with other work makes single
        // runs scatter: the median of three pairs.
        std::vector<double> without, added;

        for (int pair = 0; pair < 3; ++pair)
        {
            dispatchFor (0.2);
            const auto alone = messageThreadShare (2.0);
            auto module = show (host, product);
            dispatchFor (0.2);
            const auto with = messageThreadShare (2.0);
            without.push_back (alone);
            added.push_back (with - alone);
        }

        state.counters["cpu_percent_without"] = median (without);
        state.counters["cpu_percent_module"] = median (added);
    }
}

void patternModuleIdle (benchmark::State& state) { messageThread (state, false); }
void patternModulePlaying (benchmark::State& state) { messageThread (state, true); }
void patternModulePaste (benchmark::State& state) { messageThread (state, false, Sequencer::UIState::Brush::paste); }

/** A press event (`dragging`: a drag of a press at `from`) at `to` on the component. */
juce::MouseEvent strokeEvent (juce::Component& c, juce::Point<float> from, juce::Point<float> to, bool dragging)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), to,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, from, now, 1, dragging);
}

void patternModuleStroke (benchmark::State& state)
{
    Audio::Plugins::Taktiva::State product;
    makeLargePattern (product);
    Host host;
    auto module = show (host, product);
    auto& row = module->grid.content.display.getRow (0);
    Bench::Timings timings;

    for (auto _ : state)
    {
        // Through the middle of every disc, left to right: the stroke switches on a step in each.
        const auto y = (float) row.getHeight() * 0.5f;
        const auto w = (float) row.getWidth();
        const juce::Point<float> from { 1.0f, y };
        row.mouseDown (strokeEvent (row, from, from, false));

        for (int i = 0; i < 64; ++i)
        {
            const juce::Point<float> to { w * ((float) i + 0.3f) / 64.0f, y };
            const auto cell = row.getLocalArea (row.holders[(size_t) i].get(), row.holders[(size_t) i]->getLocalBounds());
            timings.add ([&] {
                row.mouseDrag (strokeEvent (row, from, to, true));
                auto image = row.createComponentSnapshot (cell, true, 1.0f);
                benchmark::DoNotOptimize (image);
            });
        }

        row.mouseUp (strokeEvent (row, from, { w, y }, true));
    }

    timings.report (state, "stroke");
}
} // namespace

BENCHMARK (patternModuleBuild)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (patternModuleIdle)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (patternModulePlaying)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (patternModulePaste)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (patternModuleStroke)->Iterations (3)->Unit (benchmark::kMillisecond);
