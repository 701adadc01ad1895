#pragma once

#include "sequencer/Modifiers.h"

#include <cstdint>
#include <limits>

// The product's own patterns: a pattern of the pattern list is a LoopFitter around an
// EventsContainer, which holds the pattern's bars and up to 16 lanes (TimedSteps); a lane plays a
// row of pulses (StepPulseSequencer) one after another, and a pulse holds steps whose start and
// length are fractions of the pulse. Message thread only, like every modifier.

namespace Kelvra::Sequencer::Modifiers
{
/** One pulse: one count of its bar, holding steps laid out as fractions of the pulse. A copy gets
    a new play-head record. */
struct StepPulseSequencer : Base
{
    /** A pulse of mode 0 over one 4/4 bar (so 4 quarter notes long on its own) with one disabled
        step {0, 0.98}. */
    StepPulseSequencer();
    StepPulseSequencer (const StepPulseSequencer& other);
    StepPulseSequencer& operator= (const StepPulseSequencer&) = delete;

    Base* clone() const override { return new StepPulseSequencer (*this); }
    void render (RenderedEvents& out) const override;
    /** Appends what `render` gives, moved by `offset` quarter notes (its range is not touched);
        the notes get `channel` unless it is keepChannel. */
    void renderAt (RenderedEvents& out, double offset, int32_t channel = keepChannel) const;

    static constexpr int32_t keepChannel = std::numeric_limits<int32_t>::min();
    /** Loading notifies the pulse's broadcaster. */
    void reflect (Reflector& r) override;

    /** Message thread: keeps the first `n` steps (appending disabled default steps when there are
        fewer), lays them out evenly and notifies the pulse. A negative count does nothing. */
    void setNumSteps (int n);

    /** A pulse is sliced into at most this many steps: loading ignores stored steps beyond it. */
    static constexpr int maxSteps = 42;

    /** Message thread: with k steps, step i starts at i / k and lasts gate / k (no
        notification). */
    void layoutSteps();

    Duration duration { 1.0 };
    /** The fraction of its slice that a step sounds. */
    double gate = 0.98;
    int32_t grid = 1;
    TimedEvents<NoteEvent> steps;
    std::shared_ptr<PlayHead> playHead;
};

/** The owning, ordered list of a lane's pulses. */
class Pulses : public OwnedVector<StepPulseSequencer>
{
public:
    using OwnedVector<StepPulseSequencer>::OwnedVector;

    /** Keeps `n` pulses: surplus ones at the end are deleted, missing ones are added at the end
        as new pulses. */
    void resize (int n);

    /** Deletes the pulses at indices a up to, not including, b; nothing happens when a equals b,
        when the range is not inside the list, or when there are no pulses. */
    void erase (int a, int b);

    /** Inserts `n` new pulses, which end up at indices index to index + n - 1; nothing happens
        when index is not between 0 and the number of pulses. */
    void insertNew (int index, int n);

    /** The start of every pulse: the sum of the lengths of the pulses before it. */
    std::vector<double> getStarts() const;

    /** The indices of the first and the last pulse starting inside a time range. */
    struct IndexRange
    {
        int first = 0;
        int last = 0;

        bool operator== (const IndexRange& other) const noexcept { return first == other.first && last == other.last; }
    };

    /** The first and last index of the pulses whose start lies in [range.start, range end); the
        number of pulses twice when none does, {0, 0} without pulses. */
    IndexRange getIndexRange (const TimeRange& range) const;

    /** Copies (each with a new play-head record) of the pulses that start inside the range, in
        order; empty when none does. */
    Pulses copyRange (const TimeRange& range) const;

    /** Inserts copies of `copied`, in order, at the first pulse that starts inside the range (the
        end of the list when none does); the pulses from there on move behind them. */
    void pasteAt (const Pulses& copied, const TimeRange& range);
};

/** Message thread: rotates the whole step records of [first, last) by n places: for n > 0 the
    last n move to the front, for n < 0 the first -n move to the end. Returns whether n is not 0;
    a rotation by more places than there are steps does nothing and returns false. */
bool rotateSteps (TimedEvent<NoteEvent>* first, TimedEvent<NoteEvent>* last, int n);

/** One lane: a row of pulses played one after another. Every note it renders gets its
    `channel`. */
struct TimedSteps : Base
{
    TimedSteps() = default;
    TimedSteps (const TimedSteps& other) = default;
    TimedSteps& operator= (const TimedSteps&) = delete;

    Base* clone() const override { return new TimedSteps (*this); }
    void render (RenderedEvents& out) const override;

