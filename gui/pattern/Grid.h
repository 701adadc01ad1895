#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/ValueListeners.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Images.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/Sliders.h"
#include "gui/pattern/Circular.h"
#include "sequencer/Lanes.h"
#include "sequencer/UIState.h"

#include <memory>
#include <vector>

// The grid of the pattern module: one row per lane, each a line of pulses drawn as discs of their
// steps, laid out over the pattern's length; and the scroll bars beside it. The grid follows the
// pattern: it is rebuilt whenever lanes or bars come or go. Message thread only.

namespace Kelvra::GUI::Sequencer
{
/** The wheel over the grid, its rows and the lane column: scrolls (zooms with ctrl) vertically
    by the vertical wheel and horizontally, reversed, by the horizontal wheel; alt turns the
    vertical wheel into horizontal movement. Every value stays within 0..1. */
void applyWheel (Scrolling::State& scrolling, const juce::ModifierKeys& modifiers, const juce::MouseWheelDetails& wheel);

/** One pulse as a disc of its steps, built again whenever the pulse notifies a change. */
class StepCell : public Circular::Pizza
{
public:
    StepCell (Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~StepCell() override;

    /** Builds one step slice per step. */
    void rebuild();

    /** Polls every step slice (see BeatSlice::poll) when the play head or a step's switch
        changed since the last poll. */
    void poll();

    Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulse;
    Kelvra::Sequencer::UIState::State& uiState;

private:
    /** What the slices last saw: the play head and which steps were on. */
    int32_t seenState = -1;
    double seenPosition = -1.0;
    uint64_t seenOn = 0;
    Events::Listener pulseListener;

    JUCE_DECLARE_NON_COPYABLE (StepCell)
};

/** A lane's pulses side by side, each as wide as its share of the pattern's length. */
class LaneRow : public juce::Component
{
public:
    LaneRow (Kelvra::Sequencer::Modifiers::TimedSteps& laneToShow,
             const Kelvra::Sequencer::Modifiers::MusicalTime& patternTime,
             Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~LaneRow() override;

    /** Builds one cell per pulse. */
    void rebuild();

    /** Polls every cell. */
    void poll();

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    Kelvra::Sequencer::Modifiers::TimedSteps& lane;
    const Kelvra::Sequencer::Modifiers::MusicalTime& time;
    Kelvra::Sequencer::UIState::State& uiState;
    std::vector<std::unique_ptr<StepCell>> cells;

private:
    Events::Listener laneListener;

    JUCE_DECLARE_NON_COPYABLE (LaneRow)
};

/** The rows of a pattern's lanes stacked top to bottom, rebuilt whole when the pattern notifies a
    change or its number of bars changes. One listener on the shared timer polls every step of
    every row. */
class SeqsDisplay : public juce::Component
{
public:
    SeqsDisplay (Kelvra::Sequencer::Modifiers::EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~SeqsDisplay() override;

    /** Deletes every row and builds one per lane. */
    void rebuildRows();

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Row i of n takes (0, i × H / n, W, H / n). */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    Kelvra::Sequencer::UIState::State& uiState;
    std::vector<std::unique_ptr<LaneRow>> rows;

private:
    Events::SizeListener timeListener;
    Events::Listener sizeListener;
    Events::Listener stepsListener;

    JUCE_DECLARE_NON_COPYABLE (SeqsDisplay)
};

/** The display with a margin at the bottom: it takes the constant "BottomMarginOffset" of the
    height. */
class SeqsPadder : public juce::Component
{
public:
    SeqsPadder (Kelvra::Sequencer::Modifiers::EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~SeqsPadder() override;

    void resized() override;

    SeqsDisplay display;
    AssetScheme::Scheme scheme { *this };

private:
    JUCE_DECLARE_NON_COPYABLE (SeqsPadder)
};

/** The horizontal scroll bar: a "ScrollX.svg" thumb over the bar that drags scroll X. */
class HorizontalScrollBar : public juce::Component
{
public:
    explicit HorizontalScrollBar (Scrolling::State& state);
    ~HorizontalScrollBar() override;

    void resized() override;

    SVGImage thumb { "ScrollX.svg", "BinaryData" };
    ScrollBars::HorizontalTransparent bar;

private:
    JUCE_DECLARE_NON_COPYABLE (HorizontalScrollBar)
};

/** The vertical scroll bar: a "ScrollY.svg" thumb over the bar that drags scroll Y (up towards
    the top). */
class VerticalScrollBar : public juce::Component
{
public:
    explicit VerticalScrollBar (Scrolling::State& state);
    ~VerticalScrollBar() override;

    void resized() override;

    SVGImage thumb { "ScrollY.svg", "BinaryData" };
    ScrollBars::VerticalTransparent bar;

private:
    JUCE_DECLARE_NON_COPYABLE (VerticalScrollBar)
};
} // namespace Kelvra::GUI::Sequencer
