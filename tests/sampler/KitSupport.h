#pragma once

#include "foundation/GarbageCollector.h"
#include "sampler/Pads.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Kits for the voice and sampler tests: a small sound file and layers that play it.
namespace Kelvra::Testing
{
/** Writes a 24-bit mono WAV of `numSamples` samples of constant `level` at `rate`. */
inline juce::File writeConstantWav (const juce::File& file, int numSamples = 4800, double rate = 48000.0, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (1, numSamples);
    audio.clear();

    for (int i = 0; i < numSamples; ++i)
        audio.setSample (0, i, level);

    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
    return file;
}

/** Message thread: the layer plays `file`, converted at once to `playbackRate`. */
inline void playFile (Audio::DrumSampler::Layer& layer, const juce::File& file, double playbackRate)
{
    layer.holder.sampleRate = playbackRate;
    layer.holder.setSource (Events::makeCollected<Audio::DrumSampler::Sample::FileSystem> (file));
}

/** Message thread: the layer plays silence whose source is not valid (a missing file). */
inline void playNothing (Audio::DrumSampler::Layer& layer, double playbackRate)
{
    playFile (layer, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no such sound.wav"), playbackRate);
}

/** The index of the first sample of channel 0 whose magnitude exceeds `threshold`, or -1. */
inline int firstSoundingSample (const juce::AudioBuffer<float>& buffer, float threshold = 1.0e-6f, int channel = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;

    return -1;
}

/** One past the last sample of channel 0 whose magnitude exceeds `threshold` (0 for silence). */
inline int soundingEnd (const juce::AudioBuffer<float>& buffer, float threshold = 1.0e-6f, int channel = 0)
{
    for (int i = buffer.getNumSamples(); --i >= 0;)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i + 1;

    return 0;
}

/** A rate and a block size that a signal test runs at. */
struct PlaybackCase
{
    double rate;
    int blockSize;
};

/** The rates and block sizes every signal test covers. */
inline const PlaybackCase playbackCases[] = { { 44100.0, 64 }, { 44100.0, 512 }, { 48000.0, 32 }, { 48000.0, 480 },
                                              { 96000.0, 128 }, { 96000.0, 1024 } };

inline std::string describe (const PlaybackCase& c)
{
    return std::to_string ((int) c.rate) + " Hz, blocks of " + std::to_string (c.blockSize);
}
} // namespace Kelvra::Testing
