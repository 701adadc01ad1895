#include "DrumModels.h"

#include <functional>
#include <sstream>
#include <stdexcept>

namespace Kelvra::Content
{
//==============================================================================
Params Params::parse (const std::string& text)
{
    Params params;
    std::istringstream words (text);
    std::string word;

    while (words >> word)
    {
        const auto equals = word.find ('=');
        if (equals == std::string::npos || equals == 0 || equals + 1 == word.size())
            throw std::runtime_error ("setting without a value: " + word);

        size_t used = 0;
        const auto value = std::stod (word.substr (equals + 1), &used);
        if (used != word.size() - equals - 1)
            throw std::runtime_error ("setting that is not a number: " + word);

        params.values[word.substr (0, equals)] = value;
    }

    return params;
}

double Params::get (const std::string& key, double fallback) const
{
    used[key] = true;
    const auto found = values.find (key);
    return found != values.end() ? found->second : fallback;
}

std::vector<std::string> Params::unusedKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : values)
        if (used.count (key) == 0)
            keys.push_back (key);
    return keys;
}

namespace
{
    size_t samplesFor (double seconds, double sampleRate) { return (size_t) std::max (1.0, seconds * sampleRate); }

    // Ratios of the first modes of an ideal circular membrane (Bessel zeros over the first one).
    constexpr double membraneRatios[] = { 1.0, 1.593, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501 };

    // The six oscillator pitches of the classic analogue metal circuit, in Hz.
    constexpr double metalPitches[] = { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };

    /** A short burst of band-passed noise: the stick or beater touching the head. */
    Signal stickNoise (Random& random, double sampleRate, size_t length, double centre, double q, double decay)
    {
        auto burst = noise (random, length);
        Biquad band (Biquad::Type::bandPass, sampleRate, centre, q);
        for (size_t i = 0; i < burst.size(); ++i)
            burst[i] = band.process (burst[i]) * std::exp (-timeOf (i, sampleRate) / decay);
        return burst;
    }

    /** The contact of a stick or beater with a head or a cymbal: one sharp pulse without offset (the
        derivative of a Gaussian) whose energy centres on `centre` Hz, with peak `level`. */
    void addContact (Signal& out, double sampleRate, double centre, double level)
    {
        if (level <= 0)
            return;
        const auto sigma = 1.0 / (twoPi * centre);
        const auto t0 = 4.0 * sigma;
        const auto n = (size_t) std::ceil (2.0 * t0 * sampleRate) + 1;
        for (size_t i = 0; i < n && i < out.size(); ++i)
        {
            const auto u = (timeOf (i, sampleRate) - t0) / sigma;
            out[i] += level * -u * std::exp (0.5 - 0.5 * u * u);
        }
    }

    /** Metallic square-bank source (electronic hats, cymbals). */
    Signal squareBank (double sampleRate, size_t length, double tune, Random& random, double spread = 0.0)
    {
        Signal out (length, 0.0);
        for (auto pitch : metalPitches)
        {
            Square osc (pitch * tune * (1.0 + spread * random.bipolar()), sampleRate, random.uniform());
            for (auto& x : out)
                x += osc.next() / 6.0;
        }
        return out;
    }

    /** A dense set of inharmonic partials between `low` and `high` Hz, as in a cymbal's plate. */
    std::vector<Mode> plateModes (Random& random, int count, double low, double high, double decay,
                                  double decayTilt, double tilt, double bloom)
    {
        std::vector<Mode> modes;
        modes.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            const auto f = low * std::pow (high / low, random.uniform());
            const auto amp = std::pow (f / 1000.0, tilt) * random.range (0.3, 1.0);
            const auto d = decay * std::pow (f / 1000.0, -decayTilt) * random.range (0.3, 1.7);
            const auto attack = bloom * std::pow (f / high, 0.7) * random.range (0.5, 1.5);
            modes.push_back ({ f, amp, d, random.uniform() * twoPi, attack });
        }
        return modes;
    }

    /** Fades the end: over `seconds`, or over the last quarter when that is longer, so that a
        sound still ringing at the end of its length dies away instead of stopping. */
    void fadeOut (Signal& s, double sampleRate, double seconds)
    {
        const auto n = std::min (s.size(), std::max (samplesFor (seconds, sampleRate), s.size() / 4));
        for (size_t i = 0; i < n; ++i)
            s[s.size() - n + i] *= 0.5 * (1.0 + std::cos (pi * (double) i / (double) n));
    }
} // namespace

