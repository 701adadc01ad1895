#include "support/TestSupport.h"

#include "support/AllocationCounter.h"
#include "KitSupport.h"
#include "sampler/Sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;
using Testing::PlaybackCase;

namespace
{
struct Event
{
    int at;
    int note;
    int velocity = 127; // 0 for a note-off
    int channel = 1;
};

struct Rendered
{
    juce::AudioBuffer<float> main;
    std::vector<juce::AudioBuffer<float>> pads;
};

// A kit whose pad i answers note 36 + i with one layer of a 0.1 s sound of constant level 0.5
// (4,800 samples at 48 kHz), rendered block by block as the processor does: the newest kit
// snapshot installed before each block, the pads' flags cleared, the pad buffers read after.
class Sampling : public Testing::Test
{
protected:
    void makeKit (int numPads, int layersPerPad = 1)
    {
        kit = Audio::DrumSampler::Pads (numPads);
        const auto file = Testing::writeConstantWav (getHome().getChildFile ("constant.wav"));

        for (int i = 0; i < numPads; ++i)
        {
            auto& pad = kit.pads[(size_t) i];
            *pad.params->note = 36 + i;
            *pad.params->hipassEnable = false;
            *pad.params->filter.enable = false;
            pad.layers.resize ((size_t) layersPerPad);

            for (auto& layer : pad.layers)
                Testing::playFile (layer, file, 48000.0);
        }
    }

    Pad& pad (int i) { return kit.pads[(size_t) i]; }

    /** As the processor prepares: the sampler, the pad buffers, the layers' conversions, then a
        snapshot published. */
    void prepare (const PlaybackCase& c, int padBufferSize = -1)
    {
        rate = c.rate;
        blockSize = c.blockSize;
        sampler->prepareToPlay (2, c.rate, c.blockSize);

        for (auto& p : kit.pads)
        {
            p.playback->renderBuffer.setSize (2, padBufferSize < 0 ? c.blockSize : padBufferSize);

            for (auto& layer : p.layers)
            {
                if (layer.holder.sampleRate != c.rate)
                {
                    layer.holder.sampleRate = c.rate;
                    layer.holder.createBuffer();
                }
            }
        }

        publish();
    }

    void publish() { Audio::DrumSampler::Pads::assign (ring, kit); }

    /** One block of `midi` into `main`, with the pads' buffers copied into `pads` at `start`. */
    void renderBlock (juce::AudioBuffer<float>& main, std::vector<juce::AudioBuffer<float>>* pads, int start, int n, const juce::MidiBuffer& midi)
    {
        auto& snapshot = ring.acquire();
        sampler->setKit (&snapshot, nullptr);

        for (auto& p : snapshot.pads)
            p.playback->sounded = false;

        juce::AudioBuffer<float> view (main.getArrayOfWritePointers(), main.getNumChannels(), start, n);
        sampler->renderNextBlock (view, midi);

        if (pads == nullptr)
            return;

        for (size_t i = 0; i < snapshot.pads.size(); ++i)
        {
            const auto& buffer = snapshot.pads[i].playback->renderBuffer;

            for (int c = 0; c < 2; ++c)
                (*pads)[i].copyFrom (c, start, buffer, c, 0, juce::jmin (n, buffer.getNumSamples()));
        }
    }

    Rendered play (int length, const std::vector<Event>& events)
    {
        Rendered result;
        result.main.setSize (2, length);
        result.main.clear();
        result.pads.assign (kit.pads.size(), juce::AudioBuffer<float> (2, length));

        for (auto& p : result.pads)
            p.clear();

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - start);
            renderBlock (result.main, &result.pads, start, n, midiOf (events, start, n));
        }

        return result;
    }

    static juce::MidiBuffer midiOf (const std::vector<Event>& events, int start, int n)
    {
        juce::MidiBuffer midi;

        for (const auto& e : events)
            if (e.at >= start && e.at < start + n)
                midi.addEvent (e.velocity > 0 ? juce::MidiMessage::noteOn (e.channel, e.note, (juce::uint8) e.velocity)
                                              : juce::MidiMessage::noteOff (e.channel, e.note),
                               e.at - start);

        return midi;
    }

    int samples (double seconds) const { return (int) std::lround (seconds * rate); }

    int activeVoicesOn (int padIndex)
    {
        return (int) std::count_if (sampler->begin(), sampler->end(), [padIndex] (const PadVoice& v) {
            return v.isActive() && v.padIndex == padIndex;
        });
    }

    Audio::DrumSampler::Pads kit;
    PadsRing ring;
    std::unique_ptr<Sampler> sampler = std::make_unique<Sampler>();
    double rate = 48000.0;
    int blockSize = 64;
};

