/*
 * Tests the bar edits of the pattern editor: append, insert, duplicate, delete, clear, copy and
 * paste, with the mouse presses and the menu that start them. The fixture's pulses carry tags in
 * their notes, so after an edit a test can tell which pulses were moved, copied or newly made. An
 * edit called with an anchor is only posted; settle runs it, and then bars, pulses and the names
 * of the recorded undo steps are compared. The clipboard is a singleton that editors share, so the
 * fixture empties it before each test.
 */
#include "ActionRig.h"
#include "support/HeldKeys.h"

#include "foundation/Singleton.h"
#include "gui/editor/BarHelpers.h"
#include "gui/editor/PatternHelpers.h"
#include "sequencer/BarClipboard.h"

#include <functional>

using namespace Kelvra;
using namespace Kelvra::Sequencer::Modifiers;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Audio::Plugins::Taktiva::State;

namespace
{
using Bars = std::vector<Bar>;

/** A pulse of the fixture: its length and its tag (the note of its first step), -1 for a pulse
    the action made. */
struct Pulse
{
    // A quarter note is 1.0: a 4/4 bar has four pulses of 1.0, a 7/8 bar seven of 0.5.
    double length;
    int tag;

    bool operator== (const Pulse& other) const { return length == other.length && tag == other.tag; }
};

std::ostream& operator<< (std::ostream& out, const Pulse& p) { return out << "{" << p.length << ", " << p.tag << "}"; }

constexpr int freshNote = 36;

/** Makes pattern A of `state` the bars given with `lanes` lanes fitted to them; the first step of
    pulse p of lane k plays note 100 × k + p + 1000 (its tag), with a second step switched on. */
EventsContainer& shape (State& state, const Bars& bars, int lanes)
{
    auto& pattern = state.sequencer.patterns.patterns[0]->container;
    // The bars come first, since insertLane fits the new lane's pulses to them.
    pattern.time.bars.assign (bars.begin(), bars.end());
    pattern.lanes.clear();

    for (int k = 0; k < lanes; ++k)
    {
        pattern.insertLane (k);
        auto& pulses = pattern.lanes[(size_t) k]->pulses;

        for (size_t p = 0; p < pulses.size(); ++p)
        {
            // The second step has to exist before it is switched on below. Two steps also set the
            // fixture's pulses apart from fresh ones, which have one.
            pulses[p]->setNumSteps (2);
            // Pulse 6 of lane 1 gets note 1106, far above the MIDI range, so an ordinary note
            // cannot be mistaken for a tag.
            pulses[p]->steps[0].event.noteNum = 1000 + 100 * k + (int) p;
            pulses[p]->steps[1].enabled = true;
        }
    }

    return pattern;
}

int tagOf (const StepPulseSequencer& pulse)
{
    const auto note = pulse.steps.empty() ? 0 : pulse.steps.front().event.noteNum;
    // The remainder drops the lane, so one expected list serves every lane: 1106 gives 106 and
    // then 6. This holds for up to 100 pulses in a lane.
    return note >= 1000 ? (note - 1000) % 100 : -1;
}

std::vector<Pulse> pulsesOf (const TimedSteps& lane)
{
    std::vector<Pulse> result;
    for (const auto& pulse : lane.pulses)
        result.push_back ({ pulse->duration.getLength(), tagOf (*pulse) });
    return result;
}

Bars barsOf (const EventsContainer& pattern) { return { pattern.time.bars.begin(), pattern.time.bars.end() }; }

/** Pulses of length `length` with the tags given (-1: made by the action). */
std::vector<Pulse> run (double length, std::vector<int> tags)
{
    std::vector<Pulse> result;
    for (auto tag : tags)
        result.push_back ({ length, tag });
    return result;
}

std::vector<Pulse> operator+ (std::vector<Pulse> a, const std::vector<Pulse>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

class BarActions : public Testing::Test
{
protected:
    // The clipboard outlives a test; without this, the case of pasting before any copy could find
    // a bar.
    BarActions() { Singleton::get<BarClipboard>() = {}; }

    State state;
};
} // namespace

TEST_F (BarActions, EachActionChangesBarsAndPulsesAsOneNamedStep)
{
    using Action = std::function<void (EventsContainer&, juce::Component&)>;

    struct Case
    {
        const char* what;
        Bars before;
        Action action;
        Bars after;
        std::vector<Pulse> pulses; // of every lane
        const char* step;          // nullptr: no step
    };

    const Bar b44, b34 { 3, 4 }, b78 { 7, 8 };
    // A new bar takes its signature from the bar before it: inserting after bar 0 of 4/4, 7/8
    // gives another 4/4, whose four fresh pulses have tag -1 and push the pulses 4 to 10 back with
    // their tags. At the front there is no bar before, and the new one is 4/4. A duplicate carries
    // the tags along. An index without a bar, deleting the only bar and an empty clipboard leave
    // everything as it was.
    const Case cases[] = {
        { "append", { b44, b34 }, [] (auto& p, auto& a) { BarHelpers::createBar (p, a); }, { b44, b34, b34 }, run (1.0, { 0, 1, 2, 3, 4, 5, 6, -1, -1, -1 }), "Add Bar" },
        { "insert after 0", { b44, b78 }, [] (auto& p, auto& a) { BarHelpers::insertBar (p, 0, a); }, { b44, b44, b78 }, run (1.0, { 0, 1, 2, 3, -1, -1, -1, -1 }) + run (0.5, { 4, 5, 6, 7, 8, 9, 10 }), "Insert Bar" },
        { "insert at the front", { b34 }, [] (auto& p, auto& a) { BarHelpers::insertBar (p, -1, a); }, { b44, b34 }, run (1.0, { -1, -1, -1, -1, 0, 1, 2 }), "Insert Bar" },
        { "insert after a bar that is not there", { b34 }, [] (auto& p, auto& a) { BarHelpers::insertBar (p, 1, a); }, { b34 }, run (1.0, { 0, 1, 2 }), nullptr },
        { "duplicate", { b44, b34 }, [] (auto& p, auto& a) { BarHelpers::duplicateBar (p, 1, a); }, { b44, b34, b34 }, run (1.0, { 0, 1, 2, 3, 4, 5, 6, 4, 5, 6 }), "Duplicate Bar" },
        { "delete the last", { b44, b34 }, [] (auto& p, auto& a) { BarHelpers::deleteBar (p, 1, a); }, { b44 }, run (1.0, { 0, 1, 2, 3 }), "Delete Bar" },
        { "delete the first", { b78, b44 }, [] (auto& p, auto& a) { BarHelpers::deleteBar (p, 0, a); }, { b44 }, run (1.0, { 7, 8, 9, 10 }), "Delete Bar" },
        { "delete the only bar", { b34 }, [] (auto& p, auto& a) { BarHelpers::deleteBar (p, 0, a); }, { b34 }, run (1.0, { 0, 1, 2 }), nullptr },
        { "delete a bar that is not there", { b44, b34 }, [] (auto& p, auto& a) { BarHelpers::deleteBar (p, 2, a); }, { b44, b34 }, run (1.0, { 0, 1, 2, 3, 4, 5, 6 }), nullptr },
        { "paste, never copied", { b44 }, [] (auto& p, auto& a) { BarHelpers::pasteBar (p, 0, a); }, { b44 }, run (1.0, { 0, 1, 2, 3 }), nullptr },
        { "clear", { b44, b34 }, [] (auto& p, auto& a) { BarHelpers::clearBar (p, 1, a); }, { b44, b34 }, run (1.0, { 0, 1, 2, 3, 4, 5, 6 }), "Clear Bar" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State fresh;
        // Two lanes, so that an edit reaching only one of them fails.
        auto& pattern = shape (fresh, c.before, 2);
        Testing::ActionHost host (fresh);

        c.action (pattern, host.anchor);
        EXPECT_EQ (barsOf (pattern), c.before) << "nothing changes before the event has been handled";
        Testing::settle();

        EXPECT_EQ (barsOf (pattern), c.after);
        for (const auto& lane : pattern.lanes)
            EXPECT_EQ (pulsesOf (*lane), c.pulses);

        EXPECT_EQ (host.steps(), c.step != nullptr ? std::vector<juce::String> { c.step } : std::vector<juce::String> {});
        // One update per real edit; an edit that changes nothing must not ask for a render.
        EXPECT_EQ (host.updates, c.step != nullptr ? 1 : 0);
    }
}

TEST_F (BarActions, AFullPatternTakesNoFurtherBarAndRecordsNothing)
{
    // A 1/4 bar holds one pulse, so bars and pulses reach maxBars together.
    auto& pattern = shape (state, Bars ((size_t) MusicalTime::maxBars, Bar { 1, 4 }), 2);
    Testing::ActionHost host (state);

    BarHelpers::createBar (pattern, host.anchor);
    BarHelpers::insertBar (pattern, 3, host.anchor);
    BarHelpers::insertBar (pattern, -1, host.anchor);
    BarHelpers::duplicateBar (pattern, 5, host.anchor);
    Testing::settle();

    EXPECT_EQ (pattern.time.bars.size(), (size_t) MusicalTime::maxBars);
    for (const auto& lane : pattern.lanes)
        EXPECT_EQ (lane->pulses.size(), (size_t) MusicalTime::maxBars);
    EXPECT_TRUE (host.steps().empty());

    // With one bar gone there is room for one again.
    BarHelpers::deleteBar (pattern, 0, host.anchor);
    // Room is checked when an edit runs, not when it is posted: after the delete, the first
    // duplicate fills the free place and the second finds the pattern full.
    BarHelpers::duplicateBar (pattern, 0, host.anchor);
    BarHelpers::duplicateBar (pattern, 0, host.anchor);
    Testing::settle();
    EXPECT_EQ (pattern.time.bars.size(), (size_t) MusicalTime::maxBars);
    EXPECT_EQ (pattern.lanes[1]->pulses.size(), (size_t) MusicalTime::maxBars);
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Delete Bar", "Duplicate Bar" }));
}

TEST_F (BarActions, AppendedAndInsertedPulsesStartWhereTheirBarStarts)
{
    auto& pattern = shape (state, { Bar {}, Bar { 3, 4 } }, 1);
    Testing::ActionHost host (state);
    BarHelpers::createBar (pattern, host.anchor);
    Testing::settle();

    // 4 + 3 pulses stand before the new 3/4 bar, so its first pulse has index 7 and starts at 7.0.
    const auto starts = pattern.lanes[0]->pulses.getStarts();
    ASSERT_EQ (starts.size(), 10u);
    EXPECT_EQ (starts[7], 7.0);
    EXPECT_EQ (pattern.lanes[0]->pulses[7]->steps.size(), 1u) << "a fresh pulse";
    EXPECT_FALSE (pattern.lanes[0]->pulses[7]->steps[0].enabled);
}

TEST_F (BarActions, ClearLeavesOneSilentStepPerPulseAndAClearBarRecordsNothing)
{
    auto& pattern = shape (state, { Bar {}, Bar { 3, 4 } }, 2);
    Testing::ActionHost host (state);

    BarHelpers::clearBar (pattern, 1, host.anchor);
    Testing::settle();

    for (const auto& lane : pattern.lanes)
        for (size_t p = 0; p < lane->pulses.size(); ++p)
        {
            const auto& steps = lane->pulses[p]->steps;
            if (p < 4)
            {
                EXPECT_EQ (steps.size(), 2u) << "the first bar is left alone";
                continue;
            }

            ASSERT_EQ (steps.size(), 1u);
            EXPECT_FALSE (steps[0].enabled);
            EXPECT_EQ (steps[0].time.start, 0.0);
            EXPECT_EQ (tagOf (*lane->pulses[p]), (int) p) << "note and velocity stay";
        }

    BarHelpers::clearBar (pattern, 1, host.anchor);
    Testing::settle();
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Clear Bar" })) << "clearing a clear bar changes nothing";

    host.undo.undo();
    // The container is fetched again from the state, so the check does not rely on undo keeping
    // the same object. Pulse 5 lies in the cleared bar and has both its steps back.
    EXPECT_EQ (state.sequencer.patterns.patterns[0]->container.lanes[0]->pulses[5]->steps.size(), 2u);
}

TEST_F (BarActions, BarsCopiedInOneEditorPasteIntoAnotherAndEveryLaneFitsThePastedSignature)
{
    // The source: bars 4/4, 7/8 with two lanes; its second bar goes to the clipboard.
    State source;
    auto& from = shape (source, { Bar {}, Bar { 7, 8 } }, 2);
    Testing::ActionHost sourceEditor (source);
    // Pulse 6 is the third of the copied bar, since four pulses precede that bar; pasted onto bar
    // 0 it becomes pulse 2.
    from.lanes[1]->pulses[6]->steps[1].enabled = false;
    BarHelpers::copyBar (from, 1);

    // The target, in another editor: bars 4/4, 4/4 with three lanes.
    auto& to = shape (state, { Bar {}, Bar {} }, 3);
    Testing::ActionHost targetEditor (state);
    BarHelpers::pasteBar (to, 0, targetEditor.anchor);
    Testing::settle();

    EXPECT_EQ (barsOf (to), (Bars { Bar { 7, 8 }, Bar {} }));
    // Tags 4 to 7 occur twice: the first seven pulses come from the source's second bar, the last
    // four are the target's own.
    EXPECT_EQ (pulsesOf (*to.lanes[0]), run (0.5, { 4, 5, 6, 7, 8, 9, 10 }) + run (1.0, { 4, 5, 6, 7 }));
    EXPECT_EQ (pulsesOf (*to.lanes[1]), run (0.5, { 4, 5, 6, 7, 8, 9, 10 }) + run (1.0, { 4, 5, 6, 7 }));
    EXPECT_FALSE (to.lanes[1]->pulses[2]->steps[1].enabled) << "the copied lane's steps came along";
    // The 100 in the note shows that lane 1 received the source's lane 1 and not a copy of its
    // lane 0.
    EXPECT_EQ (to.lanes[1]->pulses[2]->steps[0].event.noteNum, 1000 + 100 + 6);

    // The lane beyond the clipboard's keeps its pulses, cut to the pasted bar's seven counts.
    EXPECT_EQ (pulsesOf (*to.lanes[2]), run (0.5, { 0, 1, 2, 3, -1, -1, -1 }) + run (1.0, { 4, 5, 6, 7 }));
    EXPECT_EQ (targetEditor.steps(), (std::vector<juce::String> { "Paste Bar" }));
    EXPECT_TRUE (sourceEditor.steps().empty()) << "copying is no step";

    // Pasting the same bar again changes nothing; undo brings the two 4/4 bars back.
    BarHelpers::pasteBar (to, 0, targetEditor.anchor);
    Testing::settle();
    EXPECT_EQ (targetEditor.steps().size(), 1u);
    targetEditor.undo.undo();
    auto& restored = state.sequencer.patterns.patterns[0]->container;
    EXPECT_EQ (barsOf (restored), (Bars { Bar {}, Bar {} }));
    // The refitted lane gets its own four pulses back at length 1.0, and the three fresh ones are
    // gone.
    EXPECT_EQ (pulsesOf (*restored.lanes[2]), run (1.0, { 0, 1, 2, 3, 4, 5, 6, 7 }));

    // Fewer target lanes than copied ones: the surplus clipboard lanes are ignored.
    State narrow;
    auto& one = shape (narrow, { Bar { 3, 4 } }, 1);
    Testing::ActionHost narrowEditor (narrow);
    BarHelpers::pasteBar (one, 0, narrowEditor.anchor);
    Testing::settle();
    EXPECT_EQ (one.lanes.size(), 1u);
    // The 3/4 bar took on the clipboard's 7/8, so its three pulses gave way to seven.
    EXPECT_EQ (pulsesOf (*one.lanes[0]), run (0.5, { 4, 5, 6, 7, 8, 9, 10 }));
}

TEST_F (BarActions, PressesOpenTheMenuClearCopyOrPasteByTheirKeys)
{
    auto& pattern = shape (state, { Bar {}, Bar { 3, 4 } }, 1);
    Testing::ActionHost host (state);
    Testing::HeldKeys keys;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // Right button: the bar menu, inside the pop-up container.
    const auto children = host.getNumChildComponents();
    BarHelpers::barMouseDown (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), pattern, 1, host.anchor);
    EXPECT_EQ (host.getNumChildComponents(), children + 1);
    juce::PopupMenu::dismissAllActiveMenus();
    Testing::settle();

    // C held: a copy, no step. C with Ctrl: nothing.
    keys.hold ('c', juce::ModifierKeys::ctrlModifier);
    BarHelpers::barMouseDown (left.withFlags (juce::ModifierKeys::ctrlModifier), pattern, 1, host.anchor);
    EXPECT_TRUE (Singleton::get<BarClipboard>().bar.is_null());
    keys.releaseAll();
    keys.hold ('c');
    BarHelpers::barMouseDown (left, pattern, 1, host.anchor);
    // Bar 1 is the 3/4 bar, hence the 3. No settling is needed, since a copy is not posted.
    EXPECT_EQ (Singleton::get<BarClipboard>().bar["num"], 3);
    keys.releaseAll();

    // V held: paste onto bar 0; the menu-builder form of the call acts on the press the same way.
    keys.hold ('v');
    // The returned menu is ignored; the press itself does the paste.
    BarHelpers::getBarPopup (left, pattern, 0, host.anchor);
    Testing::settle();
    EXPECT_EQ (barsOf (pattern), (Bars { Bar { 3, 4 }, Bar { 3, 4 } }));
    keys.releaseAll();

    // Shift: clear at once; a plain press does nothing.
    BarHelpers::barMouseDown (left.withFlags (juce::ModifierKeys::shiftModifier), pattern, 0, host.anchor);
    BarHelpers::barMouseDown (left, pattern, 1, host.anchor);
    Testing::settle();
    // The right press, both presses with C and the plain press have left no step.
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Paste Bar", "Clear Bar" }));
}

TEST_F (BarActions, TheBarMenuListsItsEntriesAndEachRunsItsAction)
{
    auto& pattern = shape (state, { Bar {}, Bar { 3, 4 } }, 1);
    Testing::ActionHost host (state);
    const auto menu = BarHelpers::getBarPopup (pattern, 1, host.anchor);

    std::vector<juce::String> texts, shortcuts;
    std::vector<std::function<void()>> actions;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        EXPECT_TRUE (it.getItem().isEnabled);
        texts.push_back (it.getItem().text);
        shortcuts.push_back (it.getItem().shortcutKeyDescription);
        // Taken out of the menu, so each action can be run without showing it.
        actions.push_back (it.getItem().action);
    }

