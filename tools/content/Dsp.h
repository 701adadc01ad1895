#pragma once

// Small, deterministic signal-processing blocks for the factory-content generator. Everything runs
// in double precision on plain vectors; nothing here depends on the time, the machine's threads or
// the standard library's random distributions, so a build always renders the same bytes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kelvra::Content
{
using Signal = std::vector<double>;

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

/** A seeded random source (splitmix64): the same seed gives the same sequence everywhere. */
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    std::uint64_t nextBits()
    {
        auto z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double uniform() { return (double) (nextBits() >> 11) * (1.0 / 9007199254740992.0); }

    /** Uniform in [lo, hi). */
    double range (double lo, double hi) { return lo + (hi - lo) * uniform(); }

    /** Uniform in [-1, 1). */
    double bipolar() { return 2.0 * uniform() - 1.0; }

    /** Approximately normal (sum of four uniforms), unit variance. */
    double gaussian()
    {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i)
            sum += uniform();
        return (sum - 2.0) * 1.7320508075688772;
    }

private:
    std::uint64_t state;
};

/** A second-order filter with the usual audio-cookbook designs. */
class Biquad
{
public:
    enum class Type { lowPass, highPass, bandPass, peak, lowShelf, highShelf, allPass };

    Biquad() = default;
    Biquad (Type type, double sampleRate, double frequency, double q, double gainDb = 0.0)
    {
        set (type, sampleRate, frequency, q, gainDb);
    }

    void set (Type type, double sampleRate, double frequency, double q, double gainDb = 0.0)
    {
        frequency = std::clamp (frequency, 5.0, sampleRate * 0.49);
        const auto w = twoPi * frequency / sampleRate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * q);
        const auto a = std::pow (10.0, gainDb / 40.0);
        double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;

        switch (type)
        {
            case Type::lowPass:
                b0 = (1 - cosW) / 2; b1 = 1 - cosW; b2 = b0;
                a0 = 1 + alpha; a1 = -2 * cosW; a2 = 1 - alpha;
                break;
            case Type::highPass:
                b0 = (1 + cosW) / 2; b1 = -(1 + cosW); b2 = b0;
                a0 = 1 + alpha; a1 = -2 * cosW; a2 = 1 - alpha;
                break;
            case Type::bandPass:
                b0 = alpha; b1 = 0; b2 = -alpha;
                a0 = 1 + alpha; a1 = -2 * cosW; a2 = 1 - alpha;
                break;
            case Type::peak:
                b0 = 1 + alpha * a; b1 = -2 * cosW; b2 = 1 - alpha * a;
                a0 = 1 + alpha / a; a1 = -2 * cosW; a2 = 1 - alpha / a;
                break;
            case Type::lowShelf:
            {
                const auto s = 2 * std::sqrt (a) * alpha;
                b0 = a * ((a + 1) - (a - 1) * cosW + s);
                b1 = 2 * a * ((a - 1) - (a + 1) * cosW);
                b2 = a * ((a + 1) - (a - 1) * cosW - s);
                a0 = (a + 1) + (a - 1) * cosW + s;
                a1 = -2 * ((a - 1) + (a + 1) * cosW);
                a2 = (a + 1) + (a - 1) * cosW - s;
                break;
            }
            case Type::highShelf:
            {
                const auto s = 2 * std::sqrt (a) * alpha;
                b0 = a * ((a + 1) + (a - 1) * cosW + s);
                b1 = -2 * a * ((a - 1) + (a + 1) * cosW);
                b2 = a * ((a + 1) + (a - 1) * cosW - s);
                a0 = (a + 1) - (a - 1) * cosW + s;
                a1 = 2 * ((a - 1) - (a + 1) * cosW);
                a2 = (a + 1) - (a - 1) * cosW - s;
                break;
            }
            case Type::allPass:
                b0 = 1 - alpha; b1 = -2 * cosW; b2 = 1 + alpha;
                a0 = 1 + alpha; a1 = -2 * cosW; a2 = 1 - alpha;
                break;
        }

        c0 = b0 / a0; c1 = b1 / a0; c2 = b2 / a0; d1 = a1 / a0; d2 = a2 / a0;
    }

    double process (double x)
    {
        const auto y = c0 * x + s1;
        s1 = c1 * x - d1 * y + s2;
        s2 = c2 * x - d2 * y;
        return y;
    }

    void process (Signal& signal)
    {
        for (auto& x : signal)
            x = process (x);
    }

    void reset() { s1 = s2 = 0; }

