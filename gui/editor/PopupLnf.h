#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The look of every pop-up menu inside the product editor: the menu on 0xff282858, the item
    under the mouse marked by a 0xff141428 fill (its text keeps the normal menu colour), text in
    Montserrat SemiBold 18. One per process: Kelvra::Singleton::get<PopupLnf>(). Message thread. */
class PopupLnf : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff282858;
    static constexpr juce::uint32 highlightColour = 0xff141428;
    static constexpr float fontHeight = 18.0f;

    PopupLnf();

    void drawPopupMenuItem (juce::Graphics& g,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
