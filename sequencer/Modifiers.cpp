/*
 * Renders the pattern tree into flat lists of notes and marks, then bends their times with swing.
 * A clip lets its child render and then cuts and shifts the result; a pattern gathers its timed
 * clips and sorts them. renderWithSwing drives this for a slot: it renders the clip, warps starts
 * and ends, renews the stamp where needed and works out the index last. copySlot relies on that
 * stamp to leave out lists the destination already holds.
 */
#include "sequencer/Modifiers.h"

#include "sequencer/Lanes.h"
#include "sequencer/PatternRender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Kelvra::Sequencer::Modifiers
{
void Base::reflectNamed (Reflector& r)
{
    r.value ("name", name);
    reflect (r);
}

void reflectNamedModifier (Base& modifier, Reflector& r)
{
    modifier.reflectNamed (r);
}

void ModRef::reflect (Reflector& r)
{
    if (target != nullptr)
        target->reflectNamed (r);
}

void ModRef::render (RenderedEvents& out) const
{
    if (target != nullptr)
        target->render (out);
}

//==============================================================================
Clip::Clip() : mod (std::make_unique<Empty>()) {}

// The cut and the shift act on everything in `out`, not just on what the child added, so `out`
// must come in empty.
void Clip::render (RenderedEvents& out) const
{
    if (! active)
        return;

    if (mod != nullptr)
        mod->render (out);

    // The window is in the child's time, so the cut comes before the shift. With the window {2,
    // 4}, a note at 5 of length 3 is cut to length 1 and then moves to 3.
    out.clipTo (time);

    if (time.start > 0.0)
        out.shift (-time.start);

    if (std::max (time.start + time.length, time.start) != time.start)
        out.range.length = time.length;
}

void Clip::reflect (Reflector& r)
{
    if (auto* child = r.getChild ("Mod"))
    {
        // Tried in this order; with several present, the last one wins.
        Serializing::addPoly<StepPulseSequencer> (*child, "StepPulseSeq", mod, reflectNamedModifier);
        Serializing::addPoly<LoopFitter> (*child, "LoopFitter", mod, reflectNamedModifier);
        Serializing::addPoly<TimedSteps> (*child, "TimedSteps", mod, reflectNamedModifier);
        Serializing::addPoly<Pattern> (*child, "Pattern", mod, reflectNamedModifier);
        Serializing::addPoly<NoteList> (*child, "NoteList", mod, reflectNamedModifier);
    }

    r.addChild ("Time", time);
}

void TimedClip::reflect (Reflector& r)
{
    r.addChild ("Time", time);

    if (auto* child = r.getChild ("Clip"))
        clip.reflectNamed (*child);
}

void TimedClip::render (RenderedEvents& out) const
{
    // A record of its own, because `out` may hold other clips' material that the cut and the shift
    // must not touch. With time {4, 2}, a note at 1.5 of length 1 is cut to 0.5 and lands at 5.5.
    RenderedEvents material;
    clip.render (material);
    material.clipTo ({ 0.0, time.length });
    material.shift (time.start);
    out.append (material);
}

//==============================================================================
Pattern::Pattern()
{
    makePlayHead (playHead);
}

void Pattern::render (RenderedEvents& out) const
{
    for (const auto& timedClip : clips)
        timedClip.render (out);

    // append leaves the range alone, so it is set here from the bars. Clips may be stored in any
    // order, hence the sort; the cut after it removes entries without reordering the rest.
    const auto length = time.getLength();
    out.range = { 0.0, length };
    out.playHeads.push_back ({ { 0.0, length }, playHead, true });
    out.sortByStart();
    out.clipTo ({ 0.0, length });
}

void Pattern::reflect (Reflector& r)
{
    r.addChild ("Clips", ChildContainerSerializer { "TimedClip", clips, false, reflectNamedModifier }.atMost (maxClips));
    r.addChild ("Time", time);
}

NoteList::NoteList()
{
    makePlayHead (playHead);
}

void NoteList::render (RenderedEvents& out) const
{
    const auto length = time.getLength();
    out.events = events;
    out.range = { 0.0, length };
    out.clipTo ({ 0.0, length });
    out.playHeads.push_back ({ { 0.0, length }, playHead, true });
}
void NoteList::reflect (Reflector& r)
{
    r.addChild ("Time", time);
    r.addChild ("Events", ChildContainerSerializer { "Event", events }.atMost (maxEvents));
}
} // namespace Kelvra::Sequencer::Modifiers

namespace Kelvra::Sequencer
{
void PlaybackSlot::reflect (Reflector& r)
{
    if (auto* child = r.getChild ("Clip"))
        clip.reflectNamed (*child);

    r.value ("playing", playing);
    r.value ("looping", looping);
}

namespace
{
    /** The loop fitter that `clip` plays whole (directly or through a reference), if it plays one. */
    const Modifiers::LoopFitter* getWholeLoopFitter (const Modifiers::Clip& clip)
    {
        // A window with a length would need a cut and a positive start a shift, which the one-pass
        // render does not do; such clips take the general path in renderSwung.
        const auto& window = clip.time;

        if (! clip.active || std::max (window.start + window.length, window.start) != window.start || window.start > 0.0)
            return nullptr;

        const Modifiers::Base* mod = clip.mod.get();

        if (const auto* reference = dynamic_cast<const Modifiers::ModRef*> (mod))
            mod = reference->target;

        return dynamic_cast<const Modifiers::LoopFitter*> (mod);
    }

