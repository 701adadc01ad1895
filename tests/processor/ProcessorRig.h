#pragma once

#include "support/HostClock.h"
#include "support/TestSupport.h"

#include "processor/Processor.h"
#include "sampler/ResampledBuffer.h"
#include "sequencer/Lanes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelvra::Testing
{
/** The product processor with a kit and a pattern the tests control: whatever the initial state
    holds, the master section is neutral, the sends are off and the pads a test uses play a short
    burst of 0.5 with their pad stages off. Runs on the message thread, which here is also the
    thread that plays the blocks. */
class ProcessorRig
{
public:
    using Processor = Audio::Plugins::Taktiva::Processor;

    ProcessorRig()
    {
        auto& params = kit().params;
        *params.master = 1.0f;
        *params.masterComp = 0.0f;
        *params.masterCrush = 0.0f;
        *params.filter.enable = false;
        *params.multiOut = false;
        kit().liveEnable->sampler = true;
        kit().liveEnable->aux = true;
        kit().liveEnable->master = true;

        for (int note = 0; note < Midi::NoteMapper::numNotes; ++note)
            kit().mapping.resetEntry (note);

        auto& transport = state().sequencer.transport;
        transport.swing.get()->setValueNotifyingHost (0.5f);
        transport.tempo.setBpm (120.0);
        transport.useOwnTransport = false;
        state().sequencer.slots.live->enable = true;
        state().params.channel = 1;
    }

    Audio::Plugins::Taktiva::State& state() { return processor->state; }
    Audio::DrumSampler::SamplerState& kit() { return processor->state.kit.content; }
    Audio::DrumSampler::Pad& pad (int index) { return kit().pads.pads[(size_t) index]; }

    void prepare (double newRate, int blockSize)
    {
        rate = newRate;
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);

        // A new rate's reverb responses are converted in the background.
        EXPECT_TRUE (pumpUntil ([this] { return processor->sampler.areImpulseResponsesReady(); }));

        // The master volume fades in from silence after preparing.
        run ((int) (0.15 * rate), blockSize);
    }

    /** Message thread, after prepare: gives each pad a 200-sample burst of 0.5 at the device rate as
        its only layer, turns its stages and sends off, centres it at full volume and waits until
        the audio thread can play the burst. */
    void giveBurst (std::initializer_list<int> padIndices, int length = 200)
    {
        const auto file = writeBurst (length);

        for (auto index : padIndices)
        {
            auto& p = pad (index);
            EXPECT_TRUE (p.loadCustomSample (file).wasOk());
            auto& params = *p.params;
            *params.hipassEnable = false;
            *params.driveEnable = false;
            *params.crushEnable = false;
            *params.filter.enable = false;
            *params.compressor = 0.0f;
            *params.pan = 0.5f;
            *params.volume = 1.0f;
            *params.mono = false;
            *params.oneShot = true;

            for (auto& send : params.aux.sends)
                **send = 0.0f;

            p.playback->mute = false;
            p.playback->solo = false;
        }

        kit().setPlaybackConfig();

        for (auto index : padIndices)
        {
            auto& holder = pad (index).layers.front().holder;
            EXPECT_TRUE (pumpUntil ([&] {
                auto* threaded = dynamic_cast<Audio::Sampler::ThreadedBuffer*> (holder.buffer.get());
                auto* audio = holder.buffer->getBuffer();
                return threaded != nullptr && threaded->getFinishedJobs() > 0 && audio->getNumSamples() == length && audio->getSample (0, 0) == 0.5f;
            }));
        }
    }

    /** Message thread, after `giveBurst ({ 0, 1 })`: every section on for pads 0 and 1: their
        compressors, all four sends, the distortion bus, the master compressor, crusher and
        low-pass, and pad 0's own high-pass, crusher and filter. */
    void turnEverySectionOn()
    {
        *kit().params.masterComp = 0.5f;
        *kit().params.masterCrush = 0.3f;
        *kit().params.filter.enable = true;
        *kit().params.filter.cutoff = 3000.0f;

        for (int i = 0; i < 2; ++i)
        {
            auto& params = *pad (i).params;
            *params.compressor = 0.6f;

            for (auto& send : params.aux.sends)
                **send = 0.5f;
        }

        auto& first = *pad (0).params;
        *first.hipassEnable = true;
        *first.crushEnable = true;
        *first.bitCrush = 0.2f;
        *first.filter.enable = true;
        kit().setPlaybackConfig();
    }

    /** Rates and block sizes at which silence and rest are compared with the always working
        processor. */
    struct RateAndBlock
    {
        double rate;
        int blockSize;

        std::string describe() const { return std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (blockSize); }
    };

    static constexpr RateAndBlock comparedSettings[] { { 44100.0, 64 }, { 48000.0, 512 }, { 96000.0, 200 } };

    /** Whether two runs' channels are equal sample for sample (the first difference otherwise). */
    static ::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected)
    {
        if (output.getNumChannels() != expected.getNumChannels() || output.getNumSamples() != expected.getNumSamples())
            return ::testing::AssertionFailure() << "the runs differ in length or channels";

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                if (output.getSample (ch, i) != expected.getSample (ch, i))
                    return ::testing::AssertionFailure() << "channel " << ch << ", sample " << i << ": " << output.getSample (ch, i) << " instead of " << expected.getSample (ch, i);

        return ::testing::AssertionSuccess();
    }

    /** Message thread: pattern "A" becomes one 4/4 bar in which each lane plays its pad on the
        steps given per pulse (lane i plays pad lanes[i].pad; `steps` steps per pulse, those in
        `on` enabled), and it is handed to the audio thread as the playing slot. */
    struct Lane
    {
        int pad;
        int steps;
        std::vector<int> on;
    };

    void setPattern (const std::vector<Lane>& lanes)
    {
        auto& patterns = state().sequencer.patterns.patterns;
        auto& container = patterns[0]->container;
        container.time.bars = { Sequencer::Modifiers::Bar {} };

        while (container.lanes.size() < lanes.size())
            container.insertLane ((int) container.lanes.size());

        for (size_t l = 0; l < container.lanes.size(); ++l)
        {
            auto& lane = *container.lanes[l];
            lane.mute = false;
            lane.solo = false;
            lane.setBars (container.time.bars);

            for (auto& pulse : lane.pulses)
            {
                const auto numSteps = l < lanes.size() ? lanes[l].steps : 1;
                pulse->setNumSteps (numSteps);

                for (int s = 0; s < numSteps; ++s)
                {
                    auto& step = pulse->steps[(size_t) s];
                    step.enabled = l < lanes.size() && std::find (lanes[l].on.begin(), lanes[l].on.end(), s) != lanes[l].on.end();
                    step.event.noteNum = l < lanes.size() ? Midi::NoteMapper::firstPadNote + lanes[l].pad : 0;
                    step.event.velocity = 1.0f;
                    step.event.chance = 1.0f;
                }
            }
        }

        state().sequencer.slots.live->currentSlot = 0;
        state().sequencer.syncSlotsToPatterns();
    }

    /** What a run gave: the output channels and the output MIDI with sample times from the run's
        start. */
    struct Output
    {
        juce::AudioBuffer<float> audio;
        std::vector<std::pair<int, juce::MidiMessage>> midi;
    };

    /** Plays `numSamples` samples in host blocks of `blockSize` into `numChannels` output
        channels; `input` gives the MIDI of each block (from its first sample). */
    Output run (int numSamples, int blockSize, int numChannels = 2,
                const std::function<void (int blockStart, juce::MidiBuffer&)>& input = {})
    {
        Output result;
        result.audio.setSize (numChannels, numSamples);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192); // as a host does

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, numSamples - start);
            block.setSize (numChannels, length, false, false, true);
            midi.clear();

            if (input)
                input (start, midi);

            processor->processBlock (block, midi);

            for (int c = 0; c < numChannels; ++c)
                result.audio.copyFrom (c, start, block, c, 0, length);

            for (const auto event : midi)
                result.midi.push_back ({ start + event.samplePosition, event.getMessage() });

            clock.sample += length;
        }

        return result;
    }

    /** The samples of `channel` at which sound starts after at least `gap` silent samples. */
    static std::vector<int> onsets (const juce::AudioBuffer<float>& audio, int channel, float threshold = 1.0e-4f, int gap = 400)
    {
        std::vector<int> found;
        int silent = gap;

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (std::abs (audio.getSample (channel, i)) > threshold)
            {
                if (silent >= gap)
                    found.push_back (i);

                silent = 0;
            }
            else
            {
                ++silent;
            }
        }

        return found;
    }

    static double energy (const juce::AudioBuffer<float>& audio, int channel)
    {
        double sum = 0.0;

        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);

        return sum;
    }

    std::unique_ptr<Processor> processor = std::make_unique<Processor>();
    HostClock clock;
    double rate = 48000.0;

private:
    juce::File writeBurst (int length)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getNonexistentChildFile ("burst", ".wav");
        juce::AudioBuffer<float> audio (1, length);

        for (int i = 0; i < length; ++i)
            audio.setSample (0, i, 0.5f);

        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        writer.reset();
        files.push_back (file);
        return file;
    }

    std::vector<juce::File> files;
};
} // namespace Kelvra::Testing