namespace Models
{
//==============================================================================
// Kick: a sine whose pitch falls fast from `start` to `end` Hz as the head settles after the blow,
// dying within a few hundred milliseconds (a long electronic kick adds a slower `tail`), under the
// beater's contact and click and, for acoustic kicks, the head's higher modes.
Signal kick (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.8), sr);
    const auto start = p.get ("start", 150.0), end = p.get ("end", 55.0);
    const auto sweepTime = p.get ("sweep", 0.025);
    const auto glide = p.get ("glide", 0.0);
    const auto decay = p.get ("decay", 0.07);
    const auto tail = p.get ("tail", 0.0);
    const auto tailDecay = p.get ("taildecay", 0.4);
    const auto hold = p.get ("hold", 0.0);
    const auto harmonics = p.get ("harmonics", 0.0);
    const auto click = p.get ("click", 0.3);
    const auto clickFreq = p.get ("clickfreq", 3500.0);
    const auto clickDecay = p.get ("clickdecay", 0.0025);
    const auto contact = p.get ("contact", 1.4);
    const auto headModes = p.get ("modes", 0.0);
    const auto drive = p.get ("drive", 0.0);
    const auto attack = p.get ("attack", 0.0004);

    Signal out (length, 0.0);
    double phase = 0.0;

    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        auto f = end + (start - end) * std::exp (-t / sweepTime);
        f *= 1.0 - glide * (1.0 - std::exp (-t / std::max (tailDecay, 0.01)));
        phase += twoPi * f / sr;

        const auto after = std::max (0.0, t - hold);
        const auto env = t < attack ? t / attack
                                    : (1.0 - tail) * std::exp (-after / decay) + tail * std::exp (-after / tailDecay);
        const auto body = std::sin (phase) + harmonics * 0.4 * std::sin (2.0 * phase + 0.3)
                          + harmonics * 0.15 * std::sin (3.0 * phase + 0.7);
        out[i] = saturate (env * body, drive);
    }

    if (headModes > 0)
    {
        std::vector<Mode> modes;
        for (int m = 1; m < 6; ++m)
            modes.push_back ({ end * 1.15 * membraneRatios[m], headModes * 0.5 / m, 0.04 / std::sqrt ((double) m),
                               random.uniform() * twoPi });
        addModes (out, sr, modes, 0, 0.4, 0.012);
    }

    if (click > 0)
    {
        auto burst = stickNoise (random, sr, samplesFor (0.03, sr), clickFreq, 0.7, clickDecay);
        Signal blip (burst.size(), 0.0);
        addModes (blip, sr, { { clickFreq * 0.45, 1.0, clickDecay * 1.4, 0.0 } });
        mixInto (out, burst, click * 2.5);
        mixInto (out, blip, click * 0.6);
    }

    addContact (out, sr, clickFreq * 0.6, contact);
    fadeOut (out, sr, 0.03);
    return out;
}

// The beater's part of a kick: a bright click, a knock of the head and a very short thump.
Signal beater (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.18), sr);
    const auto tone = p.get ("tone", 3000.0);
    const auto clickDecay = p.get ("clickdecay", 0.003);
    const auto knock = p.get ("knock", 0.5);
    const auto knockFreq = p.get ("knockfreq", 600.0);
    const auto thump = p.get ("thump", 0.6);
    const auto thumpFreq = p.get ("thumpfreq", 110.0);
    const auto thumpDecay = p.get ("thumpdecay", 0.035);
    const auto drive = p.get ("drive", 0.1);

    Signal out (length, 0.0);
    mixInto (out, stickNoise (random, sr, length, tone, 0.9, clickDecay), 3.0);

    // A soft felt or hard plastic beater: the first millisecond decides the character.
    Svf lowPass;
    auto grit = noise (random, length);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        out[i] += 0.6 * lowPass.process (grit[i] * std::exp (-t / 0.0015), tone * 1.6, 0.7, sr).low;
    }

    addModes (out, sr, { { knockFreq, knock, 0.012, 0.0 }, { knockFreq * 1.59, knock * 0.5, 0.008, 1.0 } });
    addModes (out, sr, { { thumpFreq, thump, thumpDecay, 0.0 } }, 0, 0.8, 0.01);

    for (auto& x : out)
        x = saturate (x, drive);

    fadeOut (out, sr, 0.02);
    return out;
}

//==============================================================================
// Snare: the shell's membrane modes with a slight pitch drop, the wires (filtered noise that
// follows the head: a loud first burst, then a quieter buzz), the stick's contact and crack.
Signal snare (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.6), sr);
    const auto tune = p.get ("tune", 190.0);
    const auto toneLevel = p.get ("tone", 0.6);
    const auto toneDecay = p.get ("tonedecay", 0.05);
    const auto partials = (int) p.get ("partials", 6);
    const auto ratio2 = p.get ("ratio2", 0.0);
    const auto bend = p.get ("bend", 0.2);
    const auto wires = p.get ("wires", 0.7);
    const auto wiresDecay = p.get ("wiresdecay", 0.05);
    const auto wiresLow = p.get ("wireslow", 1800.0);
    const auto wiresHigh = p.get ("wireshigh", 9000.0);
    const auto wiresAttack = p.get ("wiresattack", 0.001);
    const auto buzz = p.get ("buzz", 0.2);
    const auto crack = p.get ("crack", 0.4);
    const auto crackFreq = p.get ("crackfreq", 3800.0);
    const auto contact = p.get ("contact", 1.5);
    const auto ring = p.get ("ring", 0.0);
    const auto ringFreq = p.get ("ringfreq", 920.0);
    const auto drive = p.get ("drive", 0.0);

    Signal out (length, 0.0);

    std::vector<Mode> modes;
    for (int m = 0; m < std::min (partials, 8); ++m)
    {
        const auto ratio = (m == 1 && ratio2 > 0) ? ratio2 : membraneRatios[m];
        const auto amplitude = (m == 0 ? 1.0 : 0.75 / std::pow ((double) m, 0.6)) * random.range (0.8, 1.1);
        modes.push_back ({ tune * ratio, amplitude * toneLevel, toneDecay / std::pow (1.0 + m, 0.35),
                           random.uniform() * twoPi });
    }
    addModes (out, sr, modes, 0, bend, 0.008);

    if (ring > 0)
        addModes (out, sr, { { ringFreq, ring * 0.3, 0.09, 0.0 }, { ringFreq * 1.83, ring * 0.15, 0.06, 0.5 } });

    Biquad high (Biquad::Type::highPass, sr, wiresLow, 0.7);
    Biquad low (Biquad::Type::lowPass, sr, wiresHigh, 0.6), low2 (Biquad::Type::lowPass, sr, wiresHigh * 1.4, 0.6);
    Biquad presence (Biquad::Type::peak, sr, 5200.0, 0.9, 4.0);
    auto wireNoise = noise (random, length);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto env = (1.0 - std::exp (-t / wiresAttack))
                         * ((1.0 - buzz) * std::exp (-t / wiresDecay) + buzz * std::exp (-t / (wiresDecay * 2.2)))
                         * (1.0 + 0.8 * std::exp (-t / 0.012));
        out[i] += wires * env * presence.process (low2.process (low.process (high.process (wireNoise[i]))));
    }

    for (auto& x : out)
        x = saturate (x, drive);

    mixInto (out, stickNoise (random, sr, samplesFor (0.03, sr), crackFreq, 1.1, 0.0015), crack * 4.0);
    addContact (out, sr, crackFreq * 0.8, contact);

    fadeOut (out, sr, 0.04);
    return out;
}

