/*
 * Turns chord symbols into a one-track MIDI progression. parseChord splits a symbol into root,
 * quality and bass and takes the intervals from a fixed table; makeChordFile then walks the chords
 * bar by bar, picks tones by style, reduces them to pitch classes and lets voiceLead choose their
 * octaves. The sorted upper voicing of one chord feeds the search for the next, so altering one
 * chord can shift the ones after it. The bass is placed by plain arithmetic outside that search.
 * Nothing here is random, so equal input gives equal events.
 */
#include "ChordFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>

namespace Kelvra::Content
{
namespace
{
    // Reads one note name at `position` and leaves `position` on the first character after it,
    // which is how parseChord finds the start of the quality. Letters must be upper case, so a
    // lower-case b is only ever a flat.
    int pitchClassOf (const std::string& text, size_t& position)
    {
        static const std::map<char, int> naturals { { 'C', 0 }, { 'D', 2 }, { 'E', 4 }, { 'F', 5 },
                                                    { 'G', 7 }, { 'A', 9 }, { 'B', 11 } };
        if (position >= text.size() || naturals.count (text[position]) == 0)
            throw std::runtime_error ("chord without a root: " + text);

        // Accidentals add up, so the sum can leave 0 to 11 in either direction: "Cb" gives 0 - 1 =
        // -1. C++ keeps the sign in a remainder, hence the extra + 12 in the return, which turns
        // -1 into 11.
        auto pc = naturals.at (text[position++]);
        while (position < text.size() && (text[position] == '#' || text[position] == 'b'))
            pc += text[position++] == '#' ? 1 : -1;
        return (pc % 12 + 12) % 12;
    }

    // Maps the exact, case-sensitive quality text to semitones above the root. Colour tones stay
    // above the octave (14, not 2), because upperIntervals and the modern style tell an added
    // ninth from a suspended second by that number. Order matters too: the basics style keeps the
    // first four entries of a longer chord. A new interval must also appear in one of the lists in
    // upperIntervals, or the styles that use it drop the tone silently.
    const std::map<std::string, std::vector<int>>& qualities()
    {
        static const std::map<std::string, std::vector<int>> table {
            { "", { 0, 4, 7 } },           { "m", { 0, 3, 7 } },            { "dim", { 0, 3, 6 } },
            { "dim7", { 0, 3, 6, 9 } },    { "aug", { 0, 4, 8 } },          { "sus2", { 0, 2, 7 } },
            { "sus4", { 0, 5, 7 } },       { "5", { 0, 7 } },               { "6", { 0, 4, 7, 9 } },
            { "m6", { 0, 3, 7, 9 } },      { "69", { 0, 4, 7, 9, 14 } },    { "7", { 0, 4, 7, 10 } },
            { "maj7", { 0, 4, 7, 11 } },   { "m7", { 0, 3, 7, 10 } },       { "m7b5", { 0, 3, 6, 10 } },
            { "mmaj7", { 0, 3, 7, 11 } },  { "7sus4", { 0, 5, 7, 10 } },    { "add9", { 0, 4, 7, 14 } },
            { "madd9", { 0, 3, 7, 14 } },  { "9", { 0, 4, 7, 10, 14 } },    { "maj9", { 0, 4, 7, 11, 14 } },
            { "m9", { 0, 3, 7, 10, 14 } }, { "11", { 0, 7, 10, 14, 17 } },  { "m11", { 0, 3, 7, 10, 14, 17 } },
            { "13", { 0, 4, 7, 10, 14, 21 } }, { "7b9", { 0, 4, 7, 10, 13 } }, { "7#9", { 0, 4, 7, 10, 15 } },
            { "7#11", { 0, 4, 7, 10, 18 } }, { "7b13", { 0, 4, 7, 10, 20 } }, { "7#5", { 0, 4, 8, 10 } },
            { "maj7#11", { 0, 4, 7, 11, 18 } }, { "m6add9", { 0, 3, 7, 9, 14 } }, { "maj13", { 0, 4, 7, 11, 14, 21 } },
        };
        return table;
    }