    /** Loading (at most maxPulses pulses) notifies the lane's broadcaster. The channel is not
        saved. */
    void reflect (Reflector& r) override;

    /** The most pulses a lane holds: one per count of the most bars of the most counts. */
    static constexpr int maxPulses = MusicalTime::maxBars * Bar::maxNum;

    /** Message thread: one pulse per count of every bar, each as long as its bar's count and of
        fixed length; pulses at the front are kept, surplus ones deleted, missing ones appended.
        Notifies the lane. */
    void setBars (const Bars& bars);

    bool mute = false;
    bool solo = false;
    Pulses pulses;
    /** The lane's length when its pulses have none (a muted lane always has this length). */
    Duration duration { 4.0 };
    /** Not saved. */
    int32_t channel = 1;
};

/** One pattern of lanes: its bars and up to `maxLanes` lanes. Its bars' bar-change callback
    rebuilds the lanes' pulses of a changed bar. */
struct EventsContainer : Cloneable<Base, EventsContainer>
{
    EventsContainer();
    EventsContainer (const EventsContainer& other);
    EventsContainer& operator= (const EventsContainer& other);

    void render (RenderedEvents& out) const override;

    /** Loading reads at most `maxLanes` lanes (stored lanes beyond it are ignored) and notifies
        the pattern's broadcaster; the lane limit is not saved. */
    void reflect (Reflector& r) override;

    /** Message thread: after the bar at `barIndex` changed from oldBar to newBar, makes every
        lane's pulses of that bar match newBar and notifies each lane. */
    void onBarChanged (int barIndex, const Bar& oldBar, const Bar& newBar);

    /** Message thread: inserts a new lane, with one pulse per count of every bar, at `index`
        (0 to the number of lanes) and notifies the pattern. Nothing happens at the lane limit
        or for an index outside the lanes. */
    void insertLane (int index);

    /** Message thread: inserts a bar after the bar at `index` (-1 inserts at the front) with that
        bar's signature (4/4 at the front), and its pulses at the bar's place in every lane;
        notifies the bar list, every lane and the pattern. Nothing happens for an index outside
        -1 to the last bar, or when the pattern has MusicalTime::maxBars bars. */
    void insertBar (int index);

    /** Message thread: puts the bar at `index` and the pulses of every lane that start inside it
        on the bar clipboard, as JSON. The pattern does not change; an index outside the bars
        leaves the clipboard as it was. */
    void copyBar (int index) const;

    /** Repeats `lane` from 0 until the pattern's end and appends what starts before it. */
    static void renderLane (RenderedEvents& out, const TimedSteps& lane, double patternLength, int laneIndex);

    /** A lane shorter than a pattern's length divided by this is cut off after that many
        repetitions, so that a render always ends. */
    static constexpr int maxLaneRepetitions = 1 << 16;

    /** The most notes a pattern renders: far more than a drum pattern holds (64 bars of
        sixteenths in 16 lanes are some 16 000), and what bounds the cost of a render whatever a
        file holds. Of more notes the first ones play. */
    static constexpr size_t maxRenderedNotes = 1 << 16;

    /** Not saved. */
    int32_t maxLanes = 16;
    OwnedVector<TimedSteps> lanes;
    MusicalTime time;

private:
    void bindBarChange();
};

/** A pattern of the product's pattern list: a pattern of lanes whose render it sorts, with its
    own play-head mark over the whole pattern. A clone shares the play-head record. */
/** A number that no other pattern made by this process has, kept for the pattern's life; a copy
    of a pattern gets a number of its own. Never 0. */
struct PatternIdentity
{
    PatternIdentity() noexcept : value (next()) {}
    PatternIdentity (const PatternIdentity&) noexcept : value (next()) {}
    PatternIdentity& operator= (const PatternIdentity&) noexcept { return *this; }

    std::uint32_t value;

private:
    static std::uint32_t next() noexcept;
};

struct LoopFitter : Cloneable<Base, LoopFitter>
{
    LoopFitter();

    void render (RenderedEvents& out) const override;
    void reflect (Reflector& r) override;

    /** Message thread: makes a new pattern in `entry` of the pattern list, deleting the one it
        held, and returns it. */
    static LoopFitter& createInto (OwningPointer<LoopFitter>& entry);

    EventsContainer container;
    std::shared_ptr<PlayHead> playHead;
    /** Lets the audio thread follow the pattern that plays when the list changes around it. */
    PatternIdentity identity;
};
} // namespace Kelvra::Sequencer::Modifiers
