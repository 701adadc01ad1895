/*
 * Turns slices into outlines and shares one component's painting and mouse input among them.
 * Outlines are built lazily: a new area or an invalidation only sets a flag, and the next
 * ensurePaths call, for example from a hit test, does the geometry. The forwarder holds one slice
 * pointer for both hovering and pressing, so a press keeps its slice for the whole drag. Since a
 * slice's handler may cause the slice list to be rebuilt, the pointer is set and dropped in a
 * deliberate order, and a generation count tells whether a slice may still be touched.
 */
#include "gui/pattern/Circular.h"

#include "plugin/Undo.h"

namespace Kelvra::GUI::Circular
{
juce::Path makeSlicePath (juce::Rectangle<float> area, float start, float length, Radii radii)
{
    juce::Path path;

    if (length <= 0.0f || radii.outer <= radii.inner)
        return path;

    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto centre = area.getCentre();
    constexpr auto turn = juce::MathConstants<float>::twoPi;
    // Half a turn on: a slice starting at 0 begins at six o'clock.
    const auto from = (start + 0.5f) * turn;
    const auto to = (start + 0.5f + length) * turn;
    const auto outer = radii.outer * r;

    path.addCentredArc (centre.x, centre.y, outer, outer, 0.0f, from, to, true);

    if (radii.inner > 0.0f)
    {
        const auto inner = radii.inner * r;
        path.lineTo (centre.getPointOnCircumference (inner, to));
        // The inner arc runs backwards and continues the same sub-path, so the band is one closed
        // contour with its hole left out.
        path.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, to, from, false);
    }
    else if (length < 1.0f)
    {
        // A whole disc skips this line, as going to the centre would add a visible radius when the
        // outline is stroked.
        path.lineTo (centre);
    }

    path.closeSubPath();
    return path;
}

//==============================================================================
Slice::Slice (Pizza& ownerPizza) : pizza (ownerPizza), radii (ownerPizza.radii)
{
}

Slice::~Slice() = default;

void Slice::setArea (juce::Rectangle<int> newArea)
{
    if (newArea == area)
        return;

    area = newArea;
    localBounds = area.toFloat();
    pathsDirty = true;
}

void Slice::ensurePaths()
{
    if (! pathsDirty)
        return;

    // Cleared before the build, so an invalidation made during rebuildPaths is kept for the next
    // call.
    pathsDirty = false;
    rebuildPaths();
}

void Slice::rebuildPaths()
{
    path = makeSlicePath (localBounds, start, length, radii);
}

bool Slice::acceptsPoint (juce::Point<int> point)
{
    ensurePaths();
    return path.contains (point.toFloat());
}

void Slice::repaint()
{
    pizza.repaint();
}

//==============================================================================
Pizza::Pizza() = default;

Pizza::~Pizza()
{
    clearSlices();
}

void Pizza::clearSlices()
{
    // The pointer is dropped before the slices die, and the new generation tells a setHovered call
    // further up the stack that its slice is gone.
    forwarder.forget();
    ++generation;
    slices.clear();
}

Slice* Pizza::getSliceAt (juce::Point<int> point) const
{
    for (auto& slice : slices)
        if (slice->acceptsPoint (point))
            return slice.get();

    return nullptr;
}

void Pizza::paint (juce::Graphics& g)
{
    for (auto& slice : slices)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        slice->paint (g);
    }
}

void Pizza::resized()
{
    // Also on a change of the scheme (its stroke width) at the same size: the paths are built
    // again when next used.
    for (auto& slice : slices)
    {
        slice->setArea (getLocalBounds());
        slice->invalidatePaths();
    }
}

bool Pizza::acceptsPoint (juce::Point<int> point)
{
    return getSliceAt (point) != nullptr;
}

void Pizza::mouseDown (const juce::MouseEvent& event)
{
    Undo::findInterface (this).beginTransaction();

    if (auto* slice = getSliceAt (event.getPosition()))
    {
        // Set before the call: if the handler clears the slices, clearSlices resets this pointer
        // and nothing stale is written back.
        forwarder.current = slice;
        slice->mouseDown (event);
    }
}

void Pizza::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* target = forwarder.getCurrent())
        target->mouseDrag (event);
}

void Pizza::mouseUp (const juce::MouseEvent& event)
{
    if (auto* target = forwarder.getCurrent())
    {
        // Forgotten first because the handler may delete the slice. The next move then counts as a
        // fresh hover and sends mouseEnter again.
        forwarder.forget();
        target->mouseUp (event);
    }

    // Runs even when no slice was hit, to match the begin in mouseDown.
    Undo::findInterface (this).endTransaction (actionName);
}

void Pizza::setHovered (Slice* slice, const juce::MouseEvent& event)
{
    const auto seen = generation;
    const bool isNew = slice != forwarder.current;

    if (isNew && forwarder.current != nullptr)
    {
        auto* leaving = forwarder.current;
        forwarder.forget();
        leaving->mouseExit (event);

        // The exit handler rebuilt the list, so the slice passed in may be deleted.
        if (generation != seen)
            return;
    }

    if (slice == nullptr)
        return;

    if (isNew)
        slice->mouseEnter (event);

    if (generation == seen)
        slice->mouseMove (event);

    if (generation == seen)
        forwarder.current = slice;
}

void Pizza::mouseMove (const juce::MouseEvent& event)
{
    setHovered (getSliceAt (event.getPosition()), event);
}

void Pizza::mouseExit (const juce::MouseEvent& event)
{
    setHovered (nullptr, event);
}

void Pizza::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel scrolls the view the pizza sits in.
    juce::Component::mouseWheelMove (event, wheel);
}
} // namespace Kelvra::GUI::Circular