    /** Places the pitch classes inside [low, high] so that the chord moves as little as possible
        from `previous` (sorted notes); without a previous chord, centres it on `centre`. */
    std::vector<int> voiceLead (const std::vector<int>& pitchClasses, int low, int high, int maxSpan,
                                const std::vector<int>& previous, int centre)
    {
        // The search tries every octave for every pitch class and keeps the cheapest result. It
        // needs at least one pitch class, since the range of a candidate is read from its first
        // and last note.
        std::vector<int> best;
        double bestCost = std::numeric_limits<double>::max();
        std::vector<int> current;

        // A std::function rather than a plain lambda, because the body calls itself by name. Each
        // level fixes one pitch class; the depth equals the number of tones.
        std::function<void (size_t)> search = [&] (size_t index)
        {
            if (index == pitchClasses.size())
            {
                auto sorted = current;
                std::sort (sorted.begin(), sorted.end());
                if (std::adjacent_find (sorted.begin(), sorted.end()) != sorted.end())
                    return;
                if (sorted.back() - sorted.front() > maxSpan)
                    return;

                double cost = 0;
                // Voices are compared from low to high, so both chords need the same number of
                // notes. After 60 64 67, the candidate 60 65 69 costs 0 + 1 + 2 = 3. When the
                // count changes, for example from a triad to a seventh chord, there is no such
                // pairing and the chord is centred afresh.
                if (! previous.empty() && previous.size() == sorted.size())
                    for (size_t v = 0; v < sorted.size(); ++v)
                        cost += std::abs (sorted[v] - previous[v]);
                else
                {
                    double mean = 0;
                    for (auto n : sorted)
                        mean += n;
                    // Multiplying by the number of notes puts the distance on the same scale as
                    // summed voice movement. For 60 64 67 around 64 it is 191 against 192, so
                    // about 1.
                    cost = std::abs (mean / (double) sorted.size() - centre) * (double) sorted.size();
                }

                // Gentle preference for the middle of the range, so long progressions do not drift.
                cost += 0.05 * std::abs (sorted.front() + sorted.back() - 2 * centre);

                // Strictly less, so on a tie the first candidate found stays; notes are tried from
                // low to high, which keeps the choice repeatable.
                if (cost < bestCost)
                {
                    bestCost = cost;
                    best = sorted;
                }
                return;
            }

            for (int note = low; note <= high; ++note)
            {
                if ((note % 12 + 12) % 12 != pitchClasses[index])
                    continue;
                current.push_back (note);
                search (index + 1);
                current.pop_back();
            }
        };

        search (0);
        if (best.empty())
            throw std::runtime_error ("chord cannot be voiced in its range");
        return best;
    }

    // Drops repeated classes while keeping the order, so that voiceLead does not place one tone
    // twice. With root 9, the interval 14 becomes 23 % 12 = 11.
    std::vector<int> pitchClassesOf (const Chord& chord, const std::vector<int>& intervals)
    {
        std::vector<int> classes;
        for (auto interval : intervals)
        {
            const auto pc = (chord.root + interval) % 12;
            if (std::find (classes.begin(), classes.end(), pc) == classes.end())
                classes.push_back (pc);
        }
        return classes;
    }

    bool hasInterval (const Chord& chord, int interval)
    {
        return std::find (chord.intervals.begin(), chord.intervals.end(), interval) != chord.intervals.end();
    }

    /** The tones a pianist keeps when the bass already plays the root: thirds and sevenths first,
        then colour tones; the fifth only when there is room. */
    std::vector<int> upperIntervals (const Chord& chord, size_t maxTones, bool keepRoot)
    {
        std::vector<int> ordered;
        auto add = [&] (int interval)
        {
            if (hasInterval (chord, interval) && std::find (ordered.begin(), ordered.end(), interval) == ordered.end())
                ordered.push_back (interval);
        };

        // The order of these calls is the priority, because the list is cut from its end. C13
        // limited to four tones without a preferred root gives 4, 10, 14, 21, losing root and
        // fifth; C7 limited to three with the root gives 4, 10, 0.
        for (auto i : { 3, 4, 2, 5, 10, 11, 9 })
            add (i);
        for (auto i : { 13, 14, 15, 17, 18, 20, 21 })
            add (i);
        // Altered fifths come before the root and the plain fifth, since they define diminished
        // and augmented chords.
        for (auto i : { 6, 8 })
            add (i);
        if (keepRoot)
            add (0);
        add (7);
        if (! keepRoot)
            add (0);

        // The min matters: resizing a shorter list up to maxTones would append zeros, which would
        // count as extra roots.
        ordered.resize (std::min (ordered.size(), maxTones));
        return ordered;
    }

