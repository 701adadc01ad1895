/*
 * Turns drum samples into comparable numbers and sums them up by kind of drum. Each sound is
 * measured for timing, level and spectrum from its onset on; summarising then finds its group,
 * from a given name or from the words and tags of its file name, takes medians, and compares the
 * sounds of a group pairwise by spectrum. The table prints the groups in a fixed order. Levels are
 * handled as power until they are converted to dB, so thresholds such as 1.0e-4 are power ratios.
 * Two separate helpers at the end estimate the loudness of a layered pad and look up its intended
 * level.
 */
#include "DrumFigures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <set>
#include <sstream>

namespace Kelvra::Measure
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // The argument is a power, hence the factor 10. The lower limit turns silence into -300 dB
    // instead of minus infinity.
    double toDb (double power) { return 10.0 * std::log10 (std::max (power, 1.0e-30)); }

    /** In-place radix-2 FFT; the size is a power of two. */
    void fft (std::vector<std::complex<double>>& data)
    {
        const auto n = data.size();
        // This puts the data in bit-reversed order. The index j counts along with i but carries
        // from the highest bit down: for 8 points, i = 1 gives j = 4 and i = 3 gives j = 6.
        // Swapping only when i < j keeps a pair from being swapped back.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            auto bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (data[i], data[j]);
        }

        // Each pass joins neighbouring transforms of half the length into one of full length,
        // which depends on the reordering above.
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto angle = -2.0 * pi / (double) length;
            const std::complex<double> step (std::cos (angle), std::sin (angle));
            for (size_t start = 0; start < n; start += length)
            {
                std::complex<double> w (1.0, 0.0);
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto a = data[start + k];
                    const auto b = data[start + k + length / 2] * w;
                    data[start + k] = a + b;
                    data[start + k + length / 2] = a - b;
                    w *= step;
                }
            }
        }
    }

    /** Power spectra of Hann-windowed frames of `size` samples, `hop` apart, from `from`. */
    std::vector<std::vector<double>> spectra (const std::vector<float>& x, size_t from, size_t size, size_t hop)
    {
        std::vector<double> window (size);
        for (size_t i = 0; i < size; ++i)
            window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) size);

        std::vector<std::vector<double>> frames;
        std::vector<std::complex<double>> buffer (size);
        // A new frame starts as long as there is a sample left, and the part past the end is
        // filled with zeros, so a sound shorter than one frame still gives a spectrum. If `from`
        // is at or past the end, the result is empty.
        for (size_t start = from; start < x.size(); start += hop)
        {
            for (size_t i = 0; i < size; ++i)
                buffer[i] = start + i < x.size() ? window[i] * (double) x[start + i] : 0.0;
            fft (buffer);
            // The input is real, so the upper half of the transform mirrors the lower one; the
            // bins from 0 to size / 2 are enough.
            std::vector<double> power (size / 2 + 1);
            for (size_t k = 0; k < power.size(); ++k)
                power[k] = std::norm (buffer[k]);
            frames.push_back (std::move (power));
        }
        return frames;
    }

    // Bands are a tenth of a decade apart, close to a third of an octave, and band 15 is centred
    // on 1 kHz. Band 12 lies near 501 Hz and band 25 at 10 kHz.
    double bandCentre (int band) { return 1000.0 * std::pow (10.0, (band - 15) / 10.0); }

    /** The last index from `from` on whose value is at least `threshold`. */
    size_t lastAtLeast (const std::vector<double>& values, size_t from, double threshold)
    {
        // Dips below the threshold do not end the search: the values 8, 1, 5, 0 with a threshold
        // of 4 give index 2. If nothing reaches the threshold, the result is `from`.
        size_t last = from;
        for (size_t i = from; i < values.size(); ++i)
            if (values[i] >= threshold)
                last = i;
        return last;
    }

    /** A rough K-weighting (the pre-filter of broadcast loudness meters): a high shelf of +4 dB
        above about 1.7 kHz and a high-pass at 38 Hz, as two biquads designed for `rate`. */
    std::vector<double> kWeighted (const std::vector<float>& x, double rate)
    {
        struct Biquad
        {
            // The coefficients are already divided by a0, and s1 and s2 carry the filter's state
            // from sample to sample, so one instance must see one signal in order.
            double b0, b1, b2, a1, a2, s1 = 0, s2 = 0;
            double run (double in)
            {
                const auto out = b0 * in + s1;
                s1 = b1 * in - a1 * out + s2;
                s2 = b2 * in - a2 * out;
                return out;
            }
        };

        const auto shelf = [rate] {
            // The constant a is the square root of the shelf's gain, because the formulas below
            // apply it twice: about 1.259 squared is 1.585, or +4 dB.
            const auto a = std::pow (10.0, 4.0 / 40.0), w = 2.0 * pi * 1681.0 / rate;
            const auto cosW = std::cos (w), alpha = std::sin (w) / (2.0 * 0.7071), s = 2 * std::sqrt (a) * alpha;
            const auto a0 = (a + 1) - (a - 1) * cosW + s;
            return Biquad { a * ((a + 1) + (a - 1) * cosW + s) / a0, -2 * a * ((a - 1) + (a + 1) * cosW) / a0,
                            a * ((a + 1) + (a - 1) * cosW - s) / a0, 2 * ((a - 1) - (a + 1) * cosW) / a0,
                            ((a + 1) - (a - 1) * cosW - s) / a0 };
        }();
        const auto highPass = [rate] {
            const auto w = 2.0 * pi * 38.0 / rate, cosW = std::cos (w), alpha = std::sin (w) / (2.0 * 0.5);
            const auto a0 = 1 + alpha;
            // The three forward coefficients add up to zero, so a constant offset in the sound
            // does not count towards its loudness.
            return Biquad { (1 + cosW) / 2 / a0, -(1 + cosW) / a0, (1 + cosW) / 2 / a0, -2 * cosW / a0, (1 - alpha) / a0 };
        }();

        auto first = shelf;
        auto second = highPass;
        std::vector<double> out (x.size());
        for (size_t i = 0; i < x.size(); ++i)
            out[i] = second.run (first.run (x[i]));
        return out;
    }

    // Used for names without tags; the words come out in small letters, so the lists they are
    // compared with must be in small letters too.
    std::vector<std::string> wordsOf (const std::string& text)
    {
        // Split at anything but letters and digits, between a small and a capital letter, and
        // between letters and digits: "HiHatClosed-2" gives hi, hat, closed, 2.
        std::vector<std::string> words;
        std::string word;
        const auto flush = [&] {
            if (! word.empty())
                words.push_back (word);
            word.clear();
        };

        for (size_t i = 0; i < text.size(); ++i)
        {
            const auto c = (unsigned char) text[i];
            if (! std::isalnum (c))
            {
                flush();
                continue;
            }
            // A word in progress means that the previous character was a letter or digit, so
            // looking one back stays inside the text. A run of capitals is not split from small
            // letters after it: "HHclosed" stays one word, hhclosed.
            if (! word.empty())
            {
                const auto previous = (unsigned char) text[i - 1];
                if ((std::islower (previous) && std::isupper (c)) || (std::isdigit (previous) != 0) != (std::isdigit (c) != 0))
                    flush();
            }
            word += (char) std::tolower (c);
        }
        flush();
        return words;
    }

    // Reads one tag from a name made of KEY-value parts joined by underscores: in
    // "INST-Snare_TYPE-Hit_NAME-A1.wav" the key TYPE gives "Hit". The first matching part wins,
    // and a missing tag gives an empty string.
    std::string tagOf (const std::string& fileName, const std::string& key)
    {
        // The extension goes first, or it would stick to the last tag's value. Without a dot the
        // whole name is used.
        std::istringstream tokens (fileName.substr (0, fileName.rfind ('.')));
        std::string token;
        while (std::getline (tokens, token, '_'))
            if (token.rfind (key + "-", 0) == 0)
                return token.substr (key.size() + 1);
        return {};
    }
} // namespace

