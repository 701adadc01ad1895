/*
 * Turns fractions of a reference size into pixel bounds and font heights. Both the placement and
 * the text function first call getReferenceSize, so everything under one reference ancestor scales
 * together, however deeply it is nested. Position starts from the centre of the direct parent,
 * while size and shift follow the reference.
 */
#include "gui/kit/RelativeLayout.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI::Utils
{
juce::Point<float> getReferenceSize (const juce::Component& component)
{
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* reference = dynamic_cast<const BoundsReference*> (c))
        {
            const auto bounds = reference->getReferenceBounds();
            return { (float) bounds.getWidth(), (float) bounds.getHeight() };
        }

    const auto* top = component.getTopLevelComponent();
    return { (float) top->getWidth(), (float) top->getHeight() };
}

void setBoundsFromReference (juce::Component& component, juce::Rectangle<float> r)
{
    auto* parent = component.getParentComponent();

    if (parent == nullptr || parent->getWidth() < 1 || parent->getHeight() < 1)
        return;

    const auto reference = getReferenceSize (component);
    const auto width = r.getWidth() * reference.x;
    const auto height = r.getHeight() * reference.y;

    // The negated tests also turn away NaN, which a plain <= 0 would let through.
    if (! (width > 0.0f) || ! (height > 0.0f))
        return;

    const auto parentWidth = (float) parent->getWidth();
    const auto parentHeight = (float) parent->getHeight();

    // With a 1000 x 500 reference, a 400 x 200 parent and r = (0.1, 0, 0.2, 0.1), the size is 200
    // x 50 and the position (100 + 100, 75 + 0).
    setBounds (component,
               { (parentWidth - width) / 2.0f + r.getX() * reference.x,
                 (parentHeight - height) / 2.0f + r.getY() * reference.y,
                 width,
                 height });
}

void drawTextFromReference (juce::Graphics& g,
                            const juce::String& text,
                            const juce::Component& component,
                            juce::Justification justification,
                            float heightFraction)
{
    const auto fontHeight = getReferenceSize (component).y * heightFraction;
    // Changing a copy keeps the typeface and style already set on g; the new height stays set on g
    // afterwards.
    auto font = g.getCurrentFont();
    font.setHeight (fontHeight);
    g.setFont (font);
    g.drawText (text,
                juce::Rectangle<float> (0.0f, ((float) component.getHeight() - fontHeight) / 2.0f, (float) component.getWidth(), fontHeight),
                justification,
                false);
}
} // namespace Kelvra::GUI::Utils
