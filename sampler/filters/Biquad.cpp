#include "sampler/filters/Biquad.h"

#include "sampler/AudioHelpers.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Audio::Filters
{
namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float snapLimit = 1.0e-8f;

// Room for every design, so that copying and resizing never allocate on the audio thread.
constexpr size_t reservedCoefficients = 8;
constexpr size_t reservedState = 3;
} // namespace

namespace
{
    /** The second-order filter's step (transposed direct form II) with coefficients b0, b1, b2,
        a1, a2: one sample in, one out, the two states carried. */
    struct SecondOrder
    {
        explicit SecondOrder (const float* c) noexcept : b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[3]), a2 (c[4]) {}

        inline float step (float in, float& s0, float& s1) const noexcept
        {
            const auto y = b0 * in + s0;
            s0 = b1 * in - a1 * y + s1;
            s1 = b2 * in - a2 * y;
            return y;
        }

        const float b0, b1, b2, a1, a2;
    };
} // namespace

Biquad::ChannelFilter::ChannelFilter()
    : coefficients (reservedCoefficients, 0.0f),
      state (reservedState, 0.0f)
{
}

void Biquad::ChannelFilter::process (float* x, int numSamples) noexcept
{
    const auto* c = coefficients.data();
    auto* s = state.data();

    switch (order)
    {
        case 0:
        {
            const auto b0 = coefficients.empty() ? 0.0f : c[0];
            for (int i = 0; i < numSamples; ++i)
                x[i] *= b0;
            break;
        }
        case 1:
        {
            const auto b0 = c[0], b1 = c[1], a1 = c[2];
            auto s0 = s[0];
            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = x[i];
                const auto y = b0 * in + s0;
                s0 = b1 * in - a1 * y;
                x[i] = y;
            }
            s[0] = s0;
            break;
        }
        case 2:
        {
            const SecondOrder filter (c);
            auto s0 = s[0], s1 = s[1];
            for (int i = 0; i < numSamples; ++i)
                x[i] = filter.step (x[i], s0, s1);
            s[0] = s0;
            s[1] = s1;
            break;
        }
        case 3:
        {
            const auto b0 = c[0], b1 = c[1], b2 = c[2], b3 = c[3], a1 = c[4], a2 = c[5], a3 = c[6];
            auto s0 = s[0], s1 = s[1], s2 = s[2];
            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = x[i];
                const auto y = b0 * in + s0;
                s0 = b1 * in - a1 * y + s1;
                s1 = b2 * in - a2 * y + s2;
                s2 = b3 * in - a3 * y;
                x[i] = y;
            }
            s[0] = s0;
            s[1] = s1;
            s[2] = s2;
            break;
        }
        default:
        {
            const auto n = order;
            const auto* b = c;
            const auto* a = c + n; // a[k] for k = 1 .. n

            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = x[i];
                const auto y = b[0] * in + s[0];

                for (int k = 1; k < n; ++k)
                    s[k - 1] = b[k] * in - a[k] * y + s[k];

                s[n - 1] = b[n] * in - a[n] * y;
                x[i] = y;
            }
            break;
        }
    }

    snapToZero();
}

namespace
{
    // Two second-order channels in one loop: each is a chain of dependent steps, so the two
    // overlap. Each channel takes the very steps of the one-channel loop.
    void processSecondOrderPair (Biquad::ChannelFilter& left, float* x, Biquad::ChannelFilter& right, float* y, int numSamples) noexcept
    {
        const SecondOrder leftFilter (left.coefficients.data()), rightFilter (right.coefficients.data());
        auto l0 = left.state[0], l1 = left.state[1], r0 = right.state[0], r1 = right.state[1];

        for (int i = 0; i < numSamples; ++i)
        {
            x[i] = leftFilter.step (x[i], l0, l1);
            y[i] = rightFilter.step (y[i], r0, r1);
        }

        left.state[0] = l0;
        left.state[1] = l1;
        right.state[0] = r0;
        right.state[1] = r1;
    }
} // namespace

void Biquad::ChannelFilter::snapToZero() noexcept
{
    for (auto& value : state)
        if (value >= -snapLimit && value <= snapLimit)
            value = 0.0f;
}

Biquad::Biquad (uint32_t initialType)
    : coefficients (reservedCoefficients, 0.0f)
{
    setType (initialType);
    dirty = true;
}

void Biquad::setType (uint32_t newType) noexcept
{
    if (newType != type)
    {
        type = newType;
        dirty = true;
    }
}

void Biquad::setSampleRate (double newRate) noexcept
{
    if (newRate != sampleRate)
    {
        sampleRate = newRate;
        dirty = true;
    }
}

void Biquad::setParameters (float newFrequency, float newQ, float newGain) noexcept
{
    if (newFrequency != frequency || newQ != q || newGain != gain)
    {
        frequency = newFrequency;
        q = newQ;
        gain = newGain;
        dirty = true;
    }
}