private:
    double c0 = 1, c1 = 0, c2 = 0, d1 = 0, d2 = 0;
    double s1 = 0, s2 = 0;
};

/** A state-variable filter whose cutoff may move every sample. */
class Svf
{
public:
    struct Out
    {
        double low, band, high;
    };

    Out process (double x, double cutoff, double q, double sampleRate)
    {
        if (cutoff != lastCutoff || sampleRate != lastRate)
        {
            g = std::tan (pi * std::clamp (cutoff, 10.0, sampleRate * 0.45) / sampleRate);
            lastCutoff = cutoff;
            lastRate = sampleRate;
        }
        const auto k = 1.0 / q;
        const auto high = (x - (g + k) * z1 - z2) / (1 + g * (g + k));
        const auto band = g * high + z1;
        const auto low = g * band + z2;
        z1 = g * high + band;
        z2 = g * band + low;
        return { low, band, high };
    }

private:
    double z1 = 0, z2 = 0;
    double g = 0, lastCutoff = -1, lastRate = 0;
};

/** A one-pole low-pass (or, through `high`, its complementary high-pass). */
struct OnePole
{
    double coefficient = 0, state = 0;

    OnePole (double sampleRate, double cutoff) { coefficient = std::exp (-twoPi * cutoff / sampleRate); }
    double low (double x) { return state = x + coefficient * (state - x); }
    double high (double x) { return x - low (x); }
};

/** One decaying partial of a struck body. */
struct Mode
{
    double frequency;   // Hz
    double amplitude;   // linear
    double decay;       // seconds for the amplitude to fall by 1/e
    double phase = 0;   // radians
    double attack = 0;  // seconds of a soft onset (0: starts at full level)
};

/** Adds decaying partials that keep their pitch: each is a rotating phasor, worked through eight
    at a time (a lane each, so the compiler can run them side by side), longest-lived last, and
    each group only until its last partial has fallen below `silence`. */
inline void addRotatingModes (Signal& out, double sampleRate, const std::vector<Mode>& modes, size_t start, double silence)
{
    struct Lane
    {
        double re = 0, im = 0, cr = 0, ci = 0, onset = 0, attackFactor = 0;
        size_t life = 0; // samples until the amplitude is below `silence`
    };

    std::vector<Lane> lanes;
    lanes.reserve (modes.size());
    for (const auto& mode : modes)
    {
        if (mode.frequency <= 0 || mode.frequency >= sampleRate * 0.48 || mode.decay <= 0 || std::abs (mode.amplitude) <= silence)
            continue;

        const auto damping = std::exp (-1.0 / (mode.decay * sampleRate));
        const auto w = twoPi * mode.frequency / sampleRate;
        Lane lane;
        lane.re = mode.amplitude * std::cos (mode.phase);
        lane.im = mode.amplitude * std::sin (mode.phase);
        lane.cr = std::cos (w) * damping;
        lane.ci = std::sin (w) * damping;
        lane.onset = mode.attack > 0 ? 1.0 : 0.0;
        lane.attackFactor = mode.attack > 0 ? std::exp (-1.0 / (mode.attack * sampleRate)) : 0.0;
        lane.life = (size_t) std::ceil (mode.decay * sampleRate * std::log (std::abs (mode.amplitude) / silence));
        lanes.push_back (lane);
    }
    std::stable_sort (lanes.begin(), lanes.end(), [] (const Lane& a, const Lane& b) { return a.life < b.life; });

    constexpr size_t width = 8;
    for (size_t first = 0; first < lanes.size(); first += width)
    {
        double re[width] = {}, im[width] = {}, cr[width] = {}, ci[width] = {}, onset[width] = {}, attackFactor[width] = {};
        size_t life = 0;
        for (size_t j = 0; j < width && first + j < lanes.size(); ++j)
        {
            const auto& lane = lanes[first + j];
            re[j] = lane.re; im[j] = lane.im; cr[j] = lane.cr; ci[j] = lane.ci;
            onset[j] = lane.onset; attackFactor[j] = lane.attackFactor;
            life = std::max (life, lane.life);
        }

        const auto end = std::min (out.size(), start + life);
        for (size_t i = start; i < end; ++i)
        {
            double value[width];
            for (size_t j = 0; j < width; ++j)
            {
                value[j] = im[j] * (1.0 - onset[j]);
                onset[j] *= attackFactor[j];
                const auto nr = re[j] * cr[j] - im[j] * ci[j];
                im[j] = re[j] * ci[j] + im[j] * cr[j];
                re[j] = nr;
            }
            double sum = 0;
            for (size_t j = 0; j < width; ++j)
                sum += value[j];
            out[i] += sum;
        }
    }
}

