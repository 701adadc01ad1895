/*
 * Plays one pad through a layer synthesiser and measures the audio that comes out: where it
 * starts, how long it sounds, at what level, and how many voices are still busy. A test gives a
 * WAV to a layer, prepares the synth for a rate and block size and calls `play`, which renders
 * block by block. Voices and parameters live on between calls, so a second call can continue a
 * note, and a test that needs free voices must first render past the end of the last one.
 */
#include "support/TestSupport.h"

#include "KitSupport.h"
#include "sampler/LayerVoice.h"

#include <set>

using namespace Kelvra;
using namespace Kelvra::Audio::DrumSampler;
using Testing::PlaybackCase;

namespace
{
// One pad played by a layer synthesiser alone, as a pad voice drives it.
class LayerVoices : public Testing::Test
{
protected:
    LayerVoices()
    {
        synth.padsSlot = &current;
        synth.padIndex = 0;
        pad().params->oneShot->setValueNotifyingHost (0.0f);
    }

    Pad& pad() { return kit.pads[0]; }
    juce::File wav (int numSamples) { return Testing::writeConstantWav (getHome().getChildFile ("s" + juce::String (numSamples) + ".wav"), numSamples); }

    void prepare (const PlaybackCase& c)
    {
        synth.prepareToPlay (2, c.rate, c.blockSize);
        blockSize = c.blockSize;
    }

    /** Renders `length` samples in blocks, with a note-on of note 60 at `noteAt` (none when
        negative). */
    juce::AudioBuffer<float> play (int length, int noteAt = 0)
    {
        juce::AudioBuffer<float> out (2, length);
        out.clear();

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - start);
            juce::MidiBuffer midi;

            // Events are placed relative to their block: a note at 100 with blocks of 64 goes into
            // the second block at 36. A negative `noteAt` matches no block, so voices already
            // sounding just carry on.
            if (noteAt >= start && noteAt < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), noteAt - start);

            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
            synth.renderNextBlock (view, midi, 0, n);
        }

        return out;
    }

    int activeVoices()
    {
        return (int) std::count_if (synth.begin(), synth.end(), [] (const LayerVoice& v) { return v.isActive(); });
    }

    Audio::DrumSampler::Pads kit { 1 };
    Audio::DrumSampler::Pads* current = &kit;
    // Reads the kit through the address of `current`, so it is declared after both and destroyed
    // before them.
    PadSynth synth;
    int blockSize = 64;
};

// The WAV lasts 0.1 s, 4410 samples at 44100 Hz. The tunings of layer and pad add up in semitones,
// so 6 + 6 must halve that to 2205 just as 12 does, and -12 on the pad doubles it to 8820. Fine
// stays at its default.
TEST_F (LayerVoices, TuningUpAnOctaveHalvesThePlayingTimeAndFineAtItsCentreAddsNothing)
{
    const auto file = wav (4800);

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        Testing::playFile (pad().layers[0], file, c.rate);
        prepare (c);
        const auto expected = 0.1 * c.rate;

        struct Tuning
        {
            int layerTune, padTune;
            double length;
        };

        for (const auto& t : { Tuning { 0, 0, expected }, Tuning { 12, 0, expected / 2 }, Tuning { 6, 6, expected / 2 }, Tuning { 0, -12, expected * 2 } })
        {
            SCOPED_TRACE ("layer " + std::to_string (t.layerTune) + ", pad " + std::to_string (t.padTune));
            *pad().layers[0].params->pitch.tune = t.layerTune;
            *pad().params->pitch.tune = t.padTune;

            // Three times the untuned length outlasts the slowest tuning, which takes two, so the
            // voice has to end by itself within the render.
            const auto out = play ((int) expected * 3);
            EXPECT_EQ (Testing::firstSoundingSample (out), 0);
            EXPECT_NEAR (Testing::soundingEnd (out), t.length, 3.0);
            EXPECT_NEAR (out.getSample (0, (int) (t.length / 2)), 0.5f, 0.01f);
            EXPECT_NEAR (out.getSample (1, (int) (t.length / 2)), 0.5f, 0.01f); // a mono sample feeds both sides
            EXPECT_EQ (activeVoices(), 0);
        }
    }
}

