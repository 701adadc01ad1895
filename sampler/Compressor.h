#pragma once

#include "sampler/AudioHelpers.h"
#include "sampler/filters/Dynamics.h"

#include <cstdint>
#include <limits>

namespace Kelvra::Audio
{
/** The compressor of a pad's output stage and of the master section: one amount (0 to 1) sets the
    threshold, the ratio and the make-up gain. The amount glides over 10 ms. Prepared off the
    audio thread, run on the owner's audio thread. */
class Compressor
{
public:
    Compressor();

    /** Off the audio thread: ramps of the new rate (the amount jumps to its target) and the core
        prepared for `numChannels`. */
    void prepare (int numChannels, double sampleRate, int blockSize);

    /** Audio thread: compresses `buffer` in place. While the amount glides towards a new value
        the stage works frame by frame, otherwise on the whole buffer. An amount of 0.001 or less
        leaves the buffer untouched, make-up gain included. Silence costs nothing: once the
        envelope has heard silence for longer than it takes to fall from the largest float to
        zero (`getSilenceToSleep`) and no gain glides, silent input is left as it is, exactly
        what compressing it would give. */
    void process (juce::AudioBuffer<float>& buffer, float newAmount) noexcept;

    /** Audio thread: whether `process` at `newAmount` would leave silent input alone now: the
        amount stands at `newAmount` and is bypassed, or the envelope sleeps under a constant
        make-up gain. */
    bool restsOnSilence (float newAmount) const noexcept;
    /** Audio thread, while `restsOnSilence`: what `process` does with `numSamples` silent samples
        (a sleeping envelope is reset and the samples counted; a bypassed stage does nothing). */
    void skipSilence (int numSamples) noexcept;

    /** Whether long silence is skipped (on unless a test compares with the stage always at
        work). */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    /** How many silent samples the envelope must hear before silence is skipped. */
    int64_t getSilenceToSleep() const noexcept { return silenceToSleep; }
    /** How many samples were skipped as silence so far. */
    uint64_t getNumSamplesSkipped() const noexcept { return samplesSkipped; }

    /** The threshold in dB of an amount: 20 log10 (1 - 0.8 amount), never below -100 dB. */
    static float getThreshold (float amount) noexcept;
    /** The ratio of an amount: 4 + 6 amount. */
    static float getRatio (float amount) noexcept { return 4.0f + 6.0f * amount; }
    /** The make-up gain of an amount: 1 + 0.55 amount. */
    static float getMakeup (float amount) noexcept { return 1.0f + 0.55f * amount; }

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amount;
    Filters::Dynamics dynamics;
    SmoothedGain makeup;

private:
    void processWith (juce::AudioBuffer<float>& buffer, float a) noexcept;
    /** Counts what the envelope heard: silent samples since the last sound. */
    void hear (bool silent, int numSamples) noexcept;

    bool skipsSilence = true;
    int64_t silenceToSleep = std::numeric_limits<int64_t>::max();
    int64_t silentRun = 0;
    uint64_t samplesSkipped = 0;
};
} // namespace Kelvra::Audio
