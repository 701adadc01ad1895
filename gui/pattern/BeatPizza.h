#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/Circular.h"
#include "sequencer/Lanes.h"
#include "sequencer/UIState.h"

// A pulse as a disc of its steps, the editor of the whole pulse, and the cell that holds it in a
// lane row together with the preview of a paste. Message thread only.

namespace Kelvra::GUI::Sequencer
{
/** The disc of one pulse: one step slice per step, built again whenever the pulse notifies a
    change. A press applies the pulse-wide brushes (slice, copy, paste, rotate, mirror,
    randomize); the note, velocity and fill brushes go on to the slice under the pointer. With the
    slice brush a vertical drag sets the step count from 1 to 42; a right-click opens the pulse's
    menu. */
class BeatPizza : public Circular::Pizza
{
public:
    BeatPizza (Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~BeatPizza() override;

    /** Builds one step slice per step, each 1 / n of the turn. */
    void rebuild();

    /** Polls every step slice (see BeatSlice::poll) when the play head moved, or (when
        `lookAtSteps`) a step's switch changed, since the last poll. */
    void poll (bool lookAtSteps = true);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Ends the undo transaction of the press, when the press opened one. */
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;

    /** The step count of a slice drag `dy` pixels down (negative: up) from a press at slice value
        `start` on a pizza `height` pixels high: the full height moves the value by 0.2, which
        runs from 0 (1 step) to 1 (42 steps). */
    static int getSliceDragCount (float start, float dy, float height);

    /** The slice value of a count: 0 for 1 step, 1 for 42. */
    static float getSliceValue (int count);

    Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulse;
    Kelvra::Sequencer::UIState::State& uiState;
    /** The slice value the current slice drag starts from. */
    float sliceDragValue = 1.0f;

private:
    /** The pulse's play-head record (made with the pulse, kept for its life). */
    const Kelvra::Sequencer::PlayHead* record;
    int32_t seenState = -1;
    double seenPosition = -1.0;
    uint64_t seenOn = 0;
    /** Whether the current stroke drags the step count, and from which vertical distance to its
        press. */
    bool slicing = false;
    float sliceDragFrom = 0.0f;
    /** Whether the press opened an undo transaction that the release ends. */
    bool pressOpenedTransaction = false;
    Events::Listener sizeListener;

    JUCE_DECLARE_NON_COPYABLE (BeatPizza)
};

/** A half-transparent pizza of what a paste would put into a pulse: a private pulse holding a copy
    of the step clipboard. Takes no clicks. */
class PreviewPizza : public Widget
{
public:
    explicit PreviewPizza (Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~PreviewPizza() override;

    void resized() override;

    Kelvra::Sequencer::UIState::State& uiState;
    Kelvra::Sequencer::Modifiers::StepPulseSequencer pulse;
    OptionalComp slot;

    BeatPizza& getPizza() const;

private:
    JUCE_DECLARE_NON_COPYABLE (PreviewPizza)
};

/** The cell of one pulse in a lane row: the pulse's pizza inset by a tenth of the cell on every
    side and, while the paste brush is in force and the pointer is over the cell, the preview of a
    paste in its place (the pizza then stays, fully transparent, and still takes the row's
    events). Takes no clicks: the row forwards them to the pizza. A grid holds a thousand of these:
    a cell is a plain component and makes its preview only when one is shown. */
class ScaledPizza : public juce::Component
{
public:
    ScaledPizza (Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~ScaledPizza() override;

    /** On every tick of the shared timer (the grid calls it for every cell): shows the preview
        while `showPreview` (the paste brush is in force and the pointer is over this cell), else
        removes it; then polls the pizza (see BeatPizza::poll). */
    void poll (bool showPreview, bool lookAtSteps = true);

    /** The grid has each cell look at its steps once every this many ticks. The editor's own
        step edits repaint their pulse at once; this only catches switches changed without a
        notification. */
    static constexpr size_t stepsSpread = 8;

    /** Shows or removes the preview as poll does; the preview takes a copy of the clipboard when
        it appears. */
    void updatePreview (bool showPreview);

    /** The preview shown, or null. */
    PreviewPizza* getPreview() const;

    void resized() override;

    Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulse;
    Kelvra::Sequencer::UIState::State& uiState;
    BeatPizza pizza;

private:
    /** Gives the pizza and the preview the cell's area less a tenth on every side. */
    void placeInset (juce::Component& child);

    std::unique_ptr<PreviewPizza> preview;

    JUCE_DECLARE_NON_COPYABLE (ScaledPizza)
};
} // namespace Kelvra::GUI::Sequencer
