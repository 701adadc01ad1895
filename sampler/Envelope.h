#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Kelvra::Audio
{
/** An attack-decay-sustain-release envelope with the very arithmetic of JUCE's ADSR (the same
    value for every sample), worked out a stretch of samples at a time: the values of a stretch are
    made in one tight loop per stage and then applied to every channel with vector operations. It
    also tells its level: the value it gave for the last sample. Used on the owner's audio thread;
    the rate is set while preparing. */
class Envelope
{
public:
    using Parameters = juce::ADSR::Parameters;

    Envelope() noexcept { recalculateRates(); }

    /** Off the audio thread: the rate the times are counted in. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Takes new times and levels; a stage whose time became 0 ends at once. */
    void setParameters (const Parameters& newParameters) noexcept;

    const Parameters& getParameters() const noexcept { return parameters; }

    /** Sets the parameters, resets the envelope and starts it: in the attack when the attack is
        longer than 0, else decaying from 1 when there is a decay, else at the sustain level. */
    void start (const Parameters& newParameters) noexcept;

    /** Note-off: releases from the current level, or stops at once without a release. */
    void release() noexcept;

    /** Idle at level 0. */
    void reset() noexcept;

    /** The value of the next sample (0 once idle). */
    float getNextSample() noexcept;

    /** Multiplies every channel of `buffer` by the envelope, sample by sample, as JUCE's
        applyEnvelopeToBuffer does (an idle envelope clears the buffer). */
    void applyTo (juce::AudioBuffer<float>& buffer) noexcept;

    /** The values the next `numSamples` samples are multiplied by (0 once idle), the last one
        taken as the level: what applyTo multiplies by, for a caller that multiplies itself. */
    void getNextValues (float* values, int numSamples) noexcept;

    /** Whether the envelope is in its attack, decay, sustain or release. */
    bool isActive() const noexcept { return stage != Stage::idle; }

    /** The level of the last sample applied (0 once idle). */
    float getLevel() const noexcept { return level; }

    /** Whether `release` was called since the last start. */
    bool isReleased() const noexcept { return released; }

private:
    enum class Stage
    {
        idle,
        attack,
        decay,
        sustain,
        release
    };

    void noteOn() noexcept;
    void recalculateRates() noexcept;
    void goToNextStage() noexcept;

    /** Writes the values of the next `n` samples into `values`. */
    void fill (float* values, int n) noexcept;

    Parameters parameters;
    double sampleRate = 44100.0;
    float value = 0.0f; // the stage's running value, as JUCE's ADSR keeps it
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
    Stage stage = Stage::idle;
    float level = 0.0f;
    bool released = false;
};
} // namespace Kelvra::Audio
