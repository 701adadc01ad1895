/*
 * Does the time arithmetic of the sequencer: it adds up bars into quarter notes, cuts, shifts,
 * joins and sorts rendered lists, and bends times for swing. Loading brings stored values into
 * range right after reading them, so that later sums stay bounded. The operations on a rendered
 * record treat its three lists alike and leave its range to the caller.
 */
#include "sequencer/NoteEvents.h"

#include "foundation/GarbageCollector.h"
#include "sequencer/StartOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Kelvra::Sequencer
{
void TimeRange::reflect (Reflector& r)
{
    r.value ("start", start);
    r.value ("length", length);

    if (r.isLoading())
    {
        // Start and length are limited separately, to 8192 each, so an end can reach 16384.
        start = std::clamp (start, 0.0, Modifiers::MusicalTime::maxLength);
        length = std::clamp (length, 0.0, Modifiers::MusicalTime::maxLength);
    }
}

void NoteEvent::reflect (Reflector& r)
{
    r.value ("noteNum", noteNum);
    r.value ("velocity", velocity);
    r.value ("channel", channel);

    // A note or channel outside the player's tables is skipped when playing; a velocity is used
    // as a number (8e307 would end as an infinity).
    if (r.isLoading())
        velocity = std::clamp (velocity, 0.0f, 1.0f);
}

namespace Modifiers
{
    void Bar::reflect (Reflector& r)
    {
        r.value ("num", num);
        r.value ("denum", denum);

        // Only a hand-edited file can hold these; they would make endless or negative lengths.
        if (r.isLoading())
        {
            const Bar defaults;

            // Defaults go in before the upper limits: 0/32 becomes 4/32 and then 4/16.
            if (num < 1)
                num = defaults.num;

            if (denum < 1)
                denum = defaults.denum;

            num = std::min (num, maxNum);
            denum = std::min (denum, maxDenum);
        }
    }

    // The callback starts as a function that does nothing, because calling an empty std::function
    // throws.
    MusicalTime::MusicalTime()
        : onBarChange ([] (int, const Bar&, const Bar&) {}),
          bars (1)
    {
    }

    MusicalTime::MusicalTime (const MusicalTime& other)
        : onBarChange (other.onBarChange),
          bars (other.bars)
    {
    }

    // The broadcasters and their listeners stay as they were, and nobody is notified of the new
    // bars.
    MusicalTime& MusicalTime::operator= (const MusicalTime& other)
    {
        onBarChange = other.onBarChange;
        bars = other.bars;
        return *this;
    }

    double MusicalTime::getLength() const
    {
        double length = 0.0;

        for (const auto& bar : bars)
            length += bar.getLength();

        return length;
    }

    void MusicalTime::reflect (Reflector& r)
    {
        r.addChild ("Bars", ChildContainerSerializer { "Bar", bars }.atMost (maxBars));

        if (r.isLoading())
            barsChanged.broadcast();
    }

    void Duration::reflect (Reflector& r)
    {
        r.addChild ("Time", time);
        r.value ("duration", duration);
        r.value ("mode", mode);

        if (r.isLoading())
            duration = std::clamp (duration, 0.0, MusicalTime::maxLength);
    }

    void Duration::reflectIn (Reflector& owner)
    {
        if (owner.isLoading())
        {
            // -1 marks a missing plain value, and a stored negative counts as missing too. A plain
            // 1.5 becomes a fixed length of 1.5, and 10000 is cut to 8192.
            double plain = -1.0;
            owner.value ("duration", plain);

            if (plain >= 0.0)
            {
                duration = std::min (plain, MusicalTime::maxLength);
                mode = fixedMode;
                return;
            }
        }

        owner.addChild ("Duration", *this);
    }

    // For bars of 4/4 and 3/8, index 1 gives 4 and index 2 gives 5.5; an index past the end gives
    // the whole length.
    double MusicalTime::getStartOf (int barIndex) const
    {
        double start = 0.0;

        for (int i = 0; i < barIndex && i < (int) bars.size(); ++i)
            start += bars[(size_t) i].getLength();

        return start;
    }
} // namespace Modifiers

//==============================================================================
namespace
{
    // The start alone decides: an entry that begins before the window goes even if it reaches into
    // it, and so does one that begins exactly at `end`. In a window from 0 to 4, a note at 3.5 of
    // length 1 keeps 0.5. The order of the rest is kept.
    template <typename Entry>
    void clipList (std::vector<Entry>& list, double windowStart, double end)
    {
        list.erase (std::remove_if (list.begin(),
                                    list.end(),
                                    [&] (const Entry& entry)
                                    { return entry.time.start < windowStart || entry.time.start >= end; }),
                    list.end());

        for (auto& entry : list)
            entry.time.length = std::max (0.0, std::min (end, entry.time.start + entry.time.length) - entry.time.start);
    }

    template <typename Entry>
    void shiftList (std::vector<Entry>& list, double offset)
    {
        for (auto& entry : list)
            entry.time.start += offset;
    }
} // namespace

void RenderedEvents::clipTo (const TimeRange& window)
{
    const auto end = std::max (window.start + window.length, window.start);

    if (end == window.start)
        return;

    clipList (events, window.start, end);
    clipList (playHeads, window.start, end);
    clipList (cueMarks, window.start, end);
}

void RenderedEvents::shift (double offset)
{
    shiftList (events, offset);
    shiftList (playHeads, offset);
    shiftList (cueMarks, offset);
}

// `other` must be a different record, since a vector cannot insert a range of its own elements.
void RenderedEvents::append (const RenderedEvents& other)
{
    // A range insert makes room for all of other's entries in one step, growing geometrically,
    // so a render that gathers many pulses or lanes does not reallocate at every append.
    events.insert (events.end(), other.events.begin(), other.events.end());
    playHeads.insert (playHeads.end(), other.playHeads.begin(), other.playHeads.end());
    cueMarks.insert (cueMarks.end(), other.cueMarks.begin(), other.cueMarks.end());
}

void RenderedEvents::sortByStart()
{
    sortByStartFrom (0, 0, 0);
}

void RenderedEvents::sortByStartFrom (size_t firstEvent, size_t firstPlayHead, size_t firstCueMark)
{
    // The qualifier is needed: the member of the same name hides the free function.
    Sequencer::sortByStartFrom (events, firstEvent);
    Sequencer::sortByStartFrom (playHeads, firstPlayHead);
    Sequencer::sortByStartFrom (cueMarks, firstCueMark);
}

//==============================================================================
double swingWarp (double amount, double period, double t)
{
    const auto d = std::fmod (t, period);
    const auto base = t - d;
    auto p = std::clamp (d / period, 0.0, 1.0);
    // The exponent 1 / skew takes 0.5 to `amount`: with amount 2/3 and period 1, time 2.5 has base
    // 2 and p 0.5, and comes out at 2.667. The amount must lie strictly between 0 and 1 and the
    // period above 0. At skew 1 the power is skipped, which avoids needless rounding, and p = 0
    // has no logarithm.
    const auto skew = -std::log (2.0) / std::log (amount);

    if (skew != 1.0 && p > 0.0)
        p = std::exp (std::log (p) / skew);

    return base + period * p;
}

SwingWarper::SwingWarper (double amount, double swingPeriod)
    : period (swingPeriod), skew (-std::log (2.0) / std::log (amount))
{
}

double SwingWarper::operator() (double t) noexcept
{
    // As swingWarp, with the values kept by time (a render's notes sit on few times).
    uint64_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    // The shift by 52 leaves 12 bits, an index from 0 to 4095, so it must change together with the
    // cache size. Times that share a place overwrite each other, which costs only a new
    // calculation because the full time is compared below.
    auto& entry = cache[(size_t) (((bits ^ (bits >> 29)) * 0x9e3779b97f4a7c15ull) >> 52)];

    if (entry.time == t)
        return entry.warped;

    const auto d = std::fmod (t, period);
    const auto base = t - d;
    auto p = std::clamp (d / period, 0.0, 1.0);

    // Must stay the same arithmetic as in swingWarp, or the two would give different values.
    if (skew != 1.0 && p > 0.0)
        p = std::exp (std::log (p) / skew);

    entry = { t, base + period * p };
    return entry.warped;
}

// Copies that share the earlier record keep it; only `member` moves to the new one.
void makePlayHead (std::shared_ptr<PlayHead>& member)
{
    member = Events::makeCollected<PlayHead>();
}
} // namespace Kelvra::Sequencer
