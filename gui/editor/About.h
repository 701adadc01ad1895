#pragma once

#include "gui/editor/HeaderLabel.h"
#include "gui/editor/RectangleButton.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// The About panel: the product and maker logos, the about text, the program's version, the maker's
// home page and contact mail, and a row of social-network icons. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The row of social-network icons; each icon's invisible button opens its page. A click between
    the icons goes through the row. */
class Socials : public Widget
{
public:
    Socials();
    ~Socials() override;

    /** Each icon and its button on the network's rectangle within "AboutSocials". */
    void resized() override;

    Buttons::TransparentToggle facebookButton;
    SVGImage facebookIcon { "Facebook.svg", "BinaryData" };
    Buttons::TransparentToggle instagramButton;
    SVGImage instagramIcon { "Instagram.svg", "BinaryData" };
    Buttons::TransparentToggle linkedInButton;
    SVGImage linkedInIcon { "LinkedIn.svg", "BinaryData" };
    Buttons::TransparentToggle youtubeButton;
    SVGImage youtubeIcon { "Youtube.svg", "BinaryData" };
    Buttons::TransparentToggle discordButton;
    SVGImage discordIcon { "discord.svg", "BinaryData" };

private:
    JUCE_DECLARE_NON_COPYABLE (Socials)
};

/** The panel. A click anywhere on it but its two buttons and its icons turns `showAbout` off (the
    images and texts let clicks through to a close area under them). The main view builds a new
    panel each time `showAbout` turns on. */
class About : public Widget
{
public:
    /** The text of the version line. */
    static juce::String getVersionText();

    explicit About (const Parameters::Connector& showAbout);
    ~About() override;

    /** The close area and the background fill the panel; the rest sit on their rectangles within
        "AboutWindow". */
    void resized() override;

    Buttons::ParamTransparentToggle closeArea;
    SVGImage background { "DialogBack.svg", "BinaryData" };
    ImageComponent makerLogo { "QuenloftLogo.png" };
    SVGImage productLogo { "TaktivaLogo.svg", "BinaryData" };
    SVGImage aboutText { "AboutText.svg", "BinaryData" };
    Socials socials;
    HeaderLabel version { getVersionText() };
    RectangleButton visitWebsite;
    RectangleButton contactUs;

private:
    JUCE_DECLARE_NON_COPYABLE (About)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