//==============================================================================
// Rim: a stick across the rim. Style 0 is a woody cross-stick (short modes of stick and shell),
// style 1 the analogue circuit's two damped resonators.
Signal rim (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.25), sr);
    const auto style = (int) p.get ("style", 0);
    const auto pitch = p.get ("pitch", 1.0);
    const auto decay = p.get ("decay", 0.03);
    const auto click = p.get ("click", 0.5);
    const auto body = p.get ("body", 0.4);
    const auto drive = p.get ("drive", 0.2);

    Signal out (length, 0.0);

    if (style == 1)
    {
        addModes (out, sr, { { 1700.0 * pitch, 1.0, decay * 0.6, 0.0 }, { 480.0 * pitch, 0.8, decay, 0.0 } });
        for (auto& x : out)
            x = saturate (x * 2.0, 0.6);
        Biquad hp (Biquad::Type::highPass, sr, 300.0, 0.7);
        hp.process (out);
    }
    else
    {
        const double ratios[] = { 1.0, 2.31, 3.87, 5.12, 7.4 };
        std::vector<Mode> modes;
        for (int m = 0; m < 5; ++m)
            modes.push_back ({ 520.0 * pitch * ratios[m] * random.range (0.98, 1.02), 1.0 / (1 + m * 0.7),
                               decay / (1 + m * 0.5), random.uniform() * twoPi });
        addModes (out, sr, modes);
        addModes (out, sr, { { 190.0 * pitch, body, 0.025, 0.0 } }, 0, 0.3, 0.006);
    }

    mixInto (out, stickNoise (random, sr, samplesFor (0.02, sr), 3000.0 * pitch, 0.8, 0.0012), click * 3.0);

    for (auto& x : out)
        x = saturate (x, drive);

    fadeOut (out, sr, 0.02);
    return out;
}

//==============================================================================
// Clap: several hands a few milliseconds apart (short noise bursts), the last one ringing out,
// all through a band-pass around the palm's resonance.
Signal clap (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.8), sr);
    const auto bursts = (int) p.get ("bursts", 4);
    const auto spacing = p.get ("spacing", 0.0095);
    const auto jitter = p.get ("jitter", 0.25);
    const auto burstDecay = p.get ("burstdecay", 0.0035);
    const auto tail = p.get ("tail", 0.11);
    const auto centre = p.get ("freq", 1150.0);
    const auto q = p.get ("q", 1.4);
    const auto bright = p.get ("bright", 0.35);
    const auto drive = p.get ("drive", 0.15);

    Signal envelope (length, 0.0);
    double onset = 0.0;
    for (int b = 0; b < bursts; ++b)
    {
        const auto start = (size_t) (onset * sr);
        const auto last = b == bursts - 1;
        const auto level = last ? 1.0 : random.range (0.7, 1.0);
        for (size_t i = start; i < length; ++i)
        {
            const auto t = timeOf (i - start, sr);
            const auto attack = std::min (1.0, t / 0.0006);
            envelope[i] = std::max (envelope[i], level * attack * std::exp (-t / (last ? tail : burstDecay)));
        }
        onset += spacing * (1.0 + jitter * random.bipolar());
    }

    auto source = noise (random, length);
    Biquad band (Biquad::Type::bandPass, sr, centre, q);
    Biquad band2 (Biquad::Type::bandPass, sr, centre * 2.3, 1.2);
    Biquad hp (Biquad::Type::highPass, sr, 350.0, 0.7);
    Signal out (length, 0.0);
    for (size_t i = 0; i < length; ++i)
    {
        const auto x = source[i] * envelope[i];
        out[i] = hp.process (band.process (x) * 3.0 + bright * band2.process (x) * 2.5);
    }

    for (auto& x : out)
        x = saturate (x, drive);

    fadeOut (out, sr, 0.04);
    return out;
}

// Finger snap: a sharp crack and the hollow ring of the cupped hand.
Signal snap (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.25), sr);
    const auto pitch = p.get ("pitch", 1.0);
    const auto ringLevel = p.get ("ring", 0.5);
    Signal out (length, 0.0);
    mixInto (out, stickNoise (random, sr, length, 2600.0 * pitch, 1.6, 0.004), 4.0);
    addModes (out, sr, { { 1250.0 * pitch, ringLevel * 0.5, 0.025, 0.0 },
                         { 2150.0 * pitch, ringLevel * 0.3, 0.018, 1.0 },
                         { 3400.0 * pitch, ringLevel * 0.2, 0.012, 2.0 } });
    Biquad hp (Biquad::Type::highPass, sr, 500.0, 0.7);
    hp.process (out);
    fadeOut (out, sr, 0.02);
    return out;
}