// A stereo sample plays each of its channels on its own side, exactly as a mono sample of that
// channel would sound there; a mono sample gives both sides the same samples. With pitch (read
// between samples), an envelope and a volume change while playing.
TEST_F (LayerVoices, EachSideOfAStereoSampleSoundsExactlyAsAMonoSampleOfItWould)
{
    juce::Random random (3);
    juce::AudioBuffer<float> noise (2, 6000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * (c == 0 ? 0.8f : 0.3f));

    const auto write = [this, &noise] (const juce::String& name, int firstChannel, int numChannels) {
        const auto file = getHome().getChildFile (name);
        // An output stream opened on an existing file appends to it, so an old file has to go
        // first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, (unsigned) numChannels, 24, {}, 0));
        // The writer owns the stream now; keeping it here as well would delete it twice. The WAV
        // is completed when the writer is destroyed as the lambda returns, before a layer reads
        // the file.
        stream.release();
        juce::AudioBuffer<float> channels (noise.getArrayOfWritePointers() + firstChannel, numChannels, noise.getNumSamples());
        writer->writeFromAudioSampleBuffer (channels, 0, noise.getNumSamples());
        return file;
    };

    const juce::File files[] = { write ("left.wav", 0, 1), write ("right.wav", 1, 1), write ("both.wav", 0, 2) };
    *pad().layers[0].params->pitch.tune = 5;
    *pad().layers[0].params->pitch.fine = 37.0f;
    *pad().layers[0].params->adsr.attack = 0.003f;
    *pad().layers[0].params->adsr.decay = 0.02f;
    *pad().layers[0].params->adsr.sustain = 0.6f;

    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);
        std::vector<juce::AudioBuffer<float>> outs;

        for (const auto& file : files)
        {
            Testing::playFile (pad().layers[0], file, c.rate);
            *pad().layers[0].params->volume = 1.0f;
            // At 48000 Hz this is 1440: the volume changes 0.03 s into the note, and 0.12 s are
            // rendered in all. The 0.125 s of noise, read 2^(5.37/12) or about 1.36 times as fast,
            // are over after some 0.092 s, so the next file finds the voice free.
            const auto half = (int) (0.03 * c.rate);
            auto first = play (half);
            *pad().layers[0].params->volume = 0.4f;
            const auto second = play (half * 3, -1);
            juce::AudioBuffer<float> out (2, half * 4);

            for (int ch = 0; ch < 2; ++ch)
            {
                out.copyFrom (ch, 0, first, ch, 0, half);
                out.copyFrom (ch, half, second, ch, 0, half * 3);
            }

            outs.push_back (out);
        }

        // Silent outputs would pass the comparisons below, so there has to be sound first.
        ASSERT_GT (outs[2].getMagnitude (0, 0, outs[2].getNumSamples()), 0.1f);

        for (int i = 0; i < outs[2].getNumSamples(); ++i)
        {
            ASSERT_EQ (outs[0].getSample (1, i), outs[0].getSample (0, i)) << i;
            ASSERT_EQ (outs[2].getSample (0, i), outs[0].getSample (0, i)) << i;
            ASSERT_EQ (outs[2].getSample (1, i), outs[1].getSample (0, i)) << i;
        }
    }
}

TEST_F (LayerVoices, OneShotLayersDecayOverTheLongestLayerOrAHundredthOfASecond)
{
    const PlaybackCase c { 48000.0, 64 };
    pad().params->oneShot->setValueNotifyingHost (1.0f);
    pad().layers.resize (2);
    Testing::playFile (pad().layers[0], wav (4800), c.rate);
    Testing::playFile (pad().layers[1], wav (9600), c.rate);
    *pad().layers[1].params->volume = 0.0f; // only the shorter layer is heard
    prepare (c);

    // "Length" 0: the shorter layer fades over the longer one's 0.2 s, ending at its own end.
    auto out = play (12000);
    // The silent layer still sets the decay time: at sample 2400 the gain is 1 - 2400 / 9600 =
    // 0.75 and the level 0.375.
    EXPECT_NEAR (out.getSample (0, 2400), 0.5f * (1.0f - 2400.0f / 9600.0f), 0.002f);
    EXPECT_NEAR (out.getSample (0, 4700), 0.5f * (1.0f - 4700.0f / 9600.0f), 0.002f);
    EXPECT_NEAR (Testing::soundingEnd (out), 4800, 2);

    // "Length" 1: a decay of 0.01 s.
    pad().params->length->setValueNotifyingHost (1.0f);
    // The render before this one outlasted the longer layer's 9600 samples, so this note starts
    // with free voices.
    out = play (12000);
    EXPECT_NEAR (Testing::soundingEnd (out), 480, 2);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (LayerVoices, ANinthLayerStealsTheVoiceOfTheFirst)
{
    pad().layers.resize (9);
    prepare ({ 48000.0, 64 });
    const auto file = wav (4800);

    for (auto& layer : pad().layers)
        Testing::playFile (layer, file, 48000.0);

    // One block is far shorter than the 4800 samples of a layer, so a voice missing from the set
    // was stolen and did not end by itself.
    play (64);

    std::set<int> playing;

    for (auto& voice : synth)
        if (voice.isActive())
            playing.insert (voice.layerIndex);

    // Eight voices for nine layers: layer 8 took over the voice of layer 0, the first to start.
    EXPECT_EQ (playing, (std::set<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST_F (LayerVoices, ALayerWithoutASoundEndsAfterItsFirstBlockOrWhenItsSilentLengthIsOver)
{
    for (const auto& c : Testing::playbackCases)
    {
        SCOPED_TRACE (Testing::describe (c));
        prepare (c);

        // A source that is not valid has no length: the voice ends with its first block.
        Testing::playNothing (pad().layers[0], c.rate);
        auto out = play (c.blockSize);
        EXPECT_EQ (activeVoices(), 0);
        EXPECT_EQ (Testing::soundingEnd (out), 0);

        // A valid source whose converted audio is not there yet (no rate known) plays silence
        // for the source's length.
        Testing::playFile (pad().layers[0], wav (4800), 0.0);
        // 0.05 s is half the source's length, so the voice is still active; the next call adds 0.1
        // s without a new note and passes the end.
        out = play ((int) c.rate / 20);
        EXPECT_EQ (activeVoices(), 1);
        out = play ((int) c.rate / 10, -1);
        EXPECT_EQ (activeVoices(), 0);
        EXPECT_EQ (Testing::soundingEnd (out), 0);
    }
}
} // namespace