    EXPECT_EQ (texts, (std::vector<juce::String> { "Copy", "Paste", "Clear", "Duplicate", "Delete", "Insert Here", "Append" }));
    EXPECT_EQ (shortcuts, (std::vector<juce::String> { "C", "V", "Shift", "", "", "", "" }));

    // Each action is settled before the next starts. From 4/4, 3/4 the duplicated, the inserted
    // and the appended bar each add a 3/4, which makes five bars, and the delete then takes bar 1
    // away and leaves four.
    for (auto index : { 0, 1, 3, 5, 6, 4 }) // copy, paste, duplicate, insert here, append, delete
    {
        actions[(size_t) index]();
        Testing::settle();
    }

    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Duplicate Bar", "Insert Bar", "Add Bar", "Delete Bar" }))
        << "pasting bar 1 onto itself changes nothing";
    EXPECT_EQ (barsOf (pattern), (Bars { Bar {}, Bar { 3, 4 }, Bar { 3, 4 }, Bar { 3, 4 } }));
}

TEST_F (BarActions, AnEditQueuedForAPatternDeletedMeanwhileDoesNothing)
{
    auto& patterns = state.sequencer.patterns;
    patterns.insertPattern (1);
    // Valid only until the posted delete runs, so `second` may be passed to the calls below but
    // not read after settling.
    auto& second = patterns.patterns[1]->container;
    Testing::ActionHost host (state);

    // Both are posted by one turn of events; the pattern is gone when the bar edit runs.
    PatternHelpers::deletePattern (patterns, 1, host.anchor);
    // Posted after the delete, so its pattern is gone by the time this edit runs; it has to notice
    // that before it touches the container.
    BarHelpers::createBar (second, host.anchor);
    BarHelpers::clearBar (second, 0, host.anchor);
    Testing::settle();

    EXPECT_EQ (patterns.getNumPatterns(), 1);
    EXPECT_EQ (host.steps(), (std::vector<juce::String> { "Delete Pattern" }));
}