//==============================================================================
// Hi-hat: style 0 is the analogue metal circuit (six square waves through a bright and a lower
// band-pass), style 1 two cymbals' dense inharmonic partials from about 1.4 kHz up, with the
// sizzle of their rims rubbing and the stick's "chick". The foot may close an open hat (`closing`).
Signal hat (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.4), sr);
    const auto style = (int) p.get ("style", 0);
    const auto tune = p.get ("tune", 1.0);
    const auto decay = p.get ("decay", 0.045);
    const auto closing = p.get ("closing", 0.0);   // > 0: the foot closes the hat after this time
    const auto hpFreq = p.get ("hp", style == 0 ? 2500.0 : 700.0);
    const auto bandFreq = p.get ("band", 10000.0);
    const auto body = p.get ("body", 0.5);
    const auto lowest = p.get ("low", 1400.0);
    const auto tilt = p.get ("tilt", 0.2);
    const auto noiseMix = p.get ("noise", 0.3);
    const auto noiseLow = p.get ("noiselow", 5000.0);
    const auto chick = p.get ("chick", 0.3);
    const auto drive = p.get ("drive", 0.0);

    Signal source (length, 0.0);
    if (style == 0)
    {
        const auto metal = squareBank (sr, length, tune, random);
        Biquad bright (Biquad::Type::bandPass, sr, bandFreq, 1.0), lower (Biquad::Type::bandPass, sr, 3400.0 * tune, 1.4);
        for (size_t i = 0; i < length; ++i)
            source[i] = 3.0 * (bright.process (metal[i]) + body * lower.process (metal[i]));
    }
    else
    {
        addModes (source, sr, plateModes (random, 120, lowest * tune, 16000.0, decay * 4.0, 0.3, tilt, 0.0), 0, 0.0,
                  0.01, 1.0e-5);
        scale (source, 0.35);
    }

    // The sizzle: noise above `noiselow`.
    Biquad sizzle1 (Biquad::Type::highPass, sr, noiseLow, 0.7), sizzle2 (Biquad::Type::highPass, sr, noiseLow, 0.7);
    auto hiss = noise (random, length);
    for (size_t i = 0; i < length; ++i)
        source[i] += noiseMix * sizzle2.process (sizzle1.process (hiss[i]));

    Biquad hp (Biquad::Type::highPass, sr, hpFreq, 0.7);
    Signal out (length, 0.0);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        auto env = std::min (1.0, t / 0.0004) * std::exp (-t / decay);
        if (closing > 0 && t > closing)
            env *= std::exp (-(t - closing) / 0.012);
        out[i] = saturate (hp.process (source[i]) * env, drive);
    }

    if (chick > 0)
        mixInto (out, stickNoise (random, sr, samplesFor (0.02, sr), 2800.0 * tune, 1.2, 0.0015), chick * 3.0);

    fadeOut (out, sr, std::min (0.05, p.get ("length", 0.4) * 0.2));
    return out;
}

//==============================================================================
// Crash and ride: a few hundred inharmonic partials up to 19.5 kHz, the higher the sooner they die,
// whose highs bloom in after the strike; a noisy wash that darkens as it fades; the stick's ping
// and, for rides, the bell's strong low partials. Left to ring until it has died away.
Signal cymbal (const Params& p, double sr, Random& random)
{
    const auto decay = p.get ("decay", 0.9);
    const auto length = samplesFor (p.get ("length", std::min (8.0, 0.5 + 9.0 * decay)), sr);
    const auto style = (int) p.get ("style", 1);
    const auto partials = (int) p.get ("partials", 240);
    const auto low = p.get ("low", 420.0);
    const auto high = p.get ("high", 19500.0);
    const auto tilt = p.get ("tilt", 0.4);
    const auto decayTilt = p.get ("decaytilt", 0.45);
    const auto bloom = p.get ("bloom", 0.02);
    const auto wash = p.get ("wash", 0.35);
    const auto washLow = p.get ("washlow", 3500.0);
    const auto ping = p.get ("ping", 0.0);
    const auto pingFreq = p.get ("pingfreq", 4200.0);
    const auto bell = p.get ("bell", 0.0);
    const auto bellFreq = p.get ("bellfreq", 720.0);
    const auto tune = p.get ("tune", 1.0);
    const auto drive = p.get ("drive", 0.0);

    Signal out (length, 0.0);

    if (style == 0)
    {
        // The analogue circuit: its brighter band dies twice as fast as its lower one.
        auto metal = squareBank (sr, length, tune, random, 0.01);
        Biquad band1 (Biquad::Type::bandPass, sr, 3400.0 * tune, 0.9), band2 (Biquad::Type::bandPass, sr, 7800.0 * tune, 1.0);
        Biquad hp (Biquad::Type::highPass, sr, 2500.0, 0.7);
        for (size_t i = 0; i < length; ++i)
        {
            const auto t = timeOf (i, sr);
            const auto x = metal[i];
            out[i] = hp.process (band1.process (x) * 0.6 * std::exp (-t / decay) + band2.process (x) * std::exp (-t / (0.5 * decay)))
                     * 2.5 * std::min (1.0, t / 0.0005);
        }
    }
    else
    {
        addModes (out, sr, plateModes (random, partials, low * tune, high, decay, decayTilt, tilt, bloom), 0, 0.0, 0.01, 1.0e-5);
        scale (out, 2.0 / std::sqrt ((double) partials));
    }

    if (wash > 0)
    {
        auto hiss = noise (random, length);
        Biquad hp (Biquad::Type::highPass, sr, washLow, 0.6);
        Svf darkening;
        double cutoff = 0, env = 0;
        for (size_t i = 0; i < length; ++i)
        {
            // The envelope and the cutoff move slowly: new values every 32 samples are smooth enough.
            if (i % 32 == 0)
            {
                const auto t = timeOf (i, sr);
                env = (1.0 - std::exp (-t / 0.012)) * std::exp (-t / (decay * 0.55)) + 0.6 * std::exp (-t / 0.04);
                cutoff = washLow + 16000.0 * std::exp (-t / (decay * 0.5));
            }
            out[i] += wash * 0.4 * env * darkening.process (hp.process (hiss[i]), cutoff, 0.6, sr).low;
        }
    }

    if (ping > 0)
    {
        mixInto (out, stickNoise (random, sr, samplesFor (0.05, sr), pingFreq, 2.0, 0.004), ping * 2.0);
        addContact (out, sr, pingFreq, ping * 0.6);
        addModes (out, sr, { { pingFreq * 0.61, ping * 0.12, 0.25, 0.0 }, { pingFreq * 0.83, ping * 0.1, 0.2, 1.0 } });
    }

    if (bell > 0)
    {
        const double ratios[] = { 1.0, 1.48, 2.03, 2.57, 3.31, 4.02 };
        std::vector<Mode> modes;
        for (int m = 0; m < 6; ++m)
            modes.push_back ({ bellFreq * ratios[m] * random.range (0.995, 1.005), bell * 0.25 / (1 + 0.4 * m),
                               decay * 1.4 / (1 + 0.3 * m), random.uniform() * twoPi });
        addModes (out, sr, modes);
    }

    for (auto& x : out)
        x = saturate (x, drive);

    Biquad hp (Biquad::Type::highPass, sr, low * 0.8, 0.7);
    hp.process (out);

    // Long enough to have died away by its end: the last 0.3 s only take off what is left.
    const auto fade = std::min (out.size(), samplesFor (0.3, sr));
    for (size_t i = 0; i < fade; ++i)
        out[out.size() - fade + i] *= 0.5 * (1.0 + std::cos (pi * (double) i / (double) fade));
    return out;
}

