#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/Forwarding.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/BeatPizza.h"
#include "sequencer/Lanes.h"
#include "sequencer/UIState.h"

#include <memory>
#include <optional>
#include <vector>

// The row of one lane in the pattern grid: a cell per pulse, placed by where the pulse starts in
// the pattern, and the one place a pointer stroke over the row is routed. Message thread only.

namespace Kelvra::GUI::Sequencer
{
class BeatSlice;

/** A lane's pulses left to right, each cell at the pulse's start and at most one quarter note
    wide, over the pattern's length. The row takes every mouse event over it (its cells take
    none) and forwards presses and drags to the pizza under the pointer; a note-brush stroke
    paints every step it crosses, a paste or randomize stroke applies to each pulse it enters
    once. A stroke is one undo step. */
class SeqDisplay : public juce::Component
{
public:
    SeqDisplay (Kelvra::Sequencer::Modifiers::TimedSteps& laneToShow,
                const Kelvra::Sequencer::Modifiers::MusicalTime& patternTime,
                Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~SeqDisplay() override;

    /** Builds one cell per pulse (on every change the lane notifies). */
    void rebuild();

    /** On every tick of the shared timer: polls every cell; `pointer` (own coordinates) is where
        the pointer lies while the paste brush is in force, and the cell under it shows the
        preview of a paste. Cell i looks at its steps when i % ScaledPizza::stepsSpread is
        `stepsPhase`. */
    void poll (std::optional<juce::Point<float>> pointer, size_t stepsPhase = 0);

    /** The pizza whose disc lies under the event, or null. */
    BeatPizza* findPizzaAt (const juce::MouseEvent& event) const;
    /** The step slice under the event, or null. */
    BeatSlice* findSliceAt (const juce::MouseEvent& event) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    /** Cell i at (W × s / T, 0, W × min (L, 1) / T, H): s the start and L the length of pulse i
        and T the pattern's length, in quarter notes. */
    void resized() override;

    /** The undo step name of a stroke over the row. */
    static inline const juce::String actionName { "Sequencer" };

    Kelvra::Sequencer::Modifiers::TimedSteps& lane;
    const Kelvra::Sequencer::Modifiers::MusicalTime& time;
    Kelvra::Sequencer::UIState::State& uiState;
    std::vector<std::unique_ptr<ScaledPizza>> holders;
    Forwarding::Manager forwarder;

private:
    /** Applies the paste or randomize brush to the pulse, unless this stroke did already. */
    void applyOnce (BeatPizza& pizza, Kelvra::Sequencer::UIState::Brush brush);

    /** What the row's poll reads of each cell's pulse every tick, side by side: the play-head
        record and its state and position when last seen. A cell's components are visited only
        when its play head moved, on its tick for looking at its steps, or for the preview of a
        paste (a grid walks a thousand cells a tick). */
    struct PlayHeadSeen
    {
        const Kelvra::Sequencer::PlayHead* record = nullptr;
        int32_t state = -1;
        double position = -1.0;
    };

    std::vector<PlayHeadSeen> playHeads;
    /** Whether a cell of this row may show a paste preview (the last poll had the pointer). */
    bool previewMayShow = false;
    /** The pulses the current paste or randomize stroke applied to. */
    std::vector<const Kelvra::Sequencer::Modifiers::StepPulseSequencer*> strokePulses;
    /** How many randomize edits the current stroke posted. */
    int postedEdits = 0;
    Events::Listener laneListener;

    JUCE_DECLARE_NON_COPYABLE (SeqDisplay)
};

/** The frame of a row: the "Clip" fill behind the row. */
class SeqDisplayEditor : public Widget
{
public:
    SeqDisplayEditor (Kelvra::Sequencer::Modifiers::TimedSteps& laneToShow,
                      const Kelvra::Sequencer::Modifiers::MusicalTime& patternTime,
                      Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~SeqDisplayEditor() override;

    void resized() override;

    Generic::SolidFill background { "Clip" };
    SeqDisplay display;

private:
    JUCE_DECLARE_NON_COPYABLE (SeqDisplayEditor)
};
} // namespace Kelvra::GUI::Sequencer
