#include "gui/pattern/Grid.h"

#include "foundation/Singleton.h"
#include "gui/pattern/BeatSlice.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Sequencer
{
using namespace Kelvra::Sequencer::Modifiers;

namespace
{
    void addClamped (Parameters::Parameter& parameter, float delta)
    {
        parameter.setValue (juce::jlimit (0.0f, 1.0f, parameter.getValue() + delta));
    }
} // namespace

void applyWheel (Scrolling::State& scrolling, const juce::ModifierKeys& modifiers, const juce::MouseWheelDetails& wheel)
{
    const bool alt = modifiers.isAltDown();
    const auto a = alt ? wheel.deltaY : -wheel.deltaX;
    const auto b = alt ? 0.0f : wheel.deltaY;

    if (modifiers.isCtrlDown())
    {
        addClamped (scrolling.zoomX, a);
        addClamped (scrolling.zoomY, b);
    }
    else
    {
        addClamped (scrolling.scrollX, a);
        addClamped (scrolling.scrollY, b);
    }
}

//==============================================================================
StepCell::StepCell (StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : pulse (pulseToShow), uiState (uiStateToUse), pulseListener (pulseToShow, CallbackFunc { [this] { rebuild(); } }, false)
{
    rebuild();
}

StepCell::~StepCell() = default;

void StepCell::rebuild()
{
    clearSlices();
    seenState = -1;

    for (int i = 0; i < (int) pulse.steps.size(); ++i)
        addSlice<BeatSlice> (pulse, i, uiState);

    repaint();
}

void StepCell::poll()
{
    // Most ticks change nothing in most pulses: one look at the pulse decides.
    const auto* record = pulse.playHead.get();
    const auto state = record != nullptr ? record->state.load (std::memory_order_relaxed) : -1;
    const auto position = record != nullptr ? record->position.load (std::memory_order_relaxed) : -1.0;
    uint64_t on = pulse.steps.size();

    for (size_t i = 0; i < pulse.steps.size() && i < 48; ++i)
        on |= (uint64_t) (pulse.steps[i].enabled ? 1 : 0) << (i + 8);

    if (state == seenState && position == seenPosition && on == seenOn)
        return;

    seenState = state;
    seenPosition = position;
    seenOn = on;

    for (auto& slice : slices)
        static_cast<BeatSlice&> (*slice).poll();
}

//==============================================================================
LaneRow::LaneRow (TimedSteps& laneToShow, const MusicalTime& patternTime, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : lane (laneToShow), time (patternTime), uiState (uiStateToUse), laneListener (laneToShow, CallbackFunc { [this] { rebuild(); } }, false)
{
    rebuild();
}

LaneRow::~LaneRow() = default;

void LaneRow::rebuild()
{
    cells.clear();

    for (auto& pulse : lane.pulses)
    {
        if (pulse == nullptr)
            continue;

        cells.push_back (std::make_unique<StepCell> (*pulse, uiState));
        addAndMakeVisible (*cells.back());
    }

    resized();
}

void LaneRow::poll()
{
    for (auto& cell : cells)
        cell->poll();
}

void LaneRow::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    applyWheel (uiState.scrolling, event.mods, wheel);
}

void LaneRow::resized()
{
    const auto total = time.getLength();

    if (total <= 0.0 || getWidth() < 1 || getHeight() < 1)
        return;

    const auto w = (double) getWidth();
    double start = 0.0;

    for (auto& cell : cells)
    {
        const auto length = cell->pulse.duration.getLength();
        Utils::setBounds (*cell, { (float) (w * start / total), 0.0f, (float) (w * length / total), (float) getHeight() });
        start += length;
    }
}

//==============================================================================
SeqsDisplay::SeqsDisplay (EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : pattern (patternToShow),
      uiState (uiStateToUse),
      timeListener (patternToShow.time.bars, [this] { rebuildRows(); }, false),
      sizeListener (patternToShow, CallbackFunc { [this] { rebuildRows(); } }, false),
      stepsListener (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] {
                         for (auto& row : rows)
                             row->poll();
                     } },
                     false)
{
    rebuildRows();
}

SeqsDisplay::~SeqsDisplay() = default;

void SeqsDisplay::rebuildRows()
{
    rows.clear();

    for (auto& lane : pattern.lanes)
    {
        if (lane == nullptr)
            continue;

        rows.push_back (std::make_unique<LaneRow> (*lane, pattern.time, uiState));
        addAndMakeVisible (*rows.back());
    }

    resized();
}

void SeqsDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    applyWheel (uiState.scrolling, event.mods, wheel);
}

void SeqsDisplay::resized()
{
    if (rows.empty())
        return;

    const auto n = (float) rows.size();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (size_t i = 0; i < rows.size(); ++i)
        Utils::setBounds (*rows[i], { 0.0f, (float) i * h / n, w, h / n });
}

//==============================================================================
SeqsPadder::SeqsPadder (EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : display (patternToShow, uiStateToUse)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (display);
}

SeqsPadder::~SeqsPadder() = default;

void SeqsPadder::resized()
{
    const auto margin = (float) scheme.get().getConstant ("BottomMarginOffset");

    if (margin > 0.0f && getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (display, { 0.0f, 0.0f, (float) getWidth(), margin * (float) getHeight() });
}

//==============================================================================
HorizontalScrollBar::HorizontalScrollBar (Scrolling::State& state) : bar (state, thumb)
{
    thumb.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bar);
}

HorizontalScrollBar::~HorizontalScrollBar() = default;

void HorizontalScrollBar::resized()
{
    bar.setBounds (getLocalBounds());
}

VerticalScrollBar::VerticalScrollBar (Scrolling::State& state) : bar (state, thumb)
{
    thumb.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bar);
}

VerticalScrollBar::~VerticalScrollBar() = default;

void VerticalScrollBar::resized()
{
    bar.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Sequencer
