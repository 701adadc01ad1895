#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Placement relative to the whole editor rather than to the parent: a component sized as a
// fraction of the nearest reference ancestor (the product editor), centred in its parent and then
// moved by a fraction of the same reference; and text whose height is such a fraction.
// Message thread only.

namespace Kelvra::GUI::Utils
{
/** Implemented by the component whose size the reference placement follows. */
class BoundsReference
{
public:
    virtual ~BoundsReference() = default;

    /** The reference rectangle; only its width and height are used. */
    virtual juce::Rectangle<int> getReferenceBounds() const = 0;
};

/** A component that is its own reference: its size at (0, 0). The product editor is one. */
class BoundsReferenceComp : public juce::Component,
                            public BoundsReference
{
public:
    juce::Rectangle<int> getReferenceBounds() const override { return getLocalBounds(); }
};

/** The reference size of `component`: the reference bounds of the nearest BoundsReference among
    its parents (the component itself is not looked at), else the size of its top-level
    component (itself when it has no parent). */
juce::Point<float> getReferenceSize (const juce::Component& component);

/** Places `component` with the size r.width × reference width by r.height × reference height,
    centred in its parent and then moved by r.x × reference width and r.y × reference height, on
    exact float bounds (setBounds). Does nothing when the component has no parent, the parent is
    narrower or lower than 1 pixel, or the size is not above 0. */
void setBoundsFromReference (juce::Component& component, juce::Rectangle<float> r);

/** Draws `text` on one line, vertically centred in `component`, with the graphics context's font
    at a height of `heightFraction` × the reference height, justified across the component's
    width, without an ellipsis. */
void drawTextFromReference (juce::Graphics& g,
                            const juce::String& text,
                            const juce::Component& component,
                            juce::Justification justification,
                            float heightFraction);
} // namespace Kelvra::GUI::Utils
