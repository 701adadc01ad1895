#include "sampler/filters/StateVariableFilter.h"

#include "sampler/AudioHelpers.h"

#include <cmath>
#include <cstring>

namespace Kelvra::Audio::Filters
{
StateVariableFilter::StateVariableFilter (int numStages, int filterType) noexcept
    : stages (juce::jlimit (1, maxStages, numStages)),
      type (filterType)
{
    updateCoefficients();
}

void StateVariableFilter::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    updateCoefficients();
}

void StateVariableFilter::setParameters (float newCutoff, float newResonance) noexcept
{
    if (newCutoff == cutoff && newResonance == resonance) // NOLINT: recompute on any change
        return;

    cutoff = newCutoff;
    resonance = newResonance;
    updateCoefficients();
}

void StateVariableFilter::updateCoefficients() noexcept
{
    // The prewarped frequency turns negative past half the rate; at rates below twice the cutoff
    // range (22.05 or 32 kHz devices) the cutoff stops just below it, so the filter stays stable.
    const auto rate = (float) sampleRate;
    const auto frequency = juce::jlimit (0.0f, 0.49f * rate, cutoff);
    g = std::tan (juce::MathConstants<float>::pi * frequency / rate);
    r2 = 1.0f / resonance;
    h = 1.0f / ((r2 + g) * g + 1.0f);
}

bool StateVariableFilter::isAtRest (int numChannels) const noexcept
{
    for (int c = 0; c < juce::jmin (numChannels, maxChannels); ++c)
        for (const auto& state : states[(size_t) c])
            if (state.s1 != 0.0f || state.s2 != 0.0f)
                return false;

    return true;
}

void StateVariableFilter::reset() noexcept
{
    for (auto& channel : states)
        channel.fill ({});
}

namespace
{
    /** Where a lane reads and writes: a channel, or for a missing right channel the left one
        read again and nothing written. Lane c holds channel c, or, for a pair of filters, lanes 0
        and 1 the first one's channels and 2 and 3 the second's. */
    struct LaneChannels
    {
        float* in[4];
        float* out[4];
    };

