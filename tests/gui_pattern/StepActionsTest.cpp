/*
 * Calls the step actions directly, without a pizza or a mouse, and checks the steps they leave and
 * the names of the undo steps they record. Each editing action takes the pulse and a component of
 * the host. Some of them post their edit to run after the current event, so the tests settle
 * before reading the result, and a pulse may be gone by then. The clipboard is shared by all
 * pulses and patterns, and the step menu wraps the same actions for one pulse.
 */
#include "PatternRig.h"

#include "gui/pattern/StepHelpers.h"

#include <functional>
#include <map>

using namespace Kelvra;
using namespace Kelvra::Testing;
using namespace Kelvra::GUI::Sequencer;
using Names = std::vector<juce::String>;

namespace
{
// Each has a note of its own, so a changed order shows in a comparison. A and C are on, B and D
// are off.
const StepSpec A { 36, true, 0.5f }, B { 37, false, 0.8f }, C { 38, true, 1.0f }, D { 39, false, 0.3f };

class StepActions : public PatternTest
{
protected:
    StepActions()
    {
        ui().getNoteNum = [] { return 5; };
        ui().velocityParam.setInt (64);
    }
};
} // namespace

TEST_F (StepActions, EachActionGivesItsStepsAndItsUndoStep)
{
    // The fixture's pad number 5 gives note 36 + 5 = 41, and its velocity of 64 is stored as a
    // share of 127.
    const auto painted = StepSpec { 41, true, 64.0f / 127.0f };
    using Action = std::function<void (StepPulseSequencer&, juce::Component&)>;

    // An empty list of names means no undo step. Splitting accepts 1 to 42 and ignores other
    // counts, with no clamping, so 0 and 43 leave the pulse alone. Fill and clear record nothing
    // when there is nothing to change, whereas shifting or reversing a single step is recorded
    // although the result is the same.
    const struct
    {
        const char* what;
        std::vector<StepSpec> before;
        Action action;
        std::vector<StepSpec> after;
        Names steps;
    } cases[] = {
        { "split to 3", { A, B }, [] (auto& p, auto& c) { Helpers::splitSteps (p, c, 3); }, { A, B, {} }, { "Split" } },
        { "split to 1", { A, B, C }, [] (auto& p, auto& c) { Helpers::splitSteps (p, c, 1); }, { A }, { "Split" } },
        { "split to the count it has", { A, B }, [] (auto& p, auto& c) { Helpers::splitSteps (p, c, 2); }, { A, B }, {} },
        { "split to 0", { A, B }, [] (auto& p, auto& c) { Helpers::splitSteps (p, c, 0); }, { A, B }, {} },
        { "split to 43", { A, B }, [] (auto& p, auto& c) { Helpers::splitSteps (p, c, 43); }, { A, B }, {} },
        { "fill", { A, B }, [this] (auto& p, auto& c) { Helpers::fillSteps (p, c, ui()); }, { painted, painted }, { "Fill Circle" } },
        { "fill a full pulse", { painted }, [this] (auto& p, auto& c) { Helpers::fillSteps (p, c, ui()); }, { painted }, {} },
        { "clear", { A, B, C }, [] (auto& p, auto& c) { Helpers::clearSteps (p, c); },
          { { 36, false, 0.5f }, B, { 38, false, 1.0f } }, { "Turn Off Notes" } },
        { "clear an empty pulse", { B, D }, [] (auto& p, auto& c) { Helpers::clearSteps (p, c); }, { B, D }, {} },
        { "shift right", { A, B, C, D }, [] (auto& p, auto& c) { Helpers::shiftStep (p, c, 1); }, { D, A, B, C }, { "Shift Beat" } },
        { "shift left", { A, B, C, D }, [] (auto& p, auto& c) { Helpers::shiftStep (p, c, -1); }, { B, C, D, A }, { "Shift Beat" } },
        { "shift one step", { A }, [] (auto& p, auto& c) { Helpers::shiftStep (p, c, 1); }, { A }, { "Shift Beat" } },
        { "reverse", { A, B, C }, [] (auto& p, auto& c) { Helpers::reverseStep (p, c); }, { C, B, A }, { "Reverse Beat" } },
        { "reverse one step", { A }, [] (auto& p, auto& c) { Helpers::reverseStep (p, c); }, { A }, { "Reverse Beat" } },
    };

    for (const auto& c : cases)
    {
        auto& p = pulse (0, 0);
        setSteps (p, c.before);
        // The host collects the names of all cases, so this part is cut off again before the
        // comparison.
        const auto before = host.steps();

        c.action (p, host.anchor);
        settle();

        EXPECT_EQ (stepsOf (p), c.after) << c.what;
        auto added = host.steps();
        added.erase (added.begin(), added.begin() + (long) before.size());
        EXPECT_EQ (added, c.steps) << c.what;

        // Turned and reversed pulses keep the even grid.
        const auto n = (double) p.steps.size();
        // The steps change places but the times stay with the positions: after a shift to the
        // right D comes first and starts at 0. With four steps the starts are 0, 0.25, 0.5 and
        // 0.75, and each length is the gate's share of a quarter.
        for (size_t i = 0; i < p.steps.size(); ++i)
        {
            EXPECT_NEAR (p.steps[i].time.start, (double) i / n, 1.0e-12) << c.what;
            EXPECT_NEAR (p.steps[i].time.length, p.gate / n, 1.0e-12) << c.what;
        }
    }
}

