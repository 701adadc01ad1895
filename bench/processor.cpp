#include <benchmark/benchmark.h>

#include "processor/Processor.h"
#include "sampler/ResampledBuffer.h"

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace Kelvra;
using Kelvra::Bench::Timings;
using Kelvra::Audio::Plugins::Taktiva::Processor;

// The whole processor at 48 kHz, as a host plays it: a new instance (which holds the tutorial
// state) with every output bus on and every section on (per-pad high-pass, drive, crush, filter and
// compressor, every aux send, the multi-output switch, the master compressor, crusher and
// low-pass), its blocks called in real time while the message loop runs as in a host (see
// `playInRealTime`: the tail threads' and the message thread's CPU time count too). Runs:
//   playing:  its own transport playing the tutorial;
//   idle:     stopped and silent;
//   voices24: stopped, every pad hit by the host every 100 ms (staggered, released after 50 ms),
//             so that all 24 pad voices sound. The hits' MIDI is made before the run, as a host
//             has it at hand: each measured call only copies its block's few events.
// Counters as `RealTimeResult` gives them (cpu: the share of one core, all threads), and for
// voices24 `voices`, the mean number of pad voices sounding after a measured block (counted
// outside the measured time).

namespace
{
constexpr double sampleRate = 48000.0;


/** Message thread: dispatches messages until every pad layer's sample and every impulse response
    is converted to the rate and handed to the audio thread. A conversion reaches the audio thread
    from the message thread's timer after its job ends (silence until then), and no message is
    dispatched while the blocks are measured: a kit left silent would make the run far too easy. */
void waitForKit (Processor& processor)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + 20000.0;

    auto converted = [&] {
        for (auto& pad : processor.state.kit.content.pads.pads)
        {
            for (auto& layer : pad.layers)
            {
                if (auto* threaded = dynamic_cast<Audio::Sampler::ThreadedBuffer*> (layer.holder.buffer.get()))
                {
                    if (threaded->getFinishedJobs() == 0)
                        return false;

                    // Every sample of the kit holds sound: silence is the stand-in still playing.
                    const auto published = threaded->getPublished();

                    if (threaded->hasValidReader() && (published == nullptr || published->getNumSamples() == 0
                                                       || published->getMagnitude (0, published->getNumSamples()) <= 0.0f))
                        return false;
                }
            }
        }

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

enum class Run
{
    playing,
    idle,
    voices24
};

void processBlock (benchmark::State& state, Run run)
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
    transport.playing = run == Run::playing;

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // Two seconds first: the master volume's fade-in and the first hits of every pad.
    constexpr double seconds = 5.0, warmUpSeconds = 2.0;
    const auto warmUpBlocks = (int) (warmUpSeconds / (blockSize / sampleRate));
    const auto numBlocks = Bench::blocksOfRun (sampleRate, blockSize, seconds, warmUpSeconds);

    // The host's MIDI of every block, made before the run (the host's work, not the processor's):
    // each block copies its few events into the buffer the processor is handed.
    std::vector<juce::MidiBuffer> hits (run == Run::voices24 ? (size_t) numBlocks : 0);

    if (run == Run::voices24)
    {
        auto& pads = processor->state.kit.content.pads.pads;
        const auto numPads = (int) pads.size();
        const auto period = (int) (0.1 * sampleRate);

        for (int b = 0; b < numBlocks; ++b)
        {
            auto& events = hits[(size_t) b];

            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = b * blockSize + i;

                for (int p = 0; p < numPads; ++p)
                {
                    const auto phase = (t + p * period / numPads) % period;
                    const auto note = (int) pads[(size_t) p].params->note->get();

                    if (phase == 0)
                        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (64 + (t / period + p) % 64)), i);
                    else if (phase == period / 2)
                        events.addEvent (juce::MidiMessage::noteOff (1, note), i);
                }
            }
        }
    }

    double voices = 0.0;
    int64_t blocks = 0;

    for (auto _ : state)
    {
        const auto result = Bench::playInRealTime (
            sampleRate, blockSize, seconds, warmUpSeconds, [&] (int b) {
                midi.clear();

                if (b < (int) hits.size())
                    midi.addEvents (hits[(size_t) b], 0, -1, 0);

                processor->processBlock (buffer, midi);
            },
            true,
            [&] (int b) {
                // Outside the measured time: the voices sounding after each measured block.
                if (run == Run::voices24 && b >= warmUpBlocks)
                {
                    voices += (double) std::count_if (processor->sampler.begin(), processor->sampler.end(), [] (const auto& v) { return v.isActive(); });
                    ++blocks;
                }
            });

        result.report (state);
    }

    if (run == Run::voices24)
        state.counters["voices"] = voices / (double) std::max<int64_t> (1, blocks);

    processor->releaseResources();
}

void playing (benchmark::State& state) { processBlock (state, Run::playing); }
void idle (benchmark::State& state) { processBlock (state, Run::idle); }
void voices24 (benchmark::State& state) { processBlock (state, Run::voices24); }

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

// The message thread's check of the state a host thread is answered with: a fingerprint of the
// whole state (the tutorial, every section on) compared with the one kept, as the shared timer
// runs it every half second while the editor is open. Milliseconds of the calling thread.
void keptStateCheck (benchmark::State& state)
{
    auto processor = std::make_unique<Processor>();
    processor->enableAllBuses();
    turnEverySectionOn (*processor);
    processor->keepStateCurrent();

    for (auto _ : state)
        benchmark::DoNotOptimize (processor->isKeptStateCurrent());
}
} // namespace

BENCHMARK (keptStateCheck)->Unit (benchmark::kMillisecond);
BENCHMARK (prepare)->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 32, 512, 4096 } })->Iterations (3)->Unit (benchmark::kMillisecond);

BENCHMARK (playing)->Arg (64)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (idle)->Arg (64)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (voices24)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
