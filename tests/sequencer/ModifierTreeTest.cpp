/*
 * Builds small trees of clips, patterns, note lists and references, renders them into a
 * RenderedEvents record and compares starts, lengths, range and play heads. A parent renders its
 * child, then cuts the result to its own window or bars and moves it to its place in time. The
 * tests also pin down who replaces the record and who adds to it, and what a clone copies, shares
 * or leaves behind.
 */
#include "support/TestSupport.h"

#include "SequencerTestSupport.h"

using namespace Kelvra;
using namespace Kelvra::Testing;

namespace
{
class ModifierTree : public Testing::Test
{
};

/** A note list of the given bars holding enabled notes at the given times. */
std::unique_ptr<NoteList> makeNotes (const Bars& bars, std::initializer_list<TimeRange> times)
{
    auto list = std::make_unique<NoteList>();
    list->time.bars = bars;

    for (const auto& time : times)
        list->events.push_back ({ time, {}, true });

    return list;
}

TEST_F (ModifierTree, ClipShowsItsWindowOfTheChildFromTime0)
{
    // A window of length 0 shifts without cutting, so the note at 0.5 lands at -1.5 and the range
    // keeps the child's 4 beats. The window from 1 to 3 keeps the notes at 1.0 and 2.5, moved to
    // 0.0 and 1.5; the note at 3.0 starts on the end and is dropped.
    const struct
    {
        TimeRange window;
        std::vector<double> starts;
        double rangeLength;
    } cases[] = {
        { { 0.0, 0.0 }, { 0.5, 1.0, 2.5, 3.0 }, 4.0 },
        { { 2.0, 0.0 }, { -1.5, -1.0, 0.5, 1.0 }, 4.0 },
        { { 1.0, 2.0 }, { 0.0, 1.5 }, 2.0 },
        { { -1.0, 2.0 }, { 0.5 }, 2.0 },
    };

    for (const auto& c : cases)
    {
        Clip clip;
        clip.mod = makeNotes ({ { 4, 4 } }, { { 0.5, 0.25 }, { 1.0, 0.25 }, { 2.5, 0.25 }, { 3.0, 0.25 } });
        clip.time = c.window;

        const auto out = renderOf (clip);
        EXPECT_EQ (startsOf (out.events), c.starts) << "window " << c.window.start << ", " << c.window.length;
        EXPECT_EQ (out.range.start, 0.0);
        EXPECT_EQ (out.range.length, c.rangeLength);
    }
}

TEST_F (ModifierTree, InactiveClipLeavesTheRecordAsItWas)
{
    Clip clip;
    clip.mod = makeNotes ({ { 4, 4 } }, { { 0.0, 1.0 } });
    clip.time = { 1.0, 1.0 };
    clip.active = false;

    // The record starts with an unusual range and one event, so that even a write of default
    // values would show.
    RenderedEvents out;
    out.range = { 1.0, 3.0 };
    out.events.push_back ({ { 5.0, 1.0 }, {}, true });
    clip.render (out);

    EXPECT_EQ (out.range.start, 1.0);
    EXPECT_EQ (out.range.length, 3.0);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 5.0 }));
    EXPECT_TRUE (out.playHeads.empty());
}

TEST_F (ModifierTree, TimedClipPlacesTheKeptPartOfItsMaterialAndAppends)
{
    TimedClip timed;
    timed.clip.mod = makeNotes ({ { 4, 4 } }, { { 0.0, 0.5 }, { 1.5, 1.0 }, { 2.0, 1.0 }, { 3.0, 1.0 } });
    timed.time = { 4.0, 2.0 };

    // The child is cut to its first 2 beats, which drops the notes at 2.0 and 3.0 and halves the
    // one at 1.5. The rest moves by 4, giving 4.0 and 5.5. The event at 7.0 lies outside the span
    // from 4 to 6 and must survive, so the cut has to happen before the notes join the record.
    RenderedEvents out;
    out.range = { 0.0, 8.0 };
    out.events.push_back ({ { 7.0, 1.0 }, {}, true });
    timed.render (out);

    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 7.0, 4.0, 5.5 }));
    EXPECT_EQ (lengthsOf (out.events), (std::vector<double> { 1.0, 0.5, 0.5 }));
    EXPECT_EQ (out.range.length, 8.0);
}