TEST_F (StepActions, RandomizeRecordsItsStepWithTheSettingsOfTheRandomizer)
{
    auto& settings = state.sequencer.randomizer.settings;
    // Only 3 lies within the 1 to 42 steps a pulse can have, so the random choice has one possible
    // outcome.
    settings.possibleSlices = { 0, 3, 99 };
    // A chance of 1 switches on every step, the two that were off included.
    settings.triggerChance = 1.0f;
    settings.spacing = 0.5f;
    settings.onlyFillEmpty = false;
    // With notes and velocities left out, the old steps keep theirs and the added one has the
    // defaults, 36 and 0.8.
    settings.noteNumbers = false;
    settings.velocity = false;

    auto& p = pulse (0, 0);
    setSteps (p, { B, D });
    Helpers::randomizeStep (p, host.anchor, settings);
    EXPECT_EQ (p.steps.size(), 2u) << "the edit runs once the event has been handled";
    settle();

    // The two steps it had stay, a third comes: all three switched on.
    EXPECT_EQ (stepsOf (p), (std::vector<StepSpec> { { 37, true, 0.8f }, { 39, true, 0.3f }, { 36, true, 0.8f } }));
    EXPECT_EQ (host.steps(), (Names { "Randomize Pizza" }));
}

TEST_F (StepActions, APostedEditOfAPulseDeletedMeanwhileTouchesNothing)
{
    pattern().insertLane (1);
    // This reference is dead once the lane is erased below, so it must not be used after that.
    auto& p = pulse (1, 0);
    setSteps (p, { A, B });

    // All three edits are still waiting when the lane goes, so each has to find out for itself
    // that its pulse no longer exists.
    Helpers::shiftStep (p, host.anchor, 1);
    Helpers::reverseStep (p, host.anchor);
    Helpers::randomizeStep (p, host.anchor, state.sequencer.randomizer.settings);
    pattern().lanes.erase (pattern().lanes.begin() + 1);
    settle();

    EXPECT_TRUE (host.steps().empty());
    // A skipped edit must not ask for an update either.
    EXPECT_EQ (host.updates, 0);
}

TEST_F (StepActions, TheClipboardCarriesStepsBetweenPulsesAndPatterns)
{
    // This fixture does not clear the clipboard, and an earlier test may have filled it.
    Helpers::getStepClipboard().clear();
    auto& source = pulse (0, 0);
    auto& target = pulse (1, 3);

    // Never filled: a paste gives one switched-off step over the whole pulse.
    setSteps (target, { A, B });
    Helpers::pasteSteps (target, host.anchor);
    ASSERT_EQ (target.steps.size(), 1u);
    EXPECT_FALSE (target.steps[0].enabled);
    EXPECT_EQ (target.steps[0].time.start, 0.0);
    EXPECT_EQ (target.steps[0].time.length, 1.0);

    // Three steps with times of their own go into a pulse of eight, times and all.
    setSteps (source, { A, B, C });
    // Set after the even layout, which would overwrite it. An even second step would start at 1/3,
    // so 0.3 shows whether the times are carried over or laid out again.
    source.steps[1].time = { 0.3, 0.1 };
    Helpers::copySteps (source);
    EXPECT_EQ (host.steps(), (Names { "Paste Circle" })) << "a copy is no edit";

    setSteps (target, { D, D, D, D, D, D, D, D });
    int rebuilt = 0;
    Events::Listener listener (target.broadcaster, [&rebuilt] { ++rebuilt; }, false);
    Helpers::pasteSteps (target, host.anchor);

    EXPECT_EQ (stepsOf (target), (std::vector<StepSpec> { A, B, C }));
    EXPECT_EQ (target.steps[1].time.start, 0.3);
    EXPECT_EQ (target.steps[1].time.length, 0.1);
    // Replacing eight steps by three notifies once, not once per step, so a view rebuilds a single
    // time.
    EXPECT_EQ (rebuilt, 1);
    EXPECT_EQ (host.steps(), (Names { "Paste Circle", "Paste Circle" }));

    // The same clipboard serves another pattern's pulse.
    state.sequencer.patterns.insertPattern (1);
    // The first pattern has no part in this pulse, so the clipboard has to hold the steps
    // themselves.
    auto& other = *state.sequencer.patterns.patterns[1]->container.lanes[0]->pulses[0];
    Helpers::pasteSteps (other, host.anchor);
    EXPECT_EQ (stepsOf (other), (std::vector<StepSpec> { A, B, C }));
}

