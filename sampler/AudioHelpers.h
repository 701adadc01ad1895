#pragma once

#include "foundation/Atomic.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Kelvra::Audio
{
/** Four floats in one vector register (SSE on x86-64, NEON on ARM), for loops that work on four
    lanes at once. */
using Lanes = float __attribute__ ((vector_size (16)));

/** A linear gain ramp applied sample by sample; each owner has its own. */
struct SmoothedGain
{
    double sampleRate = 0.0;
    double rampSeconds = 0.1;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> value;

    /** Whenever playback is prepared: above 0.01 Hz the ramp becomes floor(rampSeconds x rate)
        samples long and the value jumps to its target; otherwise only the rate is stored. */
    void prepare (double rate) noexcept;

    /** Audio thread: multiplies every channel of `buffer` by the gain on its way to `newTarget`:
        sample by sample while a ramp runs, otherwise by the constant target (1 leaves the buffer,
        0 zero-fills it, a buffer marked clear is left as it is). */
    void applyTo (juce::AudioBuffer<float>& buffer, float newTarget) noexcept;

    /** Audio thread: advances the ramp by one sample and returns the new value. */
    float getNextValue() noexcept { return value.getNextValue(); }

    float getCurrentValue() const noexcept { return value.getCurrentValue(); }
    float getTargetValue() const noexcept { return value.getTargetValue(); }
    bool isSmoothing() const noexcept { return value.isSmoothing(); }

    /** Sets the value at once, without a ramp. */
    void jumpTo (float newValue) noexcept { value.setCurrentAndTargetValue (newValue); }
};

/** The four ramped send gains of a pad's output stage. */
std::vector<SmoothedGain> createRampedValues();

/** Multiplies every channel of `buffer` by `gain` with the buffer's own rules: 1 changes nothing,
    0 zero-fills, a buffer marked clear is left as it is. */
void applyConstantGain (juce::AudioBuffer<float>& buffer, float gain) noexcept;

/** Audio thread: for every sample index of `buffer` calls function (view, value) with a view of
    that one sample of every channel and the next value of `gain`. Views of fewer than 32 channels
    do not allocate. */
template <typename Function>
void forEachSample (juce::AudioBuffer<float>& buffer, Function&& function, SmoothedGain& gain)
{
    const auto numChannels = buffer.getNumChannels();

    for (int k = 0; k < buffer.getNumSamples(); ++k)
    {
        auto* const* channels = buffer.getArrayOfWritePointers(); // marks the buffer as not clear
        juce::AudioBuffer<float> view (channels, numChannels, k, 1);
        const auto v = gain.getNextValue();
        function (view, v);
    }
}

/** Audio thread: equal-power pan of the first two channels; 0 is left, 0.5 the centre (0.7071 on
    both sides), 1 right. A view with fewer than two channels is left unchanged. */
void panBuffer (juce::AudioBuffer<float>& view, float position) noexcept;

/** Audio thread: soft clipper. Every sample is limited to plus or minus `limit` (above 0), then
    d = sample / limit becomes 1.5 d - 0.5 d^3, so the result spans -1 to 1 and a smaller limit
    drives harder. */
void clipBuffer (juce::AudioBuffer<float>& buffer, float limit) noexcept;

/** Audio thread: samples[i] = atan (inputGain samples[i]) outputGain - offset for the first `n`
    samples, four at a time. The arctangent is within two units in the last place of
    `std::atan`'s (a polynomial after folding the argument into -tan (pi / 8) to tan (pi / 8)). */
void applyArctanCurve (float* samples, int n, float inputGain, float outputGain, float offset) noexcept;

/** The arctangent `applyArctanCurve` computes, for one value. */
float arctan (float x) noexcept;

/** Audio thread: whether the first `numSamples` samples of `samples` are all zero (either sign;
    a non-number or a denormal is sound). */
bool isSilent (const float* samples, int numSamples) noexcept;

/** Audio thread: whether the first `numChannels` channels of `buffer` (every channel when
    negative or more than it has) hold nothing but zeros. A buffer marked clear is silent. */
bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels = -1) noexcept;

/** One channel's level, a float the audio thread stores atomically. */
struct LevelMeterSource : Atomic<float>
{
};

/** A stereo meter: left then right. */
struct LevelMeter
{
    LevelMeterSource left;
    LevelMeterSource right;
};

/** Audio thread: stores the RMS of channel 0 over the block as `left` and of channel 1 as `right`
    (the left value for a mono block); 0 for a block marked clear, without samples or without the
    channel. */
void measureRMS (LevelMeter& meter, const juce::AudioBuffer<float>& buffer) noexcept;

/** The length a buffer of `length` samples has after conversion from `sourceRate` to
    `destinationRate`: the nearest integer (halves to even) to max(1, length x destination rate /
    source rate). */
int getResampledLength (int length, double sourceRate, double destinationRate) noexcept;

