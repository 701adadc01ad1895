#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI::Utils
{
/** Message thread: places a component on a float rectangle of its parent exactly. The component
    gets the rounded integer bounds and a transform that stretches them onto `r`, so fractional
    positions survive and rounding errors never add up across nested views. With a rounded width
    or height of 0 or less only the integer bounds are set (the component's transform stays). */
void setBounds (juce::Component& component, juce::Rectangle<float> r);

/** Message thread: places every component of an already laid-out flex box (performLayout) on its
    item's float bounds with setBounds; nested boxes are applied the same way. */
void applyFlexBox (juce::FlexBox& box);
} // namespace Kelvra::GUI::Utils
