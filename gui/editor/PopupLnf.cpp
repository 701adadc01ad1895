/*
 * Recolours JUCE's standard pop-up menu and swaps its font. Items are still drawn by the base
 * class; only the fill behind the highlighted one is painted here.
 */
#include "gui/editor/PopupLnf.h"

#include "gui/kit/Fonts.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
PopupLnf::PopupLnf()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (backgroundColour));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (highlightColour));
}

void PopupLnf::drawPopupMenuItem (juce::Graphics& g,
                                  const juce::Rectangle<int>& area,
                                  bool isSeparator,
                                  bool isActive,
                                  bool isHighlighted,
                                  bool isTicked,
                                  bool hasSubMenu,
                                  const juce::String& text,
                                  const juce::String& shortcutKeyText,
                                  const juce::Drawable* icon,
                                  const juce::Colour* textColour)
{
    // Separators and disabled items get no fill, so only entries that can be chosen react to the
    // mouse.
    if (isActive && isHighlighted && ! isSeparator)
    {
        g.setColour (juce::Colour (highlightColour));
        g.fillRect (area);
    }

    // Called after the fill so that the text lands on top. Highlighting is passed as false;
    // otherwise the base class would paint its own highlight over the fill and switch to the
    // highlighted text colour.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, false, isTicked, hasSubMenu, text,
                                             shortcutKeyText, icon, textColour);
}

juce::Font PopupLnf::getPopupMenuFont()
{
    auto font = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
    font.setHeight (fontHeight);
    return font;
}
} // namespace Kelvra::GUI::Plugins::Taktiva
