#pragma once

// The figures by which a drum sound is judged against recordings of real drums: how long it rings,
// how its energy is spread over time and frequency, and how far it lies from the other sounds of
// its group. Plain C++ on a mono signal, so that the measuring tool and the tests share it.

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Kelvra::Measure
{
/** Third-octave bands from 31.5 Hz to 16 kHz. */
constexpr int numBands = 28;

struct Figures
{
    double seconds = 0;          // length of the file
    double peakMs = 0;           // onset to the loudest 5 ms of the sound
    double decay40Ms = 0;        // onset to the last moment the sound is within 40 dB of its loudest
    double decay60Ms = 0;        // ... within 60 dB
    double crestDb = 0;          // peak over the RMS of the first 100 ms
    double above6kPercent = 0;   // share of the energy above 6 kHz
    double above16kPercent = 0;  // share of the energy above 16 kHz
    double centroidHz = 0;       // spectral centroid
    double highDecayRatio = 0;   // how much faster 8-16 kHz falls by 30 dB than 1-4 kHz (2: twice as fast)
    double endLevelDb = 0;       // level 250 ms before the end of the file, relative to the loudest
    double loudnessDb = 0;       // RMS over the first 300 ms after the onset, K-weighted roughly (dBFS)
    std::array<double, numBands> bandsDb {}; // third-octave spectrum relative to the whole energy
    double floorDb = 0;                      // 50 dB below the loudest band: no band lies lower
};

/** Measures a mono sound; an empty or silent one gives all zeros. */
Figures measure (const std::vector<float>& samples, double sampleRate);

/** The mean difference in dB between two third-octave spectra, over the bands where at least one
    of them has more than its floor: 0 for the same sound, above 10 for sounds a listener tells
    apart at once. */
double spectralDistance (const Figures& a, const Figures& b);

/** The group of a drum sound by its file name: a factory sample by its tags (INST, TYPE), any
    other file by the words of its name (and of the label given with it), e.g. "kick", "snare",
    "closed hat", "open hat", "crash", "ride", "tom", "clap", "rim". Empty when it cannot tell. */
std::string groupOf (const std::string& fileName, const std::string& label = {});

/** How the kits name a factory sample: its INST tag (and "-" and its TYPE tag, when it has one),
    "/" and its NAME tag, e.g. "BD-Body/Atelier Round"; empty for a file without tags. */
std::string sampleKey (const std::string& fileName);

/** The groups in the order a table lists them. */
const std::vector<std::string>& groupOrder();

double median (std::vector<double> values);

/** The medians of one group and how far apart its members lie. */
struct GroupSummary
{
    int count = 0;
    Figures medians;             // per figure, the median over the group (bands: not used)
    double medianDistance = 0;   // median of the spectral distances of all pairs
    double minDistance = 0;      // the closest pair
    std::string closestA, closestB;
    int pairsUnder2Db = 0;
};

struct Measured
{
    std::string name;
    std::string group; // empty: `groupOf` the name
    Figures figures;
};

/** Groups the measured sounds and summarises every group. */
std::map<std::string, GroupSummary> summarise (const std::vector<Measured>& sounds);

/** A table of the group summaries, one line per group, for a terminal or a note. */
std::string formatTable (const std::map<std::string, GroupSummary>& groups);

//==============================================================================
// A kit is balanced by loudness: every pad, struck at the same velocity, sits at its role's
// loudness against the kick, the same in every kit.

/** The loudness of a pad at 0 dB of its volume from the loudness of its layers' samples, as the
    sampler plays them: a single layer at twice its level, two crossfaded with equal power by
    `layerMix` (0.5: both at 1.41 times their level). */
double padLoudness (const std::vector<double>& layerLoudnessDb, double layerMix);

/** How loud a pad of the kit sits against the kick (dB), by the pad's place in the kit (its
    default name); false for the effect pads, whose swells and risers are not hits and whose
    levels are a matter of taste. */
bool roleLoudness (const std::string& padName, double& relativeDb);
} // namespace Kelvra::Measure
