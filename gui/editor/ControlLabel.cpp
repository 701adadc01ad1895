/*
 * Sets a caption's fixed look once, in the constructor, and repaints after the fields have been
 * assigned directly.
 */
#include "gui/editor/ControlLabel.h"

#include "gui/editor/HeaderLabel.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
ControlLabel::ControlLabel (const juce::String& textToShow)
{
    setInterceptsMouseClicks (false, false);
    setText (textToShow);
    justification = juce::Justification::centred;
    font = getSemiBoldTypeface();
    colour = juce::Colour (textColour);
    heightFraction = textHeight;
    repaint();
}
} // namespace Kelvra::GUI::Plugins::Taktiva