TEST_F (Sampling, AHitSoundsFromItsSampleOffsetInItsPadsBufferScaledByItsVelocity)
{
    makeKit (2);

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);
        const auto at = c.blockSize + c.blockSize / 3 + 1;

        const auto loud = play (samples (0.2), { { at, 37 } });
        EXPECT_EQ (Testing::firstSoundingSample (loud.pads[1], 1.0e-4f), at);
        EXPECT_EQ (Testing::soundingEnd (loud.pads[0]), 0);
        EXPECT_NEAR (loud.pads[1].getSample (0, at + samples (0.005)), 0.5f * 0.95f, 0.01f); // one-shot: fading over 0.1 s
        EXPECT_NEAR (Testing::soundingEnd (loud.pads[1], 1.0e-4f), at + samples (0.1), 3);

        // The main output holds the sum of the pads.
        for (int i = 0; i < loud.main.getNumSamples(); i += 97)
            EXPECT_FLOAT_EQ (loud.main.getSample (1, i), loud.pads[1].getSample (1, i));

        // Velocity 64 is 8192 in 14 bits: 0.05 + 5.7986937e-5 x 8192 of full velocity; 1 is 128.
        for (const auto& [velocity, gain] : { std::pair { 64, 0.05f + 5.7986937e-5f * 8192.0f }, std::pair { 1, 0.05f + 5.7986937e-5f * 128.0f } })
        {
            SCOPED_TRACE ("velocity " + std::to_string (velocity));
            const auto soft = play (samples (0.2), { { at, 37, velocity } });

            for (const auto offset : { 0.001, 0.05, 0.09 })
            {
                const auto i = at + samples (offset);
                EXPECT_NEAR (soft.pads[1].getSample (0, i), gain * loud.pads[1].getSample (0, i), 1.0e-5f);
            }
        }
    }
}

TEST_F (Sampling, TuningAPadUpAnOctaveHalvesItsHits)
{
    makeKit (1);
    *pad (0).params->pitch.tune = 12;

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);
        const auto out = play (samples (0.2), { { 10, 36 } });
        EXPECT_EQ (Testing::firstSoundingSample (out.pads[0], 1.0e-4f), 10);
        EXPECT_NEAR (Testing::soundingEnd (out.pads[0], 1.0e-4f), 10 + samples (0.05), 3);
        EXPECT_EQ (activeVoicesOn (0), 0);
    }
}

TEST_F (Sampling, ThePadAndLayerEnvelopesShapeAHit)
{
    makeKit (1);

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);

        // One-shot: the layer fades out linearly over its sample's 0.1 s.
        *pad (0).params->oneShot = true;
        auto out = play (samples (0.2), { { 0, 36 } });

        for (const auto t : { 0.025, 0.05, 0.075 })
            EXPECT_NEAR (out.pads[0].getSample (0, samples (t)), 0.5f * (float) (1.0 - t / 0.1), 0.006f) << t;

        // Without one-shot the layer holds its level and the pad envelope shapes the hit: a 10 ms
        // attack, then a 40 ms decay to the sustain level of one half.
        *pad (0).params->oneShot = false;
        *pad (0).params->adsr.attack = 0.01f;
        *pad (0).params->adsr.decay = 0.04f;
        *pad (0).params->adsr.sustain = 0.5f;
        out = play (samples (0.09), { { 0, 36 } });

        for (const auto& [t, level] : { std::pair { 0.005, 0.5f }, std::pair { 0.03, 0.75f }, std::pair { 0.07, 0.5f } })
            EXPECT_NEAR (out.pads[0].getSample (0, samples (t)), 0.5f * level, 0.006f) << t;

        *pad (0).params->adsr.attack = 0.0f;
        *pad (0).params->adsr.decay = 1.0f;
        *pad (0).params->adsr.sustain = 1.0f;
        *pad (0).params->oneShot = true;
        play (samples (0.2), {}); // let the last hit end
    }
}

