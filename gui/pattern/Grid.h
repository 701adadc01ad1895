#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/ValueListeners.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Images.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/PaddedComp.h"
#include "gui/pattern/SeqDisplay.h"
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

/** The rows of a pattern's lanes stacked top to bottom, rebuilt whole when the pattern notifies a
    change or its number of bars changes. One listener on the shared timer polls every step of
    every row. */
class SeqsDisplay : public juce::Component
{
public:
    SeqsDisplay (Kelvra::Sequencer::Modifiers::EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse);
    ~SeqsDisplay() override;

    /** Deletes every row and builds one per lane, each leaving the top 5 % of its place empty. */
    void rebuildRows();

    /** The row of lane i. */
    SeqDisplay& getRow (size_t i) const { return rows[i]->content.display; }

    /** On every tick of the shared timer: polls every row, telling the one under the pointer
        where it is while the paste brush is in force; each tick another share of the cells looks
        at its steps. */
    void poll();

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Row i of n takes (0, i × H / n, W, H / n). */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    Kelvra::Sequencer::UIState::State& uiState;
    std::vector<std::unique_ptr<PaddedComp<SeqDisplayEditor>>> rows;

private:
    size_t ticks = 0;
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