    /** Rows of four lanes to rows of four samples and back: row k of the result holds lane k
        of every row (a 4 x 4 transpose). */
    inline void transpose (Lanes (&rows)[4]) noexcept
    {
        const auto t0 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
        const auto t1 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
        const auto t2 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
        const auto t3 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
        rows[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
        rows[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
        rows[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
        rows[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
    }

    template <int type, int numStages, int numLanes>
    void run (const LaneChannels& io, int n, Lanes (&s1)[3], Lanes (&s2)[3], Lanes g, Lanes hh, Lanes kk) noexcept
    {
        const auto step = [&] (Lanes x) {
            for (int stage = 0; stage < numStages; ++stage)
            {
                const auto hp = hh * (x - kk * s1[stage] - s2[stage]);
                const auto bp = g * hp + s1[stage];
                s1[stage] = g * hp + bp;
                const auto lp = g * bp + s2[stage];
                s2[stage] = g * bp + lp;
                x = type == StateVariableFilter::lowPass ? lp : type == StateVariableFilter::bandPass ? bp : hp;
            }

            return x;
        };

        int i = 0;

        // Four channels that are all written: blocks of four samples are read as one row per
        // channel, turned into one row per sample, filtered sample after sample, and turned back.
        if (numLanes == 4 && io.out[0] != nullptr && io.out[1] != nullptr && io.out[2] != nullptr && io.out[3] != nullptr)
        {
            for (; i + 4 <= n; i += 4)
            {
                Lanes rows[4];

                for (int lane = 0; lane < 4; ++lane)
                    std::memcpy (&rows[lane], io.in[lane] + i, sizeof (Lanes));

                transpose (rows);

                for (auto& row : rows)
                    row = step (row);

                transpose (rows);

                for (int lane = 0; lane < 4; ++lane)
                    std::memcpy (io.out[lane] + i, &rows[lane], sizeof (Lanes));
            }
        }

        for (; i < n; ++i)
        {
            const auto x = step (Lanes { io.in[0][i], io.in[1][i], numLanes > 2 ? io.in[2][i] : 0.0f, numLanes > 2 ? io.in[3][i] : 0.0f });

            for (int lane = 0; lane < numLanes; ++lane)
                if (io.out[lane] != nullptr)
                    io.out[lane][i] = x[lane];
        }
    }

    template <int type, int numLanes>
    void runStages (int stages, const LaneChannels& io, int n, Lanes (&s1)[3], Lanes (&s2)[3], Lanes g, Lanes h, Lanes k) noexcept
    {
        if (stages == 1)
            run<type, 1, numLanes> (io, n, s1, s2, g, h, k);
        else if (stages == 2)
            run<type, 2, numLanes> (io, n, s1, s2, g, h, k);
        else
            run<type, 3, numLanes> (io, n, s1, s2, g, h, k);
    }

    /** Runs the stages over `n` samples of two lanes (one filter) or four (a pair). */
    template <int numLanes>
    void runType (int type, int stages, const LaneChannels& io, int n, Lanes (&s1)[3], Lanes (&s2)[3], Lanes g, Lanes h, Lanes k) noexcept
    {
        if (type == StateVariableFilter::lowPass)
            runStages<StateVariableFilter::lowPass, numLanes> (stages, io, n, s1, s2, g, h, k);
        else if (type == StateVariableFilter::bandPass)
            runStages<StateVariableFilter::bandPass, numLanes> (stages, io, n, s1, s2, g, h, k);
        else
            runStages<StateVariableFilter::highPass, numLanes> (stages, io, n, s1, s2, g, h, k);
    }

    /** A buffer's first two channels as lanes `first` and `first + 1`. */
    void assignLanes (LaneChannels& io, int first, juce::AudioBuffer<float>& buffer, int numChannels) noexcept
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        io.in[first] = channels[0];
        io.out[first] = channels[0];
        io.in[first + 1] = channels[numChannels > 1 ? 1 : 0];
        io.out[first + 1] = numChannels > 1 ? channels[1] : nullptr;
    }
} // namespace

bool StateVariableFilter::skips (const juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto numChannels = juce::jmin (maxChannels, buffer.getNumChannels());

    if (numChannels == 0 || buffer.getNumSamples() == 0 || (type != lowPass && type != bandPass && type != highPass))
        return true;

    // At rest, silence in gives silence out and leaves the states at rest.
    return restsOnSilence (numChannels) && isSilent (buffer, numChannels);
}

template <typename LaneVector>
void StateVariableFilter::storeStates (const LaneVector (&s1)[maxStages], const LaneVector (&s2)[maxStages], int first, int numChannels) noexcept
{
    // Once the input is gone, a state whose change per sample falls below the smallest float
    // (flushed to zero on the audio thread) would keep its last value for ever: states far below
    // anything audible snap to zero, so the filter comes to rest.
    const auto snap = [] (float value) { return std::abs (value) < 1.0e-20f ? 0.0f : value; };

    for (int c = 0; c < numChannels; ++c)
    {
        for (int stage = 0; stage < maxStages; ++stage)
        {
            states[(size_t) c][(size_t) stage].s1 = snap (s1[stage][first + c]);
            states[(size_t) c][(size_t) stage].s2 = snap (s2[stage][first + c]);
        }
    }
}

void StateVariableFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (maxChannels, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    if (numChannels == 0 || n == 0 || (type != lowPass && type != bandPass && type != highPass))
        return;

    // At rest, silence in gives silence out and leaves the states at rest.
    if (restsOnSilence (numChannels) && isSilent (buffer, numChannels))
    {
        skipSilence (n);
        return;
    }

    // Both channels side by side in the lanes of one vector, sample by sample through the stages.
    Lanes s1[maxStages], s2[maxStages];

    for (int stage = 0; stage < maxStages; ++stage)
    {
        s1[stage] = Lanes { states[0][(size_t) stage].s1, states[1][(size_t) stage].s1, 0.0f, 0.0f };
        s2[stage] = Lanes { states[0][(size_t) stage].s2, states[1][(size_t) stage].s2, 0.0f, 0.0f };
    }

    LaneChannels io {};
    assignLanes (io, 0, buffer, numChannels);
    const auto k = r2 + g;
    runType<2> (type, stages, io, buffer.getNumSamples(), s1, s2, Lanes { g, g, g, g }, Lanes { h, h, h, h }, Lanes { k, k, k, k });
    storeStates (s1, s2, 0, numChannels);
}

void StateVariableFilter::processPair (StateVariableFilter& a, juce::AudioBuffer<float>& bufferA, StateVariableFilter& b, juce::AudioBuffer<float>& bufferB) noexcept
{
    const auto n = bufferA.getNumSamples();

    if (a.type != b.type || a.stages != b.stages || n != bufferB.getNumSamples() || a.skips (bufferA) || b.skips (bufferB))
    {
        a.process (bufferA);
        b.process (bufferB);
        return;
    }

    const auto channelsA = juce::jmin (maxChannels, bufferA.getNumChannels());
    const auto channelsB = juce::jmin (maxChannels, bufferB.getNumChannels());

    // Two filters' chains of additions run at once: each lane does its own filter's arithmetic.
    Lanes s1[maxStages], s2[maxStages];

    for (int stage = 0; stage < maxStages; ++stage)
    {
        const auto& left = a.states[0][(size_t) stage];
        const auto& right = a.states[1][(size_t) stage];
        const auto& otherLeft = b.states[0][(size_t) stage];
        const auto& otherRight = b.states[1][(size_t) stage];
        s1[stage] = Lanes { left.s1, right.s1, otherLeft.s1, otherRight.s1 };
        s2[stage] = Lanes { left.s2, right.s2, otherLeft.s2, otherRight.s2 };
    }

    LaneChannels io {};
    assignLanes (io, 0, bufferA, channelsA);
    assignLanes (io, 2, bufferB, channelsB);
    const auto ka = a.r2 + a.g;
    const auto kb = b.r2 + b.g;
    runType<4> (a.type, a.stages, io, n, s1, s2, Lanes { a.g, a.g, b.g, b.g }, Lanes { a.h, a.h, b.h, b.h }, Lanes { ka, ka, kb, kb });
    a.storeStates (s1, s2, 0, channelsA);
    b.storeStates (s1, s2, 2, channelsB);
}
} // namespace Kelvra::Audio::Filters