//==============================================================================
Figures measure (const std::vector<float>& x, double rate)
{
    Figures f;
    f.seconds = (double) x.size() / rate;

    double peak = 0;
    for (auto v : x)
        peak = std::max (peak, (double) std::abs (v));
    // A silent sound has no onset and no levels to compare, so the figures beyond the length keep
    // their defaults.
    if (peak <= 0 || rate <= 0)
        return f;

    // The onset: the first sample within 40 dB of the peak.
    size_t onset = 0;
    // An amplitude factor of 0.01 is -40 dB. The peak sample itself meets the condition, so the
    // search ends inside the sound.
    while (onset < x.size() && std::abs (x[onset]) < peak * 0.01)
        ++onset;

    // The envelope: RMS of 5 ms windows every millisecond.
    const auto hop = std::max<size_t> (1, (size_t) (rate / 1000.0));
    const auto window = 5 * hop;
    std::vector<double> envelope;
    for (size_t start = onset; start < x.size(); start += hop)
    {
        double sum = 0;
        const auto end = std::min (x.size(), start + window);
        for (size_t i = start; i < end; ++i)
            sum += (double) x[i] * x[i];
        // The value stays a mean power, without the square root. Windows that run past the end are
        // still divided by the full length, so the envelope falls off there instead of jumping on
        // a few samples.
        envelope.push_back (sum / (double) window);
    }

    const auto loudest = (size_t) (std::max_element (envelope.begin(), envelope.end()) - envelope.begin());
    const auto top = envelope[loudest];
    f.peakMs = (double) loudest;
    // Decay times count from the onset, not from the loudest window, and end at the last window
    // above the limit, so a late swell lengthens them. In power, 1.0e-4 is -40 dB and 1.0e-6 is
    // -60 dB.
    f.decay40Ms = (double) lastAtLeast (envelope, loudest, top * 1.0e-4);
    f.decay60Ms = (double) lastAtLeast (envelope, loudest, top * 1.0e-6);
    // The level is read about a quarter of a second before the end, which shows whether the sound
    // was still ringing: with 1000 windows it is window 750. Sounds of 250 windows or fewer use
    // the first one.
    const auto endFrame = envelope.size() > 250 ? envelope.size() - 250 : 0;
    f.endLevelDb = toDb (envelope[endFrame] / top);

    // Crest factor over the first 100 ms.
    {
        const auto end = std::min (x.size(), onset + (size_t) (0.1 * rate));
        double sum = 0;
        for (size_t i = onset; i < end; ++i)
            sum += (double) x[i] * x[i];
        // The sum is divided by the samples actually present, so a sound shorter than 100 ms is
        // not given a higher crest for the missing part.
        f.crestDb = 20.0 * std::log10 (peak / std::sqrt (std::max (sum / (double) (end - onset), 1.0e-30)));
    }

    // Loudness of the hit: K-weighted RMS over the first 300 ms.
    {
        // The filters run over the whole sound from its first sample, so their state at the onset
        // reflects what came before it; the sum starts at the onset.
        const auto weighted = kWeighted (x, rate);
        const auto end = std::min (x.size(), onset + (size_t) (0.3 * rate));
        double sum = 0;
        for (size_t i = onset; i < end; ++i)
            sum += weighted[i] * weighted[i];
        // The divisor is the full 300 ms even for shorter sounds, so a short hit reads as quieter:
        // one lasting 60 ms comes out about 7 dB below its own average level.
        f.loudnessDb = toDb (sum / (0.3 * rate));
    }

    // The spectrum of the whole sound.
    const size_t size = 4096;
    const auto frames = spectra (x, onset, size, size / 2);
    // Adding up the powers of the frames lets the loud part of the hit outweigh its long, quiet
    // tail.
    std::vector<double> power (size / 2 + 1, 0.0);
    for (const auto& frame : frames)
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += frame[k];

    double total = 0, weightedSum = 0, above6k = 0, above16k = 0;
    std::array<double, numBands> bands {};
    // Bin 0 and what lies below 20 Hz are left out of the total too, so offset and rumble do not
    // shift the percentages or the centroid.
    for (size_t k = 1; k < power.size(); ++k)
    {
        const auto hz = (double) k * rate / (double) size;
        if (hz < 20.0)
            continue;
        total += power[k];
        weightedSum += hz * power[k];
        if (hz >= 6000.0)
            above6k += power[k];
        if (hz >= 16000.0)
            above16k += power[k];
        // Each band reaches half a step to either side, with the lower edge included and the upper
        // one not, so neighbours meet without sharing a bin. Band 15 covers about 891 to 1122 Hz.
        for (int b = 0; b < numBands; ++b)
            if (hz >= bandCentre (b) * std::pow (10.0, -0.05) && hz < bandCentre (b) * std::pow (10.0, 0.05))
                bands[(size_t) b] += power[k];
    }

    if (total > 0)
    {
        f.above6kPercent = 100.0 * above6k / total;
        f.above16kPercent = 100.0 * above16k / total;
        f.centroidHz = weightedSum / total;

        // Band levels are relative to the total, so two sounds that differ only in volume get the
        // same values. With the loudest band at -6 dB the floor is -56 dB, and an empty band is
        // raised from -300 dB to that floor, which keeps it from dominating a comparison.
        double loudestBand = -1000;
        for (int b = 0; b < numBands; ++b)
            loudestBand = std::max (loudestBand, toDb (bands[(size_t) b] / total));
        f.floorDb = loudestBand - 50.0;
        for (int b = 0; b < numBands; ++b)
            f.bandsDb[(size_t) b] = std::max (toDb (bands[(size_t) b] / total), f.floorDb);
    }

    // How fast the highs die against the mids: the time each band takes from its loudest frame
    // to 30 dB below it, in frames of about 10 ms.
    {
        // Shorter frames than for the spectrum above give finer steps in time: 512 samples, about
        // 11.6 ms at 44100 Hz.
        const size_t bandSize = 1024;
        const auto bandFrames = spectra (x, onset, bandSize, bandSize / 2);
        const auto bandLevel = [&] (double low, double high) {
            std::vector<double> level;
            for (const auto& frame : bandFrames)
            {
                double sum = 0;
                for (size_t k = 0; k < frame.size(); ++k)
                {
                    const auto hz = (double) k * rate / (double) bandSize;
                    if (hz >= low && hz < high)
                        sum += frame[k];
                }
                level.push_back (sum);
            }
            return level;
        };
        const auto fall = [&] (const std::vector<double>& level) {
            const auto loudestFrame = (size_t) (std::max_element (level.begin(), level.end()) - level.begin());
            // The added half frame keeps the result above zero when a band drops at once, so it
            // can be divided by. Falls of 10 and 2 frames give 10.5 / 2.5 = 4.2, meaning that the
            // mids last about four times as long.
            return (double) (lastAtLeast (level, loudestFrame, level[loudestFrame] * 1.0e-3) - loudestFrame) + 0.5;
        };
        // At low sample rates the upper limit can fall below 8 kHz. The highs then sum to zero in
        // each frame, and the test below leaves the ratio at its default.
        const auto mids = bandLevel (1000.0, 4000.0), highs = bandLevel (8000.0, std::min (16000.0, rate * 0.49));
        if (! mids.empty() && *std::max_element (highs.begin(), highs.end()) > 0)
            f.highDecayRatio = fall (mids) / fall (highs);
    }

    return f;
}

