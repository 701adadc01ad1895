#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "foundation/Reflector.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

// The sequencer's value types. Time is measured in quarter notes, held as doubles. Everything
// here is made, edited and rendered on the message thread, except the PlayHead record, whose
// two fields the audio thread writes atomically.

namespace Kelvra::Sequencer
{
/** A span of time: where it begins and how long it lasts. */
struct TimeRange
{
    double start = 0.0;
    double length = 0.0;

    double getEnd() const noexcept { return start + length; }

    /** Loading brings start and length within 0 to Modifiers::MusicalTime::maxLength. */
    void reflect (Reflector& r);
};

namespace Modifiers
{
    /** One time signature: `num` pulses of a 4 / `denum` quarter note each. */
    struct Bar
    {
        /** A bar has 1 to 32 pulses; a pulse is at least a sixteenth note. */
        static constexpr int32_t maxNum = 32;
        static constexpr int32_t maxDenum = 16;

        int32_t num = 4;
        int32_t denum = 4;

        /** A bar with at least one pulse and a positive note value. */
        bool isValid() const noexcept { return num >= 1 && denum >= 1; }

        /** num × 4 / denum quarter notes; 0 for a bar that is not valid, never an infinite or
            negative length. */
        double getLength() const noexcept { return isValid() ? (double) num * 4.0 / (double) denum : 0.0; }

        /** The length of one pulse of this bar (4 / denum; 0 for a bar that is not valid). */
        double getPulseLength() const noexcept { return isValid() ? 4.0 / (double) denum : 0.0; }

        /** Loading puts the default back into a field that would make the bar invalid and brings
            the others within maxNum and maxDenum. */
        void reflect (Reflector& r);

        bool operator== (const Bar& other) const noexcept { return num == other.num && denum == other.denum; }
        bool operator!= (const Bar& other) const noexcept { return ! operator== (other); }
    };

    using Bars = Vector<Bar>;

    /** A length made of bars. Copies take the bars and the bar-change callback, never the
        listeners: a copy starts with two new broadcasters. */
    struct MusicalTime
    {
        using BarChangeFunc = std::function<void (int barIndex, const Bar& oldBar, const Bar& newBar)>;

        MusicalTime();
        MusicalTime (const MusicalTime& other);
        MusicalTime& operator= (const MusicalTime& other);

        /** The most bars a length holds: loading ignores stored bars beyond it, and inserting a
            bar at the limit does nothing. (With the lane and pulse limits it bounds what a
            pattern can cost: 16 lanes of at most maxBars × 32 pulses.) */
        static constexpr int maxBars = 64;
        /** The longest anything in a pattern can be: maxBars bars of 32 quarter-note pulses. A
            length or time read from a file is brought within 0 to this. */
        static constexpr double maxLength = (double) maxBars * Bar::maxNum * 4.0;

        /** The sum of the lengths of all bars; 0 without bars. */
        double getLength() const;

        /** The sum of the lengths of the bars before `barIndex` (0 for an index of 0 or less). */
        double getStartOf (int barIndex) const;

        /** Saves or loads the bars (at most maxBars); loading then notifies barsChanged. */
        void reflect (Reflector& r);

        /** Called after a bar changed its signature (index in `bars` or -1, old, new). */
        BarChangeFunc onBarChange;
        Bars bars;
        /** Notified after the bar list was loaded and by every bar edit. */
        Events::Broadcaster barsChanged;
        /** Notified, before barsChanged, by edits that change the signature of existing bars. */
        Events::Broadcaster signatureChanged;
    };

    /** The length of a lane or a pulse: either a fixed `duration` (mode 1) or the length of
        `time`'s bars (any other mode). */
    struct Duration
    {
        explicit Duration (double defaultDuration) : duration (defaultDuration) {}

        double getLength() const { return mode == fixedMode ? duration : time.getLength(); }

        void reflect (Reflector& r);

        /** The length of a lane or pulse as its node holds it: loading takes a plain "duration" of
            0 or more as a fixed length, else the "Duration" child; saving writes the child. */
        void reflectIn (Reflector& owner);

        static constexpr int32_t fixedMode = 1;

