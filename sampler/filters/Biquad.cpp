/*
 * Filters audio buffers in place with recursive filters, designing second-order coefficients from
 * type, frequency, Q and gain. The setters only mark the design as dirty; `updateCoefficients`
 * recomputes it, and `process` copies the result into the channels without designing anything
 * itself, so a changed parameter is heard only after both have run. Each channel carries its own
 * state from one buffer to the next. At rest, silent input is skipped before any filtering. Stereo
 * buffers and pairs of stereo filters take faster loops that perform the same steps as the
 * single-channel one.
 */
#include "sampler/filters/Biquad.h"

#include "sampler/AudioHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kelvra::Audio::Filters
{
namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
// State values this small count as zero, so a decaying tail ends exactly instead of lingering in
// ever smaller numbers.
constexpr float snapLimit = 1.0e-8f;

// Room for every design, so that copying and resizing never allocate on the audio thread.
constexpr size_t reservedCoefficients = 8;
// Enough for order 3, the highest with a loop of its own; its 7 coefficients also fit the 8
// reserved above.
constexpr size_t reservedState = 3;
} // namespace

namespace
{
    /** The second-order filter's step (transposed direct form II) with coefficients b0, b1, b2,
        a1, a2: one sample in, one out, the two states carried. */
    struct SecondOrder
    {
        explicit SecondOrder (const float* c) noexcept : b0 (c[0]), b1 (c[1]), b2 (c[2]), a1 (c[3]), a2 (c[4]) {}

        // The order of the updates matters: `y` needs the old `s0`, and the new `s0` needs the old
        // `s1`, so `s1` is written last.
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

// Filling the vectors here makes the allocation up front; later `assign` calls within these sizes
// reuse it.
Biquad::ChannelFilter::ChannelFilter()
    : coefficients (reservedCoefficients, 0.0f),
      state (reservedState, 0.0f)
{
}

// Coefficients lie as b0 .. bn, then a1 .. an, which is 2n + 1 values for order n, with a0 taken
// as 1. The state must hold at least `order` values. The fixed orders work on local copies of the
// state and must write them back after the loop, or the next buffer would start from stale
// history.
void Biquad::ChannelFilter::process (float* x, int numSamples) noexcept
{
    const auto* c = coefficients.data();
    auto* s = state.data();

    switch (order)
    {
        case 0:
        {
            // Order 0 is a plain gain without state; with no coefficients at all it mutes the
            // channel.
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
            // With n = 4, b occupies c[0] to c[4] and a[1] is c[5]; a[0] would alias b[n] and is
            // never read.
            const auto n = order;
            const auto* b = c;
            const auto* a = c + n; // a[k] for k = 1 .. n

            for (int i = 0; i < numSamples; ++i)
            {
                const auto in = x[i];
                const auto y = b[0] * in + s[0];

                // Must run upwards: s[k - 1] takes the old s[k], which the next round overwrites.
                // The last state has no successor, so it is set after the loop.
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

// `isAtRest` compares with exact zero, so without this step a fading filter could take very long
// to count as resting. For example, 5e-9 becomes 0 while 2e-8 stays.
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
    // `setType` marks nothing when the initial type equals the member's default, so the first
    // design is requested explicitly.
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

// Setting the same values again leaves the design valid, so repeated calls cost no trigonometry.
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
        // The tangent compensates for the frequency warping of the bilinear transform, so the
        // filter's corner lands on `f`. At fs = 48000 and f = 12000, K = tan (pi / 4) = 1.
        const auto K = std::tan (pi * f / fs);
        const auto c = 1.0f / K;

        switch (type)
        {
            case lowPass:
            {
                // With K = 1 and Q = 0.7071, n is about 0.2929, giving b = 0.2929, 0.5858, 0.2929
                // and a = 0, 0.1716. Both sides sum to 1.1716, so the gain at 0 Hz is 1.
                const auto n = 1.0f / (c * c + 1.0f + c / Q);
                design (n, 2.0f * n, n, 2.0f * (1.0f - c * c) * n, (1.0f - c / Q + c * c) * n);
                break;
            }
            case highPass:
            {
                // Written in K rather than 1 / K. The b values sum to n - 2n + n = 0, which blocks
                // a constant input.
                const auto n = 1.0f / (1.0f + K * K + K / Q);
                design (n, -2.0f * n, n, (2.0f * K * K - 2.0f) * n, (1.0f - K / Q + K * K) * n);
                break;
            }
            case bandPass:
            {
                // b0 = -b2 and b1 = 0 cancel both 0 Hz and half the sample rate; the gain at `f`
                // is 1.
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
                // The b values are the a values in reverse (a2, a1, 1), which keeps the gain at 1
                // for every frequency and changes only the phase.
                const auto n = 1.0f / (c * c + 1.0f + c / Q);
                design ((1.0f - c / Q + c * c) * n, (2.0f - 2.0f * c * c) * n, 1.0f,
                        (2.0f - 2.0f * c * c) * n, (1.0f - c / Q + c * c) * n);
                break;
            }
        }
        return;
    }

    // A type past the last known one keeps the coefficients of the previous design.
    if (type > peak)
        return;

    // The floor of 2 Hz keeps the sine, and with it the bandwidth terms, away from zero at very
    // low frequencies.
    const auto w = twoPi * std::max (f, 2.0f) / fs;
    const auto cs = std::cos (w);
    const auto sn = std::sin (w);
    // `gain` is a linear factor and A its square root, because the formulas below reach A * A at
    // full effect. A gain of 4 gives A = 2; a gain of 1 gives A = 1, where b equals a and the
    // signal passes unchanged.
    const auto A = std::max (0.0f, std::sqrt (gain));
    const auto beta = std::sqrt (A) * sn / Q;
    const auto alpha = sn / (2.0f * Q);

    float b0, b1, b2, a0, a1, a2;

    if (type == lowShelf)
    {
        // At 0 Hz the b terms sum to 4 A * A (1 - cs) and the a terms to 4 (1 - cs), so the lows
        // are multiplied by exactly `gain`.
        b0 = A * ((A + 1.0f) - (A - 1.0f) * cs + beta);
        b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs);
        b2 = A * ((A + 1.0f) - (A - 1.0f) * cs - beta);
        a0 = (A + 1.0f) + (A - 1.0f) * cs + beta;
        a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs);
        a2 = (A + 1.0f) + (A - 1.0f) * cs - beta;
    }
    else if (type == highShelf)
    {
        // The low shelf mirrored: the factor `gain` is reached at half the sample rate, and 0 Hz
        // passes at 1.
        b0 = A * ((A + 1.0f) + (A - 1.0f) * cs + beta);
        b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs);
        b2 = A * ((A + 1.0f) + (A - 1.0f) * cs - beta);
        a0 = (A + 1.0f) - (A - 1.0f) * cs + beta;
        a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs);
        a2 = (A + 1.0f) - (A - 1.0f) * cs - beta;
    }
    else
    {
        // With gain 4, Q = 1 and w at a quarter turn, alpha = 0.5 and A = 2, so b = 2, 0, 0 and a
        // = 1.25, 0, 0.75. The gain at the centre is (2 - 0) / (1.25 - 0.75) = 4.
        b0 = 1.0f + alpha * A;
        b1 = -2.0f * cs;
        b2 = 1.0f - alpha * A;
        a0 = 1.0f + alpha / A;
        a1 = -2.0f * cs;
        a2 = 1.0f - alpha / A;
    }

