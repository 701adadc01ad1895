/*
 * Shows a pulse as a disc of slices and turns mouse strokes into edits of the whole pulse or of
 * one step. The slices are made in rebuild, and poll passes a tick on to them only when it saw
 * something change. A press either runs a pulse-wide action at once or goes to Circular::Pizza,
 * and the flags it leaves behind decide what the drag and the release do. ScaledPizza drives the
 * polling and covers its pizza with a PreviewPizza, itself a BeatPizza over a private copy of the
 * clipboard.
 */
#include "gui/pattern/BeatPizza.h"

#include "gui/kit/DropDownMenu.h"
#include "gui/pattern/BeatSlice.h"
#include "gui/pattern/StepHelpers.h"
#include "plugin/Layout.h"
#include "plugin/Undo.h"

#include <cmath>

namespace Kelvra::GUI::Sequencer
{
using namespace Kelvra::Sequencer::Modifiers;
using Kelvra::Sequencer::UIState::Brush;

BeatPizza::BeatPizza (StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : pulse (pulseToShow), uiState (uiStateToUse), record (pulseToShow.playHead.get()), sizeListener (pulseToShow, CallbackFunc { [this] { rebuild(); } }, false)
{
    radii = { 0.0f, 1.0f };
    // The pizza takes the mouse itself and its children do not, so a rebuild in the middle of a
    // stroke can delete the slices without deleting the component that handles the stroke.
    setInterceptsMouseClicks (true, false);
    rebuild();
}

BeatPizza::~BeatPizza() = default;

void BeatPizza::rebuild()
{
    clearSlices();
    // Makes the next poll reach the new slices whenever the record's state is anything but -1.
    seenState = -1;

    const auto n = (int) pulse.steps.size();
    // Without steps the share is 0 and the loop does not run, which avoids a division by zero; 8
    // steps get 0.125 each.
    const auto share = n > 0 ? 1.0f / (float) n : 0.0f;
    float start = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        auto& slice = addSlice<BeatSlice> (pulse, i, uiState);
        slice.start = start;
        slice.length = share;
        slice.invalidatePaths();
        start += share;
    }

    resized();
    repaint();
}

void BeatPizza::poll (bool lookAtSteps)
{
    // Most ticks change nothing in most pulses: one look at the play head decides.
    const auto state = record != nullptr ? record->state.load (std::memory_order_relaxed) : -1;
    const auto position = record != nullptr ? record->position.load (std::memory_order_relaxed) : -1.0;
    // Without a record both readings are -1, equal to the initial seen values, so such a pulse
    // reaches its slices only through the switch check below.
    bool changed = state != seenState || position != seenPosition;

    if (lookAtSteps)
    {
        // Packs the step count into the low 8 bits and one switch per step from bit 8 up, so a
        // single comparison finds a change in either. Four steps with the first and third on give
        // 4 + 256 + 1024 = 1284. The cap of 48 steps keeps the highest bit used at 55, inside the
        // 64.
        uint64_t on = pulse.steps.size();

        for (size_t i = 0; i < pulse.steps.size() && i < 48; ++i)
            on |= (uint64_t) (pulse.steps[i].enabled ? 1 : 0) << (i + 8);

        changed = changed || on != seenOn;
        seenOn = on;
    }

    if (! changed)
        return;

    seenState = state;
    seenPosition = position;

    // The cast holds because rebuild adds nothing but BeatSlice objects.
    for (auto& slice : slices)
        static_cast<BeatSlice&> (*slice).poll();
}

float BeatPizza::getSliceValue (int count)
{
    return (float) (count - 1) / (float) (StepPulseSequencer::maxSteps - 1);
}

// Eight steps start at 7 / 41; dragging 100 pixels up on a height of 200 adds 0.1, so the product
// is 11.1 and the result 12 steps. Values outside 0 to 1 are held at 1 and 42 steps, and the
// height counts as at least 1 to keep the division defined.
int BeatPizza::getSliceDragCount (float start, float dy, float height)
{
    const auto v = start + (float) juce::roundToInt (dy) * -0.2f / juce::jmax (1.0f, height);

    if (v < 0.0f)
        return 1;

    // A hair above the exact product, so a value made from a count gives that count back.
    const auto steps = (float) (StepPulseSequencer::maxSteps - 1) * juce::jmin (v, 1.0f);
    return 1 + (int) std::floor (steps + 1.0e-4f);
}

void BeatPizza::mouseDown (const juce::MouseEvent& event)
{
    slicing = false;
    pressOpenedTransaction = false;

    if (event.mods.isRightButtonDown())
    {
        DropDownMenu::show (this, Helpers::getStepMenu (pulse, this, uiState), {});
        return;
    }

    switch ((Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState))
    {
        case Brush::slice:
        {
            // With Ctrl the stroke starts from the count the pulse already has, otherwise from the
            // count set for the slice brush.
            const auto count = event.mods.isCtrlDown() ? (int) pulse.steps.size() : uiState.sliceNumber;
            Helpers::splitSteps (pulse, this, count);
            sliceDragValue = getSliceValue (count);
            slicing = true;
            sliceDragFrom = 0.0f;
            break;
        }
        case Brush::copy: Helpers::copySteps (pulse); break;
        case Brush::paste: Helpers::pasteSteps (pulse, this); break;
        case Brush::rotateRight: Helpers::shiftStep (pulse, this, 1); break;
        case Brush::rotateLeft: Helpers::shiftStep (pulse, this, -1); break;
        case Brush::mirror: Helpers::reverseStep (pulse, this); break;
        case Brush::randomize:
            if (uiState.stepRandomize != nullptr)
                Helpers::randomizeStep (pulse, this, *uiState.stepRandomize);
            break;
        case Brush::note:
        case Brush::velocity:
        case Brush::fillAndClear:
        default:
            // Set only for brushes that go to the base class. The other cases leave it false, so
            // mouseUp does not end a transaction that the base class never began.
            pressOpenedTransaction = true;
            Circular::Pizza::mouseDown (event);
            break;
    }
}

void BeatPizza::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    if (Kelvra::Sequencer::UIState::getCurrentBrush (uiState) != (int32_t) Brush::slice)
    {
        // Strokes of the copy, paste, rotate, mirror and randomize brushes also pass through here;
        // BeatSlice::mouseDrag does nothing for them.
        Circular::Pizza::mouseDrag (event);
        return;
    }

