/*
 * Shows a lane's pulses as a row of cells and turns pointer strokes over them into edits. A change
 * of the lane leads to `rebuild`, which makes the cells and, index for index, the play-head
 * entries that `poll` compares to decide which cells to visit. A stroke opens an undo transaction
 * in `mouseDown`, and `mouseUp` closes it or arranges for it to close later; in between,
 * `strokePulses` and `postedEdits` remember what the stroke has touched.
 */
#include "gui/pattern/SeqDisplay.h"

#include "gui/pattern/BeatSlice.h"
#include "gui/pattern/Grid.h"
#include "gui/pattern/StepHelpers.h"
#include "plugin/Layout.h"
#include "plugin/Undo.h"

#include <algorithm>

namespace Kelvra::GUI::Sequencer
{
using namespace Kelvra::Sequencer::Modifiers;
using Kelvra::Sequencer::UIState::Brush;

namespace
{
    /** Whether the point (in `from`'s coordinates) lies inside the component's own area. */
    bool isInside (juce::Component& component, const juce::Component& from, juce::Point<float> point)
    {
        // The far edges are excluded, so a point at x = width counts as outside and belongs to a
        // neighbour that starts there.
        const auto local = component.getLocalPoint (&from, point);
        return local.x >= 0.0f && local.y >= 0.0f && local.x < (float) component.getWidth() && local.y < (float) component.getHeight();
    }
} // namespace

SeqDisplay::SeqDisplay (TimedSteps& laneToShow, const MusicalTime& patternTime, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : lane (laneToShow), time (patternTime), uiState (uiStateToUse), laneListener (laneToShow, CallbackFunc { [this] { rebuild(); } }, false)
{
    setInterceptsMouseClicks (true, false);
    rebuild();
}

SeqDisplay::~SeqDisplay()
{
    forwarder.forget();
    holders.clear();
}

void SeqDisplay::rebuild()
{
    // The forwarder may point at a pizza inside a holder, so it lets go before the holders are
    // destroyed.
    forwarder.forget();
    holders.clear();
    playHeads.clear();

    for (auto& pulse : lane.pulses)
    {
        // Null pulses get no cell, so an index into `holders` or `playHeads` counts cells, not the
        // lane's pulses.
        if (pulse == nullptr)
            continue;

        holders.push_back (std::make_unique<ScaledPizza> (*pulse, uiState));
        addAndMakeVisible (*holders.back());
        playHeads.push_back ({ pulse->playHead.get() });
    }

    resized();
}

void SeqDisplay::poll (std::optional<juce::Point<float>> pointer, size_t stepsPhase)
{
    // One full pass follows the pointer's departure: with a pointer on tick 1 and none on tick 2,
    // tick 2 still visits all cells so that a preview can end, and tick 3 goes back to skipping.
    const bool visitEveryCell = pointer.has_value() || previewMayShow;
    previewMayShow = pointer.has_value();

    for (size_t i = 0; i < holders.size(); ++i)
    {
        auto& seen = playHeads[i];
        const auto state = seen.record != nullptr ? seen.record->state.load (std::memory_order_relaxed) : -1;
        const auto position = seen.record != nullptr ? seen.record->position.load (std::memory_order_relaxed) : -1.0;
        const bool lookAtSteps = i % ScaledPizza::stepsSpread == stepsPhase;

        // A skipped cell loses nothing, as `seen` already equals what was read. A cell without a
        // record reads -1 and -1.0, the initial values, so outside previews it is visited just on
        // its steps tick.
        if (! visitEveryCell && ! lookAtSteps && state == seen.state && position == seen.position)
            continue;

        seen.state = state;
        seen.position = position;
        auto& holder = *holders[i];
        holder.poll (pointer.has_value() && isInside (holder, *this, *pointer), lookAtSteps);
    }
}

void SeqDisplay::resized()
{
    const auto total = time.getLength();

    if (total <= 0.0 || getWidth() < 1 || getHeight() < 1)
        return;

    const auto w = (double) getWidth();
    double start = 0.0;

    for (auto& holder : holders)
    {
        // For a width of 800, a total of 4 and pulses of 2, 1 and 1 quarter notes, the cells start
        // at 0, 400 and 600, each 200 wide. The first leaves a gap because its width is capped at
        // one quarter note while `start` advances by its full length.
        const auto length = holder->pulse.duration.getLength();
        const auto width = w * juce::jmin (length, 1.0) / total;

        if (width > 0.0)
            Utils::setBounds (*holder, { (float) (w * start / total), 0.0f, (float) width, (float) getHeight() });

        start += length;
    }
}

BeatPizza* SeqDisplay::findPizzaAt (const juce::MouseEvent& event) const
{
    for (auto& holder : holders)
        if (isInside (*holder, *this, event.position) && Forwarding::findTarget (holder->pizza, event) != nullptr)
            return &holder->pizza;

    return nullptr;
}

BeatSlice* SeqDisplay::findSliceAt (const juce::MouseEvent& event) const
{
    if (auto* pizza = findPizzaAt (event))
        return dynamic_cast<BeatSlice*> (pizza->getSliceAt (event.getEventRelativeTo (pizza).getPosition()));

    return nullptr;
}

void SeqDisplay::mouseMove (const juce::MouseEvent& event)
{
    if (auto* pizza = findPizzaAt (event))
        forwarder.setHovered (pizza, event);
    else
        forwarder.setHovered (nullptr, event);
}

void SeqDisplay::mouseExit (const juce::MouseEvent& event)
{
    forwarder.setHovered (nullptr, event);
}

void SeqDisplay::mouseDown (const juce::MouseEvent& event)
{
    Undo::findInterface (this).beginTransaction();
    strokePulses.clear();
    postedEdits = 0;

    auto* pizza = findPizzaAt (event);

    if (pizza == nullptr)
    {
        // A press between the discs reaches no pulse; the stroke's transaction stays open.
        forwarder.setHovered (nullptr, event);
        return;
    }

    const auto brush = (Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState);

    // The forwarder passes the press itself to the pizza; noting the pulse here keeps `applyOnce`
    // from applying the brush again when a drag event falls on the same disc.
    if (! event.mods.isRightButtonDown() && (brush == Brush::paste || brush == Brush::randomize))
    {
        strokePulses.push_back (&pizza->pulse);
        postedEdits += brush == Brush::randomize ? 1 : 0;
    }

    // A different pizza still held from hovering is released before the press goes on.
    if (forwarder.getCurrent() != pizza)
        forwarder.setHovered (nullptr, event);

    forwarder.tryMouseDown (pizza, event);
}

void SeqDisplay::applyOnce (BeatPizza& pizza, Brush brush)
{
    // Dragging out of a disc and back in leaves its pulse alone, because the list lasts for the
    // whole stroke.
    if (std::find (strokePulses.begin(), strokePulses.end(), &pizza.pulse) != strokePulses.end())
        return;

    strokePulses.push_back (&pizza.pulse);

    if (brush == Brush::paste)
    {
        Helpers::pasteSteps (pizza.pulse, this);
    }
    else if (uiState.stepRandomize != nullptr)
    {
        // Pasting edits the pulse at once, whereas this edit is posted and runs later, hence the
        // count that `mouseUp` checks.
        Helpers::randomizeStep (pizza.pulse, this, *uiState.stepRandomize);
        ++postedEdits;
    }
}

void SeqDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    const auto brush = (Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState);

    if (brush == Brush::note)
    {
        // The slice is looked up afresh on each drag event, so a stroke can move from step to step
        // and disc to disc. The slice receives the event in its pizza's coordinates, not its own.
        if (auto* slice = findSliceAt (event))
            slice->mouseDrag (event.getEventRelativeTo (&slice->pizza));
    }
    else if (brush == Brush::paste || brush == Brush::randomize)
    {
        if (auto* pizza = findPizzaAt (event))
            applyOnce (*pizza, brush);
    }
    else if (auto* target = forwarder.getCurrent())
    {
        // The remaining brushes stay with the pizza the forwarder holds, even when the pointer has
        // left its disc.
        target->mouseDrag (event.getEventRelativeTo (target));
    }
}

void SeqDisplay::mouseUp (const juce::MouseEvent& event)
{
    // Randomizing runs once the current event has been handled: a stroke that randomized several
    // pulses keeps its transaction open until their edits have run, so they make one step.
    if (postedEdits > 1)
        Undo::endTransactionLater (this, actionName);
    else
        Undo::findInterface (this).endTransaction (actionName);

    strokePulses.clear();
    postedEdits = 0;

    if (auto* target = forwarder.getCurrent())
    {
        // The forwarder is emptied before the release is passed on, so whatever the release sets
        // off finds no pizza held.
        forwarder.forget();
        target->mouseUp (event.getEventRelativeTo (target));
    }
}

void SeqDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    applyWheel (uiState.scrolling, event.mods, wheel);
}

juce::MouseCursor SeqDisplay::getMouseCursor()
{
    return Helpers::getBrushCursor (uiState);
}

//==============================================================================
SeqDisplayEditor::SeqDisplayEditor (TimedSteps& laneToShow, const MusicalTime& patternTime, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : display (laneToShow, patternTime, uiStateToUse)
{
    addAndMakeVisible (background);
    addAndMakeVisible (display);
}

SeqDisplayEditor::~SeqDisplayEditor() = default;

void SeqDisplayEditor::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    background.setBounds (getLocalBounds());
    display.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Sequencer