    /** A warper of this amount and period, kept while the next renders on this thread ask for the
        same ones (the values it keeps stay right for them). */
    SwingWarper& getWarper (double amount, double period)
    {
        static thread_local std::unique_ptr<SwingWarper> warper;
        static thread_local double warperAmount = 0.0, warperPeriod = 0.0;

        // Comparing the bits lets a NaN match itself, so it does not build a new warper on every
        // call. The reference returned holds until this thread asks for other values.
        if (warper == nullptr || std::memcmp (&amount, &warperAmount, sizeof (double)) != 0
            || std::memcmp (&period, &warperPeriod, sizeof (double)) != 0)
        {
            warper = std::make_unique<SwingWarper> (amount, period);
            warperAmount = amount;
            warperPeriod = period;
        }

        return *warper;
    }
} // namespace

RenderStamp RenderStamp::next() noexcept
{
    static std::atomic<std::uint64_t> last { 0 };
    RenderStamp stamp;
    // The first stamp is 1, which keeps 0 free for "no rendering". Only uniqueness matters, so
    // relaxed order is enough.
    stamp.value = last.fetch_add (1, std::memory_order_relaxed) + 1;
    return stamp;
}

void copySlot (PlaybackSlot& to, const PlaybackSlot& from)
{
    if (&to == &from)
        return;

    // Two stamps of 0 never match, so a rendering changed by hand is always copied. The fields
    // below are copied every time, as they can change without a new rendering.
    if (! to.stamp.sameRendering (from.stamp))
    {
        to.rendered = from.rendered;
        to.stamp = from.stamp;
    }

    to.clip = from.clip;
    to.playing = from.playing;
    to.looping = from.looping;
    to.index = from.index;
    to.length = from.length;
    to.identity = from.identity;
}

namespace
{
    template <typename Entries>
    RenderedIndex::List indexOf (const Entries& entries)
    {
        RenderedIndex::List index;
        index.size = entries.size();
        index.sortedByStart = true;
        auto previous = -std::numeric_limits<double>::infinity();

        for (const auto& entry : entries)
        {
            const auto start = entry.time.start, length = entry.time.length;

            // A NaN start would pass the order test, so finiteness is checked first. Starts 0, 1,
            // 1 with lengths 0.5, 3, 1 give longest 3; starts 0, 2, 1 end the loop as unsorted
            // with longest 0.
            if (! std::isfinite (start) || ! std::isfinite (length) || start < previous)
            {
                index.sortedByStart = false;
                index.longest = 0.0;
                break;
            }

            previous = start;
            index.longest = std::max (index.longest, length);
        }

        return index;
    }

    void renderSwung (PlaybackSlot& slot, double swingAmount, double swingPeriod);
} // namespace

RenderedIndex RenderedIndex::of (const RenderedEvents& rendered)
{
    return { indexOf (rendered.events), indexOf (rendered.playHeads) };
}

void renderWithSwing (PlaybackSlot& slot, double swingAmount, double swingPeriod)
{
    renderSwung (slot, swingAmount, swingPeriod);
    // Worked out after the warp, which changes starts and lengths, and for every way out of
    // renderSwung.
    slot.index = RenderedIndex::of (slot.rendered);
}

namespace
{
void renderSwung (PlaybackSlot& slot, double swingAmount, double swingPeriod)
{
    if (! slot.playing)
    {
        slot.rendered.events.clear();
        slot.rendered.playHeads.clear();
        slot.rendered.cueMarks.clear();
        slot.stamp = RenderStamp::next();
        return;
    }

    auto& warper = getWarper (swingAmount, swingPeriod);

    // A slot over a whole pattern of lanes, as every slot of the pattern list is: rendered and
    // swung in one pass, straight over the old render.
    if (const auto* fitter = getWholeLoopFitter (slot.clip))
    {
        // renderFitted must stay left of the ||, or a slot with stamp 0 would get a stamp without
        // being rendered. Such a slot is stamped even when its lists came out unchanged.
        if (Modifiers::renderFitted (*fitter, slot.rendered, &warper) || slot.stamp.value == 0)
            slot.stamp = RenderStamp::next();

        slot.length = slot.rendered.range.length;
        return;
    }

    // The new render goes into the old one's lists, keeping their room.
    auto record = std::move (slot.rendered);
    // Moving the record out leaves its old range in place; an inactive or Empty clip sets none and
    // would otherwise keep the last one.
    record.range = {};
    record.events.clear();
    record.playHeads.clear();
    record.cueMarks.clear();
    slot.clip.render (record);

    // The lists are sorted by start, and many entries share their start and end with the one
    // before (the lanes' hits on one step): those take the value just worked out.
    const auto warp = [&] (auto& list)
    {
        double lastStart = std::numeric_limits<double>::quiet_NaN(), lastEnd = lastStart;
        double warpedStart = 0.0, warpedEnd = 0.0;

        for (auto& entry : list)
        {
            const auto startTime = entry.time.start;
            const auto endTime = entry.time.start + entry.time.length;

            if (startTime != lastStart)
                warpedStart = warper (lastStart = startTime);

            if (endTime != lastEnd)
                warpedEnd = warper (lastEnd = endTime);

            // Start and end are warped separately and the length follows from them. With amount
            // 2/3 and period 0.5, a note at 0.25 of length 0.25 starts at 0.333, still ends at 0.5
            // and so lasts 0.167.
            entry.time = { warpedStart, std::max (0.0, warpedEnd - warpedStart) };
        }
    };

    warp (record.events);
    warp (record.playHeads);
    warp (record.cueMarks);

    slot.rendered = std::move (record);
    slot.stamp = RenderStamp::next();
    slot.length = slot.rendered.range.length;
}
} // namespace
} // namespace Kelvra::Sequencer
