#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace Kelvra::Audio::Filters
{
/** A cascade of state-variable filter stages in the topology-preserving form, for up to two
    channels (further channels are left as they are). Prepared off the audio thread, run on the
    owner's audio thread; nothing allocates. */
class StateVariableFilter
{
public:
    enum Type
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2
    };

    static constexpr int maxChannels = 2;
    static constexpr int maxStages = 3;

    /** `numStages` stages (1 to 3) of `filterType`. */
    explicit StateVariableFilter (int numStages = maxStages, int filterType = lowPass) noexcept;

    /** Off the audio thread: takes the rate and recomputes the coefficients from the stored cutoff
        and resonance. */
    void prepare (double newSampleRate) noexcept;

    /** Audio thread: stores the cutoff (hertz) and resonance and recomputes the coefficients when
        either differs from the stored one. */
    void setParameters (float newCutoff, float newResonance) noexcept;

    /** Audio thread: clears every channel's and stage's integrator states. */
    void reset() noexcept;

    /** Audio thread: filters the first two channels of `buffer` in place, every stage in turn.
        Each block ends with states below 1e-20 snapped to zero, so that a decaying filter
        comes to rest. Silence costs nothing: silent input to a filter at rest (every state of
        the channels zero) is left as it is, exactly what filtering it would give. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread: `a.process (bufferA)` and `b.process (bufferB)` in one pass, the four
        channels side by side in the lanes of one vector, when both filters have the same type and
        stage count and both buffers the same length and at least one channel, and neither would
        skip its silence; otherwise one after the other. The output is the same either way. */
    static void processPair (StateVariableFilter& a, juce::AudioBuffer<float>& bufferA, StateVariableFilter& b, juce::AudioBuffer<float>& bufferB) noexcept;

    /** Whether silent input is skipped at rest (on unless a test compares with the filter always
        at work). */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    /** Whether every state of the first `numChannels` channels is zero. */
    bool isAtRest (int numChannels = maxChannels) const noexcept;
    /** Audio thread: whether `process` of a buffer of `numChannels` channels would leave silent
        input alone now (skipping on, the filter at rest). */
    bool restsOnSilence (int numChannels = maxChannels) const noexcept { return skipsSilence && isAtRest (numChannels); }
    /** Audio thread, while `restsOnSilence`: what `process` does with `numSamples` silent samples
        (it only counts them). */
    void skipSilence (int numSamples) noexcept { samplesSkipped += (uint64_t) numSamples; }
    /** How many samples (per channel) were skipped as silence so far. */
    uint64_t getNumSamplesSkipped() const noexcept { return samplesSkipped; }

    double getSampleRate() const noexcept { return sampleRate; }
    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getG() const noexcept { return g; }
    float getH() const noexcept { return h; }
    float getR2() const noexcept { return r2; }

private:
    void updateCoefficients() noexcept;
    /** Whether process would leave this buffer alone (nothing to filter, or silence at rest). */
    bool skips (const juce::AudioBuffer<float>& buffer) const noexcept;
    /** Stores the running states of lanes `first` (left) and `first + 1` (right), snapped. */
    template <typename Lanes>
    void storeStates (const Lanes (&s1)[maxStages], const Lanes (&s2)[maxStages], int first, int numChannels) noexcept;

    struct State
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    double sampleRate = 44100.0;
    float g = 0.0f, h = 0.0f, r2 = 0.0f;
    int stages = maxStages;
    int type = lowPass;
    float cutoff = 1000.0f;
    float resonance = 0.1f;
    bool skipsSilence = true;
    uint64_t samplesSkipped = 0;
    std::array<std::array<State, maxStages>, maxChannels> states {};
};
} // namespace Kelvra::Audio::Filters
