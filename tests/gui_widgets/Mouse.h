#pragma once

#include "gui_kit/KitMouse.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Pointer gestures and pixel probes on a component, sent straight to it.

namespace Kelvra::Testing
{
/** The ARGB colour of the snapshot pixel at (x, y) of `component`. */
inline juce::Colour pixelOf (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
}

/** A press at `from` and a release at `to` (own coordinates), with a drag between. */
inline void dragOn (juce::Component& c, juce::Point<float> from, juce::Point<float> to,
                    juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    c.mouseDown (mouseEventAt (c, from, mods));
    c.mouseDrag (mouseEventAt (c, to, mods));
    c.mouseUp (mouseEventAt (c, to, mods));
}

/** A click (press and release) at `at`; the click's action is posted, so pump afterwards. */
inline void clickOn (juce::Component& c, juce::Point<float> at,
                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    c.mouseDown (mouseEventAt (c, at, mods));
    c.mouseUp (mouseEventAt (c, at, mods));
}
} // namespace Kelvra::Testing
