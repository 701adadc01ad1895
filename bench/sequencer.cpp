#include <benchmark/benchmark.h>

#include "processor/MidiExport.h"
#include "processor/SlotRing.h"
#include "sequencer/Lanes.h"
#include "sequencer/SequencePlayer.h"

using namespace Kelvra::Sequencer;
using namespace Kelvra::Sequencer::Modifiers;

namespace
{
/** 16 lanes over `bars` bars of 4/4, every pulse sliced into four enabled steps. */
void buildFullPattern (LoopFitter& pattern, int bars)
{
    pattern.container.time.bars.assign ((size_t) bars, Bar {});

    for (int l = 0; l < 16; ++l)
    {
        pattern.container.lanes.push_back (std::make_unique<TimedSteps>());
        auto& lane = *pattern.container.lanes.back();

        for (int p = 0; p < 4 * bars; ++p)
        {
            lane.pulses.push_back (std::make_unique<StepPulseSequencer>());
            auto& pulse = *lane.pulses.back();
            pulse.duration.mode = Duration::fixedMode;
            pulse.steps.resize (4);

            for (int s = 0; s < 4; ++s)
                pulse.steps[(size_t) s] = { { s / 4.0, pulse.gate / 4.0 }, {}, true };
        }
    }
}

/** `slot` playing `pattern` (a full pattern of `bars` bars) in a loop, rendered with swing. */
void buildLoopingSlot (PlaybackSlot& slot, LoopFitter& pattern, int bars)
{
    buildFullPattern (pattern, bars);
    slot.clip.mod = std::make_unique<ModRef> (&pattern);
    slot.playing = slot.looping = true;
    renderWithSwing (slot, 0.6, 0.5);
}
} // namespace

