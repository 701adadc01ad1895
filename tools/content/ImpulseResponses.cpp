/*
 * Renders impulse responses from a model name and settings: two reverbs and one short filter tone.
 * The entry point picks a model, which reads its settings with defaults and builds its channels
 * one after another; the entry point then applies an optional peak scaling and rejects settings
 * that went unused. Both reverbs take their dense decay from the same band-wise noise routine. One
 * seeded generator runs on through the channels of a response, so the order and number of random
 * draws are part of the result: adding, dropping or moving a draw changes what later draws produce
 * for the same seed.
 */
#include "ImpulseResponses.h"

#include <stdexcept>

namespace Kelvra::Content
{
namespace
{
    /** Decay time at frequency f, interpolated on a log scale between the low and the high one. */
    double decayAt (double f, double lowT60, double highT60)
    {
        // The position runs from 0 at 200 Hz to 1 at 8 kHz and is clamped outside that range, so
        // the end values hold below and above it. Halfway on the log scale, near 1265 Hz, decay
        // times of 2.4 s and 1.1 s give their geometric mean, about 1.62 s. Both times must be
        // above zero for the ratio and the power to work.
        const auto position = std::clamp (std::log (f / 200.0) / std::log (8000.0 / 200.0), 0.0, 1.0);
        return lowT60 * std::pow (highT60 / lowT60, position);
    }

    /** A diffuse tail: independent noise in octave bands, each falling to -60 dB in its own time,
        so the highs die away before the lows. `onset` seconds of build-up. */
    Signal diffuseTail (Random& random, double sr, size_t length, double lowT60, double highT60, double onset,
                        double brightness)
    {
        Signal out (length, 0.0);
        const double edges[] = { 20.0, 90.0, 180.0, 355.0, 710.0, 1400.0, 2800.0, 5600.0, 11200.0, 20000.0 };

        // The bands are summed into one signal, each from its own fresh run of noise, so they are
        // independent of one another.
        for (size_t band = 0; band + 1 < std::size (edges); ++band)
        {
            // The upper edge stays below the Nyquist frequency. At 44100 Hz the last band ends at
            // 19845 Hz instead of 20000; at 22050 Hz the limit is 9922.5 Hz, so the band that
            // starts at 11200 Hz is skipped and draws no noise.
            const auto low = edges[band], high = std::min (edges[band + 1], sr * 0.45);
            if (low >= high)
                continue;

            const auto centre = std::sqrt (low * high);
            const auto t60 = decayAt (centre, lowT60, highT60);
            // Brightness is an exponent around 1 kHz: positive values lift the bands above it and
            // lower those below. With 0.05 a band centred on 4 kHz gets a factor of about 1.07,
            // with -0.15 about 0.81.
            const auto tilt = std::pow (centre / 1000.0, brightness);
            // Two equal second-order filters at each edge make the slopes steep enough to keep a
            // band's decay time mostly to its own range.
            Biquad hp1 (Biquad::Type::highPass, sr, low, 0.7071), hp2 (Biquad::Type::highPass, sr, low, 0.7071);
            Biquad lp1 (Biquad::Type::lowPass, sr, high, 0.7071), lp2 (Biquad::Type::lowPass, sr, high, 0.7071);

            for (size_t i = 0; i < length; ++i)
            {
                const auto t = timeOf (i, sr);
                // At t equal to t60 the first factor is 10 to the power -3, which is -60 dB. The
                // build-up factor starts at 0 and reaches about 63 % after `onset` seconds; an
                // onset of zero skips it and avoids the division.
                const auto env = std::pow (10.0, -3.0 * t / t60) * (onset > 0 ? 1.0 - std::exp (-t / onset) : 1.0);
                // The envelope is applied after the filters, so they see steady noise and their
                // ringing does not blur the decay.
                const auto x = lp2.process (lp1.process (hp2.process (hp1.process (random.gaussian()))));
                out[i] += x * env * tilt;
            }
        }
        return out;
    }

