#include <benchmark/benchmark.h>

#include "sampler/convolution/StereoConvolver.h"

#include "BenchSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <vector>

using namespace Kelvra::Audio;

// Our convolver against JUCE's on the plate reverb's stereo impulse response ("PlateIRLong.wav",
// embedded), at 48 kHz, fed stereo noise block by block in real time as a device would (see
// `playInRealTime`: every thread's CPU time counts, the tail threads' included). Counters as
// `RealTimeResult` gives them, and for ours:
//   tail_jobs:       tail jobs the tail threads computed;
//   jobs_by_caller:  jobs the audio thread computed because the tail thread had not started them;
//   jobs_recomputed: jobs still running on their thread when due, which the audio thread computed
//                    again itself.
// The "silence" runs feed silence after a second of noise: what a reverb costs while nothing
// reaches it.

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

// Plays stereo noise (or, once warmed up, silence) block by block through `process` in real time.
template <typename Process>
void runRealTime (benchmark::State& state, int blockSize, bool silent, Process&& process)
{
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
    const auto noiseBlocks = (int) (sampleRate / blockSize);
    int position = 0;

    for (auto _ : state)
    {
        // Silent runs hear a second of noise and then, through the warm-up and the measured part,
        // silence long enough for the reverb to ring out.
        const auto warmUp = silent ? 6.0 : secondsWarmUp;
        const auto result = Kelvra::Bench::playInRealTime (sampleRate, blockSize, secondsMeasured, warmUp, [&] (int b) {
            if (silent && b >= noiseBlocks)
            {
                block.clear();
            }
            else
            {
                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, noise, c, position, blockSize);
                position = (position + blockSize) % (noise.getNumSamples() - blockSize);
            }

            process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        });

        result.report (state);
    }
}

template <typename Convolver>
void countJobs (benchmark::State& state, const Convolver& convolver)
{
    const auto* left = dynamic_cast<const Filters::Convolver*> (convolver.getLeft());
    const auto* right = dynamic_cast<const Filters::Convolver*> (convolver.getRight());

    if (left != nullptr && right != nullptr)
    {
        state.counters["tail_jobs"] = left->getNumJobsDone() + right->getNumJobsDone();
        state.counters["jobs_by_caller"] = left->getNumJobsDoneByCaller() + right->getNumJobsDoneByCaller();
        state.counters["jobs_recomputed"] = left->getNumJobsRecomputed() + right->getNumJobsRecomputed();
    }
}

void ours (benchmark::State& state, bool silent)
{
    const auto blockSize = (int) state.range (0);
    Filters::StereoConvolver convolver;
    convolver.loadFromResource (plateName);
    convolver.setNonRealtime (true); // built at once
    convolver.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    convolver.setNonRealtime (false);

    runRealTime (state, blockSize, silent, [&] (juce::AudioBuffer<float>& block) { convolver.process (block); });
    countJobs (state, convolver);
}

template <typename... Options>
void juceConvolution (benchmark::State& state, bool silent, Options... options)
{
    const auto blockSize = (int) state.range (0);
    juce::dsp::Convolution convolution (options...);
    const auto plate = getPlate();
    convolution.loadImpulseResponse (plate.data, plate.size, juce::dsp::Convolution::Stereo::yes,
                                     juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::no);
    convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    runRealTime (state, blockSize, silent, [&] (juce::AudioBuffer<float>& block) {
        juce::dsp::AudioBlock<float> audio (block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    });
}

// The sum of products of a tail job: `count` pairs of spectra of `bins` bins each (the plate's
// remaining tail in blocks of 8192 at 512, its first stage in blocks of 1024 at 64), read from
// memory as a tail thread woken after a while finds them (the caches are filled with other data
// before each call, outside the measured time).
void spectraSumFromMemory (benchmark::State& state)
{
    const auto bins = (size_t) state.range (0);
    const auto count = (size_t) state.range (1);
    std::vector<fftconvolver::Spectrum> a (count), b (count);
    std::vector<const fftconvolver::Spectrum*> as, bs;
    juce::Random random (5);

    for (size_t i = 0; i < count; ++i)
    {
        for (auto* spectrum : { &a[i], &b[i] })
        {
            spectrum->resize (bins);
            for (size_t k = 0; k < 2 * bins; ++k)
                spectrum->values()[k] = random.nextFloat() - 0.5f;
        }

        as.push_back (&a[i]);
        bs.push_back (&b[i]);
    }

    fftconvolver::Spectrum sum;
    sum.resize (bins);
    std::vector<char> other (64 << 20);

    for (auto _ : state)
    {
        for (size_t i = 0; i < other.size(); i += 64)
            ++other[i];

        const auto start = std::chrono::steady_clock::now();
        fftconvolver::complexMultiplySum (sum, as.data(), bs.data(), count - 1, as.back(), bs.back());
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (sum.values());
    }
}

void oursPlaying (benchmark::State& state) { ours (state, false); }
void oursSilence (benchmark::State& state) { ours (state, true); }
void juceNonUniform1024 (benchmark::State& state) { juceConvolution (state, false, juce::dsp::Convolution::NonUniform { 1024 }); }
void juceDefault (benchmark::State& state) { juceConvolution (state, false); }
} // namespace

BENCHMARK (oursPlaying)->Arg (64)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (juceNonUniform1024)->Arg (64)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (oursSilence)->Arg (64)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (juceDefault)->Arg (512)->Iterations (1)->Repetitions (Kelvra::Bench::realTimeRuns)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (spectraSumFromMemory)->Args ({ 8193, 12 })->Args ({ 1025, 15 })->Iterations (200)->Repetitions (3)->ReportAggregatesOnly()->UseManualTime()->Unit (benchmark::kMicrosecond);
