#include <benchmark/benchmark.h>

#include "foundation/SharedObjects.h"
#include "foundation/TreeReflector.h"
#include "plugin/Undo.h"
#include "processor/Processor.h"

#include "BenchSupport.h"

#include <malloc.h>
#include <memory>
#include <thread>

using namespace Kelvra;

// One undo step of the product's state while a pad plays a 30-second stereo user sample at
// 48 kHz (the longest a user sample may be). Counters:
//   step_ms, step_cpu_ms: recording one step (an edit of another pad's volume), the slowest of the
//                         runs, on the message thread;
//   step_bytes:           the heap the step's snapshot keeps (the growth of the allocator's bytes
//                         in use once the step is recorded);
//   undo_ms:              undoing it again.
// "copied" takes the snapshot as it would be without sharing (the sample's audio written into it
// as Base64), for comparison.

namespace
{
std::unique_ptr<Audio::Plugins::Taktiva::Processor> makeProcessorWithLongSample()
{
    auto processor = std::make_unique<Audio::Plugins::Taktiva::Processor>();
    auto sample = std::make_shared<Audio::DrumSampler::Sample::FileBuffer>();
    sample->sampleRate = 48000.0;
    sample->name = "Long";
    sample->buffer.setSize (2, 30 * 48000);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < sample->buffer.getNumSamples(); ++i)
            sample->buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

    auto& pad = processor->state.kit.content.pads.pads.front();
    pad.layers.resize (1);
    pad.layers.front().holder.setSource (sample);
    return processor;
}

/** The bytes the allocator has handed out, from its arenas and as mapped blocks. */
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void undoStep (benchmark::State& state)
{
    const auto processor = makeProcessorWithLongSample();
    Undo::Manager undo (processor->state);
    auto& volume = *processor->state.kit.content.pads.pads[1].params->volume;
    Bench::Timings step, back;
    double bytes = 0.0;

    for (auto _ : state)
    {
        const auto before = heapInUse();
        step.add ([&] {
            undo.beginTransaction();
            volume = volume.get() > 0.5f ? 0.25f : 0.75f;
            undo.markChanged();
            undo.endTransaction ("Volume");
        });
        bytes = std::max (bytes, (double) heapInUse() - (double) before);
        back.add ([&] { undo.undo(); });
        undo.redo();
    }

    step.report (state, "step");
    back.report (state, "undo");
    state.counters["step_bytes"] = bytes;
}

void copiedSnapshot (benchmark::State& state)
{
    const auto processor = makeProcessorWithLongSample();
    constexpr Reflector::Context undoContext { 0, Reflector::Context::originUndo };
    Bench::Timings step;
    double bytes = 0.0;
    std::vector<juce::ValueTree> kept;

    for (auto _ : state)
    {
        const auto before = heapInUse();
        step.add ([&] {
            Serializing::TreeSaver saver (undoContext, "Tree");
            processor->state.reflect (saver);
            kept.push_back (saver.getTree());
        });
        bytes = std::max (bytes, (double) heapInUse() - (double) before);
    }

    step.report (state, "step");
    state.counters["step_bytes"] = bytes;
}

// The state kept for host threads with the same sample: `keep_ms` is one refresh on the message
// thread (the sample held by reference), `check_ms` the comparison of the state's fingerprint with
// the kept one that the message thread makes regularly, `answer_ms` a host thread's state request
// (the sample written out in full on that thread; the time includes starting the thread).
void keptState (benchmark::State& state)
{
    const auto processor = makeProcessorWithLongSample();
    Bench::Timings keep, check, answer;

    for (auto _ : state)
    {
        keep.add ([&] { processor->keepStateCurrent(); });
        check.add ([&] { benchmark::DoNotOptimize (processor->isKeptStateCurrent()); });
        answer.add ([&] {
            juce::MemoryBlock blob;
            std::thread host ([&] { processor->getStateInformation (blob); });
            host.join();
        });
    }

    keep.report (state, "keep");
    check.report (state, "check");
    answer.report (state, "answer");
}
} // namespace

BENCHMARK (keptState)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (undoStep)->Iterations (5)->Unit (benchmark::kMillisecond);
BENCHMARK (copiedSnapshot)->Iterations (5)->Unit (benchmark::kMillisecond);
