#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Kelvra::Audio
{
/** JUCE's ADSR envelope that also tells its level: the value it gave for the last sample. Used on
    the owner's audio thread; the rate is set while preparing. */
class Envelope : public juce::ADSR
{
public:
    /** Sets the parameters, resets the envelope and starts it: in the attack when the attack is
        longer than 0, else decaying from 1 when there is a decay, else at the sustain level. */
    void start (const Parameters& newParameters) noexcept;

    /** JUCE's note-off: releases from the current level, or stops at once without a release. */
    void release() noexcept;

    /** Multiplies every channel of `buffer` by the envelope, sample by sample, as JUCE's
        applyEnvelopeToBuffer does (an idle envelope clears the buffer). */
    void applyTo (juce::AudioBuffer<float>& buffer) noexcept;

    /** The level of the last sample applied (0 once idle). */
    float getLevel() const noexcept { return level; }

    /** Whether `release` was called since the last start. */
    bool isReleased() const noexcept { return released; }

private:
    float level = 0.0f;
    bool released = false;
};
} // namespace Kelvra::Audio