    // Collects note pairs in ticks on channel 1. Callers choose lengths that end a little before
    // the next strike, so a repeated pitch is released first.
    struct Writer
    {
        juce::MidiMessageSequence track;

        void note (int pitch, int velocity, double startTicks, double lengthTicks)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) velocity), startTicks);
            track.addEvent (juce::MidiMessage::noteOff (1, pitch), startTicks + lengthTicks);
        }
    };
} // namespace

Chord parseChord (const std::string& symbol)
{
    size_t position = 0;
    Chord chord;
    chord.root = pitchClassOf (symbol, position);
    chord.bass = chord.root;

    // The search starts after the root. "Ab/C" yields root 8, an empty quality, which is the major
    // triad, and bass 0.
    const auto slash = symbol.find ('/', position);
    const auto quality = symbol.substr (position, slash == std::string::npos ? std::string::npos : slash - position);
    const auto found = qualities().find (quality);
    if (found == qualities().end())
        throw std::runtime_error ("unknown chord quality: " + symbol);
    chord.intervals = found->second;

    if (slash != std::string::npos)
    {
        auto bassPosition = slash + 1;
        chord.bass = pitchClassOf (symbol, bassPosition);
        // Nothing may follow the bass note, so "C/Eb7" is refused. "C/" already fails inside
        // pitchClassOf, as no letter is left.
        if (bassPosition != symbol.size())
            throw std::runtime_error ("unreadable bass note: " + symbol);
    }

    return chord;
}

ChordStyle parseStyle (const std::string& name)
{
    if (name == "Basics")
        return ChordStyle::basics;
    if (name == "Classical")
        return ChordStyle::classical;
    if (name == "Jazzy")
        return ChordStyle::jazzy;
    if (name == "Modern")
        return ChordStyle::modern;
    throw std::runtime_error ("unknown style: " + name);
}