    const auto distance = event.getDistanceFromDragStartY();

    // A stroke that became a slice drag on the way (ctrl pressed during it) starts from the
    // pulse's own count where the pointer is now.
    if (! slicing)
    {
        slicing = true;
        sliceDragValue = getSliceValue ((int) pulse.steps.size());
        sliceDragFrom = distance;
    }

    // The count is worked out from the start value and the whole distance on each event, not from
    // the previous count, so rounding does not add up and dragging back restores the earlier
    // count.
    Helpers::splitSteps (pulse, this, getSliceDragCount (sliceDragValue, distance - sliceDragFrom, (float) getHeight()));
}

void BeatPizza::mouseUp (const juce::MouseEvent& event)
{
    slicing = false;

    if (! pressOpenedTransaction)
        return;

    // Judged by how the stroke began: one that started with the note brush and became a slice drag
    // still has its transaction ended here.
    pressOpenedTransaction = false;
    Circular::Pizza::mouseUp (event);
}

juce::MouseCursor BeatPizza::getMouseCursor()
{
    return Helpers::getBrushCursor (uiState);
}

//==============================================================================
PreviewPizza::PreviewPizza (Kelvra::Sequencer::UIState::State& uiStateToUse) : uiState (uiStateToUse)
{
    setInterceptsMouseClicks (false, false);

    const auto& clipboard = Helpers::getSeededClipboard();
    // The steps go in before the pizza is made, because the BeatPizza constructor builds its
    // slices from them at once.
    pulse.steps.assign (clipboard.begin(), clipboard.end());

    slot.setAlpha (0.5f);
    addAndMakeVisible (slot);
    slot.setComp (std::make_unique<BeatPizza> (pulse, uiState));
}

PreviewPizza::~PreviewPizza()
{
    // The pizza refers to this object's pulse, so it is removed while the pulse is still there.
    slot.setComp (nullptr);
}

BeatPizza& PreviewPizza::getPizza() const
{
    return static_cast<BeatPizza&> (*slot.getComp());
}

void PreviewPizza::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        slot.setBounds (getLocalBounds());
}

//==============================================================================
ScaledPizza::ScaledPizza (StepPulseSequencer& pulseToShow, Kelvra::Sequencer::UIState::State& uiStateToUse)
    : pulse (pulseToShow), uiState (uiStateToUse), pizza (pulseToShow, uiStateToUse)
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pizza);
}

ScaledPizza::~ScaledPizza()
{
    preview.reset();
}

void ScaledPizza::poll (bool showPreview, bool lookAtSteps)
{
    updatePreview (showPreview);
    pizza.poll (lookAtSteps);
}

void ScaledPizza::updatePreview (bool showPreview)
{
    // Acts only when the wish and the current state differ. A preview that stays up therefore
    // keeps the clipboard it copied on appearing, even if the clipboard changes meanwhile.
    if (showPreview == (preview != nullptr))
        return;

    if (showPreview)
    {
        preview = std::make_unique<PreviewPizza> (uiState);
        addAndMakeVisible (*preview);
        // Placed by hand, since adding a child does not call this cell's resized.
        placeInset (*preview);
    }
    else
    {
        preview.reset();
    }

    pizza.setAlpha (showPreview ? 0.0f : 1.0f);
}

PreviewPizza* ScaledPizza::getPreview() const
{
    return preview.get();
}

void ScaledPizza::placeInset (juce::Component& child)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A cell of 50 by 40 gives the child 40 by 32 at (5, 4). An empty cell leaves the child's
    // bounds as they were.
    if (w > 0.0f && h > 0.0f)
        Utils::setBounds (child, { 0.1f * w, 0.1f * h, 0.8f * w, 0.8f * h });
}

void ScaledPizza::resized()
{
    placeInset (pizza);

    if (preview != nullptr)
        placeInset (*preview);
}
} // namespace Kelvra::GUI::Sequencer