// Sample for sample, bit for bit: a hit is its layer's sample times the layer's envelope and
// volume, times the pad's envelope and velocity, through attack, decay, sustain and release.
TEST_F (Sampling, AHitIsItsLayerTimesBothEnvelopesVolumeAndVelocityExactly)
{
    makeKit (1);
    auto& params = *pad (0).params;
    *params.oneShot = false;
    *params.driveEnable = false;
    *params.crushEnable = false;
    *params.adsr.attack = 0.01f;
    *params.adsr.decay = 0.03f;
    *params.adsr.sustain = 0.6f;
    *params.adsr.release = 0.02f;
    auto& layerParams = *pad (0).layers[0].params;
    *layerParams.adsr.attack = 0.02f;
    *layerParams.adsr.decay = 0.02f;
    *layerParams.adsr.sustain = 0.8f;
    *layerParams.volume = 0.7f;

    for (const auto& c : { Testing::PlaybackCase { 48000.0, 32 }, Testing::PlaybackCase { 48000.0, 480 } })
    {
        for (const auto velocity : { 127, 90 })
        {
            SCOPED_TRACE (Testing::describe (c) + ", velocity " + std::to_string (velocity));
            sampler = std::make_unique<Sampler>();
            prepare (c);
            const auto release = samples (0.06);
            const auto length = samples (0.09);
            const auto out = play (length, { { 0, 36, velocity }, { release, 36, 0 } });

            // The same envelopes and gains, worked out here.
            auto& voice = sampler->getVoice (0);
            const auto& layer = pad (0).layers[0];
            const auto volume = voice.layers.getVoice (0).getVolume (pad (0), layer);
            const auto gain = voice.velocityGain;
            Audio::Envelope padEnvelope, layerEnvelope;
            padEnvelope.setSampleRate (c.rate);
            layerEnvelope.setSampleRate (c.rate);
            // The parameters as the voices took them (the times as the parameters hold them).
            const auto padTimes = voice.envelope.getParameters();
            const auto layerTimes = voice.layers.getVoice (0).envelope.getParameters();
            EXPECT_NEAR (padTimes.decay, 0.03f, 1.0e-6f);
            EXPECT_NEAR (layerTimes.attack, 0.02f, 1.0e-6f);
            padEnvelope.start (padTimes);
            layerEnvelope.start (layerTimes);

            for (int i = 0; i < length; ++i)
            {
                if (i == release)
                {
                    padEnvelope.release();
                    layerEnvelope.release();
                }

                auto expected = 0.5f * layerEnvelope.getNextSample();
                expected = volume == 1.0f ? expected : expected * volume;
                expected = expected * padEnvelope.getNextSample();
                expected = gain == 1.0f ? expected : expected * gain;

                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (out.pads[0].getSample (ch, i), expected) << "channel " << ch << ", sample " << i;
            }
        }
    }
}

// The processor plays the pads' buffers only: with the sum of the voices turned off the pads
// sound exactly the same and the synthesiser's own output stays silent.
TEST_F (Sampling, WithoutTheSumOfTheVoicesThePadsSoundTheSameAndTheOutputIsSilent)
{
    makeKit (4, 2);
    std::vector<Event> events;

    for (int k = 0; k < 12; ++k)
        events.push_back ({ 61 * k, 36 + k % 4, 30 + 8 * k });

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        std::vector<Rendered> runs;

        for (const auto mixes : { true, false })
        {
            sampler = std::make_unique<Sampler>();
            sampler->setMixesIntoOutput (mixes);
            prepare (c);
            runs.push_back (play (samples (0.05), events));
        }

        EXPECT_GT (runs[0].main.getMagnitude (0, 0, runs[0].main.getNumSamples()), 0.1f);
        EXPECT_TRUE (Audio::isSilent (runs[1].main));

        for (size_t p = 0; p < 4; ++p)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < runs[0].main.getNumSamples(); ++i)
                    ASSERT_EQ (runs[0].pads[p].getSample (ch, i), runs[1].pads[p].getSample (ch, i)) << "pad " << p << ", sample " << i;
    }
}

