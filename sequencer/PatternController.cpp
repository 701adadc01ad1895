#include "sequencer/PatternController.h"

#include "foundation/GarbageCollector.h"
#include "foundation/MidiBuffers.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Sequencer
{
namespace
{
    constexpr double defaultQuantize = 4.0;

    int wrapIndex (int index, int count) noexcept
    {
        const auto wrapped = index % count;
        return wrapped < 0 ? wrapped + count : wrapped;
    }

    std::uint32_t identityAt (const SlotSnapshot& playback, int slot) noexcept
    {
        return slot >= 0 && slot < (int) playback.slots.size() ? playback.slots[(size_t) slot].identity : 0;
    }

    int findSlot (const SlotSnapshot& playback, std::uint32_t identity) noexcept
    {
        if (identity != 0)
            for (size_t i = 0; i < playback.slots.size(); ++i)
                if (playback.slots[i].identity == identity)
                    return (int) i;

        return -1;
    }

    /** When a list comes in where the pattern that plays, or the one waiting for its boundary,
        sits at another place (patterns were inserted or deleted before it), its slot follows it
        there at once: the same music goes on, and the switch still waits for its boundary. */
    void followMovedPatterns (PatternController& controller, const SlotSnapshot& playback)
    {
        if (playback.generation == controller.playedGeneration)
            return;

        controller.playedGeneration = playback.generation;
        auto& live = *playback.live;
        const auto playing = live.currentIdentity.get();

        if (playing != 0 && identityAt (playback, live.currentSlot.get()) != playing)
            if (const auto moved = findSlot (playback, playing); moved >= 0)
                live.currentSlot.exchange (moved);

        const auto next = live.nextSlot.get();

        if (next >= 0 && controller.armedIdentity != 0 && identityAt (playback, next) != controller.armedIdentity)
        {
            if (const auto moved = findSlot (playback, controller.armedIdentity); moved >= 0)
            {
                live.nextSlot.exchange (moved);
                controller.pattern->slot = moved;
            }
        }
    }

    void rememberPatterns (PatternController& controller, const SlotSnapshot& playback)
    {
        auto& live = *playback.live;
        live.currentIdentity.exchange (identityAt (playback, live.currentSlot.get()));
        controller.armedIdentity = identityAt (playback, live.nextSlot.get());
    }

    void renderEnabledBlock (const RenderContext& ctx, juce::MidiBuffer& slotRequests);

    /** Whether rendering the whole block would only repeat the last block of both players. */
    bool wouldRepeat (const RenderContext& ctx)
    {
        auto& controller = ctx.controller;
        const RenderRange range { ctx.block.offset == 0 && ctx.block.jumped, ctx.block.position, ctx.block.offset, ctx.block.length };

        if (! controller.metaPlayer.wouldRepeat (range, controller.metaSlot))
            return false;

        const auto count = (int) ctx.playback.slots.size();

        if (count == 0)
            return controller.slotPlayer.wouldRepeat (range, controller.noSlot);

        // A current slot beyond the list is moved back into it by rendering.
        const auto current = ctx.playback.live->currentSlot.get();
        return current >= 0 && current < count && controller.slotPlayer.wouldRepeat (range, ctx.playback.slots[(size_t) current]);
    }
} // namespace

PatternController::PatternController()
    : pattern (Events::makeCollected<PatternData>())
{
    metaSlot.playing = true;
    metaSlot.looping = true;
    metaSlot.length = defaultQuantize;
    metaSlot.rendered.cueMarks.push_back ({ { 0.0, defaultQuantize }, pattern, true });

    Midi::reserve (out);
    Midi::reserve (scratch);
}

PatternController::~PatternController() = default;

void PatternController::prepare (double sampleRate, int maxBlockSize)
{
    metaPlayer.position.prepare (sampleRate, maxBlockSize);
    slotPlayer.position.prepare (sampleRate, maxBlockSize);
}

bool PatternController::accepts (const juce::MidiMessage&)
{
    return false;
}

void PatternController::apply (const juce::MidiMessage&, const RenderRange&, SlotSnapshot&)
{
}

void PatternController::syncQuantize (double quarterNotes)
{
    // A grid of 0 (unreadable text in a file) would make the cue loop fold every position to NaN.
    if (! (quarterNotes > 0.0) || ! std::isfinite (quarterNotes))
        quarterNotes = defaultQuantize;

    metaSlot.length = quarterNotes;
    metaSlot.rendered.cueMarks.front().time = { 0.0, quarterNotes };
}

int renderSlotEvents (int offset, const RenderContext& ctx, int from, int to)
{
    if (to <= from)
        return to - from;

    auto& controller = ctx.controller;
    auto& live = *ctx.playback.live;
    const RenderRange range { offset + from == 0 && ctx.block.jumped, ctx.block.position, offset + from, to - from };
    const auto count = (int) ctx.playback.slots.size();

    if (count == 0)
    {
        controller.slotPlayer.renderBlock (range, controller.noSlot);
    }
    else
    {
        auto current = live.currentSlot.get();

        if (current >= count || current < 0)
        {
            // The list shrank below the slot that played (patterns were deleted).
            current = current < 0 ? 0 : count - 1;
            live.currentSlot.exchange (current);
            live.nextSlot.exchange (-1);
        }

        controller.slotPlayer.renderBlock (range, ctx.playback.slots[(size_t) current]);
    }

    Midi::addAll (controller.scratch, controller.slotPlayer.midi, from);
    return to - from;
}

int renderBlockEvents (int from, const RenderContext& ctx, int to)
{
    if (to <= from)
        return to - from;

    auto& controller = ctx.controller;
    auto& live = *ctx.playback.live;
    const auto& position = ctx.block.position;
    const RenderRange range { ctx.block.offset + from == 0 && ctx.block.jumped, position, ctx.block.offset + from, to - from };

    controller.metaPlayer.renderBlock (range, controller.metaSlot);
    controller.scratch.clear();
    auto done = 0;

    if (position.isPlaying())
    {
        for (const auto& cue : controller.metaPlayer.cues)
        {
            // The cue's sample is the first sample at or past the boundary, counted from the
            // range's start: the old slot plays up to it, the new one from it.
            const auto at = juce::jlimit (done, range.length, cue.sample);
            done += renderSlotEvents (range.offset, ctx, done, at);

            const auto count = (int) ctx.playback.slots.size();

            if (count > 0)
                live.currentSlot.exchange (wrapIndex (cue.slot, count));

            live.nextSlot.exchange (-1);

            const auto boundary = juce::jmin (range.offset + done, (int) position.positions.size() - 1);
            controller.slotPlayer.restartPosition = boundary >= 0 ? position.positions[(size_t) boundary] : 0.0;
            controller.slotPlayer.restartPending = true;
        }
    }

    renderSlotEvents (range.offset, ctx, done, std::max (range.length, 0));
    Midi::addAll (controller.out, controller.scratch, from);
    return to - from;
}

void renderSequencerBlock (const RenderContext& ctx, juce::MidiBuffer& slotRequests)
{
    ctx.controller.out.clear();
    ctx.playback.live->blockStarted();
    followMovedPatterns (ctx.controller, ctx.playback);

    if (ctx.playback.live->enable.get())
        renderEnabledBlock (ctx, slotRequests);

    rememberPatterns (ctx.controller, ctx.playback);
}

namespace
{
void renderEnabledBlock (const RenderContext& ctx, juce::MidiBuffer& slotRequests)
{
    auto& controller = ctx.controller;
    auto& live = *ctx.playback.live;

    if (ctx.block.jumped)
    {
        // A jump cancels a switch that waits for its boundary.
        controller.pattern->fired = true;
        live.clearMessages();
        live.nextSlot.exchange (-1);
    }

    controller.syncQuantize (live.quantize.get());
    live.drainInto (slotRequests);

    // A transport standing still with nothing sounding and nothing asked for: the block would
    // give nothing and change nothing.
    if (controller.skipsRepeatedBlocks && slotRequests.isEmpty() && wouldRepeat (ctx))
        return;

    const auto length = ctx.block.length;
    auto start = 0;

    for (const auto event : slotRequests)
    {
        // Slot commands are short; a longer message would have to be copied to the heap.
        if (event.numBytes > 8)
            continue;

        const auto message = event.getMessage();

        if (! controller.accepts (message))
            continue;

        // A host may deliver events stamped beyond the block.
        const auto at = juce::jlimit (start, std::max (start, length), event.samplePosition);
        start += renderBlockEvents (start, ctx, at);
        controller.apply (message, ctx.block, ctx.playback);
    }

    renderBlockEvents (start, ctx, length);
}
} // namespace
} // namespace Kelvra::Sequencer