    /** A plate: dense from the first millisecond, bright, with a smooth frequency-dependent decay. */
    Response plate (const Params& p)
    {
        Response r;
        r.sampleRate = p.get ("rate", 44100.0);
        const auto length = (size_t) (p.get ("length", 2.0) * r.sampleRate);
        const auto lowT60 = p.get ("t60low", 2.4), highT60 = p.get ("t60high", 1.1);
        const auto predelay = (size_t) (p.get ("predelay", 0.002) * r.sampleRate);
        Random random ((std::uint64_t) p.get ("seed", 1.0));

        for (int c = 0; c < 2; ++c)
        {
            // The second channel continues the generator where the first stopped, so the two tails
            // have the same character but different noise, which gives the stereo width.
            auto tail = diffuseTail (random, r.sampleRate, length - predelay, lowT60, highT60, 0.0015,
                                     p.get ("brightness", 0.05));
            // The plate's own colour: a little sheen and less mud than a room.
            Biquad sheen (Biquad::Type::highShelf, r.sampleRate, 5000.0, 0.7, p.get ("sheen", 2.0));
            Biquad mud (Biquad::Type::lowShelf, r.sampleRate, 180.0, 0.7, -4.0);
            Signal channel (length, 0.0);
            // The samples before the predelay stay zero. The tail was made shorter by the same
            // amount, so the shifted index ends exactly at the channel's length; 0.002 s at 44100
            // Hz is 88 samples.
            for (size_t i = 0; i < tail.size(); ++i)
                channel[i + predelay] = mud.process (sheen.process (tail[i]));
            r.channels.push_back (std::move (channel));
        }
        return r;
    }