    // The filter loops assume a0 = 1, so everything is divided by it.
    design (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
}

// Looks at every channel, including those a narrower buffer does not use, so a tail left in one of
// them keeps the filter awake.
bool Biquad::isAtRest() const noexcept
{
    for (const auto& channel : channels)
        for (auto value : channel.state)
            if (value != 0.0f)
                return false;

    return true;
}

// True means the buffer is finished with: the skip has been recorded and the caller must not
// process the same samples again.
bool Biquad::skipsSilentInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), (int) channels.size());

    // At rest, silence in gives silence out and leaves the state at rest.
    if (restsOnSilence() && isSilent (buffer, numChannels))
    {
        skipSilence (buffer.getNumSamples());
        return true;
    }

    return false;
}

// Every channel gets the coefficients, but only the first `numChannels` adopt the order; another
// one does so when a buffer first uses it.
void Biquad::takeDesign (int numChannels) noexcept
{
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
            // States of another order do not fit the new recursion, so they start from zero. With
            // an unchanged order they are kept, and the sound carries on through a parameter
            // change.
            channel.state.assign ((size_t) newOrder, 0.0f);
        }
    }
}

void Biquad::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), (int) channels.size());

    // Comes before the design is taken, so a resting filter does not copy coefficients for each
    // silent buffer.
    if (skipsSilentInput (buffer))
        return;

    takeDesign (numChannels);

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

