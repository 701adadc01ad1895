#pragma once

#include <cstdint>

#include "foundation/Broadcaster.h"
#include "foundation/Cloneable.h"
#include "foundation/Containers.h"
#include "foundation/Reflector.h"
#include "sequencer/NoteEvents.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The pattern tree. A pattern is not stepped through while playing: its modifiers render
// themselves, on demand, into a RenderedEvents record that the player plays. Modifiers are built,
// edited, cloned and rendered on the message thread only; the audio thread sees copies of
// rendered records and the shared PlayHead records. Each modifier's broadcaster tells listeners
// that it was loaded or edited.

namespace Kelvra::Sequencer::Modifiers
{
/** A node of the pattern tree. A copy or clone takes the name and starts with a new broadcaster
    without listeners. Wherever a modifier is saved it is saved with reflectNamed. */
struct Base : Events::HasBroadcaster, CloneableInterface<Base>
{
    Base() = default;
    Base (const Base& other) : Events::HasBroadcaster(), CloneableInterface<Base>(), name (other.name) {}
    Base& operator= (const Base& other)
    {
        name = other.name;
        return *this;
    }

    /** Message thread: renders the modifier into `out`, appending to what it holds. */
    virtual void render (RenderedEvents& out) const = 0;

    /** Message thread: saves or loads the modifier's own fields. */
    virtual void reflect (Reflector&) {}

    /** Message thread: the value "name", then the modifier's own fields. */
    void reflectNamed (Reflector& r);

    juce::String name;
};

/** Message thread: `modifier.reflectNamed (r)`, as the element function of saved lists and
    polymorphic children. */
void reflectNamedModifier (Base& modifier, Reflector& r);

/** Owns a clip's child modifier; copying it clones the child. */
using Holder = OwningPointer<Base>;

/** Silence. */
struct Empty : Cloneable<Base, Empty>
{
    void render (RenderedEvents&) const override {}
};

/** A reference to a modifier that lives elsewhere and must outlive the reference. It renders
    its target; destroying it leaves the target alone; its clone refers to the same target and
    has an empty name. */
struct ModRef : Base
{
    explicit ModRef (Base* targetToUse = nullptr) : target (targetToUse) {}

    Base* clone() const override { return new ModRef (target); }
    void render (RenderedEvents& out) const override;
    /** A saved reference looks like its target; loading through it loads the target. */
    void reflect (Reflector& r) override;

    Base* target;
};

/** A window onto one child. A window of length 0 or less keeps all of the child. */
struct Clip : Cloneable<Base, Clip>
{
    /** A clip over an Empty child with the window {0, 0}. */
    Clip();

    void render (RenderedEvents& out) const override;
    /** "Mod" holds the child under its type name (pulses, lanes, loop fitters, patterns and note
        lists only), then "Time" holds the window. */
    void reflect (Reflector& r) override;

    /** Not saved. An inactive clip renders nothing. */
    bool active = true;
    Holder mod;
    TimeRange time;
};

/** A clip placed at a time: its material starts at time.start and time.length of it stays. */
struct TimedClip : Cloneable<Base, TimedClip>
{
    void render (RenderedEvents& out) const override;
    void reflect (Reflector& r) override;

    Clip clip;
    TimeRange time;
};

using TimedClips = std::vector<TimedClip>;

/** A bar-measured timeline of timed clips. A clone shares the play-head record. */
struct Pattern : Cloneable<Base, Pattern>
{
    Pattern();

    void render (RenderedEvents& out) const override;
    /** Loading reads at most maxClips clips. */
    void reflect (Reflector& r) override;

    static constexpr int maxClips = 4096;

    TimedClips clips;
    MusicalTime time;
    std::shared_ptr<PlayHead> playHead;
};

/** A free list of notes in quarter notes, emitted in stored order (disabled ones included) and
    cut to the list's bars. A clone shares the play-head record. */
struct NoteList : Cloneable<Base, NoteList>
{
    NoteList();