    /** A room: early reflections of a shoe-box room heard by two microphones, then a darker tail. */
    Response roomResponse (const Params& p)
    {
        Response r;
        r.sampleRate = p.get ("rate", 44100.0);
        const auto sr = r.sampleRate;
        const auto length = (size_t) (p.get ("length", 0.9) * sr);
        const double size[3] = { p.get ("width", 6.2), p.get ("depth", 4.7), p.get ("height", 3.1) };
        const auto absorption = p.get ("absorption", 0.22);
        const auto order = (int) p.get ("order", 4);
        const auto lowT60 = p.get ("t60low", 0.7), highT60 = p.get ("t60high", 0.35);
        const auto tailStart = p.get ("tailstart", 0.012);
        const auto tailLevel = p.get ("tail", 1.0);
        Random random ((std::uint64_t) p.get ("seed", 1.0));

        const double source[3] = { size[0] * 0.5, size[1] * 0.35, 1.2 };
        const double micCentre[3] = { size[0] * 0.5, size[1] * 0.72, 1.5 };
        const double speedOfSound = 343.0;

        for (int c = 0; c < 2; ++c)
        {
            Signal channel (length, 0.0);
            // The two microphones sit 18 cm apart across the width, so a reflection from the side
            // reaches them at slightly different times.
            const double mic[3] = { micCentre[0] + (c == 0 ? -0.09 : 0.09), micCentre[1], micCentre[2] };
            const double aim = c == 0 ? -0.6 : 0.6; // the microphones point apart, as a near-coincident pair

            // Image sources up to `order` reflections on each axis.
            for (int ix = -order; ix <= order; ++ix)
                for (int iy = -order; iy <= order; ++iy)
                    for (int iz = -order; iz <= order; ++iz)
                    {
                        // The limit applies to the sum over the three axes, not to each axis
                        // alone: with order 4, the index (2, 1, 1) is kept and (2, 2, 1) is
                        // dropped.
                        const auto reflections = std::abs (ix) + std::abs (iy) + std::abs (iz);
                        if (reflections == 0 || reflections > order)
                            continue; // no direct sound: the room is a send effect

                        double image[3];
                        const int index[3] = { ix, iy, iz };
                        // Even indices repeat the source position, odd ones mirror it. With a
                        // depth of 4.7 and a source at 1.645, index 1 gives 7.755, the mirror
                        // image in the wall at 4.7, and index -1 gives -1.645, the mirror image in
                        // the wall at 0.
                        for (int a = 0; a < 3; ++a)
                            image[a] = (index[a] % 2 == 0) ? index[a] * size[a] + source[a]
                                                           : index[a] * size[a] + size[a] - source[a];

                        const double dx = image[0] - mic[0], dy = image[1] - mic[1], dz = image[2] - mic[2];
                        const auto distance = std::sqrt (dx * dx + dy * dy + dz * dz);
                        const auto delay = distance / speedOfSound * sr;
                        // Cardioid pickup towards the microphone's aim in the horizontal plane.
                        const auto azimuth = std::atan2 (dx, -dy);
                        // The pickup is 1 on the aim and 0 straight behind it. The gain below
                        // keeps a floor of 0.3, so reflections from behind are still heard.
                        const auto pickup = 0.5 * (1.0 + std::cos (azimuth - aim));
                        // Each bounce keeps 1 - absorption of the amplitude, so two bounces at
                        // 0.22 leave about 0.61, and distance divides the rest. The random sign is
                        // drawn once per image and channel, before the length check, so the length
                        // does not alter the draws made here.
                        const auto gain = std::pow (1.0 - absorption, reflections) / distance * (0.3 + 0.7 * pickup)
                                          * (random.uniform() < 0.5 ? -1.0 : 1.0);

                        // Spread each reflection over a few samples, duller for longer paths.
                        const auto spread = 1.0 + distance * 0.35;
                        const auto centre = (long) std::floor (delay);
                        // The pulse is centred on the fractional delay, not on the rounded sample,
                        // which keeps the small time differences between the microphones. Dividing
                        // by the spread makes a wider pulse lower rather than louder.
                        for (long k = -6; k <= 6; ++k)
                        {
                            const auto n = centre + k;
                            if (n < 0 || (size_t) n >= length)
                                continue;
                            const auto x = (double) n - delay;
                            channel[(size_t) n] += gain * std::exp (-0.5 * x * x / (spread * spread)) / (spread * 2.5066);
                        }
                    }

            const auto tailOffset = (size_t) (tailStart * sr);
            auto tail = diffuseTail (random, sr, length - tailOffset, lowT60, highT60, 0.02, -0.15);
            // The early peak has to be measured before the tail is mixed in. At a tail level of 1
            // the tail then peaks at 35 % of the early reflections, whatever the room's size or
            // absorption.
            const auto earlyPeak = peakOf (channel);
            const auto tailPeak = peakOf (tail);
            for (size_t i = 0; i < tail.size(); ++i)
                channel[i + tailOffset] += tail[i] * tailLevel * 0.35 * earlyPeak / tailPeak;

            Biquad warmth (Biquad::Type::highShelf, sr, 6000.0, 0.7, p.get ("air", -3.0));
            Biquad rumble (Biquad::Type::highPass, sr, 70.0, 0.7);
            for (auto& x : channel)
                x = rumble.process (warmth.process (x));

            r.channels.push_back (std::move (channel));
        }
        return r;
    }

