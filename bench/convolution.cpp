#include <benchmark/benchmark.h>

#include "sampler/convolution/StereoConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

using namespace Kelvra::Audio;

// Our convolver against JUCE's on the plate reverb's stereo impulse response ("PlateIRLong.wav",
// embedded), at 48 kHz, with the
// blocks arriving in real time as a device would deliver them (the tail threads get the time a
// device leaves them), called from a real-time thread as a device's callback is (a normal thread
// when the system refuses one). Counters, as fractions:
//   mean:      time spent in the block call / audio time (the audio thread's load);
//   worst:     the slowest block call / one block's time budget;
//   p99_9:     the 99.9th percentile block call / one block's time budget;
//   cpu_total: CPU time of the whole process, tail threads included / audio time;
//   blocks, over_25pct: blocks measured, and how many took more than 25 % of their budget;
//   tail_jobs, jobs_run_by_caller: tail jobs done, and those the audio thread ran itself because
//              the tail thread had not started them by the time they were due;
//   jobs_recomputed: tail jobs still running on their thread when due, which the audio thread
//              computed again itself.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double secondsMeasured = 5.0;
constexpr double secondsWarmUp = 0.25;

const char* const plateName = "PlateIRLong.wav";

// The plate reverb's embedded response, as the processor loads it.
Filters::StereoConvolver::ResourceData getPlate()
{
    return Filters::StereoConvolver::findBinaryData (plateName);
}

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

// Runs a function on a thread of real-time priority, like an audio device's callback thread.
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (std::function<void()> f) : juce::Thread ("Audio"), function (std::move (f)) {}

    void runToEnd()
    {
        if (! startRealtimeThread (juce::Thread::RealtimeOptions { 8 }))
            startThread (juce::Thread::Priority::highest);

        waitForThreadToExit (-1);
    }

private:
    void run() override { function(); }
    std::function<void()> function;
};

// Feeds stereo noise block by block in real time to `process` and reports the counters.
template <typename Process>
void runRealTime (benchmark::State& state, int blockSize, Process&& process)
{
    using Clock = std::chrono::steady_clock;

    if (getPlate().data == nullptr)
    {
        state.SkipWithError ("the plate's impulse response is not embedded");
        return;
    }

    juce::AudioBuffer<float> noise (2, (int) sampleRate);
    juce::Random random (99);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

    juce::AudioBuffer<float> block (2, blockSize);
    const auto blockSeconds = blockSize / sampleRate;
    const auto warmUpBlocks = (int) (secondsWarmUp / blockSeconds);
    const auto measuredBlocks = (int) (secondsMeasured / blockSeconds);

    std::vector<double> durations;
    durations.reserve ((size_t) measuredBlocks);
    double cpuStart = 0.0;
    int position = 0;

    for (auto _ : state)
    {
        AudioThread audio ([&] {
            auto deadline = Clock::now();

            for (int b = 0; b < warmUpBlocks + measuredBlocks; ++b)
            {
                if (b == warmUpBlocks)
                    cpuStart = processCpuSeconds();

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, noise, c, position, blockSize);
                position = (position + blockSize) % (noise.getNumSamples() - blockSize);

                const auto start = Clock::now();
                process (block);
                const auto end = Clock::now();
                benchmark::DoNotOptimize (block.getReadPointer (0));

                if (b >= warmUpBlocks)
                    durations.push_back (std::chrono::duration<double> (end - start).count());

                deadline += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSeconds));
                std::this_thread::sleep_until (deadline);
            }
        });
        audio.runToEnd();
    }

    const auto cpuSeconds = processCpuSeconds() - cpuStart;
    const auto audioSeconds = measuredBlocks * blockSeconds;
    double total = 0.0;
    for (auto d : durations)
        total += d;

    std::sort (durations.begin(), durations.end());
    const auto overQuarter = durations.end() - std::upper_bound (durations.begin(), durations.end(), 0.25 * blockSeconds);
    state.counters["mean"] = total / audioSeconds;
    state.counters["worst"] = durations.back() / blockSeconds;
    state.counters["p99_9"] = durations[(size_t) (0.999 * (double) (durations.size() - 1))] / blockSeconds;
    state.counters["cpu_total"] = cpuSeconds / audioSeconds;
    state.counters["blocks"] = (double) durations.size();
    state.counters["over_25pct"] = (double) overQuarter;
}

void ours (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    Filters::StereoConvolver convolver;
    convolver.loadFromResource (plateName);
    convolver.setNonRealtime (true); // built at once
    convolver.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    convolver.setNonRealtime (false);

    runRealTime (state, blockSize, [&] (juce::AudioBuffer<float>& block) { convolver.process (block); });

    const auto* left = dynamic_cast<const Filters::Convolver*> (convolver.getLeft());
    const auto* right = dynamic_cast<const Filters::Convolver*> (convolver.getRight());
    if (left != nullptr && right != nullptr)
    {
        state.counters["tail_jobs"] = left->getNumJobsDone() + right->getNumJobsDone();
        state.counters["jobs_run_by_caller"] = left->getNumJobsDoneByCaller() + right->getNumJobsDoneByCaller();
        state.counters["jobs_recomputed"] = left->getNumJobsRecomputed() + right->getNumJobsRecomputed();
    }
}

// The same engine with the tail block at the next power of two of one second, where nothing
// runs on the tail threads: the cost the tail-block choice avoids.
void oursOneSecondTail (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    Filters::StereoConvolver resampled;
    resampled.loadFromResource (plateName);
    resampled.setNonRealtime (true);
    resampled.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    const auto& ir = resampled.getIR();

    Filters::Convolver left, right;
    left.init ((size_t) blockSize, (size_t) sampleRate, ir.getReadPointer (0), (size_t) ir.getNumSamples());
    right.init ((size_t) blockSize, (size_t) sampleRate, ir.getReadPointer (1), (size_t) ir.getNumSamples());

    runRealTime (state, blockSize, [&] (juce::AudioBuffer<float>& block) {
        left.process (block.getReadPointer (0), block.getWritePointer (0), (size_t) blockSize);
        right.process (block.getReadPointer (1), block.getWritePointer (1), (size_t) blockSize);
    });
}

template <typename... Options>
void juceConvolution (benchmark::State& state, Options... options)
{
    const auto blockSize = (int) state.range (0);
    juce::dsp::Convolution convolution (options...);
    const auto plate = getPlate();
    convolution.loadImpulseResponse (plate.data, plate.size, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    runRealTime (state, blockSize, [&] (juce::AudioBuffer<float>& block) {
        juce::dsp::AudioBlock<float> audio (block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}

void juceDefault (benchmark::State& state) { juceConvolution (state); }
void juceNonUniform1024 (benchmark::State& state) { juceConvolution (state, juce::dsp::Convolution::NonUniform { 1024 }); }
} // namespace

BENCHMARK (ours)->Arg (64)->Arg (256)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (juceDefault)->Arg (64)->Arg (256)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (juceNonUniform1024)->Arg (64)->Arg (256)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (oursOneSecondTail)->Arg (64)->Arg (256)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