TEST_F (Sampling, ANoteOffReleasesAHitOnlyWhenThePadIsNotOneShot)
{
    makeKit (1);

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);
        const auto off = samples (0.02);

        // One-shot: the note-off changes nothing.
        *pad (0).params->oneShot = true;
        const auto whole = play (samples (0.2), { { 0, 36 } });
        const auto released = play (samples (0.2), { { 0, 36 }, { off, 36, 0 } });

        for (int i = 0; i < whole.main.getNumSamples(); ++i)
            ASSERT_EQ (whole.pads[0].getSample (0, i), released.pads[0].getSample (0, i)) << i;

        // Otherwise the pad's 30 ms release ends the sound, and the voice is freed once its
        // layers have released too.
        *pad (0).params->oneShot = false;
        const auto cut = play (samples (0.2), { { 0, 36 }, { off, 36, 0 } });
        EXPECT_NEAR (cut.pads[0].getSample (0, off - 1), 0.5f, 0.01f);
        // Half way through the pad's release the layer has released for 15 of its 100 ms.
        EXPECT_NEAR (cut.pads[0].getSample (0, off + samples (0.015)), 0.5f * 0.5f * 0.85f, 0.01f);
        EXPECT_NEAR (Testing::soundingEnd (cut.pads[0], 1.0e-4f), off + samples (0.03), c.blockSize + 2);
        EXPECT_EQ (activeVoicesOn (0), 0);
        EXPECT_TRUE (pad (0).playback->voices.empty());
    }
}

TEST_F (Sampling, AMonoPadCutsItsSoundingHitAtOnceWhileOthersLetItRing)
{
    makeKit (1);

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);
        const auto fade = [&] (int i) { return 0.5f * (1.0f - (float) i / (float) samples (0.1)); };

        // The second hit comes 30 ms after the first, or 10 samples after it: then both notes
        // reach the voices before anything renders (a split closer than 32 samples to the last
        // one waits).
        for (const auto gap : { samples (0.03), 10 })
        {
            for (const auto mono : { false, true })
            {
                SCOPED_TRACE ((mono ? "mono, " : "poly, ") + std::to_string (gap));
                *pad (0).params->mono = mono;
                pad (0).playback->restart = false;
                const auto first = 5, second = first + gap;
                const auto out = play (second + samples (0.01), { { first, 36 }, { second, 36 } });
                const auto k = samples (0.002);
                EXPECT_NEAR (out.pads[0].getSample (0, second + k), mono ? fade (k) : fade (k) + fade (gap + k), 0.01f);
                EXPECT_EQ (activeVoicesOn (0), mono ? 1 : 2);
                EXPECT_EQ (pad (0).playback->voices.size(), mono ? 1u : 2u);
                EXPECT_TRUE (pad (0).playback->restart); // the first hit found the pad silent

                play (samples (0.2), {});
                EXPECT_TRUE (pad (0).playback->voices.empty());
            }
        }
    }
}

TEST_F (Sampling, AFullSamplerStopsTheOldestHitOfAMiddleNoteAtOnceForANewOne)
{
    makeKit (25);
    prepare ({ 48000.0, 64 });

    // Pad 5 first, then 24 more: the 25th hit needs a voice, and the oldest one not playing the
    // lowest or the highest note is pad 5's.
    std::vector<Event> events { { 0, 41 } };

    for (int i = 0; i < 25; ++i)
        if (i != 5)
            events.push_back ({ 64 * (int) events.size(), 36 + i });

    const auto lastHit = events.back().at;
    const auto out = play (lastHit + 128, events);

    EXPECT_EQ (Testing::soundingEnd (out.pads[5]), lastHit);
    EXPECT_EQ (activeVoicesOn (5), 0);
    EXPECT_TRUE (pad (5).playback->voices.empty());
    EXPECT_EQ (activeVoicesOn (events.back().note - 36), 1);
}