namespace
{
    /** Four second-order channels side by side, lane c the channel `x[c]`, each lane with its own
        coefficients and the very steps of the one-channel loop. Blocks of four samples are
        turned from four rows of one channel each into four rows of one sample each (the lanes),
        filtered, and turned back. */
    void processSecondOrderLanes (float* const (&x)[4], const float* const (&c)[4], float* const (&s)[4], int numSamples) noexcept
    {
        const Lanes b0 = { c[0][0], c[1][0], c[2][0], c[3][0] };
        const Lanes b1 = { c[0][1], c[1][1], c[2][1], c[3][1] };
        const Lanes b2 = { c[0][2], c[1][2], c[2][2], c[3][2] };
        const Lanes a1 = { c[0][3], c[1][3], c[2][3], c[3][3] };
        const Lanes a2 = { c[0][4], c[1][4], c[2][4], c[3][4] };
        Lanes s0 = { s[0][0], s[1][0], s[2][0], s[3][0] };
        Lanes s1 = { s[0][1], s[1][1], s[2][1], s[3][1] };

        // Samples depend on the ones before, so only the four channels run in parallel, never
        // successive samples.
        const auto step = [&] (Lanes in) {
            const auto y = b0 * in + s0;
            s0 = b1 * in - a1 * y + s1;
            s1 = b2 * in - a2 * y;
            return y;
        };

        int i = 0;

        // With 10 samples, two rounds handle 0 to 7 and the loop further down handles 8 and 9.
        for (; i + 4 <= numSamples; i += 4)
        {
            Lanes rows[4];

            // `memcpy` lets the channel pointers have any alignment.
            for (int lane = 0; lane < 4; ++lane)
                std::memcpy (&rows[lane], x[lane] + i, sizeof (Lanes));

            // Rows of channels to rows of samples: row k holds sample i + k of every lane.
            const auto t0 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
            const auto t1 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
            const auto t2 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
            const auto t3 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
            Lanes samples[4] = { __builtin_shufflevector (t0, t2, 0, 1, 4, 5), __builtin_shufflevector (t0, t2, 2, 3, 6, 7),
                                 __builtin_shufflevector (t1, t3, 0, 1, 4, 5), __builtin_shufflevector (t1, t3, 2, 3, 6, 7) };

            for (auto& sample : samples)
                sample = step (sample);

            // The same transposition again, since applying it twice restores the channel rows.
            const auto u0 = __builtin_shufflevector (samples[0], samples[1], 0, 4, 1, 5);
            const auto u1 = __builtin_shufflevector (samples[0], samples[1], 2, 6, 3, 7);
            const auto u2 = __builtin_shufflevector (samples[2], samples[3], 0, 4, 1, 5);
            const auto u3 = __builtin_shufflevector (samples[2], samples[3], 2, 6, 3, 7);
            const Lanes out[4] = { __builtin_shufflevector (u0, u2, 0, 1, 4, 5), __builtin_shufflevector (u0, u2, 2, 3, 6, 7),
                                   __builtin_shufflevector (u1, u3, 0, 1, 4, 5), __builtin_shufflevector (u1, u3, 2, 3, 6, 7) };

            for (int lane = 0; lane < 4; ++lane)
                std::memcpy (x[lane] + i, &out[lane], sizeof (Lanes));
        }

        for (; i < numSamples; ++i)
        {
            const auto y = step (Lanes { x[0][i], x[1][i], x[2][i], x[3][i] });

            for (int lane = 0; lane < 4; ++lane)
                x[lane][i] = y[lane];
        }

        for (int lane = 0; lane < 4; ++lane)
        {
            s[lane][0] = s0[lane];
            s[lane][1] = s1[lane];
        }
    }
} // namespace

// Gives the result of two separate `process` calls. The filters and their buffers must be
// distinct, as all four lanes are loaded before any is written back.
void Biquad::processPair (Biquad& a, juce::AudioBuffer<float>& bufferA, Biquad& b, juce::AudioBuffer<float>& bufferB) noexcept
{
    const auto n = bufferA.getNumSamples();

    if (n != bufferB.getNumSamples() || bufferA.getNumChannels() != 2 || bufferB.getNumChannels() != 2)
    {
        a.process (bufferA);
        b.process (bufferB);
        return;
    }

    // Both are asked before either is processed. A filter that skipped must not reach `process` as
    // well, which would call `skipSilence` twice for one buffer.
    const auto skipsA = a.skipsSilentInput (bufferA);
    const auto skipsB = b.skipsSilentInput (bufferB);

    if (skipsA || skipsB)
    {
        if (! skipsA)
            a.process (bufferA);

        if (! skipsB)
            b.process (bufferB);

        return;
    }

    // Must precede the order check and the pointers taken below, because it sets the orders and
    // may refill the state. If `process` takes over after all, it finds the orders already adopted
    // and clears nothing more.
    a.takeDesign (2);
    b.takeDesign (2);

    auto& aL = a.channels[0];
    auto& aR = a.channels[1];
    auto& bL = b.channels[0];
    auto& bR = b.channels[1];

    if (aL.order != 2 || aR.order != 2 || bL.order != 2 || bR.order != 2)
    {
        a.process (bufferA);
        b.process (bufferB);
        return;
    }

    // The three arrays must list the channels in the same order, or a lane would run with another
    // channel's coefficients or history.
    float* const x[4] = { bufferA.getWritePointer (0), bufferA.getWritePointer (1), bufferB.getWritePointer (0), bufferB.getWritePointer (1) };
    const float* const c[4] = { aL.coefficients.data(), aR.coefficients.data(), bL.coefficients.data(), bR.coefficients.data() };
    float* const s[4] = { aL.state.data(), aR.state.data(), bL.state.data(), bR.state.data() };
    processSecondOrderLanes (x, c, s, n);

    // The lane loop stores its states unsnapped, so this step lets both filters come to rest
    // later.
    for (auto* channel : { &aL, &aR, &bL, &bR })
        channel->snapToZero();
}
} // namespace Kelvra::Audio::Filters
