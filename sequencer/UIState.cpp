/*
 * Works out which brush is active from a lasting choice and from held keys. selectedBrush is the
 * choice to return to, while currentBrush may be replaced by a digit, C or V until the release
 * callback restores it. getCurrentBrush then lets held modifiers, arrows and the brush key
 * override currentBrush without storing anything.
 */
#include "sequencer/UIState.h"

#include "foundation/Singleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::Sequencer::UIState
{
// Modifiers change the result of getCurrentBrush without touching currentBrush, so the listener
// has to refresh the cursor itself.
State::State (GUI::Keyboard::Map& keys)
    : keyMap (keys),
      modListener (Singleton::get<GUI::Keyboard::ModManager>(), [] { updateMouseCursors(); }, false)
{
    bindKeys();
}

void State::setCurrentBrush (int32_t brush)
{
    if (currentBrush == brush)
        return;

    currentBrush = brush;
    updateMouseCursors();
}

void State::returnToSelectedBrush()
{
    setCurrentBrush (selectedBrush);
}

void State::bindKeys()
{
    // The bound callbacks capture this, so the key map must not run them once this State is gone.
    const auto release = [this] { returnToSelectedBrush(); };

    for (int digit = 1; digit <= 9; ++digit)
    {
        keyMap.add (
            '0' + digit,
            [this, digit]
            {
                // Set before the brush changes, so the cursor update already finds the new number.
                sliceNumber = digit;
                setCurrentBrush ((int32_t) Brush::slice);
            },
            release);
    }

    keyMap.add ('c', [this] { setCurrentBrush ((int32_t) Brush::copy); }, release);
    keyMap.add ('v', [this] { setCurrentBrush ((int32_t) Brush::paste); }, release);

    // Tab toggles between the note brush and the last other brush.
    keyMap.add (
        juce::KeyPress::tabKey,
        [this]
        {
            auto target = (int32_t) Brush::note;

            // With velocity selected, Tab stores it as previousBrush and selects note; the next
            // Tab brings velocity back. If previousBrush is note too, nothing changes.
            if (selectedBrush != (int32_t) Brush::note)
            {
                previousBrush = selectedBrush;
                selectedBrush = target;
            }
            else
            {
                target = previousBrush;

                if (target != (int32_t) Brush::note)
                    selectedBrush = target;
            }

            setCurrentBrush (target);
        },
        {});

    // The arrow keys and "/" only change the brush while held (getCurrentBrush reads them); they
    // are bound so that the keyboard claims them.
    for (auto key : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::downKey })
        keyMap.add (key, {}, {});

    keyListeners.push_back (std::make_unique<GUI::Keyboard::Listener> (keyMap.findOrAddKey (getBrushKey()), CallbackFunc {}, CallbackFunc {}));
}

//==============================================================================
int32_t getCurrentBrush (const State& state)
{
    using namespace GUI::Keyboard;

    // The order of the checks is the priority: Ctrl with Shift gives slice, and Left with Shift
    // gives rotateLeft.
    const auto modifiers = getCurrentModifiers();
    const auto& brushKey = getBrushKey();

    // The modifier flags must match exactly; otherwise the checks below decide.
    if (isKeyCurrentlyDown (brushKey.getKeyCode())
        && getKeyModifierFlags (modifiers) == getKeyModifierFlags (brushKey.getModifiers()))
        return (int32_t) Brush::randomize;

    if (modifiers.isCtrlDown())
        return (int32_t) Brush::slice;

    // Alt does not override a current randomize brush; the arrows and Shift still can.
    if (modifiers.isAltDown() && state.currentBrush != (int32_t) Brush::randomize)
        return (int32_t) Brush::velocity;

    if (isKeyCurrentlyDown (juce::KeyPress::leftKey))
        return (int32_t) Brush::rotateLeft;

    if (isKeyCurrentlyDown (juce::KeyPress::rightKey))
        return (int32_t) Brush::rotateRight;

    if (isKeyCurrentlyDown (juce::KeyPress::downKey))
        return (int32_t) Brush::mirror;

    if (modifiers.isShiftDown())
        return (int32_t) Brush::fillAndClear;

    return state.currentBrush;
}

const juce::KeyPress& getBrushKey()
{
    static const auto key = juce::KeyPress::createFromDescription ("/");
    return key;
}

void updateMouseCursors()
{
    // Forced because a key can change the brush while the mouse stays still.
    juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

void BrushParam::setInt (int i)
{
    // Stored even when currentBrush already equals i: choosing copy while C is held makes copy
    // stay after the release.
    state.selectedBrush = i;

    if (state.currentBrush != i)
    {
        state.currentBrush = i;
        updateMouseCursors();
    }
}
} // namespace Kelvra::Sequencer::UIState