juce::MidiFile makeChordFile (ChordStyle style, const std::string& title, const std::vector<Chord>& chords, double bpm)
{
    constexpr int ppq = 480;
    constexpr double bar = 4.0 * ppq;

    Writer out;
    out.track.addEvent (juce::MidiMessage::textMetaEvent (3, title), 0);
    out.track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    // MIDI stores tempo as microseconds per quarter note: 100 bpm becomes 600000. `bpm` must be
    // greater than zero.
    out.track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / bpm)), 0);

    // Holds only the upper voices, sorted as voiceLead returns them. Each style has to store its
    // voicing here before it leaves the switch.
    std::vector<int> previous;
    for (size_t index = 0; index < chords.size(); ++index)
    {
        const auto& chord = chords[index];
        const auto start = (double) index * bar;
        const auto last = index + 1 == chords.size();
        // A small, repeatable swell and fall across the progression keeps it from sounding flat.
        const auto lift = (int) std::lround (6.0 * std::sin (juce::MathConstants<double>::pi * (double) index / (double) chords.size()));

        switch (style)
        {
            case ChordStyle::basics:
            {
                // Close triads or seventh chords above a root bass, one per bar.
                const auto voicing = voiceLead (pitchClassesOf (chord, chord.intervals.size() > 4
                                                                            ? std::vector<int> (chord.intervals.begin(), chord.intervals.begin() + 4)
                                                                            : chord.intervals),
                                                55, 76, 12, previous, 64);
                for (auto n : voicing)
                    out.note (n, 88 + lift, start, bar - 10);
                // The bass stays within 36 to 47, below the lowest voiced note at 55; C/E gives
                // 40.
                out.note (36 + (chord.bass + 12 - 0) % 12, 96, start, bar - 10);
                previous = voicing;
                break;
            }

            case ChordStyle::classical:
            {
                // Four-part writing: the bass takes the written bass note, three upper voices move
                // by the smallest steps; the chord sounds on beats one and three.
                const auto upper = voiceLead (pitchClassesOf (chord, upperIntervals (chord, 3, true)), 55, 79, 16, previous, 67);
                // Folds the bass into 40 to 51, starting at E: pitch class 4 gives 40, while 0
                // gives -4 + 12 = 8 and so 48.
                const auto bass = 40 + ((chord.bass - 4) % 12 + 12) % 12;
                // The final chord is struck once and held for the bar; the others sound at ticks 0
                // and 960 of theirs.
                for (int half = 0; half < (last ? 1 : 2); ++half)
                {
                    const auto at = start + half * bar / 2;
                    const auto length = last ? bar - 10 : bar / 2 - 20;
                    for (auto n : upper)
                        out.note (n, (half == 0 ? 84 : 74) + lift, at, length);
                }
                out.note (bass, 90, start, bar - 10);
                previous = upper;
                break;
            }

            case ChordStyle::jazzy:
            {
                // Rootless left-hand voicings over a two-feel bass, comped in the Charleston rhythm.
                const auto upper = voiceLead (pitchClassesOf (chord, upperIntervals (chord, 4, false)), 50, 74, 14, previous, 62);
                const auto root = 36 + (chord.bass % 12);
                // Follows an altered fifth of the chord. A sharp eleventh is stored as 18, not 6,
                // so it leaves the plain fifth in place.
                const auto fifth = hasInterval (chord, 6) ? root + 6 : (hasInterval (chord, 8) ? root + 8 : root + 7);
                out.note (root, 92, start, bar / 2 - 30);
                // Over B7 the fifth would be 47 + 7 = 54, so it drops an octave to 42. The last
                // bar repeats the root instead, to close the progression.
                out.note (last ? root : fifth - (fifth > 50 ? 12 : 0), 84, start + bar / 2, bar / 2 - 30);
                for (auto n : upper)
                {
                    out.note (n, 80 + lift, start, last ? bar - 10 : ppq * 0.8);
                    if (! last)
                        out.note (n, 72 + lift, start + ppq * 1.5, ppq * 2.3);
                }
                previous = upper;
                break;
            }

            case ChordStyle::modern:
            {
                // Open voicings: root and fifth low, colour tones (the ninth added to plain triads)
                // spread above, the bass pushing on the "and" of two.
                auto colours = chord.intervals;
                // Suspended triads are left out, as the second or fourth is already their colour.
                // A plain C becomes 0, 4, 7, 14.
                if (colours.size() == 3 && ! hasInterval (chord, 2) && ! hasInterval (chord, 5))
                    colours.push_back (14);
                // upperIntervals looks tones up in the chord it is given, so the added ninth has
                // to sit in a copy; the caller's chords are const.
                Chord coloured = chord;
                coloured.intervals = colours;
                const auto upper = voiceLead (pitchClassesOf (coloured, upperIntervals (coloured, 4, false)), 60, 84, 19, previous, 70);
                const auto root = 36 + (chord.bass % 12);
                out.note (root, 94, start, ppq * 1.25);
                out.note (root, 84, start + ppq * 1.5, bar - ppq * 1.5 - 10);
                // Without a slash this is the fifth above the octave, 55 over a C bass. A slash
                // chord gets just the octave, 52 for C/E, because a fifth above a foreign bass
                // need not belong to the chord.
                out.note (root + 12 + 7 - (chord.bass != chord.root ? 7 : 0), 70, start, bar - 10);
                for (auto n : upper)
                    out.note (n, 76 + lift, start, bar - 10);
                previous = upper;
                break;
            }
        }
    }

    out.track.updateMatchedPairs();
    out.track.sort();

    juce::MidiFile file;
    // All event times above were computed with this resolution, so the file must declare the same
    // value.
    file.setTicksPerQuarterNote (ppq);
    file.addTrack (out.track);
    return file;
}
} // namespace Kelvra::Content
