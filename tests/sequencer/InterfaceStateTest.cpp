/*
 * Checks how the pattern editor's interface state turns held keys, modifiers and parameter writes
 * into the brush in effect, and how zoom and scroll positions become plain values. Simulated keys
 * stand in for the keyboard, and the key table reports their changes to the state when it is
 * refreshed. The state keeps the selected brush apart from the current one, so a held key can
 * replace the current brush and its release can bring the selected one back.
 */
#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "sequencer/UIState.h"

#include <set>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::Sequencer::UIState;

namespace
{
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

class InterfaceState : public Testing::Test
{
protected:
    // The order of these members matters: each from the map on is constructed from the one before
    // it, and they are destroyed in reverse.
    Testing::HeldKeys held;
    GUI::Keyboard::KeyTable table;
    GUI::Keyboard::Map map { table };
    State state { map };
    BrushParam brush { state };

    // Holding a key only changes the simulated keyboard. Bindings react when the table is
    // refreshed, so both steps are needed, here and in release().
    void press (int keyCode, int modifiers = 0)
    {
        held.hold (keyCode, modifiers);
        table.refreshAll();
    }

    void release (int keyCode)
    {
        held.release (keyCode);
        table.refreshAll();
    }
};

TEST_F (InterfaceState, HeldKeysAndModifiersOverrideTheBrushInEffect)
{
    // The rows also fix which key wins: ctrl beats shift, '/' and the left arrow (2), while the
    // left arrow beats shift (6). Alt turns brush 0 into 1 but leaves 8 alone.
    const struct
    {
        std::vector<int> keys;
        int modifiers;
        int32_t currentBrush;
        int32_t expected;
    } cases[] = {
        { {}, 0, 4, 4 },
        { {}, shift, 4, 9 },
        { {}, ctrl | shift, 4, 2 },
        { {}, alt, 0, 1 },
        { {}, alt, 8, 8 },
        { { '/' }, 0, 0, 8 },
        { { '/' }, shift, 0, 9 },
        { { '/' }, ctrl, 0, 2 },
        { { juce::KeyPress::leftKey }, 0, 0, 6 },
        { { juce::KeyPress::rightKey }, 0, 0, 5 },
        { { juce::KeyPress::downKey }, 0, 0, 7 },
        { { juce::KeyPress::leftKey }, shift, 0, 6 },
        { { juce::KeyPress::leftKey }, ctrl, 0, 2 },
    };

    for (const auto& c : cases)
    {
        held.releaseAll();

        for (auto key : c.keys)
            held.hold (key, c.modifiers);

        // Needed for the rows without keys, where no hold() call sets the modifiers. The table is
        // not refreshed here, so getCurrentBrush() has to see the held keys without it.
        held.holdModifiers (c.modifiers);
        state.currentBrush = c.currentBrush;

        EXPECT_EQ (getCurrentBrush (state), c.expected) << "keys " << c.keys.size() << ", modifiers " << c.modifiers << ", current " << c.currentBrush;
    }
}

TEST_F (InterfaceState, BrushParameterShowsTheBrushInEffectAndChoosesTheBrush)
{
    brush.setInt (7);
    EXPECT_EQ (state.selectedBrush, 7);
    EXPECT_EQ (state.currentBrush, 7);
    EXPECT_EQ (brush.getValue(), 7.0f);

    held.holdModifiers (shift);
    EXPECT_EQ (brush.getValue(), 9.0f) << "the brush number itself, not a normalised value";
    EXPECT_EQ (brush.getInt(), 9);

    // Written while shift is held, this must not replace the chosen brush, which stays 7.
    brush.setValueNotifying (0.0f);
    EXPECT_EQ (state.selectedBrush, 7);
    EXPECT_FALSE (brush.isUndoable());
}

TEST_F (InterfaceState, HeldDigitCopyAndPasteKeysChooseTheirBrushUntilReleased)
{
    brush.setInt (1);

    // The rows build on each other: the slice number set by '9' must survive the copy and paste
    // keys after it.
    const struct
    {
        int key;
        int32_t brushWhileHeld;
        int32_t sliceNumber;
    } cases[] = {
        { '5', 2, 5 },
        { '9', 2, 9 },
        { 'c', 3, 9 },
        { 'v', 4, 9 },
    };

    for (const auto& c : cases)
    {
        press (c.key);
        EXPECT_EQ (state.currentBrush, c.brushWhileHeld) << (char) c.key;
        EXPECT_EQ (getCurrentBrush (state), c.brushWhileHeld) << (char) c.key;
        EXPECT_EQ (state.sliceNumber, c.sliceNumber) << (char) c.key;

        release (c.key);
        EXPECT_EQ (state.currentBrush, 1) << (char) c.key;
        EXPECT_EQ (state.selectedBrush, 1) << (char) c.key;
    }
}

TEST_F (InterfaceState, TabTogglesBetweenTheNoteBrushAndTheLastOtherBrush)
{
    // With no other brush used so far, Tab has nothing to swap to and stays on the note brush.
    press (juce::KeyPress::tabKey);
    release (juce::KeyPress::tabKey);
    EXPECT_EQ (state.selectedBrush, 0) << "nothing to return to yet";
    EXPECT_EQ (state.currentBrush, 0);

    brush.setInt (7);
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (state.selectedBrush, 0);
    EXPECT_EQ (state.currentBrush, 0);
    EXPECT_EQ (state.previousBrush, 7);
    release (juce::KeyPress::tabKey);
    EXPECT_EQ (state.currentBrush, 0) << "releasing Tab does nothing";

    press (juce::KeyPress::tabKey);
    EXPECT_EQ (state.selectedBrush, 7);
    EXPECT_EQ (state.currentBrush, 7);
}

TEST_F (InterfaceState, StateClaimsItsKeysAndStartsWithValuesInsideTheirRanges)
{
    const auto bound = table.size();
    EXPECT_EQ (bound, 9 + 2 + 1 + 3 + 1);

    // These keys are already bound, so looking them up must find the existing entries and leave
    // the table at 16.
    for (auto key : { juce::KeyPress ('/'), juce::KeyPress ('C'), juce::KeyPress (juce::KeyPress::downKey) })
        map.findOrAddKey (key);

    EXPECT_EQ (table.size(), bound);

    EXPECT_EQ (state.sliceNumber, 1);
    EXPECT_EQ (state.sliceParam.getInt(), 1);
    EXPECT_EQ (state.velocityParam.getInt(), 100);
    EXPECT_TRUE (state.fill);
    EXPECT_FALSE (state.mapMidi.getBool());
    EXPECT_FALSE (state.mapMidi.isUndoable());
    EXPECT_EQ (state.getNoteNum(), 0);
}

TEST_F (InterfaceState, GridZoomAndScrollGiveTheZoomFactorAndTheContentOffset)
{
    auto& zoomX = state.scrolling.zoomX;
    auto& zoomY = state.scrolling.zoomY;
    auto& scrollX = state.scrolling.scrollX;
    auto& scrollY = state.scrolling.scrollY;

    EXPECT_EQ (zoomX.getPlainValue(), 1.0f);
    EXPECT_EQ (scrollX.getPlainValue(), 0.0f);

    // The offset is minus the position times the zoom beyond 1: -0.5 * (5.5 - 1) = -2.25. At zoom
    // 1 everything fits and the offset is 0.
    zoomX.setValue (0.5f);
    scrollX.setValue (0.5f);
    EXPECT_FLOAT_EQ (zoomX.getPlainValue(), 5.5f);
    EXPECT_FLOAT_EQ (scrollX.getPlainValue(), -2.25f);

    // The vertical axis counts from the other end: at zoom 7, position 0 gives -(7 - 1) = -6 and
    // position 1 gives 0.
    zoomY.setValue (1.0f);
    EXPECT_FLOAT_EQ (zoomY.getPlainValue(), 7.0f);
    EXPECT_FLOAT_EQ (scrollY.getPlainValue(), -6.0f) << "an inverted axis at position 0 shows the end";
    scrollY.setValue (1.0f);
    EXPECT_FLOAT_EQ (scrollY.getPlainValue(), 0.0f) << "and at position 1 the start";
}
} // namespace
