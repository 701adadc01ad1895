/*
 * Stacks one row per lane, keeps the rows in step with the pattern and turns wheel movement into
 * scroll or zoom values. Changes to the pattern or its bars throw all rows away and build them
 * again, while the shared timer polls the existing rows for play head, preview and step changes.
 * The padder and the scroll bars wrap this display and the scrolling state with little more than
 * layout.
 */
#include "gui/pattern/Grid.h"

#include "foundation/Singleton.h"
#include "gui/pattern/BeatSlice.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Sequencer
{
using namespace Kelvra::Sequencer::Modifiers;

namespace
{
    // The sum is clamped, so a value of 0.9 moved by 0.3 stops at 1.
    void addClamped (Parameters::Parameter& parameter, float delta)
    {
        parameter.setValue (juce::jlimit (0.0f, 1.0f, parameter.getValue() + delta));
    }
} // namespace

// With alt held, a vertical delta of 0.2 takes scroll X from 0.5 to 0.7, while the vertical value
// gets a delta of 0 and stays. Without alt, the horizontal delta is negated and the vertical one
// used as it is.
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
SeqsDisplay::SeqsDisplay (EventsContainer& patternToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : pattern (patternToShow),
      uiState (uiStateToUse),
      timeListener (patternToShow.time.bars, [this] { rebuildRows(); }, false),
      sizeListener (patternToShow, CallbackFunc { [this] { rebuildRows(); } }, false),
      stepsListener (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { poll(); } }, false)
{
    // Fills the grid at once, without waiting for a first notification.
    rebuildRows();
}

// The listeners are declared after the rows and so are destroyed before them; keep that order,
// since their callbacks use the rows.
SeqsDisplay::~SeqsDisplay() = default;

void SeqsDisplay::rebuildRows()
{
    rows.clear();

    for (auto& lane : pattern.lanes)
    {
        // Empty slots get no row, so a row's index equals its lane's index only while no slot
        // before it is empty.
        if (lane == nullptr)
            continue;

        auto row = std::make_unique<PaddedComp<SeqDisplayEditor>> (*lane, pattern.time, uiState);
        row->setInner ({ 0.0f, 0.05f, 1.0f, 0.95f });
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // New rows have no bounds yet, and the display's own size did not change, so the layout must
    // be asked for.
    resized();
}

void SeqsDisplay::poll()
{
    // Only the paste brush shows a preview, and only under the pointer: one look at the pointer
    // for the whole grid.
    std::optional<juce::Point<float>> pointer;

    if (Kelvra::Sequencer::UIState::getCurrentBrush (uiState) == (int32_t) Kelvra::Sequencer::UIState::Brush::paste)
        pointer = getLocalPoint (nullptr, Utils::getPointerOnScreen());

    // Steps switched without a notification (none of the editor's own edits) are looked for in
    // an eighth of the cells a tick: walking every step of the grid each tick cost more than the
    // rest of the idle editor.
    const auto stepsPhase = ticks++ % ScaledPizza::stepsSpread;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = getRow (i);
        std::optional<juce::Point<float>> inRow;

        // The pointer is converted to the row's coordinates before the test; rows it misses are
        // polled with an empty optional.
        if (pointer.has_value())
            if (const auto local = row.getLocalPoint (this, *pointer); row.getLocalBounds().toFloat().contains (local))
                inRow = local;

        row.poll (inRow, stepsPhase);
    }
}

void SeqsDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    applyWheel (uiState.scrolling, event.mods, wheel);
}

void SeqsDisplay::resized()
{
    // Also keeps the row count from being a zero divisor. Four rows in a height of 400 get 100
    // each, so row 2 starts at 200.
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
    // The padder itself takes no clicks but its children do, so the strip below the display lets
    // them through.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (display);
}

SeqsPadder::~SeqsPadder() = default;

void SeqsPadder::resized()
{
    // The constant is the share the display keeps, not the gap: 0.9 of a height of 500 gives it
    // 450 and leaves 50 empty.
    const auto margin = (float) scheme.get().getConstant ("BottomMarginOffset");

    if (margin > 0.0f && getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (display, { 0.0f, 0.0f, (float) getWidth(), margin * (float) getHeight() });
}

//==============================================================================
HorizontalScrollBar::HorizontalScrollBar (Scrolling::State& state) : bar (state, thumb)
{
    // A press on the thumb passes through it to what lies behind, so it cannot block the bar's
    // drag.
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