    /** A short colouring response: a filter chain (console or cabinet tone) with a little box
        resonance, ending within `length` seconds. */
    Response colour (const Params& p)
    {
        Response r;
        r.sampleRate = p.get ("rate", 44100.0);
        const auto sr = r.sampleRate;
        const auto length = (size_t) (p.get ("length", 0.04) * sr);
        const auto channels = (int) p.get ("channels", 2);
        const auto lowCut = p.get ("lowcut", 40.0);
        const auto highCut = p.get ("highcut", 16000.0);
        const auto lowFreq = p.get ("lowfreq", 110.0), lowGain = p.get ("lowgain", 0.0);
        const auto midFreq = p.get ("midfreq", 800.0), midGain = p.get ("midgain", 0.0);
        const auto presenceFreq = p.get ("presencefreq", 3000.0), presenceGain = p.get ("presencegain", 0.0);
        const auto airGain = p.get ("airgain", 0.0);
        const auto box = p.get ("box", 0.0);
        // This is the number of all-pass stages. Their frequencies are spread on a log scale from
        // 150 to 9000 Hz with one random position per slot: with 4 stages, a draw of 0.5 puts the
        // first near 250 Hz.
        const auto smear = (int) p.get ("smear", 0);
        Random random ((std::uint64_t) p.get ("seed", 1.0));

        for (int c = 0; c < channels; ++c)
        {
            // Each further channel shifts the three peak filters up by 3 %, so a middle peak at
            // 800 Hz sits at 824 Hz in the second channel and the pair is not identical.
            const auto detune = 1.0 + 0.03 * c;
            std::vector<Biquad> chain {
                { Biquad::Type::highPass, sr, lowCut, 0.7071 },
                { Biquad::Type::peak, sr, lowFreq * detune, 0.9, lowGain },
                { Biquad::Type::peak, sr, midFreq * detune, 0.8, midGain },
                { Biquad::Type::peak, sr, presenceFreq * detune, 1.1, presenceGain },
                { Biquad::Type::highShelf, sr, 9000.0, 0.7, airGain },
                { Biquad::Type::lowPass, sr, highCut, 0.7071 },
                { Biquad::Type::lowPass, sr, highCut * 1.2, 0.6 },
            };

            // Phase dispersion spreads the impulse over a few milliseconds, as a speaker and its
            // box do, without changing the tone.
            for (int s = 0; s < smear; ++s)
                chain.push_back ({ Biquad::Type::allPass, sr, 150.0 * std::pow (60.0, (s + random.uniform()) / smear), 0.6 });

            Signal channel (length, 0.0);
            for (size_t i = 0; i < length; ++i)
            {
                auto x = i == 0 ? 1.0 : 0.0;
                for (auto& stage : chain)
                    x = stage.process (x);
                channel[i] = x;
            }

            if (box > 0)
            {
                // A few early reflections inside the enclosure.
                const auto dry = channel;
                // The copies are taken from the dry response, so a reflection is not reflected
                // again by the next pass.
                for (int k = 0; k < 6; ++k)
                {
                    const auto delay = (size_t) (random.range (0.0004, 0.004) * sr);
                    mixInto (channel, dry, box * random.range (-0.5, 0.5), delay);
                }
            }

            // End smoothly inside the length.
            const auto fade = length / 4;
            // The last quarter falls along a half cosine from 1 towards 0. The fade comes before
            // the level is measured because it changes the response.
            for (size_t i = 0; i < fade; ++i)
                channel[length - fade + i] *= 0.5 * (1.0 + std::cos (pi * (double) i / (double) fade));

            r.channels.push_back (std::move (channel));
        }

        // Unity gain at 1 kHz, measured on the first channel.
        double re = 0, im = 0;
        // This is a single-frequency Fourier sum, whose magnitude is the gain of the response at 1
        // kHz. Applying one factor to all channels keeps their balance.
        for (size_t i = 0; i < length; ++i)
        {
            re += r.channels[0][i] * std::cos (twoPi * 1000.0 * (double) i / sr);
            im -= r.channels[0][i] * std::sin (twoPi * 1000.0 * (double) i / sr);
        }
        const auto gainAt1k = std::sqrt (re * re + im * im);
        for (auto& channel : r.channels)
            scale (channel, p.get ("gain", 1.0) / gainAt1k);

        return r;
    }
} // namespace

Response renderImpulseResponse (const std::string& model, const Params& params)
{
    Response response;
    if (model == "plate")
        response = plate (params);
    else if (model == "room")
        response = roomResponse (params);
    else if (model == "colour")
        response = colour (params);
    else
        throw std::runtime_error ("unknown impulse response model: " + model);

    // Reverbs are scaled to a fixed peak, so their loudness matches the convolver's expectations.
    if (const auto peak = params.get ("peak", 0.0); peak > 0)
    {
        // The factor comes from the loudest channel and is applied to all of them, which keeps the
        // stereo balance. A peak setting of zero, the default, leaves the model's own level.
        double current = 0;
        for (const auto& channel : response.channels)
            current = std::max (current, peakOf (channel));
        for (auto& channel : response.channels)
            scale (channel, peak / current);
    }

    // This check comes after the model and the peak setting have been read, so a misspelt setting
    // or one meant for another model stops the render instead of being ignored. The message names
    // the first such key.
    if (const auto unused = params.unusedKeys(); ! unused.empty())
        throw std::runtime_error ("setting not used by " + model + ": " + unused.front());

    return response;
}
} // namespace Kelvra::Content
