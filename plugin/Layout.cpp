/*
 * Places components on fractional rectangles by pairing whole-pixel bounds with a corrective
 * transform. applyFlexBox walks a laid-out box depth first and hands component items to setBounds.
 */
#include "plugin/Layout.h"

namespace Kelvra::GUI::Utils
{
void setBounds (juce::Component& component, juce::Rectangle<float> r)
{
    // roundToInt rounds halves to the even neighbour.
    const auto ix = juce::roundToInt (r.getX());
    const auto iy = juce::roundToInt (r.getY());
    const auto iw = juce::roundToInt (r.getWidth());
    const auto ih = juce::roundToInt (r.getHeight());

    // Dividing by a zero size below would give an infinite or NaN scale.
    if (iw <= 0 || ih <= 0)
    {
        component.setBounds (ix, iy, iw, ih);
        return;
    }

    const auto sx = r.getWidth() / (float) iw;
    const auto sy = r.getHeight() / (float) ih;

    component.setTransform ({});
    component.setBounds (ix, iy, iw, ih);
    // Scaling also moves the integer origin, so the translation takes ix * sx back out. With x
    // 10.25 and width 20.5, ix is 10, iw 20 and sx 1.025, which puts the edges at 10.25 and 30.75.
    component.setTransform (juce::AffineTransform (sx, 0.0f, r.getX() - (float) ix * sx,
                                                   0.0f, sy, r.getY() - (float) iy * sy));
}

void applyFlexBox (juce::FlexBox& box)
{
    for (auto& item : box.items)
    {
        if (item.associatedComponent != nullptr)
            setBounds (*item.associatedComponent, item.currentBounds);
        else if (item.associatedFlexBox != nullptr)
            applyFlexBox (*item.associatedFlexBox);
    }
}
} // namespace Kelvra::GUI::Utils