TEST_F (Sampling, ANoteStartsEveryAudiblePadWithItsNoteAndTellsTheLastOneItMatched)
{
    makeKit (4);
    *pad (1).params->note = 36;                                 // pads 0 and 1 answer 36
    pad (2).params = Events::makeCollected<PadParams>();        // pad 2 has no note (-1) ...
    *pad (2).params->hipassEnable = false;
    ASSERT_EQ (pad (2).params->note->get(), -1);                // ... and must not answer note 0
    pad (3).playback->audible = false;                          // pad 3 (note 39) is muted
    prepare ({ 48000.0, 64 });

    auto out = play (256, { { 0, 36 } });
    EXPECT_GT (Testing::soundingEnd (out.pads[0]), 0);
    EXPECT_GT (Testing::soundingEnd (out.pads[1]), 0);
    EXPECT_EQ (kit.playback->lastTriggeredPad.get(), 1);

    out = play (256, { { 0, 0 } });
    EXPECT_EQ (Testing::soundingEnd (out.pads[2]), 0);
    EXPECT_EQ (activeVoicesOn (2), 0);
    EXPECT_EQ (kit.playback->lastTriggeredPad.get(), 1);

    out = play (256, { { 0, 39 } });
    EXPECT_EQ (Testing::soundingEnd (out.pads[3]), 0);
    EXPECT_EQ (activeVoicesOn (3), 0);
    EXPECT_EQ (kit.playback->lastTriggeredPad.get(), 3);

    // A pad that is given note 0 answers it.
    *pad (2).params->note = 0;
    out = play (256, { { 0, 0 } });
    EXPECT_GT (Testing::soundingEnd (out.pads[2]), 0);
}

TEST_F (Sampling, StagesAtTheirNeutralSettingsLeaveAHitAloneAndShapeItWhenTurnedUp)
{
    makeKit (1);
    auto& p = *pad (0).params;

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        const auto length = samples (0.12);

        // Each hit from a new sampler: a voice's high-pass keeps its state from hit to hit.
        const auto hit = [&] {
            sampler = std::make_unique<Sampler>();
            prepare (c);
            return play (length, { { 0, 36 } }).pads[0];
        };

        const auto reference = hit();

        const auto differs = [&] (const char* what, const std::function<void()>& set, const std::function<void()>& undo) {
            set();
            const auto out = hit();
            undo();
            auto difference = 0.0f;

            // Past the first 2 ms, where a filter's rise differs from the raw onset.
            for (int i = samples (0.002); i < length; ++i)
            {
                EXPECT_TRUE (std::isfinite (out.getSample (0, i))) << what;
                difference = juce::jmax (difference, std::abs (out.getSample (0, i) - reference.getSample (0, i)));
            }

            return difference;
        };

        // Neutral: no drive, no crush, an open filter.
        EXPECT_LT (differs ("drive", [&] { *p.drive.gain = 1.0f; }, [] {}), 1.0e-6f);
        EXPECT_LT (differs ("crush", [&] { *p.bitCrush = 0.0f; }, [] {}), 1.0e-6f);
        EXPECT_LT (differs ("filter", [&] { *p.filter.enable = true; }, [&] { *p.filter.enable = false; }), 0.01f);
        // A high-pass below 10 Hz works at 10 Hz.
        const auto at1 = differs ("hipass 1 Hz", [&] { *p.hipassEnable = true; *p.hipass = 1.0f; }, [&] { *p.hipassEnable = false; });
        const auto at10 = differs ("hipass 10 Hz", [&] { *p.hipassEnable = true; *p.hipass = 10.0f; }, [&] { *p.hipassEnable = false; });
        EXPECT_GT (at1, 0.01f);
        EXPECT_NEAR (at1, at10, 1.0e-6f);

        // Turned up, each changes the sound.
        EXPECT_GT (differs ("drive", [&] { *p.drive.gain = 8.0f; }, [&] { *p.drive.gain = 1.0f; }), 0.05f);
        EXPECT_GT (differs ("crush", [&] { *p.bitCrush = 0.9f; }, [&] { *p.bitCrush = 0.0f; }), 0.01f);
        EXPECT_GT (differs ("filter", [&] { *p.filter.enable = true; *p.filter.cutoff = 100.0f; }, [&] { *p.filter.enable = false; *p.filter.cutoff = 20000.0f; }), 0.1f);
        EXPECT_GT (differs ("hipass", [&] { *p.hipassEnable = true; *p.hipass = 2000.0f; }, [&] { *p.hipassEnable = false; }), 0.3f);

        // Stage switches off: the stage is left out whatever its setting.
        *p.driveEnable = false;
        *p.crushEnable = false;
        EXPECT_LT (differs ("drive and crush off", [&] { *p.drive.gain = 8.0f; *p.bitCrush = 0.9f; }, [&] { *p.drive.gain = 1.0f; *p.bitCrush = 0.0f; }), 1.0e-6f);
        *p.driveEnable = true;
        *p.crushEnable = true;
    }
}