//==============================================================================
// Tom: a tuned membrane whose pitch drops as it settles after the strike: a loud first moment
// (`punch`) and a ring, its upper modes dying early, the stick's contact and click.
Signal tom (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 1.2), sr);
    const auto tune = p.get ("tune", 130.0);
    const auto decay = p.get ("decay", 0.3);
    const auto punch = p.get ("punch", 0.5);
    const auto punchDecay = p.get ("punchdecay", 0.025);
    const auto bend = p.get ("bend", 0.35);
    const auto bendTime = p.get ("bendtime", 0.05);
    const auto overtones = p.get ("overtones", 0.5);
    const auto stick = p.get ("stick", 0.3);
    const auto contact = p.get ("contact", 1.8);
    const auto drive = p.get ("drive", 0.0);

    Signal out (length, 0.0);
    std::vector<Mode> modes { { tune, 1.0 - punch, decay, 0.0 }, { tune, punch, punchDecay, 0.0 } };
    for (int m = 1; m < 6; ++m)
        modes.push_back ({ tune * membraneRatios[m] * random.range (0.99, 1.01), overtones * 0.6 / m,
                           decay * 0.25 / std::sqrt ((double) m), random.uniform() * twoPi });
    addModes (out, sr, modes, 0, bend, bendTime);

    for (auto& x : out)
        x = saturate (x, drive);

    mixInto (out, stickNoise (random, sr, samplesFor (0.03, sr), 2500.0, 0.8, 0.002), stick * 3.0);
    addContact (out, sr, 3000.0, contact);

    fadeOut (out, sr, 0.05);
    return out;
}

//==============================================================================
// Shaker: many small grains hitting the shell (a stochastic particle model). The grains follow
// the shaking gesture; each excites the shell's resonances.
Signal shaker (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.3), sr);
    const auto centre = p.get ("freq", 6000.0);
    const auto q = p.get ("q", 2.5);
    const auto rate = p.get ("rate", 4000.0);
    const auto attack = p.get ("attack", 0.03);
    const auto decay = p.get ("decay", 0.06);
    const auto shakes = (int) p.get ("shakes", 1);
    const auto gap = p.get ("gap", 0.09);
    const auto jingle = p.get ("jingle", 0.0);

    Signal grains (length, 0.0);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        double intensity = 0.0;
        for (int s = 0; s < shakes; ++s)
        {
            const auto local = t - s * gap;
            if (local >= 0)
                intensity += (s == 0 ? 1.0 : 0.55) * (1.0 - std::exp (-local / attack)) * std::exp (-local / decay);
        }
        // Collisions grow denser and harder with the shaking; each is a tiny burst of noise. Once
        // the shake has spent itself the grains settle and stop.
        if (intensity > 0.08 && random.uniform() < rate * intensity / sr)
        {
            const auto burst = samplesFor (random.range (0.0002, 0.0006), sr);
            const auto level = random.range (0.4, 1.0) * std::pow (std::min (1.0, intensity), 1.5);
            for (size_t k = 0; k < burst && i + k < length; ++k)
                grains[i + k] += level * random.bipolar() * (1.0 - (double) k / (double) burst);
        }
    }

    Biquad res1 (Biquad::Type::bandPass, sr, centre, q), res2 (Biquad::Type::bandPass, sr, centre * 1.6, q);
    Biquad hp (Biquad::Type::highPass, sr, centre * 0.45, 0.7);
    Biquad lp (Biquad::Type::lowPass, sr, std::min (16000.0, centre * 2.4), 0.7);
    Signal out (length, 0.0);
    for (size_t i = 0; i < length; ++i)
        out[i] = lp.process (hp.process (res1.process (grains[i]) + 0.6 * res2.process (grains[i]) + 0.15 * grains[i]));

    if (jingle > 0)
    {
        // Tambourine-like jingles: each grain also rings a pair of small metal discs.
        Signal ringing (length, 0.0);
        std::vector<Mode> discs;
        for (int d = 0; d < 8; ++d)
            discs.push_back ({ random.range (5200.0, 11000.0), 1.0, random.range (0.05, 0.12), random.uniform() * twoPi });
        Signal excitation (length, 0.0);
        for (size_t i = 0; i < length; ++i)
            excitation[i] = std::abs (grains[i]);
        for (const auto& disc : discs)
        {
            Biquad ringer (Biquad::Type::bandPass, sr, disc.frequency, 60.0);
            for (size_t i = 0; i < length; ++i)
                ringing[i] += ringer.process (excitation[i]);
        }
        mixInto (out, ringing, jingle * 6.0);
    }

    fadeOut (out, sr, 0.02);
    return out;
}

