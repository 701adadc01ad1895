#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::Testing
{
/** A mouse event on `component` at `position` (its own coordinates), as JUCE would deliver it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component,
                                      juce::Point<float> position,
                                      juce::ModifierKeys modifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position,
                             modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             position,
                             now,
                             numberOfClicks,
                             false);
}

/** Where a component placed with fractional bounds really lies in its parent. */
inline juce::Rectangle<float> placedBounds (const juce::Component& component)
{
    return component.getBounds().toFloat().transformedBy (component.getTransform());
}
} // namespace Kelvra::Testing