// Voices in a row run their high-pass and tone filters together where both run them; the kit
// must sound exactly as with every voice rendered alone, whichever pads have the filters on,
// however the hits fall.
TEST_F (Sampling, VoicesRunningTheirFiltersTogetherSoundExactlyAsVoicesRenderedAlone)
{
    makeKit (6, 2);
    juce::AudioBuffer<float> noise (1, 6000);
    juce::Random random (9);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 1500.0f));

    const auto file = getHome().getChildFile ("noise.wav");
    {
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }

    for (int i = 0; i < 6; ++i)
    {
        auto& p = *pad (i).params;
        *p.filter.enable = i != 3 && i != 5;
        *p.filter.cutoff = 600.0f + 1100.0f * (float) i;
        *p.hipassEnable = i != 2;
        *p.hipass = 60.0f + 150.0f * (float) i;
        *p.adsr.release = 0.02f;
        *p.oneShot = false;

        for (auto& layer : pad (i).layers)
            Testing::playFile (layer, file, 48000.0);
    }

    std::vector<Event> events;

    for (int k = 0; k < 40; ++k)
    {
        events.push_back ({ 97 * k + (k % 3) * 13, 36 + (k * 5) % 6 });
        events.push_back ({ 97 * k + 700, 36 + (k * 5) % 6, 0 });
    }

    std::sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.at < b.at; });

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        std::vector<Rendered> runs;

        for (const auto pairs : { true, false })
        {
            sampler = std::make_unique<Sampler>();
            sampler->setPairsFilters (pairs);
            prepare (c);
            runs.push_back (play (6000, events));
        }

        ASSERT_GT (runs[0].main.getMagnitude (0, 0, 6000), 0.05f);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 6000; ++i)
            {
                ASSERT_EQ (runs[0].main.getSample (ch, i), runs[1].main.getSample (ch, i)) << i;

                for (int p = 0; p < 6; ++p)
                    ASSERT_EQ (runs[0].pads[(size_t) p].getSample (ch, i), runs[1].pads[(size_t) p].getSample (ch, i)) << "pad " << p << ", sample " << i;
            }
        }
    }
}

TEST_F (Sampling, APadWithoutASoundingVoiceEndsEachBlockClearedWithItsMetersAtZero)
{
    makeKit (2);
    prepare ({ 48000.0, 64 });

    pad (1).playback->renderBuffer.setSample (0, 3, 1.0f);
    pad (1).playback->inputLevel.left.set (0.7f);
    pad (1).playback->outputLevel.right.set (0.7f);
    const auto out = play (128, { { 10, 36 } });

    EXPECT_EQ (Testing::soundingEnd (out.pads[1]), 0);
    EXPECT_EQ (pad (1).playback->renderBuffer.getSample (0, 3), 0.0f);
    EXPECT_EQ (pad (1).playback->inputLevel.left.get(), 0.0f);
    EXPECT_EQ (pad (1).playback->outputLevel.right.get(), 0.0f);
    EXPECT_FALSE (pad (1).playback->sounded);
    EXPECT_TRUE (pad (0).playback->sounded);

    // Pad buffers made anew for another block size: whatever their new storage held never sounds,
    // for the pad a voice wrote to and the one none did.
    kit.playback->numChannels = 2;
    kit.playback->blockSize = 128;
    kit.sizeRenderBuffers();
    sampler->prepareToPlay (2, 48000.0, 128);
    blockSize = 128;

    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (pad (i).playback->renderBuffer.getWritePointer (c), 0.5f, 128);

    play (128, {});

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (pad (i).playback->renderBuffer.getMagnitude (0, 128), 0.0f) << "pad " << i;
}