/** Off the audio thread: converts the whole of `source` from `sourceRate` to `destinationRate`
    into `destination`. Equal rates copy. With `resize` the destination takes the source's channel
    count and the converted length; without, it keeps its size and is filled over its whole
    length. */
void resampleBuffer (const juce::AudioBuffer<float>& source,
                     juce::AudioBuffer<float>& destination,
                     double sourceRate,
                     double destinationRate,
                     bool resize);
} // namespace Kelvra::Audio

namespace Kelvra::Audio::Sampler
{
/** What a sound must be before anything is allocated for it: every road a sample is read by
    (a user's file, a file or relative path named by a preset or state, an embedded sound, a
    sample stored inside a state) holds it to these limits. */
struct SoundLimits
{
    static constexpr int minChannels = 1;
    static constexpr int maxChannels = 8;
    static constexpr double minRate = 8000.0;
    static constexpr double maxRate = 384000.0;
    static constexpr double maxSeconds = 30.0;
    /** The most sample frames one byte of a compressed format (FLAC, Ogg Vorbis) can give: FLAC's
        smallest frame (a constant subframe) holds 65535 frames in at least 9 bytes, Ogg Vorbis at
        most 4096 frames per packet of at least one byte. */
    static constexpr double maxFramesPerCompressedByte = 8192.0;
    /** The loudest a sample read from data can be (+36 dB over full scale): a float file can hold
        any value, and one beyond the float range of the effects downstream would end in an
        infinity. */
    static constexpr float maxMagnitude = 64.0f;

    /** Makes decoded samples safe to play: a sample that is no number becomes 0, others are
        limited to maxMagnitude. */
    static void makeSafe (juce::AudioBuffer<float>& audio) noexcept;

    /** Why a sound of these properties cannot be taken, or empty when it can: a channel count
        outside 1..8, a rate outside 8 kHz..384 kHz, no samples, more than 30 seconds, or more
        sample frames than `numBytes` of its data can hold (`bytesPerFrame` for uncompressed
        data, 0 for a compressed format). */
    static juce::String check (juce::int64 numChannels, double sampleRate, juce::int64 length, juce::int64 numBytes, double bytesPerFrame);

    /** check for what a decoder reports about data of `numBytes` bytes. */
    static juce::String check (const juce::AudioFormatReader& reader, juce::int64 numBytes);
};

/** An open sound file or in-memory sound: the file (empty for memory) and its decoder, if any.
    When a format opened the data but the sound breaks SoundLimits there is no decoder and
    `error` says why. */
struct ReaderHandle
{
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;
};

/** Off the audio thread: a decoder for the file, trying WAV, AIFF, FLAC and Ogg Vorbis in that
    order, each only when it accepts the file's extension. No decoder when the path is empty, the
    file is missing, no format opens it or the sound breaks SoundLimits (then `error` names the
    file and the reason). */
ReaderHandle openFileReader (const juce::File& file);

/** Off the audio thread: a decoder for sound data in memory (not copied, so it must outlive the
    decoder), trying the same formats in the same order and holding it to SoundLimits. */
ReaderHandle openMemoryReader (const void* data, size_t numBytes);

/** Off the audio thread: every sample the decoder gives, from the start, as a new buffer, made
    safe (SoundLimits::makeSafe); 0 channels and 0 samples when there is no decoder or its rate is
    not above 0. */
juce::AudioBuffer<float> readAll (const ReaderHandle& handle);

/** Audio thread: the sample of `source` (whose last index is `last`, at least 0) at the
    normalised position `p` (0 the first sample, 1 the end) by linear interpolation between the
    two neighbouring samples; a position at or beyond 1 gives 0. Never reads outside the source. */
inline float interpolateAt (const float* source, int last, double p) noexcept
{
    if (! (p < 1.0))
        return 0.0f;

    const auto x = (p > 0.0 ? p : 0.0) * (double) last;
    const auto k = (int) x < last ? (int) x : last;
    const auto next = k + 1 < last ? k + 1 : last;
    return source[k] + (source[next] - source[k]) * (float) (x - (double) k);
}

/** Audio thread: writes `numSamples` samples read from `source` (`sourceLength` samples) at the
    normalised `positions` (0 the first sample, 1 the end) by linear interpolation between the
    two neighbouring samples; a position at or beyond 1 gives 0. Never reads outside the source. */
void readInterpolated (const float* source, int sourceLength, const double* positions, float* destination, int numSamples) noexcept;

/** Audio thread: readInterpolated at the positions of a playhead that starts at `position` and
    moves on by `step` a sample until it reaches 1: each sample's position goes to `positions`
    (for the other channels too), and `position` is left where the next sample starts. A null
    source (or one without samples) writes nothing and only moves the playhead. */
void readInterpolatedAdvancing (const float* source, int sourceLength, double& position, double step, double* positions, float* destination, int numSamples) noexcept;
} // namespace Kelvra::Audio::Sampler
