/*
 * Draws one step of a pulse as a slice, edits it with the brush in force, and asks for repaints as
 * the play head crosses it. The pizza's poll reaches BeatSlice::poll, which lets the play-head
 * listener compare the record with its last reading and then checks the step's switch. Painting
 * reads the record and the step afresh instead of using what the poll stored. In a stroke, the
 * press stores the intention in uiState.fill or dragStartVelocity and the drag applies it, so a
 * drag relies on the press before it.
 */
#include "gui/pattern/BeatSlice.h"

#include "gui/editor/PadRoles.h"
#include "gui/kit/UpdateContainer.h"
#include "gui/pattern/StepHelpers.h"
#include "plugin/Undo.h"

#include <cmath>

namespace Kelvra::GUI::Sequencer
{
using Kelvra::Sequencer::NoteState;
using Kelvra::Sequencer::TimeRange;
using Kelvra::Sequencer::UIState::Brush;

NotePlayHeadListenerBase::NotePlayHeadListenerBase (std::shared_ptr<Kelvra::Sequencer::PlayHead> record, juce::Component& toRepaint)
    : playHead (std::move (record)), component (toRepaint)
{
    // Starting from the current reading keeps the first poll quiet until the play head really
    // changes.
    lastState = playHead != nullptr ? playHead->state.load (std::memory_order_relaxed) : (int32_t) NoteState::off;
    lastPosition = playHead != nullptr ? playHead->position.load (std::memory_order_relaxed) : 0.0;
}

bool NotePlayHeadListenerBase::isInside (int32_t state, double position, TimeRange range)
{
    // The end is excluded, so for steps at 0 to 0.25 and 0.25 to 0.5, position 0.25 lights only
    // the second. A range of zero or negative length contains nothing.
    return state != (int32_t) NoteState::off && range.start <= position && position < std::max (range.start, range.getEnd());
}

void NotePlayHeadListenerBase::poll()
{
    if (playHead == nullptr)
        return;

    const auto state = playHead->state.load (std::memory_order_relaxed);
    const auto position = playHead->position.load (std::memory_order_relaxed);

    if (state == lastState && position == lastPosition)
        return;

    lastState = state;
    lastPosition = position;
    listener();
}

// Inside the range, each change of the record repaints, as long as the play head stays there. On
// leaving, active allows exactly one more repaint, which clears the highlight; further changes
// outside cost nothing.
void NotePlayHeadListenerBase::listener()
{
    const bool now = isInside (lastState, lastPosition, get());

    if (now)
    {
        active = true;
        component.repaint();
    }
    else if (active)
    {
        active = false;
        component.repaint();
    }
}

//==============================================================================
NotePlayHeadListener::NotePlayHeadListener (const Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToWatch, int stepIndex, juce::Component& toRepaint)
    : NotePlayHeadListenerBase (pulseToWatch.playHead, toRepaint), pulse (pulseToWatch), index (stepIndex)
{
}

TimeRange NotePlayHeadListener::get() const
{
    // The step is looked up at each call, so a moved step is followed, and an index past the end
    // gives a default range instead of a read outside the vector.
    if (index < 0 || index >= (int) pulse.steps.size())
        return {};

    return pulse.steps[(size_t) index].time;
}

//==============================================================================
BeatSlice::BeatSlice (Circular::Pizza& ownerPizza,
                      Kelvra::Sequencer::Modifiers::StepPulseSequencer& pulseToEdit,
                      int stepIndex,
                      Kelvra::Sequencer::UIState::State& uiStateToUse)
    : Circular::Slice (ownerPizza),
      pulse (pulseToEdit),
      index (stepIndex),
      playHeadListener (pulseToEdit, stepIndex, ownerPizza),
      uiState (uiStateToUse)
{
    // Counts as at least 1 so that an empty pulse does not divide by zero.
    const auto count = juce::jmax (1, (int) pulse.steps.size());
    start = (float) stepIndex / (float) count;
    length = 1.0f / (float) count;

    if (auto* step = getStep())
        lastEnabled = step->enabled;
}

BeatSlice::~BeatSlice() = default;

// The pointer leads into the steps vector, so it is good only until the vector is resized: fetch
// it again in each call and do not keep it. Null means that the index has no step.
Kelvra::Sequencer::TimedEvent<Kelvra::Sequencer::NoteEvent>* BeatSlice::getStep() const
{
    if (index < 0 || index >= (int) pulse.steps.size())
        return nullptr;

    return &pulse.steps[(size_t) index];
}

bool BeatSlice::anyStepOn() const
{
    for (const auto& step : pulse.steps)
        if (step.enabled)
            return true;

    return false;
}

void BeatSlice::poll()
{
    playHeadListener.poll();

    const auto* step = getStep();
    // A step that no longer exists counts as switched off.
    const bool enabled = step != nullptr && step->enabled;

    if (enabled == lastEnabled)
        return;

    lastEnabled = enabled;

    // The other slices' outlines depend on whether any step is on: the whole pizza is repainted.
    repaint();
}

juce::Colour BeatSlice::getFillColour (juce::Colour base, float velocity)
{
    if (velocity >= 1.0f)
        return base;

    const auto v = juce::jmax (0.0f, velocity);
    // Fades only the opacity: for an opaque base, velocity 0 gives alpha 76 of 255 and 0.5 gives
    // about 165.
    return base.interpolatedWith (base.withAlpha ((juce::uint8) 0x4C), 1.0f - v);
}

void BeatSlice::rebuildPaths()
{
    // The base class has to go first, because the outline is a stroke around the path it builds.
    Circular::Slice::rebuildPaths();
    createOutline();
    createShadow();
}

// Strokes the slice's path into a shape that paint can fill. The width factors multiply, so a
// hovered slice in a pulse with every step off gets 2.6 times the scheme's width. The path must be
// up to date before the call; the value of anyStepOn is kept so that paint can tell when the
// outline is stale.
void BeatSlice::createOutline()
{
    auto width = (float) scheme.get().getConstant ("BeatSlice_Stroke");
    outlineBuiltForAnyOn = anyStepOn();

    if (! outlineBuiltForAnyOn)
        width *= 1.3f;

    if (hovered)
        width *= 2.0f;

    outline.clear();
    juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (outline, path, {}, 1.0f);
}

void BeatSlice::createShadow()
{
    shadow.clear();
    const auto bounds = getLocalBounds();
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto c = radii.inner;
    const auto d = radii.outer;
    const auto s = start;
    const auto L = length;

    // These stay at (0, 0) when the area is under a pixel in width or height, which leaves the
    // shadow without any surface.
    juce::Point<float> centre, p1, p2, p3, p4;
    float rIn = 0.0f;

    if (w >= 1.0f && h >= 1.0f)
    {
        const auto r = juce::jmin (w, h) / 2.0f;
        rIn = r - r * c;
        // Radii are measured inwards from the rim. With radii 0 and 1 on a disc 100 pixels wide,
        // rIn is 50 and rMid is 50 + 50 * (0.09 - 1) = 4.5, close to the centre.
        const auto rMid = r + r * (0.09f * (d - c) - d);
        centre = { w / 2.0f, h / 2.0f };
        const auto at = [centre] (float turns, float radius) {
            const auto angle = juce::MathConstants<float>::twoPi * turns;
            // Angles run clockwise from the top, as in addCentredArc. The half turn added by the
            // callers puts a start of 0 at the bottom.
            return juce::Point<float> (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
        };
        p1 = at (s + 0.5f, rIn);
        p2 = at (s + 0.5f + L / 2.0f, rMid);
        p3 = at (s + L + 0.49f, rIn);
        p4 = at (s + L + 0.5f, rIn);
    }

    constexpr auto turn = juce::MathConstants<float>::twoPi;
    shadow.startNewSubPath (centre);
    shadow.lineTo (p1);
    shadow.addCentredArc (centre.x, centre.y, rIn, rIn, 0.0f, (s + 0.5f) * turn, (s + 0.51f) * turn, false);
    shadow.lineTo (p2);
    shadow.lineTo (p3);
    shadow.lineTo (p4);
    shadow.closeSubPath();
}

void BeatSlice::paint (juce::Graphics& g)
{
    ensurePaths();

    // Switching another step can change whether any step is on without invalidating this slice's
    // paths, so the outline is checked on every paint.
    if (anyStepOn() != outlineBuiltForAnyOn)
        createOutline();

    auto& colours = scheme.get();

    if (const auto* step = getStep())
    {
        const auto* record = pulse.playHead.get();
        const auto active = record != nullptr
                            && NotePlayHeadListenerBase::isInside (record->state.load (std::memory_order_relaxed),
                                                                   record->position.load (std::memory_order_relaxed),
                                                                   step->time);

        if (active)
        {
            // The play head lights steps that are off as well, only more faintly, and its white
            // replaces the note's colour while it is inside.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (step->enabled ? 0xCC : 0x66)));
            g.fillPath (path);
        }
        else if (step->enabled)
        {
            const auto velocity = juce::jlimit (0.0f, 1.0f, step->event.velocity);
            // Notes are held to 36 to 51 and become pad numbers 0 to 15: note 38 uses pad 2, and
            // note 60 uses pad 15.
            g.setColour (getFillColour (colours.getColour (Plugins::Taktiva::getPadColourName (juce::jlimit (36, 51, step->event.noteNum) - 36)), velocity));
            g.fillPath (path);

            // Needs at least two equal slices. The softer the step, the stronger the shadow:
            // velocity 0.5 gives an alpha of 0.15, and full velocity gives none.
            if (length <= 0.5f)
                juce::DropShadow (juce::Colours::black.withAlpha ((1.0f - velocity) * 0.3f), 1, {}).drawForPath (g, shadow);
        }
    }

    g.setColour (colours.getColour (outlineBuiltForAnyOn ? "BeatSlice_Outline" : "BeatSlice_Outline_Off"));
    g.fillPath (outline);
}

void BeatSlice::mouseEnter (const juce::MouseEvent&)
{
    if (hovered)
        return;

    hovered = true;
    // The outline is stroked from the path, so the path has to be current before the hover width
    // is applied.
    ensurePaths();
    createOutline();
    repaint();
}

void BeatSlice::mouseExit (const juce::MouseEvent&)
{
    if (! hovered)
        return;

    hovered = false;
    ensurePaths();
    createOutline();
    repaint();
}

void BeatSlice::mouseUp (const juce::MouseEvent& event)
{
    // Releasing also drops the hover outline, which comes back with the next mouseEnter.
    mouseExit (event);
}

void BeatSlice::changed()
{
    Undo::findInterface (&pizza).markChanged();

    Helpers::announce (&pizza);

    repaint();
}

void BeatSlice::mouseDown (const juce::MouseEvent&)
{
    auto* step = getStep();

    if (step == nullptr)
        return;

    const auto brush = (Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState);

    if (brush == Brush::note)
    {
        const auto note = uiState.getNoteNum() + 36;

        // An off step, or one already holding the brush's note, is toggled; an on step with
        // another note stays on and takes the new note. With brush note 38, a step on at 36 first
        // becomes 38, and a second press turns it off. The comparison has to precede the write of
        // noteNum below.
        if (! step->enabled || step->event.noteNum == note)
        {
            step->enabled = ! step->enabled;
            // Kept in the shared UI state so that the drag gives the steps it crosses the same
            // state as the pressed one.
            uiState.fill = step->enabled;
        }
        else
        {
            uiState.fill = true;
        }

        step->event.noteNum = note;
        step->event.velocity = Helpers::getBrushVelocity (uiState);
        changed();
    }
    else if (brush == Brush::velocity)
    {
        // The drag sets the velocity: a press alone changes nothing.
        dragStartVelocity = step->event.velocity;
    }
    else if (brush == Brush::fillAndClear)
    {
        // The pressed step decides for the whole pulse: pressing an off step asks for a fill,
        // pressing an on step for a clear.
        uiState.fill = ! step->enabled;

        if (Helpers::clearOrFillSteps (pulse, &pizza, uiState))
            repaint();
    }
}

void BeatSlice::mouseDrag (const juce::MouseEvent& event)
{
    auto* step = getStep();

    if (step == nullptr)
        return;

    const auto brush = (Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState);

    if (brush == Brush::note)
    {
        const auto note = uiState.getNoteNum() + 36;

        // A step already in the wanted state is left alone, so lingering on it does not mark a
        // change again. A different velocity alone does not count as a difference.
        if (step->enabled == uiState.fill && step->event.noteNum == note)
            return;

        step->event.noteNum = note;
        step->enabled = uiState.fill;
        step->event.velocity = Helpers::getBrushVelocity (uiState);
        changed();
    }
    else if (brush == Brush::velocity)
    {
        const auto dy = (float) juce::roundToInt (event.getDistanceFromDragStartY());
        const auto height = juce::jmax (1.0f, (float) getHeight());
        // The slice's full height is worth 1.0: from 0.8, dragging 60 pixels down on a height of
        // 200 gives 0.5. The lower limit of 0.1 below keeps a drag from making a step silent.
        auto v = dragStartVelocity - dy / height;
        v = v < 0.0f ? 0.0f : juce::jmin (v, 1.0f);

        if (v < 0.1f)
            v = 0.1f;

        if (step->event.velocity == v)
            return;

        step->event.velocity = v;
        changed();
    }
}
} // namespace Kelvra::GUI::Sequencer