/** Adds a bank of exponentially decaying sinusoids, all bent in pitch by `pitchBend` (a fraction
    of their frequency) that dies away over `bendTime`; a partial stops once its amplitude is below
    `silence`. Without a bend the partials are rotating phasors, so large banks (cymbals) stay
    cheap. */
inline void addModes (Signal& out, double sampleRate, const std::vector<Mode>& modes, size_t start = 0,
                      double pitchBend = 0.0, double bendTime = 0.01, double silence = 1.0e-7)
{
    if (pitchBend == 0.0)
    {
        addRotatingModes (out, sampleRate, modes, start, silence);
        return;
    }

    for (const auto& mode : modes)
    {
        if (mode.frequency <= 0 || mode.frequency >= sampleRate * 0.48 || mode.decay <= 0)
            continue;

        const auto damping = std::exp (-1.0 / (mode.decay * sampleRate));
        const auto attackFactor = mode.attack > 0 ? std::exp (-1.0 / (mode.attack * sampleRate)) : 0.0;
        double onsetRemainder = mode.attack > 0 ? 1.0 : 0.0;
        double amplitude = mode.amplitude;
        double phase = mode.phase;
        const auto bendFactor = std::exp (-1.0 / (bendTime * sampleRate));
        double bend = pitchBend;

        for (size_t i = start; i < out.size(); ++i)
        {
            out[i] += amplitude * (1.0 - onsetRemainder) * std::sin (phase);
            onsetRemainder *= attackFactor;
            phase += twoPi * mode.frequency * (1.0 + bend) / sampleRate;
            bend *= bendFactor;
            amplitude *= damping;

            if (amplitude < silence)
                break;
        }
    }
}

/** A band-limited square wave (polyBLEP), for the metallic banks of electronic hats, cymbals and
    cowbells. */
class Square
{
public:
    Square (double frequencyHz, double sampleRate, double startPhase)
        : increment (frequencyHz / sampleRate), phase (startPhase - std::floor (startPhase)) {}

