#include <benchmark/benchmark.h>

#include "foundation/GarbageCollector.h"
#include "sampler/Envelope.h"
#include "sampler/Sampler.h"
#include "sampler/filters/StateVariableFilter.h"

#include "BenchSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;

// The drum sampler rendering a dense kit at 48 kHz, as the processor's block does: the newest kit
// snapshot installed, the pads' flags cleared, every pad rendered into its own buffer (the voices
// not summed into the sampler's own output), then each pad buffer through its strip's compressor. Sixteen pads of two layers (0.3 s of decaying noise
// each), every pad hit every 100 ms, staggered across the pads, with a note-off 50 ms later: more
// hits ring than there are voices, so all 24 pad voices (48 layer voices) sound and voices are
// stolen. Each run turns one set of the per-pad stages on; "off" has every stage off, "all" every
// one on. Counters:
//   realtime: render time / audio time (the fraction of one core the sampler needs);
//   voices:   the mean number of pad voices sounding per block.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numPads = 16;
constexpr int layersPerPad = 2;
constexpr double hitPeriod = 0.1;

enum Stages
{
    none = 0,
    hipass = 1,
    drive = 2,
    crush = 4,
    filter = 8,
    compressor = 16,
    all = 31
};

juce::File writeNoiseBurst (const juce::File& file)
{
    const auto length = (int) (0.3 * sampleRate);
    juce::AudioBuffer<float> audio (1, length);
    juce::Random random (42);

    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * 0.8f * std::exp (-(float) i / (0.08f * (float) sampleRate)));

    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 24, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, length);
    return file;
}

void setStages (PadParams& p, int stages)
{
    *p.hipassEnable = (stages & hipass) != 0;
    *p.hipass = 120.0f;
    *p.driveEnable = (stages & drive) != 0;
    *p.drive.gain = (stages & drive) != 0 ? 4.0f : 1.0f;
    *p.crushEnable = (stages & crush) != 0;
    *p.bitCrush = (stages & crush) != 0 ? 0.3f : 0.0f;
    *p.filter.enable = (stages & filter) != 0;
    *p.filter.cutoff = 4000.0f;
    *p.compressor = (stages & compressor) != 0 ? 0.6f : 0.0f;
}

void renderKit (benchmark::State& state, int blockSize, int stages)
{
    juce::TemporaryFile temporary (".wav");
    const auto file = writeNoiseBurst (temporary.getFile());

    Pads kit (numPads);
    PadsRing ring;
    auto sampler = std::make_unique<Sampler>();
    sampler->setMixesIntoOutput (false); // as the processor plays it: the pads' buffers only
    sampler->prepareToPlay (2, sampleRate, blockSize);

    for (int i = 0; i < numPads; ++i)
    {
        auto& pad = kit.pads[(size_t) i];
        *pad.params->note = 36 + i;
        setStages (*pad.params, stages);
        pad.playback->renderBuffer.setSize (2, blockSize);
        pad.layers.resize (layersPerPad);

        for (auto& layer : pad.layers)
        {
            layer.holder.sampleRate = sampleRate;
            layer.holder.setSource (Events::makeCollected<Sample::FileSystem> (file));
        }
    }

    Pads::assign (ring, kit);

    // Two seconds of MIDI, cut into blocks and replayed in a loop.
    const auto cycle = (int) (2.0 * sampleRate) / blockSize;
    std::vector<juce::MidiBuffer> blocks ((size_t) cycle);
    const auto period = (int) (hitPeriod * sampleRate);

    for (int b = 0; b < cycle; ++b)
    {
        auto& midi = blocks[(size_t) b];
        midi.ensureSize (4096);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = b * blockSize + i;

            for (int p = 0; p < numPads; ++p)
            {
                const auto phase = (t + p * period / numPads) % period;

                if (phase == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + p, (juce::uint8) (64 + (t / period + p) % 64)), i);
                else if (phase == period / 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + p), i);
            }
        }
    }

    juce::AudioBuffer<float> main (2, blockSize);
    juce::ScopedNoDenormals noDenormals;
    size_t next = 0;
    double voices = 0.0;
    int64_t rendered = 0;

    const auto renderBlock = [&] {
        auto& snapshot = ring.acquire();
        sampler->setKit (&snapshot, nullptr);

        for (auto& pad : snapshot.pads)
            pad.playback->sounded = false;

        sampler->renderNextBlock (main, blocks[next]);
        next = (next + 1) % blocks.size();

        for (size_t i = 0; i < snapshot.pads.size(); ++i)
            if (snapshot.pads[i].playback->sounded)
                sampler->strips[i].compressor.process (snapshot.pads[i].playback->renderBuffer, snapshot.pads[i].params->compressor->get());
    };

    // Warm up to the steady state: every pad ringing, every voice busy.
    for (int i = 0; i < cycle / 4; ++i)
        renderBlock();

    auto seconds = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        renderBlock();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        voices += (double) std::count_if (sampler->begin(), sampler->end(), [] (const PadVoice& v) { return v.isActive(); });
        ++rendered;
    }

    const auto measured = (double) juce::jmax<int64_t> (1, rendered);
    state.counters["realtime"] = seconds / (measured * blockSize / sampleRate);
    state.counters["voices"] = voices / measured;
}