TEST_F (StepActions, TheStepMenuListsTheActionsAndTheSliceCounts)
{
    auto& p = pulse (0, 0);
    auto menu = Helpers::getStepMenu (p, host.anchor, ui());

    // The order of the top level matters and is kept in a list, while the submenus are looked up
    // by their titles.
    std::vector<std::pair<juce::String, juce::String>> top;
    std::map<juce::String, std::vector<std::pair<juce::String, juce::String>>> submenus;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        top.emplace_back (item.text, item.shortcutKeyDescription);

        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                submenus[item.text].emplace_back (sub.getItem().text, sub.getItem().shortcutKeyDescription);
    }

    using Entries = std::vector<std::pair<juce::String, juce::String>>;
    EXPECT_EQ (top, (Entries { { "Copy", "C" }, { "Paste", "V" }, { "Clear", "Shift" }, { "Fill", "Shift" },
                               { "Reverse", "Down Arrow" }, { "Shift Right", "Right Arrow" }, { "Shift Left", "Left Arrow" },
                               { "Slice 1-9", "" }, { "Slice 10-19", "" }, { "Slice 20-29", "" }, { "Slice 30-42", "" } }));

    const struct
    {
        const char* name;
        int first, last;
    } ranges[] = { { "Slice 1-9", 1, 9 }, { "Slice 10-19", 10, 19 }, { "Slice 20-29", 20, 29 }, { "Slice 30-42", 30, 42 } };

    for (const auto& r : ranges)
    {
        Entries expected;
        // Only the counts with a single digit have a key. The last submenu is the longest and runs
        // up to 42, the highest count.
        for (int i = r.first; i <= r.last; ++i)
            expected.emplace_back (juce::String (i) + "pc", i < 10 ? juce::String (i) : juce::String());
        EXPECT_EQ (submenus[r.name], expected) << r.name;
    }

    // Choosing "12pc" slices the pulse; chosen after the pulse is gone, it does nothing.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "12pc")
            it.getItem().action();
    // Read without settling, because a split takes effect within the call.
    EXPECT_EQ (p.steps.size(), 12u);
    EXPECT_EQ (host.steps(), (Names { "Split" }));

    pattern().insertLane (1);
    auto doomed = Helpers::addSliceMenu (pulse (1, 0), host.anchor, 1, 10);
    // The menu outlives the pulse it was made for, as an open menu can, so its actions have to
    // check before they touch it.
    pattern().lanes.erase (pattern().lanes.begin() + 1);
    for (juce::PopupMenu::MenuItemIterator it (doomed); it.next();)
        it.getItem().action();
    EXPECT_EQ (host.steps(), (Names { "Split" }));
}

TEST_F (StepActions, EachBrushHasItsCursorImage)
{
    // The number passed along goes into the name for brush 0 only. Values outside 0 to 9 give an
    // empty name and must not fail.
    const struct
    {
        int brush;
        const char* name;
    } cases[] = {
        { 0, "DrumPointer 12" }, { 1, "VelocityBrush.png" }, { 2, "SlicePointer.png" }, { 3, "CopyPointer.png" },
        { 4, "PastePointer.png" }, { 5, "RotateRight.png" }, { 6, "RotateLeft.png" }, { 7, "MirrorPointer.png" },
        { 8, "RandomizePointer.png" }, { 9, "ShiftPointer.png" }, { 10, "" }, { -1, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Helpers::getBrushCursorName (c.brush, 12), juce::String (c.name)) << c.brush;

    ui().currentBrush = 1;
    // A default cursor here would mean that no image was found for the name.
    EXPECT_NE (Helpers::getBrushCursor (ui()), juce::MouseCursor()) << "the velocity brush's image";
}