TEST_F (ModifierTree, PatternCutsItsClipsAtItsBarsAndMarksItsSpan)
{
    // The clip's length of 0 cuts nothing, so its notes arrive at 3.0, 3.75 and 4.5. The pattern
    // then ends them at its 4 beats: the second loses half its length and the third is dropped.
    Pattern pattern;
    TimedClip timed;
    timed.clip.mod = makeNotes ({ { 2, 4 } }, { { 0.0, 0.5 }, { 0.75, 0.5 }, { 1.5, 0.5 } });
    timed.time = { 3.0, 0.0 };
    pattern.clips.push_back (timed);

    const auto out = renderOf (pattern);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 3.0, 3.75 }));
    EXPECT_EQ (lengthsOf (out.events), (std::vector<double> { 0.5, 0.25 }));
    EXPECT_EQ (out.range.length, 4.0);

    // The pattern's own play head comes first and spans the whole pattern; the other belongs to
    // the note list.
    ASSERT_EQ (out.playHeads.size(), 2u);
    EXPECT_EQ (out.playHeads[0].event, pattern.playHead);
    EXPECT_EQ (out.playHeads[0].time.length, 4.0);
}

TEST_F (ModifierTree, PatternWithoutBarsCutsNothingAndMarksAnEmptySpan)
{
    Pattern pattern;
    // Without bars the pattern is 0 beats long, and a cut to a window of no length leaves the
    // events alone, so the note at 2.0 stays.
    pattern.time.bars.clear();
    TimedClip timed;
    timed.clip.mod = makeNotes ({ { 4, 4 } }, { { 2.0, 1.0 } });
    pattern.clips.push_back (timed);

    const auto out = renderOf (pattern);
    EXPECT_EQ (out.range.length, 0.0);
    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 2.0 }));
    ASSERT_EQ (out.playHeads.size(), 2u);
    // Both marks start at 0, so the pattern's is picked by its play head and not by its place in
    // the list.
    const auto& own = out.playHeads[0].event == pattern.playHead ? out.playHeads[0] : out.playHeads[1];
    EXPECT_EQ (own.event, pattern.playHead);
    EXPECT_EQ (own.time.start, 0.0);
    EXPECT_EQ (own.time.length, 0.0);
}

TEST_F (ModifierTree, NoteListEmitsItsEntriesInStoredOrderCutToItsBars)
{
    // A 3/4 bar lasts 3 beats: the note at 2.5 is cut to 0.5, and the one at 3.0 starts on the end
    // and is dropped. The disabled entry is still emitted with its flag, so readers of the record
    // have to check it.
    auto list = makeNotes ({ { 3, 4 } }, { { 2.5, 1.0 }, { 0.5, 0.25 }, { 3.0, 1.0 } });
    list->events.insert (list->events.begin() + 1, { { 1.0, 0.5 }, {}, false });

    RenderedEvents out;
    // This event must be gone afterwards: a note list replaces the events in the record, whereas a
    // timed clip adds to them.
    out.events.push_back ({ { 0.0, 1.0 }, {}, true });
    list->render (out);

    EXPECT_EQ (startsOf (out.events), (std::vector<double> { 2.5, 1.0, 0.5 }));
    EXPECT_EQ (lengthsOf (out.events), (std::vector<double> { 0.5, 0.5, 0.25 }));
    EXPECT_FALSE (out.events[1].enabled);
    EXPECT_EQ (out.range.length, 3.0);
    ASSERT_EQ (out.playHeads.size(), 1u);
    EXPECT_EQ (out.playHeads[0].event, list->playHead);
}