TEST_F (Sampling, BlocksLongerThanPreparedRenderWholeAndWriteNoPadBufferBeyondItsEnd)
{
    makeKit (2);
    Testing::playNothing (pad (1).layers[0], 48000.0); // a layer of no length as well
    prepare ({ 48000.0, 64 });

    juce::AudioBuffer<float> main (2, 1000);
    main.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 300);
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 127), 5);
    renderBlock (main, nullptr, 0, 1000, midi);

    EXPECT_EQ (Testing::firstSoundingSample (main, 1.0e-4f), 300);
    EXPECT_NEAR (main.getSample (0, 500), 0.5f * (1.0f - 201.0f / 4800.0f), 0.01f);

    for (int i = 0; i < main.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (main.getSample (0, i))) << i;

    EXPECT_EQ (pad (0).playback->renderBuffer.getNumSamples(), 64);
}

TEST_F (Sampling, PadVoicesKeepStartingTheirLayersAfterHitsOnEveryChannel)
{
    // A hit that ends before its note-off arrives never sends its layers a note-off; hundreds of
    // different notes and channels must not fill up a voice's note table.
    makeKit (20);
    prepare ({ 48000.0, 256 });

    for (int round = 0; round < 320; ++round)
    {
        const auto padIndex = round % 20;
        const auto channel = 1 + round / 20;
        const auto out = play (samples (0.12), { { 0, 36 + padIndex, 127, channel }, { samples (0.11), 36 + padIndex, 0, channel } });
        ASSERT_GT (Testing::soundingEnd (out.pads[(size_t) padIndex], 1.0e-4f), samples (0.09)) << round;
    }
}

TEST_F (Sampling, PreparingSetsEveryFilterToTheNewRate)
{
    sampler->prepareToPlay (2, 48000.0, 128);

    const auto check = [] (const Audio::Filters::StateVariableFilter& filter) {
        EXPECT_EQ (filter.getSampleRate(), 48000.0);
        EXPECT_FLOAT_EQ (filter.getG(), std::tan (juce::MathConstants<float>::pi * filter.getCutoff() / 48000.0f));
    };

    check (sampler->masterFilter);

    for (auto& voice : *sampler)
    {
        check (voice.filter);
        EXPECT_EQ (voice.highPass.getSampleRate(), 48000.0);
    }

    EXPECT_EQ (sampler->driveHighPass.getSampleRate(), 48000.0);
    EXPECT_EQ (sampler->auxBuses[3].buffer.getNumSamples(), 128);
    EXPECT_EQ (sampler->mixBuffer.getNumChannels(), 2);
}

TEST_F (Sampling, KitChangesReachTheAudioThreadWhileItRenders)
{
    makeKit (4, 2);
    prepare ({ 48000.0, 64 });
    std::atomic<bool> done { false };
    std::atomic<int> rendered { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> main (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (256);

        for (int b = 0; ! done.load() || b < 200; ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 4, (juce::uint8) 100), b % 64);
            renderBlock (main, nullptr, 0, 64, midi);
            rendered = b + 1;
        }
    });

    // The message thread edits the kit and publishes it again and again meanwhile.
    for (int round = 0; round < 300; ++round)
    {
        auto& p = pad (round % 4);
        p.layers.resize (1 + (size_t) (round % 3));
        p.name = juce::String (round);
        *p.params->pitch.tune = round % 12;
        publish();
    }

    done = true;
    audio.join();
    EXPECT_GE (rendered.load(), 200);
    EXPECT_EQ (ring.acquire().pads[3].name, "299");
}

TEST_F (Sampling, TheReverbsAndTheDriveColouringLoadTheirEmbeddedResponses)
{
    sampler->loadImpulseResponses();
    sampler->prepareToPlay (2, 48000.0, 256);
    EXPECT_TRUE (Testing::pumpUntil ([this] { return sampler->areImpulseResponsesReady(); }));

    for (const auto* convolver : { &sampler->plateReverb, &sampler->roomReverb, &sampler->driveCabinet })
    {
        EXPECT_TRUE (convolver->isLoaded());
        EXPECT_NE (convolver->getLeft(), nullptr);
    }
}