// Re-rendering a full pattern with swing, as the message thread does after every edit.
static void renderFullPattern (benchmark::State& state)
{
    LoopFitter pattern;
    buildFullPattern (pattern, (int) state.range (0));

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

/** The 27 patterns of a full pattern list of `bars` bars (every lane's every step on), each in a
    playing slot that refers to it as the state's slots do, rendered once with swing. */
struct FullPatternList
{
    static constexpr int numPatterns = 27;

    explicit FullPatternList (int bars)
    {
        slots.slots.resize (numPatterns);

        for (auto& slot : slots.slots)
        {
            patterns.push_back (std::make_unique<LoopFitter>());
            buildLoopingSlot (slot, *patterns.back(), bars);
        }
    }

    /** An edit of one step, as a click on the grid makes: the next pattern's next step switched. */
    void editOneStep()
    {
        auto& pattern = *patterns[(size_t) (edits % numPatterns)];
        auto& lane = *pattern.container.lanes[(size_t) (edits / numPatterns) % pattern.container.lanes.size()];
        auto& pulse = *lane.pulses[(size_t) (edits / numPatterns / 16) % lane.pulses.size()];
        auto& step = pulse.steps[(size_t) edits % pulse.steps.size()];
        step.enabled = ! step.enabled;
        ++edits;
    }

    /** What the state does after every edit: each slot rendered again with the swing. */
    void rerender (double swingAmount)
    {
        for (auto& slot : slots.slots)
            renderWithSwing (slot, swingAmount, 0.5);
    }

    std::vector<std::unique_ptr<LoopFitter>> patterns;
    PlaybackSlots slots;
    int edits = 0;
};

// A full pattern list after an edit, as the message thread re-renders it: one step of one of the
// 27 patterns of state.range (0) bars switched (every lane's every step on otherwise), then every
// pattern rendered into its slot with swing. Counter: ms, the time of one edit and re-render.
static void rerenderPatternList (benchmark::State& state)
{
    FullPatternList list ((int) state.range (0));

    for (auto _ : state)
    {
        list.editOneStep();
        list.rerender (0.6);
    }

    state.counters["ms"] = benchmark::Counter ((double) state.iterations() * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (rerenderPatternList)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMillisecond);

// The same list re-rendered after a change of swing, which moves every note of every pattern: the
// most a re-render has to write.
static void rerenderPatternListNewSwing (benchmark::State& state)
{
    FullPatternList list ((int) state.range (0));
    int changes = 0;

    for (auto _ : state)
        list.rerender (++changes % 2 == 0 ? 0.6 : 0.62);

    state.counters["ms"] = benchmark::Counter ((double) state.iterations() * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (rerenderPatternListNewSwing)->Arg (16)->Unit (benchmark::kMillisecond);

// What follows a re-render on the message thread: the 27 rendered slots of state.range (0) bars
// handed to the audio thread in the next snapshot, after an edit of one step of one pattern (as
// rerenderPatternList) or, with state.range (1), after a change of swing (every slot's render
// changed). Only the hand-over is timed. Counter: ms, the time of one hand-over.
static void handOverPatternList (benchmark::State& state)
{
    FullPatternList list ((int) state.range (0));
    const auto newSwing = state.range (1) != 0;
    Kelvra::Audio::Plugins::Taktiva::SlotRing ring;
    int changes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();

        if (newSwing)
        {
            list.rerender (++changes % 2 == 0 ? 0.6 : 0.62);
        }
        else
        {
            list.editOneStep();
            list.rerender (0.6);
        }

        state.ResumeTiming();
        ring.publish (list.slots);
    }

    state.counters["ms"] = benchmark::Counter ((double) state.iterations() * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (handOverPatternList)->Args ({ 16, 0 })->Args ({ 16, 1 })->Unit (benchmark::kMillisecond);

// The audio thread's sequencer work per block: the transport, then the player over a looping
// full pattern of state.range (0) bars, 512 samples at 48 kHz and 140 BPM.
static void playBlocks (benchmark::State& state)
{
    LoopFitter pattern;
    PlaybackSlot slot;
    buildLoopingSlot (slot, pattern, (int) state.range (0));

    TransportControl transport;
    transport.tempo.setBpm (140.0f);
    transport.playing = true;
    PlayPosition position;
    position.prepare (48000.0, 512);
    SequencePlayer player;
    player.position.prepare (48000.0, 512);

    for (auto _ : state)
    {
        transport.process (nullptr, position, 512);
        player.renderBlock ({ position.jumped, position, 0, 512 }, slot);
        benchmark::DoNotOptimize (player.midi.data.getRawDataPointer());
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (playBlocks)->Arg (1)->Arg (16);

// A whole pattern of state.range (0) bars rendered as one block at 44.1 kHz and 120 BPM, as the
// MIDI-file export does.
static void renderWholePatternAsOneBlock (benchmark::State& state)
{
    LoopFitter pattern;
    PlaybackSlot slot;
    buildLoopingSlot (slot, pattern, (int) state.range (0));
    const auto samples = (int) (slot.length * 22050.0);

    for (auto _ : state)
    {
        TransportControl transport;
        transport.tempo.setBpm (120.0f);
        transport.playing = true;
        transport.useOwnTransport = true;
        PlayPosition position;
        position.prepare (44100.0, samples);
        transport.process (nullptr, position, samples);

        SequencePlayer player;
        player.position.prepare (44100.0, samples);
        player.renderBlock ({ position.jumped, position, 0, samples }, slot);
        benchmark::DoNotOptimize (player.midi.data.getRawDataPointer());
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) slot.rendered.events.size());
}
BENCHMARK (renderWholePatternAsOneBlock)->Arg (1)->Arg (16);

// A whole pattern of state.range (0) bars made into the tracks of a MIDI file at 120 BPM, as
// dragging a pattern out does before it writes the file.
static void exportPatternAsMidi (benchmark::State& state)
{
    LoopFitter pattern;
    buildFullPattern (pattern, (int) state.range (0));
    const Kelvra::Midi::NoteMapper::State mapping;
    Kelvra::Audio::Plugins::Taktiva::MidiExport::Settings settings;
    settings.bpm = 120.0;
    settings.channel = 10;

    for (auto _ : state)
    {
        const auto midi = Kelvra::Audio::Plugins::Taktiva::MidiExport::render (pattern.container, "A", settings, mapping);
        benchmark::DoNotOptimize (midi.getNumTracks());
    }

    state.SetItemsProcessed (state.iterations() * (int64_t) state.range (0));
}
BENCHMARK (exportPatternAsMidi)->Arg (1)->Arg (16)->Arg (64);
