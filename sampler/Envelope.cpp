#include "sampler/Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Kelvra::Audio
{
void Envelope::setSampleRate (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

void Envelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    recalculateRates();
}

void Envelope::recalculateRates() noexcept
{
    const auto rateOf = [this] (float distance, float seconds) {
        return seconds > 0.0f ? (float) (distance / (seconds * sampleRate)) : -1.0f;
    };

    attackRate = rateOf (1.0f, parameters.attack);
    decayRate = rateOf (1.0f - parameters.sustain, parameters.decay);
    releaseRate = rateOf (parameters.sustain, parameters.release);

    if ((stage == Stage::attack && attackRate <= 0.0f)
        || (stage == Stage::decay && (decayRate <= 0.0f || value <= parameters.sustain))
        || (stage == Stage::release && releaseRate <= 0.0f))
        goToNextStage();
}

void Envelope::goToNextStage() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            stage = decayRate > 0.0f ? Stage::decay : Stage::sustain;
            break;
        case Stage::decay:
            stage = Stage::sustain;
            break;
        case Stage::release:
            reset();
            break;
        case Stage::idle:
        case Stage::sustain:
            break;
    }
}

void Envelope::reset() noexcept
{
    value = 0.0f;
    stage = Stage::idle;
}

void Envelope::noteOn() noexcept
{
    if (attackRate > 0.0f)
    {
        stage = Stage::attack;
    }
    else if (decayRate > 0.0f)
    {
        value = 1.0f;
        stage = Stage::decay;
    }
    else
    {
        value = parameters.sustain;
        stage = Stage::sustain;
    }
}

void Envelope::start (const Parameters& newParameters) noexcept
{
    setParameters (newParameters);
    reset();
    noteOn();
    released = false;

    // Where noteOn leaves the level (the rates are positive only for positive times and distances).
    if (newParameters.attack > 0.0f)
        level = 0.0f;
    else if (newParameters.decay > 0.0f && newParameters.sustain < 1.0f)
        level = 1.0f;
    else
        level = newParameters.sustain;
}

void Envelope::release() noexcept
{
    released = true;

    if (stage != Stage::idle)
    {
        if (parameters.release > 0.0f)
        {
            releaseRate = (float) (value / (parameters.release * sampleRate));
            stage = Stage::release;
        }
        else
        {
            reset();
        }
    }

    if (! isActive())
        level = 0.0f;
}

float Envelope::getNextSample() noexcept
{
    float next;
    fill (&next, 1);
    return next;
}

namespace
{
    constexpr int mantissaBits = 23;
    constexpr uint32_t mantissaMask = (1u << mantissaBits) - 1u;