//==============================================================================
// Triangle: a struck steel rod bent into shape; many nearly harmonic partials in close pairs
// that beat slowly. `mute` shortens it to a hand-damped tick.
Signal triangle (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 2.5), sr);
    const auto fundamental = p.get ("pitch", 1180.0);
    const auto decay = p.get ("decay", 0.8);
    const auto mute = p.get ("mute", 0.0);
    const auto inharmonic = p.get ("stretch", 0.0009);

    Signal out (length, 0.0);
    std::vector<Mode> modes;
    for (int n = 1; n <= 24; ++n)
    {
        const auto f = fundamental * n * std::sqrt (1.0 + inharmonic * n * n);
        if (f > 18000.0)
            break;
        const auto amp = random.range (0.4, 1.0) / std::pow ((double) n, 0.55);
        const auto d = (mute > 0 ? mute : decay) * std::pow ((double) n, -0.3);
        modes.push_back ({ f, amp, d, random.uniform() * twoPi });
        modes.push_back ({ f * (1.0 + random.range (0.0008, 0.0025)), amp * 0.7, d * 0.9, random.uniform() * twoPi });
    }
    addModes (out, sr, modes);
    mixInto (out, stickNoise (random, sr, samplesFor (0.01, sr), 6000.0, 1.0, 0.0008), 1.2);

    Biquad hp (Biquad::Type::highPass, sr, fundamental * 0.7, 0.7);
    hp.process (out);
    fadeOut (out, sr, 0.1);
    return out;
}

//==============================================================================
// Cowbell: style 0 is the analogue pair of square waves through a band-pass with a fast-then-slow
// decay; style 1 a struck bell of bent sheet metal.
Signal cowbell (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.6), sr);
    const auto style = (int) p.get ("style", 0);
    const auto pitch = p.get ("pitch", 1.0);
    const auto decay = p.get ("decay", 0.22);
    Signal out (length, 0.0);

    if (style == 0)
    {
        Square a (540.0 * pitch, sr, 0.0), b (800.0 * pitch, sr, 0.25);
        Biquad band (Biquad::Type::bandPass, sr, 1100.0 * pitch, 1.2);
        for (size_t i = 0; i < length; ++i)
        {
            const auto t = timeOf (i, sr);
            const auto env = 0.65 * std::exp (-t / 0.012) + 0.35 * std::exp (-t / decay);
            out[i] = band.process ((a.next() + b.next()) * 0.5) * env * std::min (1.0, t / 0.0003);
        }
    }
    else
    {
        const double ratios[] = { 1.0, 1.5, 2.08, 2.73, 3.14, 4.1, 5.2 };
        std::vector<Mode> modes;
        for (int m = 0; m < 7; ++m)
            modes.push_back ({ 560.0 * pitch * ratios[m] * random.range (0.99, 1.01), 1.0 / (1 + 0.6 * m),
                               decay / (1 + 0.25 * m), random.uniform() * twoPi });
        addModes (out, sr, modes);
        mixInto (out, stickNoise (random, sr, samplesFor (0.02, sr), 3500.0, 1.0, 0.0015), 1.5);
    }

    Biquad hp (Biquad::Type::highPass, sr, 380.0 * pitch, 0.7);
    Biquad lp1 (Biquad::Type::lowPass, sr, p.get ("tone", 4500.0), 0.7), lp2 (Biquad::Type::lowPass, sr, p.get ("tone", 4500.0) * 1.3, 0.7);
    for (auto& x : out)
        x = saturate (lp2.process (lp1.process (hp.process (x))), p.get ("drive", 0.2));
    fadeOut (out, sr, 0.03);
    return out;
}

//==============================================================================
// Zap: a tone falling (or rising) exponentially from `from` to `to` Hz, optionally frequency
// modulated; the analogue "pew" and laser sounds.
Signal zap (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.3), sr);
    const auto from = p.get ("from", 2400.0), to = p.get ("to", 90.0);
    const auto time = p.get ("time", 0.08);
    const auto decay = p.get ("decay", 0.12);
    const auto fm = p.get ("fm", 0.0);
    const auto fmRatio = p.get ("fmratio", 1.5);
    const auto shape = p.get ("shape", 0.0);
    const auto drive = p.get ("drive", 0.2);
    (void) random;

    Signal out (length, 0.0);
    double phase = 0, modPhase = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto f = to + (from - to) * std::exp (-t / time);
        modPhase += twoPi * f * fmRatio / sr;
        phase += twoPi * f * (1.0 + fm * std::sin (modPhase)) / sr;
        const auto s = std::sin (phase);
        // Towards a square by soft clipping, which keeps the harmonics below the Nyquist limit.
        const auto wave = (1.0 - shape) * s + shape * std::tanh (4.0 * s) / std::tanh (4.0);
        out[i] = wave * std::exp (-t / decay) * std::min (1.0, t / 0.0005);
    }

    Biquad lp (Biquad::Type::lowPass, sr, 9000.0, 0.7);
    for (auto& x : out)
        x = saturate (lp.process (x), drive);
    fadeOut (out, sr, 0.03);
    return out;
}

// Sweep: noise through a resonant filter whose cutoff travels from `from` to `to` Hz (a whoosh,
// or a rising sweep when `to` is higher).
Signal sweep (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.8), sr);
    const auto from = p.get ("from", 8000.0), to = p.get ("to", 300.0);
    const auto q = p.get ("q", 4.0);
    const auto attack = p.get ("attack", 0.02);
    const auto decay = p.get ("decay", 0.3);
    const auto tone = p.get ("tone", 0.0);

    Svf filter;
    Signal out (length, 0.0);
    double phase = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto progress = (double) i / (double) length;
        const auto cutoff = from * std::pow (to / from, progress);
        const auto env = (1.0 - std::exp (-t / attack)) * std::exp (-t / decay);
        phase += twoPi * cutoff * 0.5 / sr;
        out[i] = env * (filter.process (random.bipolar(), cutoff, q, sr).band + tone * 0.3 * std::sin (phase));
    }
    fadeOut (out, sr, 0.05);
    return out;
}