    double next()
    {
        auto value = phase < 0.5 ? 1.0 : -1.0;
        value += blep (phase);
        value -= blep (std::fmod (phase + 0.5, 1.0));
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }

private:
    double blep (double t) const
    {
        if (t < increment)
        {
            t /= increment;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - increment)
        {
            t = (t - 1.0) / increment;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double increment, phase;
};

/** White noise from the given source. */
inline Signal noise (Random& random, size_t length)
{
    Signal s (length);
    for (auto& x : s)
        x = random.bipolar();
    return s;
}

/** The time in seconds of sample i. */
inline double timeOf (size_t i, double sampleRate) { return (double) i / sampleRate; }

/** A soft saturation that keeps small signals unchanged and unit gain at 0. */
inline double saturate (double x, double drive)
{
    if (drive <= 0)
        return x;
    const auto k = 1.0 + drive * 8.0;
    return std::tanh (k * x) / std::tanh (k);
}

/** Peak magnitude. */
inline double peakOf (const Signal& s)
{
    double peak = 0;
    for (auto x : s)
        peak = std::max (peak, std::abs (x));
    return peak;
}

inline void scale (Signal& s, double gain)
{
    for (auto& x : s)
        x *= gain;
}

inline void mixInto (Signal& out, const Signal& in, double gain = 1.0, size_t offset = 0)
{
    for (size_t i = 0; i + offset < out.size() && i < in.size(); ++i)
        out[i + offset] += gain * in[i];
}

/** A small feedback-delay-network room: a few milliseconds of early reflections and a diffuse tail
    that decays to -60 dB in `decaySeconds`. Returns only the reverberant part. */
inline Signal room (const Signal& in, double sampleRate, double decaySeconds, double size, double damping,
                    std::uint64_t seed)
{
    constexpr int lines = 8;
    static constexpr double baseDelays[lines] = { 0.0297, 0.0371, 0.0411, 0.0437, 0.0503, 0.0571, 0.0617, 0.0683 };
    Random random (seed);
    int delays[lines];
    std::vector<Signal> buffers (lines);
    double gains[lines];
    OnePole damp[lines] = { { sampleRate, damping }, { sampleRate, damping }, { sampleRate, damping },
                            { sampleRate, damping }, { sampleRate, damping }, { sampleRate, damping },
                            { sampleRate, damping }, { sampleRate, damping } };

    for (int l = 0; l < lines; ++l)
    {
        delays[l] = std::max (8, (int) std::lround (baseDelays[l] * size * sampleRate * random.range (0.97, 1.03)));
        buffers[(size_t) l].assign ((size_t) delays[l], 0.0);
        gains[l] = std::pow (10.0, -3.0 * (delays[l] / sampleRate) / decaySeconds);
    }

    // Input diffusion: a few short all-pass stages smear the hit before it enters the network,
    // so the first reflections are dense instead of a flutter of separate echoes.
    constexpr int diffusers = 4;
    static constexpr double diffuserDelays[diffusers] = { 0.0021, 0.0034, 0.0053, 0.0079 };
    std::vector<Signal> diffuserBuffers (diffusers);
    int diffuserPositions[diffusers] = {};
    for (int d = 0; d < diffusers; ++d)
        diffuserBuffers[(size_t) d].assign ((size_t) std::max (2.0, diffuserDelays[d] * size * sampleRate), 0.0);

    Signal out (in.size(), 0.0);
    int positions[lines] = {};

    for (size_t i = 0; i < in.size(); ++i)
    {
        auto input = in[i];
        for (int d = 0; d < diffusers; ++d)
        {
            auto& buffer = diffuserBuffers[(size_t) d];
            auto& position = diffuserPositions[d];
            const auto delayed = buffer[(size_t) position];
            const auto written = input + 0.6 * delayed;
            buffer[(size_t) position] = written;
            input = delayed - 0.6 * written;
            position = (position + 1) % (int) buffer.size();
        }

        double read[lines];
        for (int l = 0; l < lines; ++l)
            read[l] = buffers[(size_t) l][(size_t) positions[l]];

        // Householder mix: every line feeds every other one.
        double sum = 0;
        for (int l = 0; l < lines; ++l)
            sum += read[l];
        sum *= 2.0 / lines;

        double wet = 0;
        for (int l = 0; l < lines; ++l)
        {
            wet += read[l] * ((l & 1) ? -1.0 : 1.0);
            const auto fed = damp[l].low ((read[l] - sum) * gains[l]) + input * 0.35;
            buffers[(size_t) l][(size_t) positions[l]] = fed;
            positions[l] = (positions[l] + 1) % delays[l];
        }

        out[i] = wet * 0.35;
    }

    return out;
}

/** Removes any offset with a gentle high-pass at `cutoff`. */
inline void removeDc (Signal& s, double sampleRate, double cutoff = 12.0)
{
    Biquad hp (Biquad::Type::highPass, sampleRate, cutoff, 0.7071);
    hp.process (s);
}

/** The first sample whose magnitude reaches `threshold` (relative to the peak), minus a short
    pre-roll, and the last one that does, plus the fade; the signal is cut to that span, faded in
    over the pre-roll and out over the fade. */
inline void trim (Signal& s, double sampleRate, double endThresholdDb = -60.0, double fadeSeconds = 0.02)
{
    const auto peak = peakOf (s);
    if (peak <= 0)
        return;

    const auto startThreshold = peak * 0.003;
    size_t first = 0;
    while (first < s.size() && std::abs (s[first]) < startThreshold)
        ++first;

    const auto preRoll = (size_t) (0.0005 * sampleRate);
    first = first > preRoll ? first - preRoll : 0;

    // The end: the last sample above the threshold, plus the fade.
    const auto endThreshold = peak * std::pow (10.0, endThresholdDb / 20.0);
    size_t last = s.size();
    while (last > first && std::abs (s[last - 1]) < endThreshold)
        --last;

    const auto fade = (size_t) (fadeSeconds * sampleRate);
    const auto reachedTheEnd = last + fade >= s.size();
    last = std::min (s.size(), last + fade);
    Signal cut (s.begin() + (std::ptrdiff_t) first, s.begin() + (std::ptrdiff_t) last);
    for (size_t i = 0; i < std::min (preRoll, cut.size()); ++i)
        cut[i] *= (double) i / (double) preRoll;

    // A sound still ringing at the end of its span is faded over its last fifth, not cut short.
    const auto fadeLength = std::min (reachedTheEnd ? std::max (fade, cut.size() / 5) : fade, cut.size());
    for (size_t i = 0; i < fadeLength; ++i)
    {
        const auto t = (double) i / (double) fadeLength;
        cut[cut.size() - fadeLength + i] *= 0.5 * (1.0 + std::cos (pi * t));
    }

    s.swap (cut);
}

/** Scales to the given peak (linear). */
inline void normalise (Signal& s, double targetPeak)
{
    const auto peak = peakOf (s);
    if (peak > 0)
        scale (s, targetPeak / peak);
}
} // namespace Kelvra::Content