    void render (RenderedEvents& out) const override;
    /** Loading reads at most maxEvents notes. */
    void reflect (Reflector& r) override;

    static constexpr int maxEvents = 65536;

    MusicalTime time;
    TimedEvents<NoteEvent> events;
    std::shared_ptr<PlayHead> playHead;
};
} // namespace Kelvra::Sequencer::Modifiers

namespace Kelvra::Sequencer
{
/** Names what a slot's rendering holds: renderWithSwing gives its slot a new stamp whenever the
    rendering changes, and a copy of a slot takes its stamp with the rendering, so two slots of one
    stamp hold the same rendering. A slot made or changed by hand has the stamp 0, which names no
    rendering (a slot moved from is left with 0 too). Whoever changes `rendered` other than through
    renderWithSwing sets the stamp to {}. */
struct RenderStamp
{
    RenderStamp() = default;
    RenderStamp (const RenderStamp&) = default;
    RenderStamp& operator= (const RenderStamp&) = default;
    RenderStamp (RenderStamp&& other) noexcept : value (other.value) { other.value = 0; }
    RenderStamp& operator= (RenderStamp&& other) noexcept
    {
        value = other.value;
        other.value = 0;
        return *this;
    }

    /** Any thread: a stamp that no rendering of this process has had before. */
    static RenderStamp next() noexcept;

    /** Whether both stamps name one rendering (never so for 0). */
    bool sameRendering (const RenderStamp& other) const noexcept { return value != 0 && value == other.value; }

    std::uint64_t value = 0;
};

/** Where a player finds the notes and play-head marks of a rendering near a time without looking
    at every entry: for each of the two lists, whether its starts are finite and never go down,
    and its longest entry. It speaks only for lists of the size it was worked out for. */
struct RenderedIndex
{
    struct List
    {
        bool sortedByStart = false;
        /** The largest length of an entry, 0 at least. */
        double longest = 0.0;
        size_t size = 0;

        /** Whether the list is sorted by start, of this size. */
        template <typename Entries>
        bool covers (const Entries& entries) const noexcept
        {
            return sortedByStart && size == entries.size();
        }
    };

    List events, playHeads;

    /** The index of `rendered` as it is now. */
    static RenderedIndex of (const RenderedEvents& rendered);
};

/** One pattern's unit for playing: what it plays (its clip), whether and how it plays, and its
    last rendering, of which the audio thread plays copies. */
struct PlaybackSlot
{
    RenderedEvents rendered;
    /** What `rendered` holds (see RenderStamp). Not saved. */
    RenderStamp stamp;
    /** What renderWithSwing worked out for `rendered`; empty for a rendering made otherwise. */
    RenderedIndex index;
    Modifiers::Clip clip;
    bool playing = false;
    bool looping = false;
    /** The loop length in quarter notes; every rendering of a playing slot sets it. */
    double length = 4.0;
    /** The identity of the pattern the slot plays (PatternIdentity); 0 for none. Not saved. */
    std::uint32_t identity = 0;

    /** Saves or loads the clip and the two flags; the rendering and the length are not saved. */
    void reflect (Reflector& r);
};

/** Message thread: renders the slot's clip into the slot, moving the start and end of every
    note and mark with the swing warp. A slot that is not playing is emptied but keeps its range
    and length. The slot gets a new stamp unless its rendering came out as it was: a slot over a
    whole pattern of the pattern list that renders as before keeps its stamp, and its lists are
    left untouched. */
void renderWithSwing (PlaybackSlot& slot, double swingAmount, double swingPeriod);

/** Message thread: makes `to` a copy of `from`, as `to = from` does, but leaves `to`'s rendering
    as it is when it holds `from`'s already (the same stamp), so that an unchanged slot costs
    nearly nothing to copy again. */
void copySlot (PlaybackSlot& to, const PlaybackSlot& from);
} // namespace Kelvra::Sequencer
