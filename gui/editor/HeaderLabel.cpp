/*
 * Gives captions one shared style: the constructor fills in the inherited text, font, colour and
 * height, then asks for a repaint once all are set.
 */
#include "gui/editor/HeaderLabel.h"

#include "gui/kit/Fonts.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
juce::Font getSemiBoldTypeface()
{
    return Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
}

HeaderLabel::HeaderLabel (const juce::String& textToShow)
{
    setInterceptsMouseClicks (false, false);
    setText (textToShow);
    font = getSemiBoldTypeface();
    colour = juce::Colour (textColour);
    heightFraction = textHeight;
    repaint();
}
} // namespace Kelvra::GUI::Plugins::Taktiva