        double duration;
        MusicalTime time;
        int32_t mode = 0;
    };
} // namespace Modifiers

/** The note payload of a step, a note-list entry or a rendered note. The chance and the random
    velocity range are used when playing and are not saved. */
struct NoteEvent
{
    float chance = 1.0f;
    float velocityMin = 0.0f;
    float velocityMax = 0.0f;
    int32_t noteNum = 36;
    float velocity = 0.8f;
    int32_t channel = 1;

    /** Saves or loads the note, velocity and channel; chance and velocity range stay as they are.
        Loading brings the velocity within 0..1. */
    void reflect (Reflector& r);
};

/** A payload placed in time. Inside a pulse the time is a fraction of the pulse; everywhere else
    it is in quarter notes. */
template <typename T>
struct TimedEvent
{
    TimeRange time;
    T event {};
    bool enabled = false;

    /** A step or a note-list entry (T = NoteEvent). */
    void reflect (Reflector& r)
    {
        r.value ("enabled", enabled);
        r.addChild ("Time", time);
        r.addChild ("Event", event);
    }
};

/** An ordered list of timed payloads (the steps of a pulse, the notes of a note list or of a
    render). */
template <typename T>
struct TimedEvents : std::vector<TimedEvent<T>>
{
    using std::vector<TimedEvent<T>>::vector;
};

/** The value of PlayHead::state. */
enum class NoteState : int32_t
{
    sounding = 0,
    off = 1,
    notSeenAgain = 2
};

/** How far playing has reached inside the spans of the marks that point at this record. The
    audio thread stores both fields; the interface polls them. */
struct PlayHead
{
    std::atomic<int32_t> state { (int32_t) NoteState::off };
    std::atomic<double> position { 0.0 };
};

/** A live-slot cue: the slot it selects and whether the player has reported it. */
struct PatternData
{
    int32_t slot = 0;
    bool fired = false;
};

using PlayHeadMark = TimedEvent<std::shared_ptr<PlayHead>>;
using CueMark = TimedEvent<std::shared_ptr<PatternData>>;

/** What a modifier renders into: the covered range, the notes (in quarter notes), one play-head
    mark per rendered pulse, pattern, note list and loop fitter, and the cue marks. */
struct RenderedEvents
{
    TimeRange range;
    TimedEvents<NoteEvent> events;
    std::vector<PlayHeadMark> playHeads;
    std::vector<CueMark> cueMarks;

    /** Keeps the entries that start inside `window`, cutting their lengths at its end. A window
        of length 0 or less changes nothing. `range` is not touched. */
    void clipTo (const TimeRange& window);

    /** Adds `offset` to the start of every entry; `range` is not touched. */
    void shift (double offset);

    /** Appends other's notes, then its play-head marks, then its cue marks (marks share their
        records). `range` is not touched. */
    void append (const RenderedEvents& other);

    /** Sorts the three lists by start only; entries with equal starts come out in any order. A
        list that is sorted already costs one look at each entry. */
    void sortByStart();

    /** `sortByStart` of the entries from the given places of each list on; those before them are
        not touched. */
    void sortByStartFrom (size_t firstEvent, size_t firstPlayHead, size_t firstCueMark);
};

/** Bends time `t` within every `period` so that the middle of the period lands at the fraction
    `amount` of it; period boundaries stay fixed, amount 0.5 changes nothing. */
double swingWarp (double amount, double period, double t);

/** `swingWarp` of one amount and period for many times, giving the very same values: the value
    of each time is worked out once and kept (a render's notes sit on few times). */
class SwingWarper
{
public:
    SwingWarper (double amount, double period);

    double operator() (double t) noexcept;

private:
    struct Entry
    {
        double time = std::numeric_limits<double>::quiet_NaN(); // none: NaN equals nothing
        double warped = 0.0;
    };

    double period, skew;
    std::array<Entry, 4096> cache {};
};

/** Any thread but the audio thread: puts a new PlayHead record (state off, position 0) into
    `member`, held by the garbage collector so the audio thread never frees one. */
void makePlayHead (std::shared_ptr<PlayHead>& member);
} // namespace Kelvra::Sequencer
