#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "gui/kit/Keyboard.h"
#include "gui/kit/Scrolling.h"
#include "plugin/Parameter.h"
#include "sequencer/StepRandomize.h"

#include <cstdint>
#include <functional>

// What the pattern editor's tools share but the pattern does not: the brush, the brush values,
// the fill-or-clear flag and the zoom and scroll of the pattern grid. Nothing here is saved.
// Message thread only.

namespace Kelvra::Sequencer::UIState
{
/** What a click on steps, pulses and lanes does. */
enum class Brush : int32_t
{
    note = 0,
    velocity = 1,
    slice = 2,
    copy = 3,
    paste = 4,
    rotateRight = 5,
    rotateLeft = 6,
    mirror = 7,
    randomize = 8,
    fillAndClear = 9
};

/** The sequencer's interface state. Holding keys changes the brush in effect for as long as they
    are held (see getCurrentBrush). */
struct State
{
    /** Binds the slice-count digits 1 to 9, c (copy), v (paste), Tab (note brush and back), the
        left, right and down arrow keys and "/" (randomize) in `keys`. The map's bindings call
        into this state: the map must not keep them longer than the state lives. */
    explicit State (GUI::Keyboard::Map& keys);

    /** The selected pad (0 to 15); the note and fill brushes paint note pad + 36. */
    std::function<int()> getNoteNum = [] { return 0; };
    /** The brush chosen with the brush buttons or with Tab (a Brush). */
    int32_t selectedBrush = 0;
    /** The brush in effect unless a held key or modifier overrides it. */
    int32_t currentBrush = 0;
    /** The last brush other than note that Tab left, to return to. */
    int32_t previousBrush = 0;
    /** The slice count the slice brush applies, 1 to 9. */
    int32_t sliceNumber = 1;
    /** The velocity the velocity brush writes, 15 to 127. */
    int32_t velocity = 100;
    /** The fill-and-clear brush fills when true and clears when false. */
    bool fill = true;
    /** The settings the randomize brush draws with (the product state's step randomizer); none
        until the owner of both sets it, and then the randomize brush leaves pulses alone. */
    Modifiers::StepRandomize* stepRandomize = nullptr;
    /** The MIDI-map switch of the kit module: while on, every drum pad shows its MIDI note. */
    Parameters::Utility<Parameters::DefaultBool> mapMidi;
    Parameters::IntRef<int> velocityParam { velocity, 15.0f, 127.0f };
    Parameters::IntRef<int> sliceParam { sliceNumber, 1.0f, 9.0f };
    /** The pattern grid's zoom (at most 10 across, 7 down) and scroll (the vertical one
        inverted). */
    GUI::Scrolling::State scrolling { 10.0f, 7.0f };
    /** Where the right-side menu's bar list and pattern list were scrolled to, kept while the
        menu is built again. */
    juce::Point<int> barListPosition, patternListPosition;
    GUI::Keyboard::Map& keyMap;
    OwnedVector<GUI::Keyboard::Listener> keyListeners;
    /** Refreshes the mouse cursors whenever the modifier keys change. */
    Events::Listener modListener;

private:
    void bindKeys();
    void setCurrentBrush (int32_t brush);
    void returnToSelectedBrush();

    JUCE_DECLARE_NON_COPYABLE (State)
};

/** Message thread: the brush in effect now: "/" held without modifiers gives randomize; else
    ctrl gives slice; else alt gives velocity (unless randomize is current); else the left, right
    and down arrow keys give rotate left, rotate right and mirror; else shift gives fill and clear;
    else the state's currentBrush. */
int32_t getCurrentBrush (const State& state);

/** The key press of the randomize key, "/" (made once, on first use). */
const juce::KeyPress& getBrushKey();

/** Message thread: makes the mouse cursor under the pointer follow a brush change at once. */
void updateMouseCursors();

/** The brush as a parameter for the brush buttons: its value is the brush in effect (the brush
    number itself, not normalised); setting an integer chooses the brush. Not undoable. */
class BrushParam : public Parameters::WithOwnGesture<>
{
public:
    explicit BrushParam (State& stateToUse) : state (stateToUse) {}

    float getValue() const override { return (float) getCurrentBrush (state); }
    float getPlainValue() const override { return (float) getCurrentBrush (state); }
    /** Chooses brush i; the cursors are refreshed only when the brush in effect changes. */
    void setInt (int i) override;
    void setValueNotifying (float) override {}
    bool isUndoable() const override { return false; }

private:
    State& state;
};
} // namespace Kelvra::Sequencer::UIState