// Impact: a deep falling boom under a burst of dark noise, as at the end of a riser.
Signal impact (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 2.0), sr);
    const auto boom = p.get ("boom", 1.0);
    const auto pitch = p.get ("pitch", 55.0);
    const auto decay = p.get ("decay", 0.6);
    const auto crunch = p.get ("crunch", 0.5);

    Signal out (length, 0.0);
    double phase = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto f = pitch * (0.7 + 1.6 * std::exp (-t / 0.06));
        phase += twoPi * f / sr;
        out[i] = boom * std::sin (phase) * std::exp (-t / decay);
    }

    Svf filter;
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto cutoff = 200.0 + 7000.0 * std::exp (-t / 0.15);
        out[i] += crunch * filter.process (random.bipolar(), cutoff, 0.8, sr).low * std::exp (-t / (decay * 0.6));
    }

    for (auto& x : out)
        x = saturate (x, 0.3);
    fadeOut (out, sr, 0.2);
    return out;
}

// Reverse: a cymbal played backwards, swelling into the beat.
Signal reverse (const Params& p, double sr, Random& random)
{
    auto out = cymbal (p, sr, random);
    std::reverse (out.begin(), out.end());
    // End on the loudest point with a quick release, so that it leads into the next hit.
    size_t loudest = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i]) > std::abs (out[loudest]))
            loudest = i;
    out.resize (std::min (out.size(), loudest + samplesFor (0.01, sr)));
    fadeOut (out, sr, 0.006);
    return out;
}

// Blips: a short run of synthesiser notes (arpeggio or bleeps).
Signal blips (const Params& p, double sr, Random& random)
{
    const auto notes = (int) p.get ("notes", 3);
    const auto step = p.get ("step", 0.06);
    const auto base = p.get ("pitch", 880.0);
    const auto interval = p.get ("interval", 7.0);
    const auto decay = p.get ("decay", 0.05);
    const auto shape = p.get ("shape", 0.5);
    const auto length = samplesFor (notes * step + decay * 6.0, sr);
    (void) random;

    Signal out (length, 0.0);
    for (int n = 0; n < notes; ++n)
    {
        const auto f = base * std::pow (2.0, interval * n / 12.0);
        Square square (f, sr, 0.0);
        double phase = 0;
        const auto start = (size_t) (n * step * sr);
        for (size_t i = start; i < length; ++i)
        {
            const auto t = timeOf (i - start, sr);
            phase += twoPi * f / sr;
            const auto wave = (1.0 - shape) * std::sin (phase) + shape * 0.5 * square.next();
            out[i] += wave * std::exp (-t / decay) * std::min (1.0, t / 0.001);
        }
    }
    Biquad lp (Biquad::Type::lowPass, sr, 7000.0, 0.7);
    lp.process (out);
    fadeOut (out, sr, 0.03);
    return out;
}

// Glitch: stuttered grains of noise and tone, like a broken digital delay.
Signal glitch (const Params& p, double sr, Random& random)
{
    const auto grains = (int) p.get ("grains", 6);
    const auto step = p.get ("step", 0.035);
    const auto length = samplesFor (grains * step + 0.05, sr);
    const auto pitch = p.get ("pitch", 600.0);
    const auto bits = p.get ("bits", 5.0);

    Signal out (length, 0.0);
    for (int g = 0; g < grains; ++g)
    {
        const auto start = (size_t) (g * step * sr);
        const auto grainLength = samplesFor (step * random.range (0.4, 0.9), sr);
        const auto f = pitch * std::pow (2.0, std::floor (random.range (-12.0, 12.0)) / 12.0);
        const auto noisy = random.uniform() < 0.4;
        double phase = 0;
        for (size_t i = 0; i < grainLength && start + i < length; ++i)
        {
            phase += twoPi * f / sr;
            const auto x = noisy ? random.bipolar() * 0.6 : (std::sin (phase) >= 0 ? 0.7 : -0.7);
            const auto edge = std::min (1.0, std::min ((double) i, (double) (grainLength - i)) / 40.0);
            out[start + i] += x * edge * (1.0 - 0.08 * g);
        }
    }

    const auto levels = std::pow (2.0, bits);
    for (auto& x : out)
        x = std::round (x * levels) / levels;
    Biquad lp (Biquad::Type::lowPass, sr, 9000.0, 0.7);
    lp.process (out);
    fadeOut (out, sr, 0.01);
    return out;
}

//==============================================================================
// Knock: knuckles or a stick on wood, a box or a door; a few short wooden modes over a soft thump.
Signal knock (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.3), sr);
    const auto pitch = p.get ("pitch", 1.0);
    const auto decay = p.get ("decay", 0.04);
    const auto thump = p.get ("thump", 0.5);
    const auto hits = (int) p.get ("hits", 1);
    const auto gap = p.get ("gap", 0.12);

    Signal out (length, 0.0);
    const double ratios[] = { 1.0, 2.7, 4.1, 5.9 };
    for (int h = 0; h < hits; ++h)
    {
        const auto start = (size_t) (h * gap * sr);
        const auto level = h == 0 ? 1.0 : 0.7;
        std::vector<Mode> modes;
        for (int m = 0; m < 4; ++m)
            modes.push_back ({ 340.0 * pitch * ratios[m] * random.range (0.97, 1.03), level / (1 + m),
                               decay / (1 + 0.6 * m), random.uniform() * twoPi });
        addModes (out, sr, modes, start);
        addModes (out, sr, { { 120.0 * pitch, thump * level, 0.03, 0.0 } }, start);
        auto tap = stickNoise (random, sr, samplesFor (0.01, sr), 1800.0 * pitch, 0.8, 0.001);
        mixInto (out, tap, 1.5 * level, start);
    }
    fadeOut (out, sr, 0.02);
    return out;
}

