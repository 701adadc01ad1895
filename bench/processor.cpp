#include <benchmark/benchmark.h>

#include "processor/Processor.h"
#include "sampler/ResampledBuffer.h"

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace Kelvra;
using Kelvra::Bench::Timings;
using Kelvra::Audio::Plugins::Taktiva::Processor;

// The whole processor block at 48 kHz, as a host calls it: a new instance (which holds the
// tutorial state) with every output bus on, every section on (per-pad high-pass, drive, crush,
// filter and compressor, every aux send, the multi-output switch, the master compressor, crusher
// and low-pass), its own transport playing the tutorial, or stopped for the idle runs.
// Counter:
//   realtime: processing time / audio time (the fraction of one core the block needs).

namespace
{
constexpr double sampleRate = 48000.0;


/** Message thread: dispatches messages until every pad layer's sample and every impulse response
    is converted to the rate. */
void waitForKit (Processor& processor)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + 20000.0;

    auto converted = [&] {
        for (auto& pad : processor.state.kit.content.pads.pads)
            for (auto& layer : pad.layers)
                if (auto* threaded = dynamic_cast<Audio::Sampler::ThreadedBuffer*> (layer.holder.buffer.get()))
                    if (threaded->getFinishedJobs() == 0)
                        return false;

        return true;
    };

    while (! (converted() && processor.sampler.areImpulseResponsesReady()) && juce::Time::getMillisecondCounterHiRes() < until)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (1);
    }
}

void turnEverySectionOn (Processor& processor)
{
    auto& kit = processor.state.kit.content;
    kit.liveEnable->sampler = true;
    kit.liveEnable->aux = true;
    kit.liveEnable->master = true;
    *kit.params.multiOut = true;
    *kit.params.masterComp = 0.5f;
    *kit.params.masterCrush = 0.3f;
    *kit.params.filter.enable = true;
    *kit.params.filter.cutoff = 3000.0f;

    for (auto& pad : kit.pads.pads)
    {
        auto& params = *pad.params;
        *params.hipassEnable = true;
        *params.driveEnable = true;
        *params.crushEnable = true;
        *params.filter.enable = true;
        *params.compressor = 0.4f;

        for (auto& send : params.aux.sends)
            **send = 0.3f;
    }

    kit.setPlaybackConfig();
}

void processBlock (benchmark::State& state, bool playing)
{
    const auto blockSize = (int) state.range (0);
    auto processor = std::make_unique<Processor>();
    processor->enableAllBuses();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    turnEverySectionOn (*processor);
    waitForKit (*processor);

    auto& transport = processor->state.sequencer.transport;
    transport.useOwnTransport = true;
    transport.playing = playing;

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto block = [&] {
        midi.clear();
        processor->processBlock (buffer, midi);
    };

    // Two seconds first: the master volume's fade-in and the first hits of every pad.
    for (int i = 0; i < (int) (2.0 * sampleRate) / blockSize; ++i)
        block();

    auto seconds = 0.0;
    int64_t processed = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ++processed;
    }

    state.counters["realtime"] = seconds / ((double) juce::jmax<int64_t> (1, processed) * blockSize / sampleRate);
    processor->releaseResources();
}

void playing (benchmark::State& state) { processBlock (state, true); }
void idle (benchmark::State& state) { processBlock (state, false); }

// Preparing, as a host may do on its audio thread: a new instance prepared at a rate it has not
// converted its responses to ("first"), then prepared again at that rate with another block size
// ("again"). Counters, the slowest of the runs, in milliseconds of the calling thread:
//   first_ms, again_ms:         wall-clock time;
//   first_cpu_ms, again_cpu_ms: CPU time.
void prepare (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    Timings first, again;

    for (auto _ : state)
    {
        auto processor = std::make_unique<Processor>();
        processor->enableAllBuses();
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        first.add ([&] { processor->prepareToPlay (rate, blockSize); });
        waitForKit (*processor);

        const auto otherBlockSize = blockSize == 512 ? 128 : 512;
        processor->setRateAndBufferSizeDetails (rate, otherBlockSize);
        again.add ([&] { processor->prepareToPlay (rate, otherBlockSize); });
        waitForKit (*processor);
        processor->releaseResources();
    }

    first.report (state, "first");
    again.report (state, "again");
}
} // namespace

BENCHMARK (prepare)->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 32, 512, 4096 } })->Iterations (3)->Unit (benchmark::kMillisecond);

BENCHMARK (playing)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (idle)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