const struct
{
    const char* name;
    int stages;
} configurations[] = { { "off", none }, { "hipass", hipass }, { "drive", drive }, { "crush", crush },
                       { "filter", filter }, { "compressor", compressor }, { "all", all } };

// The sampler's own share of preparing (its voices, strips and the three impulse responses): at a
// rate it has not converted the responses to ("first"), then again at that rate with another block
// size ("again"). Counters as the processor's prepare benchmark gives them.
void prepareSampler (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    Bench::Timings first, again;

    for (auto _ : state)
    {
        auto sampler = std::make_unique<Sampler>();
        sampler->loadImpulseResponses();
        first.add ([&] { sampler->prepareToPlay (2, rate, blockSize); });

        while (! sampler->areImpulseResponsesReady())
            juce::Thread::sleep (1);

        again.add ([&] { sampler->prepareToPlay (2, rate, blockSize == 512 ? 128 : 512); });
    }

    first.report (state, "first");
    again.report (state, "again");
}
BENCHMARK (prepareSampler)->ArgsProduct ({ { 44100, 48000, 96000, 192000 }, { 32, 512, 4096 } })->Iterations (3)->Unit (benchmark::kMillisecond);

// One voice's stereo block through the pad's three-stage low-pass filter, and through its
// envelope (a 50 ms attack, then a decay to the sustain, released halfway), as a voice runs them
// per block. Time per block of 512 samples at 48 kHz.
void filterBlock (benchmark::State& state)
{
    Audio::Filters::StateVariableFilter filter { 3, Audio::Filters::StateVariableFilter::lowPass };
    filter.prepare (48000.0);
    filter.setParameters (3000.0f, 0.7f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    for (auto _ : state)
    {
        filter.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (filterBlock);

void envelopeBlock (benchmark::State& state)
{
    Audio::Envelope envelope;
    envelope.setSampleRate (48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    int block = 0;

    for (auto _ : state)
    {
        // 0.4 s a note: attack, decay, sustain, then the release.
        if (block % 40 == 0)
            envelope.start ({ 0.05f, 0.1f, 0.5f, 0.1f });
        else if (block % 40 == 20)
            envelope.release();

        ++block;
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 512);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.5f, 512);
        envelope.applyTo (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (envelopeBlock);

const int registered = [] {
    for (const auto blockSize : { 64, 512 })
        for (const auto& c : configurations)
            benchmark::RegisterBenchmark (("renderKit/" + std::to_string (blockSize) + "/" + c.name).c_str(),
                                          [blockSize, stages = c.stages] (benchmark::State& state) { renderKit (state, blockSize, stages); })
                ->UseRealTime()
                ->MinTime (1.0);

    return 0;
}();
} // namespace
