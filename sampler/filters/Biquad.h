#pragma once

#include "foundation/Containers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace Kelvra::Audio::Filters
{
/** A second-order IIR filter for one or two channels, designed for one of eight responses.
    Everything runs on the owner's audio thread; `setSampleRate` also from its prepare path.
    Nothing allocates after construction. */
class Biquad
{
public:
    enum Type : uint32_t
    {
        lowPass = 0,
        highPass,
        bandPass,
        notch,
        allPass,
        lowShelf,
        highShelf,
        peak
    };

    /** One channel's running filter: its copy of the coefficients and its state. */
    struct ChannelFilter
    {
        ChannelFilter();

        /** Audio thread: filters `numSamples` samples in place (transposed direct form II), then
            snaps state values of magnitude at most 1e-8 to zero. */
        void process (float* samples, int numSamples) noexcept;

        /** Sets state values of magnitude at most 1e-8 to zero. */
        void snapToZero() noexcept;

        Vector<float> coefficients;
        Vector<float> state;
        int32_t order = 3;
    };

    explicit Biquad (uint32_t type);

    /** Audio thread or prepare path: stores the type and marks the design dirty when it changed. */
    void setType (uint32_t newType) noexcept;
    /** Prepare path: stores the rate and marks the design dirty when it changed. */
    void setSampleRate (double newRate) noexcept;
    /** Audio thread: stores all three and marks the design dirty when any of them changed.
        `gain` is a linear amplitude factor used by the shelving and peak types. */
    void setParameters (float newFrequency, float newQ, float newGain) noexcept;

    /** Audio thread: recomputes the coefficients when the design is dirty. */
    void updateCoefficients() noexcept;

    /** Audio thread: filters channels 0 and 1 of the buffer in place; further channels are left
        as they are. Silence costs nothing: silent input to a filter at rest (every state value
        zero, which a decaying state reaches by its snap to zero) is left as it is, exactly what
        filtering it would give. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread: `a.process (bufferA)` and `b.process (bufferB)` in one pass, the four
        channels side by side in the lanes of one vector, when both buffers have two channels and
        the same length and every channel runs at order 2, and neither filter would skip its
        silence; otherwise one after the other. The output is the same either way. */
    static void processPair (Biquad& a, juce::AudioBuffer<float>& bufferA, Biquad& b, juce::AudioBuffer<float>& bufferB) noexcept;

    /** Whether silent input is skipped at rest (on unless a test compares with the filter always
        at work). */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    /** Whether every state value of the channels is zero. */
    bool isAtRest() const noexcept;
    /** Audio thread: whether `process` would leave silent input alone now (skipping on, the
        filter at rest). */
    bool restsOnSilence() const noexcept { return skipsSilence && isAtRest(); }
    /** Audio thread, while `restsOnSilence`: what `process` does with `numSamples` silent samples
        (it only counts them). */
    void skipSilence (int numSamples) noexcept { samplesSkipped += (uint64_t) numSamples; }
    /** How many samples (per channel) were skipped as silence so far. */
    uint64_t getNumSamplesSkipped() const noexcept { return samplesSkipped; }

    double getSampleRate() const noexcept { return sampleRate; }
    uint32_t getType() const noexcept { return type; }
    float getFrequency() const noexcept { return frequency; }
    float getQ() const noexcept { return q; }
    float getGain() const noexcept { return gain; }
    bool isDirty() const noexcept { return dirty; }
    /** The current design: b0, b1, b2, a1, a2 (normalised by a0). */
    const Vector<float>& getCoefficients() const noexcept { return coefficients; }
    const ChannelFilter& getChannel (int index) const noexcept { return channels[(size_t) index]; }

    /** The filter order a coefficient list of that many values describes. */
    static int orderOf (size_t numCoefficients) noexcept { return numCoefficients == 0 ? 0 : (int) ((numCoefficients - 1) / 2); }

private:
    void design (float b0, float b1, float b2, float a1, float a2) noexcept;
    /** Whether process would leave this buffer alone (silence at rest), counting it if so. */
    bool skipsSilentInput (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Gives every channel the current design (a change of order clears its state). */
    void takeDesign (int numChannels) noexcept;

    double sampleRate = 0.0;
    uint32_t type = lowPass;
    float frequency = 100.0f;
    float q = 0.1f;
    float gain = 0.0f;
    bool dirty = true;
    bool skipsSilence = true;
    uint64_t samplesSkipped = 0;

    Vector<float> coefficients;
    std::array<ChannelFilter, 2> channels;
};
} // namespace Kelvra::Audio::Filters