TEST_F (Sampling, SteadyStateRenderingNeitherAllocatesNorFrees)
{
    if (! Testing::AllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // Sixteen pads of two layers with every stage on, hit densely (mono and poly pads, note-offs,
    // more hits than voices), rendered as the processor does.
    makeKit (16, 2);

    for (int i = 0; i < 16; ++i)
    {
        auto& p = *pad (i).params;
        *p.hipassEnable = true;
        *p.hipass = 200.0f;
        *p.filter.enable = true;
        *p.filter.cutoff = 3000.0f;
        *p.drive.gain = 4.0f;
        *p.bitCrush = 0.3f;
        *p.mono = i % 2 == 0;
        *p.oneShot = i % 3 != 0;
    }

    prepare ({ 48000.0, 64 });
    juce::AudioBuffer<float> main (2, 64);
    std::vector<juce::MidiBuffer> blocks (100);

    for (int b = 0; b < 100; ++b)
    {
        blocks[(size_t) b].ensureSize (512);

        for (int k = 0; k < 3; ++k)
        {
            const auto note = 36 + (b * 3 + k) % 16;
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOn (1 + k, note, (juce::uint8) (40 + k * 30)), k * 20);
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOff (1 + k, note), k * 20 + 10);
            blocks[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (1, 8192 + b), 63);
        }
    }

    // Warm up: every voice, note and buffer used once.
    for (const auto& midi : blocks)
        renderBlock (main, nullptr, 0, 64, midi);

    Testing::AllocationCounter counter;

    for (int round = 0; round < 3; ++round)
        for (const auto& midi : blocks)
            renderBlock (main, nullptr, 0, 64, midi);

    EXPECT_EQ (counter.getCount(), 0);
}

//==============================================================================
TEST (Compressors, AnAmountOfAThousandthOrLessLeavesTheBufferUntouchedMakeupIncluded)
{
    Audio::Compressor compressor;
    compressor.prepare (2, 48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (const auto amount : { 0.0f, 0.001f })
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.9f, 256);

        for (int block = 0; block < 10; ++block)
            compressor.process (buffer, amount);

        EXPECT_EQ (buffer.getSample (0, 255), 0.9f);
        EXPECT_EQ (buffer.getSample (1, 0), 0.9f);
    }
}

TEST (Compressors, AChangeOfAmountArrivesAfterTenMillisecondsAndFullAmountCompressesTenToOneWithMakeup)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Audio::Compressor compressor;
        compressor.prepare (1, rate, 64);
        const auto ramp = (int) std::floor (0.01 * rate);

        juce::AudioBuffer<float> buffer (1, ramp - 1);
        buffer.clear();
        compressor.process (buffer, 1.0f);
        EXPECT_TRUE (compressor.amount.isSmoothing());
        juce::AudioBuffer<float> last (1, 1);
        last.clear();
        compressor.process (last, 1.0f);
        EXPECT_FALSE (compressor.amount.isSmoothing());
        EXPECT_EQ (compressor.amount.getCurrentValue(), 1.0f);

        EXPECT_NEAR (Audio::Compressor::getThreshold (1.0f), -13.9794f, 1.0e-3f);
        EXPECT_FLOAT_EQ (Audio::Compressor::getRatio (1.0f), 10.0f);
        EXPECT_FLOAT_EQ (Audio::Compressor::getMakeup (1.0f), 1.55f);
        EXPECT_EQ (Audio::Compressor::getThreshold (1.25f), -100.0f);

        // A steady full-scale tone settles 13.98 dB above the threshold, divided by ten, with
        // the make-up gain: -13.98 + 1.4 dB, times 1.55.
        juce::AudioBuffer<float> loud (1, (int) rate);
        juce::FloatVectorOperations::fill (loud.getWritePointer (0), 1.0f, (int) rate);
        compressor.process (loud, 1.0f);
        const auto expected = juce::Decibels::decibelsToGain (-13.9794f + 13.9794f / 10.0f) * 1.55f;
        EXPECT_NEAR (loud.getSample (0, (int) rate - 1), expected, 0.01f);
    }
}
} // namespace