double spectralDistance (const Figures& a, const Figures& b)
{
    // Bands in which neither sound has anything to speak of (both at the floor of their
    // spectra) say nothing about how the two differ, and are left out.
    double sum = 0;
    int bands = 0;
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        // The margin of 10 dB over the floor means 40 dB below the loudest band. A band that is
        // strong in just one of the two sounds still counts, since that is a real difference.
        if (a.bandsDb[i] <= a.floorDb + 10.0 && b.bandsDb[i] <= b.floorDb + 10.0)
            continue;
        sum += std::abs (a.bandsDb[i] - b.bandsDb[i]);
        ++bands;
    }
    // The result is the mean absolute difference in dB: bands differing by 3, 1 and 5 dB give 3.
    // With no band left to compare it is 0, the same as for equal spectra.
    return bands > 0 ? sum / bands : 0.0;
}

//==============================================================================
std::string groupOf (const std::string& fileName, const std::string& label)
{
    // An INST tag settles the group by itself, and the label and the other words are not looked
    // at. An instrument not listed here becomes "fx" rather than being left out.
    if (fileName.find ("INST-") != std::string::npos)
    {
        // The type may be empty, and each test below then falls to its second choice, so a plain
        // BD is a kick and a plain Hat a closed hat.
        const auto inst = tagOf (fileName, "INST"), type = tagOf (fileName, "TYPE");
        if (inst == "BD")
            return type == "Hit" ? "kick beater" : "kick";
        if (inst == "Snare")
            return type == "Hit" ? "snare layer" : "snare";
        if (inst == "Hat" || inst == "HH")
            return type == "Open" ? "open hat" : "closed hat";
        if (inst == "Cymbal")
            return type == "Ride" ? "ride" : "crash";
        if (inst == "Tom")
            return "tom";
        if (inst == "Clap")
            return type == "Foley" ? "snap" : "clap";
        if (inst == "Rim" || inst == "Shaker" || inst == "Triangle" || inst == "Cowbell")
        {
            auto name = inst;
            name[0] = (char) std::tolower ((unsigned char) name[0]);
            return type == "Foley" ? "foley" : name;
        }
        return "fx";
    }

    // The label, for instance a folder or pad name, counts as much as the file name. The extension
    // is cut off so that it does not become a word.
    const auto words = wordsOf (label + " " + fileName.substr (0, fileName.rfind ('.')));
    const std::set<std::string> set (words.begin(), words.end());
    const auto has = [&] (std::initializer_list<const char*> candidates) {
        for (const auto* c : candidates)
            if (set.count (c) > 0)
                return true;
        return false;
    };

    // Sounds of a drum that are not its plain hit are left out.
    if (has ({ "bell", "cup", "pedal", "foot", "semi", "half", "roll", "brush", "mute", "muted", "choke", "reverse", "fx" }))
        return {};
    // From here on the first match wins, so the order of the tests decides names that fit several
    // groups: one with both ride and crash becomes a ride.
    if (has ({ "ride", "rc", "rd" }))
        return "ride";
    if (has ({ "crash", "cc", "china", "splash", "cra" }))
        return "crash";
    // A hat counts as closed unless a word says that it is open, so a name with just "HiHat" goes
    // to the closed hats.
    const auto hat = has ({ "hh", "hat", "hihat", "chh", "ohh", "hhclosed", "hhopen", "ho" });
    if (hat)
        return has ({ "open", "op", "ohh", "hhopen", "ho" }) ? "open hat" : "closed hat";
    // Splitting at capitals turns "BassDrum" into bass and drum, which is why the pair is tested
    // as well. The word bass alone is not enough.
    if (has ({ "kick", "bd", "bassdrum", "kik" }) || (has ({ "bass" }) && has ({ "drum" })))
        return "kick";
    if (has ({ "snare", "sd", "sn", "snr" }))
        return "snare";
    if (has ({ "tom", "tomh", "toml", "tomm", "ft", "floortom", "t1", "t2", "t3" }))
        return "tom";
    if (has ({ "clap", "handclap" }))
        return "clap";
    if (has ({ "rim", "stick", "sidestick", "rs" }))
        return "rim";
    // An empty group means that the name was not recognised, and summarising leaves such a sound
    // out.
    return {};
}