    uint32_t bitsOf (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    float floatOf (uint32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** A stretch of a stage's running sum `value += delta`, sample after sample, worked out
        without the chain of additions. Positive normal floats of one binade [2^e, 2^(e+1)) lie
        evenly spaced, one unit of the last place apart, and their bit patterns count those
        units; while value + delta stays in value's binade it is rounded to that spacing, so each
        addition adds the same whole number of units (delta rounded to the spacing, unless delta
        lies exactly halfway between two spacings, where the rounding would depend on the
        value). The values are then bit patterns in steps of that number: the very floats the
        additions give. Writes at most `maxCount` values that stay above `floorBits` (the bit
        pattern of a positive float, or 0) and returns how many; 0 when this does not apply
        (a value or delta that is not a positive normal float, a halfway delta, or the binade's
        edge at hand), and the caller takes one addition the ordinary way. */
    int addInSteps (float& value, float delta, bool rising, uint32_t floorBits, float* values, int maxCount) noexcept
    {
        const auto bits = bitsOf (value);
        const auto exponent = (int) (bits >> mantissaBits);
        const auto magnitude = std::abs (delta);

        if (maxCount <= 0 || ! (value > 0.0f) || exponent == 0 || exponent == 255 || ! (magnitude >= std::numeric_limits<float>::min())
            || ! (magnitude < std::numeric_limits<float>::max()))
            return 0;

        // delta in units of the binade's spacing: exact in double (a power-of-two scaling).
        const auto units = std::ldexp ((double) magnitude, 127 + mantissaBits - exponent);

        if (! (units < (double) (1u << mantissaBits)))
            return 0;

        const auto whole = std::floor (units);

        if (units - whole == 0.5)
            return 0;

        const auto step = (int64_t) std::floor (units + 0.5);
        const auto place = (int64_t) (bits & mantissaMask);
        int64_t count;

        if (! rising && (place == 0 || (floorBits > 0 && bits <= floorBits)))
            return 0; // at the binade's lower edge the spacing below is finer; at the floor the stage ends

        if (step == 0)
            count = maxCount; // each addition rounds back to the value itself
        else if (rising)
            count = ((int64_t) mantissaMask - place) / step; // stays below 2^(e+1)
        else
            count = (place - 1) / step; // stays at least one unit above 2^e

        if (! rising && floorBits > 0 && step > 0)
            count = std::min (count, ((int64_t) bits - (int64_t) floorBits - 1) / step);

        count = std::min<int64_t> (count, maxCount);

        if (count <= 0)
            return 0;

        const auto signedStep = (int32_t) (rising ? step : -step);

        for (int k = 0; k < (int) count; ++k)
            values[k] = floatOf ((uint32_t) ((int32_t) bits + (k + 1) * signedStep));

        value = values[count - 1];
        return (int) count;
    }
} // namespace

void Envelope::fill (float* values, int n) noexcept
{
    // Each stage runs in a loop of its own until it ends or the stretch does.
    int i = 0;

    while (i < n)
    {
        switch (stage)
        {
            case Stage::idle:
                std::fill (values + i, values + n, 0.0f);
                return;

            case Stage::attack:
                for (; i < n; ++i)
                {
                    // Below 1 every binade's run stays below 1, so none of it ends the stage.
                    if (value < 1.0f)
                        i += addInSteps (value, attackRate, true, 0, values + i, n - i);

                    if (i == n)
                        break;

                    value += attackRate;

                    if (value >= 1.0f)
                    {
                        value = 1.0f;
                        values[i++] = value;
                        goToNextStage();
                        break;
                    }

                    values[i] = value;
                }
                break;

            case Stage::decay:
                for (; i < n; ++i)
                {
                    // A run stays above the sustain level, so none of it ends the stage.
                    i += addInSteps (value, -decayRate, false, parameters.sustain > 0.0f ? bitsOf (parameters.sustain) : 0, values + i, n - i);

                    if (i == n)
                        break;

                    value -= decayRate;

                    if (value <= parameters.sustain)
                    {
                        value = parameters.sustain;
                        values[i++] = value;
                        goToNextStage();
                        break;
                    }

                    values[i] = value;
                }
                break;

            case Stage::sustain:
                value = parameters.sustain;
                std::fill (values + i, values + n, value);
                return;

            case Stage::release:
                for (; i < n; ++i)
                {
                    // A run stays above its binade's lower edge, so above 0: none of it ends the
                    // stage.
                    i += addInSteps (value, -releaseRate, false, 0, values + i, n - i);

                    if (i == n)
                        break;

                    value -= releaseRate;

                    if (value <= 0.0f)
                    {
                        goToNextStage(); // idle at 0
                        values[i++] = value;
                        break;
                    }

                    values[i] = value;
                }
                break;
        }
    }
}

void Envelope::getNextValues (float* values, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    fill (values, numSamples);
    level = values[numSamples - 1];
}

void Envelope::applyTo (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isActive())
    {
        buffer.clear();
        level = 0.0f;
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // A stretch's values on the stack, then one vector multiply per channel.
    constexpr int stretch = 256;
    alignas (32) float values[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto n = juce::jmin (stretch, numSamples - start);
        fill (values, n);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (channels[c] + start, values, n);

        level = values[n - 1];
    }
}
} // namespace Kelvra::Audio
