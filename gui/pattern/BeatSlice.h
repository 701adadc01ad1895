#pragma once

#include "gui/kit/AssetScheme.h"
#include "gui/pattern/Circular.h"
#include "sequencer/Lanes.h"
#include "sequencer/UIState.h"

#include <memory>

// One step of a pulse, drawn as one slice of the pulse's pizza: the pad's colour faded by the
// step's velocity, a shadow for quieter steps, white while the play head is inside it, and an
// outline. It carries the step brushes (note, velocity, fill and clear). Message thread only; the
// play head is read from the atomics the audio thread writes.

namespace Kelvra::GUI::Sequencer
{
/** Follows a pulse's play-head record and repaints a component while the play head is inside a
    time range of the pulse (and once when it leaves). The owner polls it. */
class NotePlayHeadListenerBase
{
public:
    NotePlayHeadListenerBase (std::shared_ptr<Kelvra::Sequencer::PlayHead> record, juce::Component& toRepaint);
    virtual ~NotePlayHeadListenerBase() = default;

    /** The range watched, in fractions of the pulse. */
    virtual Kelvra::Sequencer::TimeRange get() const = 0;

    /** Message thread: reads the record and calls listener() when its state or position changed
        since the last poll. */
    void poll();

    /** Repaints while the play head is inside the range, and once on leaving it. */
    void listener();

    /** Whether a play head in `state` at `position` is inside `range` (start inclusive, end
        exclusive; an empty range holds nothing). */
    static bool isInside (int32_t state, double position, Kelvra::Sequencer::TimeRange range);

    bool active = false;
    std::shared_ptr<Kelvra::Sequencer::PlayHead> playHead;
    juce::Component& component;

private:
    int32_t lastState;
    double lastPosition;
};

/** The follower of one step of a pulse (by its index: a slice is rebuilt whenever the pulse's
    step list changes). */
class NotePlayHeadListener : public NotePlayHeadListenerBase
{
public:
    NotePlayHeadListener (const Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToWatch, int stepIndex, juce::Component& toRepaint);

    /** The step's current start and length; an empty range once the step is gone. */
    Kelvra::Sequencer::TimeRange get() const override;

    const Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulse;
    int index;
};

/** The slice of step `index` of a pulse. A press with the note brush switches the step (off, or
    on with the brush's pad) and the stroke paints that choice; the velocity brush sets the
    velocity by dragging up and down; the fill-and-clear brush fills or empties the whole pulse.
    Each change is marked on the open undo transaction (the pizza's or the lane row's) and
    announced to the nearest update container. */
class BeatSlice : public Circular::Slice
{
public:
    BeatSlice (Circular::Pizza& ownerPizza,
               Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToEdit,
               int stepIndex,
               Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~BeatSlice() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Message thread: follows the step's switch and the play head, repainting what changed. The
        pizza's owner calls it on every tick of the shared timer (one timer listener for a
        whole grid of slices keeps thousands of them cheap). */
    void poll();

    /** The step shown, or nullptr once the pulse has fewer steps. */
    Kelvra::Sequencer::TimedEvent<Kelvra::Sequencer::NoteEvent>* getStep() const;

    /** The fill of an on step of colour `base` at `velocity`: `base` at full velocity, fading to
        `base` at alpha 0x4C at 0. */
    static juce::Colour getFillColour (juce::Colour base, float velocity);

    /** Whether any step of the pulse is on. */
    bool anyStepOn() const;

    /** The pizza's colours and constants. */
    AssetScheme::Scheme scheme { pizza };
    bool hovered = false;
    juce::Path outline;
    juce::Path shadow;
    Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulse;
    int index;
    NotePlayHeadListener playHeadListener;
    Kelvra::Sequencer::UIState::State& uiState;
    float dragStartVelocity = 0.0f;

protected:
    /** The slice's outline, the stroked outline and the shadow. */
    void rebuildPaths() override;

private:
    void createOutline();
    void createShadow();
    /** Marks the transaction changed, announces the change and repaints. */
    void changed();

    bool outlineBuiltForAnyOn = false;
    bool lastEnabled = false;

    JUCE_DECLARE_NON_COPYABLE (BeatSlice)
};
} // namespace Kelvra::GUI::Sequencer