// Builds a short identity from the tags: "INST-Snare_TYPE-Hit_NAME-A1.wav" becomes "Snare-Hit/A1".
// The type is optional; without an instrument or a name the key is empty.
std::string sampleKey (const std::string& fileName)
{
    const auto inst = tagOf (fileName, "INST"), type = tagOf (fileName, "TYPE"), name = tagOf (fileName, "NAME");
    if (inst.empty() || name.empty())
        return {};
    return inst + (type.empty() ? std::string() : "-" + type) + "/" + name;
}

// Sets the order of the table's rows. The names must match what the grouping returns letter for
// letter, since a group not found here is moved to the end of the table.
const std::vector<std::string>& groupOrder()
{
    static const std::vector<std::string> order { "kick", "kick beater", "snare", "snare layer", "rim", "clap", "snap",
                                                  "closed hat", "open hat", "crash", "ride", "tom", "shaker", "triangle",
                                                  "cowbell", "foley", "fx" };
    return order;
}

// The list is taken by value because it gets sorted. An even count averages the two middle values:
// 4, 1, 3, 2 gives 2.5.
double median (std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

std::map<std::string, GroupSummary> summarise (const std::vector<Measured>& sounds)
{
    // The pointers refer to the caller's sounds and are used only during this call; the names
    // needed later are copied into the summary.
    std::map<std::string, std::vector<const Measured*>> members;
    // A group given with the sound takes precedence over one worked out from its name.
    for (const auto& sound : sounds)
        if (const auto group = sound.group.empty() ? groupOf (sound.name) : sound.group; ! group.empty())
            members[group].push_back (&sound);

    std::map<std::string, GroupSummary> groups;
    for (const auto& [group, list] : members)
    {
        auto& summary = groups[group];
        summary.count = (int) list.size();
        const auto medianOf = [&, &sounds = list] (double Figures::*field) {
            std::vector<double> values;
            for (const auto* sound : sounds)
                values.push_back (sound->figures.*field);
            return median (values);
        };
        // Each figure gets its own median, so the row describes no single sound. A new figure has
        // to be added to this list, or its median keeps its default.
        for (auto field : { &Figures::seconds, &Figures::peakMs, &Figures::decay40Ms, &Figures::decay60Ms, &Figures::crestDb,
                            &Figures::above6kPercent, &Figures::above16kPercent, &Figures::centroidHz,
                            &Figures::highDecayRatio, &Figures::endLevelDb, &Figures::loudnessDb })
            summary.medians.*field = medianOf (field);

        std::vector<double> distances;
        // The large start value lets the first real distance replace it. A group of one has no
        // pairs and keeps 0.
        summary.minDistance = list.size() > 1 ? 1.0e9 : 0.0;
        // Starting j after i visits each pair once and no sound against itself: 4 sounds give 6
        // distances.
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
            {
                const auto d = spectralDistance (list[i]->figures, list[j]->figures);
                distances.push_back (d);
                if (d < 2.0)
                    ++summary.pairsUnder2Db;
                // The comparison is strict, so of several equally close pairs the first one found
                // is named.
                if (d < summary.minDistance)
                {
                    summary.minDistance = d;
                    summary.closestA = list[i]->name;
                    summary.closestB = list[j]->name;
                }
            }
        summary.medianDistance = median (distances);
    }
    return groups;
}

std::string formatTable (const std::map<std::string, GroupSummary>& groups)
{
    std::ostringstream out;
    char line[512];
    std::snprintf (line, sizeof (line), "| %-11s | %3s | %6s | %6s | %6s | %5s | %6s | %6s | %7s | %5s | %6s | %6s | %5s | %5s |\n",
                   "group", "n", "peak", "-40dB", "-60dB", "crest", ">6k", ">16k", "centr.", "hi/mid", "end", "loud", "dist", "min");
    out << line;
    out << "|-------------|-----|--------|--------|--------|-------|--------|--------|---------|-------|--------|--------|-------|-------|\n";

    // This is a copy, because groups missing from the fixed order are appended to it. They follow
    // in the alphabetical order of the map, so no summary is lost from the table.
    auto ordered = groupOrder();
    for (const auto& [group, summary] : groups)
        if (std::find (ordered.begin(), ordered.end(), group) == ordered.end())
            ordered.push_back (group);

    for (const auto& group : ordered)
    {
        const auto found = groups.find (group);
        if (found == groups.end())
            continue;
        const auto& s = found->second;
        const auto& m = s.medians;
        // The values must stay in the order of the headings above, and the widths including units
        // match theirs. Output longer than the buffer would be cut off, not written past it.
        std::snprintf (line, sizeof (line),
                       "| %-11s | %3d | %4.0fms | %4.0fms | %4.0fms | %3.1fdB | %5.1f%% | %5.1f%% | %5.0fHz | %5.2f | %4.0fdB | %4.0fdB | %5.1f | %5.1f |\n",
                       group.c_str(), s.count, m.peakMs, m.decay40Ms, m.decay60Ms, m.crestDb, m.above6kPercent,
                       m.above16kPercent, m.centroidHz, m.highDecayRatio, m.endLevelDb, m.loudnessDb, s.medianDistance,
                       s.minDistance);
        out << line;
    }
    return out.str();
}
//==============================================================================
double padLoudness (const std::vector<double>& layers, double layerMix)
{
    if (layers.empty())
        return -300.0;
    // A single layer plays at twice its amplitude, which adds about 6.02 dB.
    if (layers.size() == 1)
        return layers.front() + 20.0 * std::log10 (2.0);

    // The mix is a constant-power crossfade: 0 gives the second layer alone, 1 the first alone,
    // and the squared gains add up to 4 throughout, matching the doubling of a single layer. Two
    // layers at -20 dB and a mix of 0.5 give about -14 dB, as one layer at -20 dB does.
    const auto angle = layerMix * pi / 2;
    const double gains[] = { 2.0 * std::sin (angle), 2.0 * std::cos (angle) };
    double power = 0;
    // Adding powers treats the layers as unrelated signals. Layers after the second do not enter
    // the estimate.
    for (size_t i = 0; i < 2; ++i)
        power += std::pow (10.0, layers[i] / 10.0) * gains[i] * gains[i];
    return toDb (power);
}

bool roleLoudness (const std::string& padName, double& relativeDb)
{
    // The levels are in dB relative to the kick and snare at 0. The pad name must match exactly,
    // capitals and spaces included; for an unknown name the function returns false and leaves the
    // caller's value as it was.
    static const std::map<std::string, double> roles {
        { "Kick", 0 },        { "Snare", 0 },  { "Rim", -5 },     { "Clap", -2 },
        { "Hi Hat Closed", -8 }, { "Hi Hat Open", -6 }, { "Crash 1", -4 }, { "Ride", -7 },
        { "Crash 2", -4 },    { "Tom Hi", -2 }, { "Tom Mid", -2 }, { "Tom Low", -2 },
        { "Shaker", -10 },    { "Triangle", -10 },
    };
    const auto found = roles.find (padName);
    if (found == roles.end())
        return false;
    relativeDb = found->second;
    return true;
}
} // namespace Kelvra::Measure