// Metal: a struck pipe, pan, anvil or glass: strongly inharmonic partials with long decays.
Signal metal (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 1.2), sr);
    const auto pitch = p.get ("pitch", 600.0);
    const auto decay = p.get ("decay", 0.4);
    const auto partials = (int) p.get ("partials", 8);
    const auto spread = p.get ("spread", 1.0);
    const auto click = p.get ("click", 0.5);

    Signal out (length, 0.0);
    std::vector<Mode> modes;
    for (int m = 0; m < partials; ++m)
    {
        // Beam-like spacing: partials grow faster than harmonic ones.
        const auto ratio = std::pow (1.0 + m, 1.0 + 0.35 * spread) * random.range (0.97, 1.03);
        modes.push_back ({ pitch * ratio, 1.0 / (1 + 0.5 * m), decay / (1 + 0.3 * m), random.uniform() * twoPi });
    }
    addModes (out, sr, modes);
    mixInto (out, stickNoise (random, sr, samplesFor (0.02, sr), 4000.0, 1.0, 0.001), click * 2.0);
    Biquad hp (Biquad::Type::highPass, sr, pitch * 0.6, 0.7);
    hp.process (out);
    fadeOut (out, sr, 0.05);
    return out;
}

// Rustle: paper, leaves or a bag of beads: crackling grains through a wide band.
Signal rustle (const Params& p, double sr, Random& random)
{
    const auto length = samplesFor (p.get ("length", 0.5), sr);
    const auto rate = p.get ("rate", 900.0);
    const auto centre = p.get ("freq", 3500.0);
    const auto attack = p.get ("attack", 0.05);
    const auto decay = p.get ("decay", 0.15);

    Signal grains (length, 0.0);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = timeOf (i, sr);
        const auto intensity = (1.0 - std::exp (-t / attack)) * std::exp (-t / decay);
        if (random.uniform() < rate * intensity / sr)
        {
            // A crackle is a tiny burst, not a single sample.
            const auto burst = samplesFor (random.range (0.0002, 0.0015), sr);
            const auto level = random.range (0.3, 1.0);
            for (size_t k = 0; k < burst && i + k < length; ++k)
                grains[i + k] += level * random.bipolar() * (1.0 - (double) k / (double) burst);
        }
    }
    Biquad band (Biquad::Type::bandPass, sr, centre, 0.8);
    Biquad hp (Biquad::Type::highPass, sr, 600.0, 0.7);
    Signal out (length, 0.0);
    for (size_t i = 0; i < length; ++i)
        out[i] = hp.process (band.process (grains[i]));
    fadeOut (out, sr, 0.03);
    return out;
}
} // namespace Models

//==============================================================================
Signal renderDrum (const std::string& model, const Params& params, double sampleRate)
{
    using ModelFunction = Signal (*) (const Params&, double, Random&);
    static const std::map<std::string, ModelFunction> models {
        { "kick", Models::kick },         { "beater", Models::beater },   { "snare", Models::snare },
        { "rim", Models::rim },           { "clap", Models::clap },       { "snap", Models::snap },
        { "hat", Models::hat },           { "cymbal", Models::cymbal },   { "tom", Models::tom },
        { "shaker", Models::shaker },     { "triangle", Models::triangle }, { "cowbell", Models::cowbell },
        { "zap", Models::zap },           { "sweep", Models::sweep },     { "impact", Models::impact },
        { "reverse", Models::reverse },   { "blips", Models::blips },     { "glitch", Models::glitch },
        { "knock", Models::knock },       { "metal", Models::metal },     { "rustle", Models::rustle },
    };

    const auto found = models.find (model);
    if (found == models.end())
        throw std::runtime_error ("unknown model: " + model);

    Random random ((std::uint64_t) params.get ("seed", 1.0));
    auto out = found->second (params, sampleRate, random);

    // Shared finishing: a room, the tone of the recording, lo-fi colour.
    if (const auto wet = params.get ("room", 0.0); wet > 0)
    {
        const auto decaySeconds = params.get ("roomdecay", 0.5);
        out.resize (out.size() + (size_t) (decaySeconds * sampleRate * 0.5), 0.0);
        const auto tail = room (out, sampleRate, decaySeconds, params.get ("roomsize", 1.0),
                                params.get ("roomdamp", 5000.0), (std::uint64_t) params.get ("seed", 1.0) + 99);
        mixInto (out, tail, wet);
    }

    // The kit's tone: shelves below 250 Hz and above 4 kHz, in dB.
    if (const auto lows = params.get ("lows", 0.0); lows != 0)
    {
        Biquad shelf (Biquad::Type::lowShelf, sampleRate, 250.0, 0.7071, lows);
        shelf.process (out);
    }

    if (const auto highs = params.get ("highs", 0.0); highs != 0)
    {
        Biquad shelf (Biquad::Type::highShelf, sampleRate, 4000.0, 0.7071, highs);
        shelf.process (out);
    }

    if (const auto cut = params.get ("cut", 0.0); cut > 0)
    {
        Biquad lp (Biquad::Type::lowPass, sampleRate, cut, 0.7071);
        lp.process (out);
    }

    if (const auto lowCut = params.get ("lowcut", 0.0); lowCut > 0)
    {
        Biquad hp (Biquad::Type::highPass, sampleRate, lowCut, 0.7071);
        hp.process (out);
    }

    if (const auto bits = params.get ("crush", 0.0); bits > 0)
    {
        normalise (out, 1.0);
        const auto levels = std::pow (2.0, bits - 1);
        for (auto& x : out)
            x = std::round (x * levels) / levels;
    }

    if (const auto colour = params.get ("tape", 0.0); colour > 0)
    {
        // Tape: a gentle saturation of the loudest part only.
        normalise (out, 1.0);
        for (auto& x : out)
            x = saturate (x, colour * 0.1);
    }

    removeDc (out, sampleRate, 10.0);
    trim (out, sampleRate);
    normalise (out, 0.891); // -1 dBFS

    if (const auto unused = params.unusedKeys(); ! unused.empty())
        throw std::runtime_error ("setting not used by " + model + ": " + unused.front());

    return out;
}
} // namespace Kelvra::Content
