#include "sampler/filters/Dynamics.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Audio::Filters
{
namespace
{
    // JUCE's ballistics filter's coefficient for a time in milliseconds at a rate, in its precision.
    float coefficient (double rate, float timeMs) noexcept
    {
        const auto factor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
        return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (factor / timeMs);
    }

    /** JUCE's peak envelope and gain curve, its factors held apart from the samples (so a loop
        keeps them in registers). */
    struct Curve
    {
        float threshold, thresholdInverse, exponent, attack, release;

        // The envelope's step for one sample.
        inline void follow (float x, float& envelope) const noexcept
        {
            const auto level = std::abs (x);
            const auto cte = level > envelope ? attack : release;
            envelope = level + cte * (envelope - level);
        }

        inline float gainOf (float envelope) const noexcept
        {
            return envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, exponent);
        }

        // One sample through the envelope and the gain curve.
        inline float compress (float x, float& envelope) const noexcept
        {
            follow (x, envelope);
            return gainOf (envelope) * x;
        }
    };
} // namespace

void Dynamics::prepare (int numChannels, double newRate, int blockSize)
{
    preparedChannels = std::max (0, numChannels);
    rate = newRate;
    juce::dsp::Compressor<float>::prepare ({ rate, (juce::uint32) std::max (0, blockSize), (juce::uint32) preparedChannels });
    juce::dsp::Compressor<float>::setAttack (attackMs);
    juce::dsp::Compressor<float>::setRelease (releaseMs);
    envelopes.assign ((size_t) preparedChannels, 0.0f);
    attack = coefficient (rate, attackMs);
    release = coefficient (rate, releaseMs);
    parametersSet = false;
}

void Dynamics::reset() noexcept
{
    juce::dsp::Compressor<float>::reset();
    std::fill (envelopes.begin(), envelopes.end(), 0.0f);
}

void Dynamics::setParameters (float thresholdDb, float newRatio) noexcept
{
    if (parametersSet && thresholdDb == setThresholdDb && newRatio == setRatio)
        return;

    parametersSet = true;
    setThresholdDb = thresholdDb;
    setRatio = newRatio;
    juce::dsp::Compressor<float>::setThreshold (thresholdDb);
    juce::dsp::Compressor<float>::setRatio (newRatio);

    threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
    thresholdInverse = 1.0f / threshold;
    exponent = 1.0f / newRatio - 1.0f;
}

void Dynamics::process (juce::AudioBuffer<float>& buffer, float thresholdDb, float newRatio) noexcept
{
    setParameters (thresholdDb, newRatio);

    const auto numChannels = std::min ({ buffer.getNumChannels(), preparedChannels, (int) envelopes.size() });
    const auto n = buffer.getNumSamples();

    if (numChannels == 0 || n == 0)
        return;

    auto* const* channels = buffer.getArrayOfWritePointers();
    const Curve curve { threshold, thresholdInverse, exponent, attack, release };
    int c = 0;

    // While the envelope stays below the threshold the gain is 1 and a sample leaves as it came:
    // only the envelope is followed, up to the first sample that takes it to the threshold (or
    // makes it not a number), which gets its gain; from there on every sample does.

    // Two channels' envelopes at once: each is a chain of dependent steps, so the two overlap.
    for (; c + 2 <= numChannels; c += 2)
    {
        auto* left = channels[c];
        auto* right = channels[c + 1];
        auto envelopeLeft = envelopes[(size_t) c], envelopeRight = envelopes[(size_t) c + 1];
        int i = 0;

        for (; i < n; ++i)
        {
            curve.follow (left[i], envelopeLeft);
            curve.follow (right[i], envelopeRight);

            if (! (envelopeLeft < curve.threshold && envelopeRight < curve.threshold))
            {
                left[i] *= curve.gainOf (envelopeLeft);
                right[i] *= curve.gainOf (envelopeRight);
                ++i;
                break;
            }
        }

        for (; i < n; ++i)
        {
            left[i] = curve.compress (left[i], envelopeLeft);
            right[i] = curve.compress (right[i], envelopeRight);
        }

        envelopes[(size_t) c] = envelopeLeft;
        envelopes[(size_t) c + 1] = envelopeRight;
    }

    for (; c < numChannels; ++c)
    {
        auto* samples = channels[c];
        auto envelope = envelopes[(size_t) c];
        int i = 0;

        for (; i < n; ++i)
        {
            curve.follow (samples[i], envelope);

            if (! (envelope < curve.threshold))
            {
                samples[i] *= curve.gainOf (envelope);
                ++i;
                break;
            }
        }

        for (; i < n; ++i)
            samples[i] = curve.compress (samples[i], envelope);

        envelopes[(size_t) c] = envelope;
    }
}
} // namespace Kelvra::Audio::Filters