void Biquad::design (float b0, float b1, float b2, float a1, float a2) noexcept
{
    // The list keeps its capacity of eight, so refilling it never allocates.
    coefficients.clear();
    coefficients.push_back (b0);
    coefficients.push_back (b1);
    coefficients.push_back (b2);
    coefficients.push_back (a1);
    coefficients.push_back (a2);
}

void Biquad::updateCoefficients() noexcept
{
    if (! dirty)
        return;

    dirty = false;

    const auto fs = (float) sampleRate;
    const auto f = frequency;
    const auto Q = q;

    if (type <= allPass)
    {
        const auto K = std::tan (pi * f / fs);
        const auto c = 1.0f / K;

        switch (type)
        {
            case lowPass:
            {
                const auto n = 1.0f / (c * c + 1.0f + c / Q);
                design (n, 2.0f * n, n, 2.0f * (1.0f - c * c) * n, (1.0f - c / Q + c * c) * n);
                break;
            }
            case highPass:
            {
                const auto n = 1.0f / (1.0f + K * K + K / Q);
                design (n, -2.0f * n, n, (2.0f * K * K - 2.0f) * n, (1.0f - K / Q + K * K) * n);
                break;
            }
            case bandPass:
            {
                const auto n = 1.0f / (c / Q + 1.0f + c * c);
                design ((c / Q) * n, 0.0f, -(c / Q) * n, (2.0f - 2.0f * c * c) * n, (1.0f - c / Q + c * c) * n);
                break;
            }
            case notch:
            {
                const auto n = 1.0f / (c * c + 1.0f + c / Q);
                design ((c * c + 1.0f) * n, (2.0f - 2.0f * c * c) * n, (c * c + 1.0f) * n,
                        (2.0f - 2.0f * c * c) * n, (c * c + 1.0f - c / Q) * n);
                break;
            }
            case allPass:
            default:
            {
                const auto n = 1.0f / (c * c + 1.0f + c / Q);
                design ((1.0f - c / Q + c * c) * n, (2.0f - 2.0f * c * c) * n, 1.0f,
                        (2.0f - 2.0f * c * c) * n, (1.0f - c / Q + c * c) * n);
                break;
            }
        }
        return;
    }

    if (type > peak)
        return;

    const auto w = twoPi * std::max (f, 2.0f) / fs;
    const auto cs = std::cos (w);
    const auto sn = std::sin (w);
    const auto A = std::max (0.0f, std::sqrt (gain));
    const auto beta = std::sqrt (A) * sn / Q;
    const auto alpha = sn / (2.0f * Q);

    float b0, b1, b2, a0, a1, a2;

    if (type == lowShelf)
    {
        b0 = A * ((A + 1.0f) - (A - 1.0f) * cs + beta);
        b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs);
        b2 = A * ((A + 1.0f) - (A - 1.0f) * cs - beta);
        a0 = (A + 1.0f) + (A - 1.0f) * cs + beta;
        a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs);
        a2 = (A + 1.0f) + (A - 1.0f) * cs - beta;
    }
    else if (type == highShelf)
    {
        b0 = A * ((A + 1.0f) + (A - 1.0f) * cs + beta);
        b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs);
        b2 = A * ((A + 1.0f) + (A - 1.0f) * cs - beta);
        a0 = (A + 1.0f) - (A - 1.0f) * cs + beta;
        a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs);
        a2 = (A + 1.0f) - (A - 1.0f) * cs - beta;
    }
    else
    {
        b0 = 1.0f + alpha * A;
        b1 = -2.0f * cs;
        b2 = 1.0f - alpha * A;
        a0 = 1.0f + alpha / A;
        a1 = -2.0f * cs;
        a2 = 1.0f - alpha / A;
    }

    design (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
}

bool Biquad::isAtRest() const noexcept
{
    for (const auto& channel : channels)
        for (auto value : channel.state)
            if (value != 0.0f)
                return false;

    return true;
}

void Biquad::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), (int) channels.size());

    // At rest, silence in gives silence out and leaves the state at rest.
    if (restsOnSilence() && isSilent (buffer, numChannels))
    {
        skipSilence (buffer.getNumSamples());
        return;
    }

    for (auto& channel : channels)
        channel.coefficients.assign (coefficients.begin(), coefficients.end());

    for (int i = 0; i < numChannels; ++i)
    {
        auto& channel = channels[(size_t) i];
        const auto newOrder = orderOf (channel.coefficients.size());

        if (newOrder != channel.order)
        {
            // Shrinking, or growing within the reserved room: no allocation.
            channel.order = newOrder;
            channel.state.assign ((size_t) newOrder, 0.0f);
        }
    }

    if (numChannels == 2 && channels[0].order == 2 && channels[1].order == 2)
    {
        processSecondOrderPair (channels[0], buffer.getWritePointer (0), channels[1], buffer.getWritePointer (1), buffer.getNumSamples());
        channels[0].snapToZero();
        channels[1].snapToZero();
        return;
    }

    for (int i = 0; i < numChannels; ++i)
        channels[(size_t) i].process (buffer.getWritePointer (i), buffer.getNumSamples());
}
} // namespace Kelvra::Audio::Filters