TEST_F (ModifierTree, SlotRendersWithSwingOnlyWhilePlaying)
{
    NoteList notes;
    notes.events.push_back ({ { 0.25, 0.25 }, {}, true });
    notes.events.push_back ({ { 1.0, 0.5 }, {}, true });

    PlaybackSlot slot;
    // The reference lets the slot render a list that the test still owns and can edit between
    // renders.
    slot.clip.mod = std::make_unique<ModRef> (&notes);
    slot.playing = true;
    // Swing moves both ends of a note. The first runs from 0.25 to 0.5; its start goes to 0.375
    // while its end sits on a period boundary and stays, which leaves a length of 0.125. The
    // second starts and ends on boundaries and does not change.
    renderWithSwing (slot, 0.75, 0.5);

    EXPECT_EQ (startsOf (slot.rendered.events), (std::vector<double> { 0.375, 1.0 }));
    EXPECT_NEAR (slot.rendered.events[0].time.length, 0.125, 1e-12);
    EXPECT_NEAR (slot.rendered.events[1].time.length, 0.5, 1e-12);
    ASSERT_EQ (slot.rendered.playHeads.size(), 1u);
    EXPECT_EQ (slot.rendered.playHeads[0].time.length, 4.0);
    EXPECT_EQ (slot.rendered.range.length, 4.0);
    EXPECT_EQ (slot.length, 4.0);

    // The list is now 3 beats long, but a stopped slot is not rendered again: its events and play
    // heads are cleared while range and length keep the earlier 4 beats.
    notes.time.bars = { { 3, 4 } };
    slot.playing = false;
    renderWithSwing (slot, 0.75, 0.5);
    EXPECT_TRUE (slot.rendered.events.empty());
    EXPECT_TRUE (slot.rendered.playHeads.empty());
    EXPECT_EQ (slot.rendered.range.length, 4.0);
    EXPECT_EQ (slot.length, 4.0);
}

TEST_F (ModifierTree, ClonesCopyTheTreeWithNewBroadcastersAndShareThePlayHeads)
{
    Clip clip;
    clip.name = "clip";
    clip.time = { 1.0, 2.0 };
    auto pattern = std::make_unique<Pattern>();
    pattern->name = "pattern";
    pattern->clips.push_back ({});
    // The pointer is taken before the move and stays valid, since the clip then owns the same
    // object.
    auto* original = pattern.get();
    clip.mod = std::move (pattern);
    Events::Listener listener (original->broadcaster, [] {}, false);

    const std::unique_ptr<Base> cloned (clip.clone());
    auto* clipCopy = dynamic_cast<Clip*> (cloned.get());
    ASSERT_NE (clipCopy, nullptr);
    EXPECT_EQ (clipCopy->name, "clip");
    EXPECT_EQ (clipCopy->time.length, 2.0);

    auto* patternCopy = dynamic_cast<Pattern*> (clipCopy->mod.get());
    ASSERT_NE (patternCopy, nullptr);
    EXPECT_NE (patternCopy, original);
    EXPECT_EQ (patternCopy->name, "pattern");
    EXPECT_EQ (patternCopy->clips.size(), 1u);
    EXPECT_EQ (patternCopy->broadcaster.getNumListeners(), 0);
    // Both trees mark the same play head object, so whatever moves the head of one is seen through
    // the other.
    EXPECT_EQ (renderOf (*patternCopy).playHeads[0].event, renderOf (*original).playHeads[0].event);

    NoteList list;
    const std::unique_ptr<Base> listCopy (list.clone());
    EXPECT_EQ (dynamic_cast<NoteList&> (*listCopy).playHead, list.playHead);
}

TEST_F (ModifierTree, ModRefRendersItsTargetAndNeverOwnsIt)
{
    auto notes = makeNotes ({ { 4, 4 } }, { { 1.0, 1.0 } });

    {
        ModRef reference (notes.get());
        reference.name = "ref";
        EXPECT_EQ (startsOf (renderOf (reference).events), (std::vector<double> { 1.0 }));

        const std::unique_ptr<Base> copy (reference.clone());
        // The copy refers to the same target rather than to a clone of it, and unlike the clones
        // of a clip or pattern it does not take over the name.
        EXPECT_EQ (dynamic_cast<ModRef&> (*copy).target, notes.get());
        EXPECT_TRUE (copy->name.isEmpty());
    }

    // The reference and its copy are destroyed by now, and the list they pointed to is intact.
    EXPECT_EQ (notes->events.size(), 1u);
    EXPECT_TRUE (renderOf (ModRef {}).events.empty());
}
} // namespace
