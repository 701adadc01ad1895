#include "sequencer/Modifiers.h"

#include <algorithm>

namespace Kelvra::Sequencer::Modifiers
{
void ModRef::render (RenderedEvents& out) const
{
    if (target != nullptr)
        target->render (out);
}

//==============================================================================
Clip::Clip() : mod (std::make_unique<Empty>()) {}

void Clip::render (RenderedEvents& out) const
{
    if (! active)
        return;

    if (mod != nullptr)
        mod->render (out);

    out.clipTo (time);

    if (time.start > 0.0)
        out.shift (-time.start);

    if (std::max (time.start + time.length, time.start) != time.start)
        out.range.length = time.length;
}

void TimedClip::render (RenderedEvents& out) const
{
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

    const auto length = time.getLength();
    out.range = { 0.0, length };
    out.playHeads.push_back ({ { 0.0, length }, playHead, true });
    out.sortByStart();
    out.clipTo ({ 0.0, length });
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
} // namespace Kelvra::Sequencer::Modifiers

namespace Kelvra::Sequencer
{
void renderWithSwing (PlaybackSlot& slot, double swingAmount, double swingPeriod)
{
    if (! slot.playing)
    {
        slot.rendered.events.clear();
        slot.rendered.playHeads.clear();
        slot.rendered.cueMarks.clear();
        return;
    }

    RenderedEvents record;
    slot.clip.render (record);

    const auto warp = [&] (auto& list)
    {
        for (auto& entry : list)
        {
            const auto start = swingWarp (swingAmount, swingPeriod, entry.time.start);
            const auto end = swingWarp (swingAmount, swingPeriod, entry.time.start + entry.time.length);
            entry.time = { start, std::max (0.0, end - start) };
        }
    };

    warp (record.events);
    warp (record.playHeads);
    warp (record.cueMarks);

    slot.rendered = std::move (record);
    slot.length = slot.rendered.range.length;
}
} // namespace Kelvra::Sequencer
