#pragma once

#include "foundation/Ref.h"
#include "sequencer/Lanes.h"
#include "sequencer/StepRandomize.h"
#include "sequencer/UIState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The edits of one pulse's steps, as the step views and their menus use them: slicing a pulse,
// copying and pasting its steps through one clipboard shared by every pattern, filling and
// clearing it, turning it round, reversing and randomizing it; and the mouse cursor of the brush
// in effect. `anchor` is the component an edit acts for: its nearest undo holder records the edit
// and its nearest update container hears of it. Message thread only.

namespace Kelvra::GUI::Sequencer::Helpers
{
using Kelvra::Sequencer::NoteEvent;
using Kelvra::Sequencer::TimedEvent;
using Kelvra::Sequencer::TimedEvents;
using Kelvra::Sequencer::Modifiers::StepPulseSequencer;
using Kelvra::Sequencer::Modifiers::StepRandomize;
using UIStateType = Kelvra::Sequencer::UIState::State;

/** Asks the update container nearest to `anchor` to render the edit (nothing without one). */
void announce (Ref<juce::Component> anchor);

/** The process-wide step clipboard. */
struct StepClipboard : TimedEvents<NoteEvent>
{
};

/** The step clipboard, made empty on first use. */
StepClipboard& getStepClipboard();

/** The step clipboard, given the one switched-off step over the whole pulse when it is empty: what
    a paste puts into a pulse. */
StepClipboard& getSeededClipboard();

/** The velocity the brushes write: the velocity brush's value over 127 (15 / 127 at its least,
    so a painted step is never silent). */
float getBrushVelocity (const UIStateType& uiState);

/** "Split": gives the pulse `count` steps (1 to 42), laid out evenly. A count the pulse already
    has, or one outside that range, changes nothing and records nothing. */
void splitSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int count);

/** Puts a copy of the pulse's steps on the clipboard. Not an edit: nothing is recorded. */
void copySteps (const StepPulseSequencer& pulse);

/** "Paste Circle": replaces the pulse's steps with the clipboard's, their times included. An empty
    clipboard pastes one switched-off step over the whole pulse. */
void pasteSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor);

/** "Fill Circle": switches every step on with the brush's pad and velocity; answers whether
    anything changed (only then is the step recorded). */
bool fillSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState);

/** "Turn Off Notes": switches every step off; answers whether anything changed (only then is the
    step recorded). */
bool clearSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor);

/** fillSteps while the state's fill flag is set, else clearSteps. */
bool clearOrFillSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState);

/** "Shift Beat", once the current event has been handled: turns the steps round by `places`
    (+1: each a step later, the last to the front; -1: the other way) and lays them out evenly. */
void shiftStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int places);

/** "Reverse Beat", once the current event has been handled: reverses the steps and lays them
    out evenly. */
void reverseStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor);

/** "Randomize Pizza", once the current event has been handled: randomizes the pulse with the
    settings. */
void randomizeStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor, StepRandomize& settings);

/** The right-click menu of a pulse: "Copy", "Paste", "Clear", "Fill", "Reverse", "Shift Right",
    "Shift Left" and the four slice submenus ("Slice 1-9" to "Slice 30-42"). An entry chosen
    after its pulse was deleted does nothing. */
juce::PopupMenu getStepMenu (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState);

/** Entries "<i>pc" splitting the pulse into i steps, for i from `first` up to, not including,
    `last`; counts below 10 show their digit as shortcut. */
juce::PopupMenu addSliceMenu (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int first, int last);

/** The image name of a brush's cursor: "DrumPointer <pad>" for the note brush, the brush's
    pointer image for the others, empty for a number that is no brush. */
juce::String getBrushCursorName (int brush, int pad);

/** The mouse cursor of the brush in effect (held keys included), drawn from the image map at
    four times its resolution with the hot spot at (2, 2); the default cursor for no brush. */
juce::MouseCursor getBrushCursor (const UIStateType& uiState);
} // namespace Kelvra::GUI::Sequencer::Helpers
