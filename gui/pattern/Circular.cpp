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
        path.addCentredArc (centre.x, centre.y, inner, inner, 0.0f, to, from, false);
    }
    else if (length < 1.0f)
    {
        path.lineTo (centre);
    }

    path.closeSubPath();
    return path;
}

//==============================================================================
Slice::Slice (const Radii& radiiToUse) : radii (radiiToUse)
{
    // The pizza takes the mouse and forwards it to the slice under the pointer.
    setInterceptsMouseClicks (false, false);
}

Slice::~Slice() = default;

void Slice::resized()
{
    localBounds = getLocalBounds().toFloat();
    pathsDirty = true;
}

void Slice::ensurePaths()
{
    if (! pathsDirty)
        return;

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

//==============================================================================
Pizza::Pizza() = default;

Pizza::~Pizza()
{
    forwarder.forget();
    clearSlices();
}

void Pizza::clearSlices()
{
    if (auto* current = forwarder.getCurrent())
        for (auto& slice : slices)
            if (slice.get() == current)
                forwarder.forget();

    slices.clear();
}

void Pizza::resized()
{
    for (auto& slice : slices)
        slice->setBounds (0, 0, sliceParent.getWidth(), sliceParent.getHeight());
}

bool Pizza::acceptsPoint (juce::Point<int> point)
{
    for (auto& slice : slices)
        if (slice->acceptsPoint (point))
            return true;

    return false;
}

void Pizza::mouseDown (const juce::MouseEvent& event)
{
    Undo::findInterface (this).beginTransaction();

    for (auto& slice : slices)
        if (forwarder.tryMouseDown (slice.get(), event))
            break;
}

void Pizza::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* target = forwarder.getCurrent())
        target->mouseDrag (event.getEventRelativeTo (target));
}

void Pizza::mouseUp (const juce::MouseEvent& event)
{
    if (auto* target = forwarder.getCurrent())
    {
        forwarder.forget();
        target->mouseUp (event.getEventRelativeTo (target));
    }

    Undo::findInterface (this).endTransaction (actionName);
}

void Pizza::mouseMove (const juce::MouseEvent& event)
{
    for (auto& slice : slices)
        if (forwarder.tryMove (slice.get(), event))
            return;

    forwarder.setHovered (nullptr, event);
}

void Pizza::mouseExit (const juce::MouseEvent& event)
{
    forwarder.setHovered (nullptr, event);
}

void Pizza::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The wheel scrolls the view the pizza sits in. A slice would hand it back up to its pizza,
    // so it is never sent down to one.
    juce::Component::mouseWheelMove (event, wheel);
}
} // namespace Kelvra::GUI::Circular
