/*
 * Fills the About panel, lays it out and ties its clicks to web pages and mail. Link clicks are
 * callbacks made by opener, handed to the social buttons in the Socials constructor and to the two
 * text buttons in About's initialiser list. Stacking does the rest: children added later lie in
 * front, so the close area, added first, gets the clicks that nothing above it takes. The two
 * resized methods place the children, mostly by layout name.
 */
#include "gui/editor/About.h"

#include "foundation/Links.h"
#include "foundation/UpdateCheck.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** A click that opens one of the maker's places (a link nothing takes is shown by the
        editor's link notices). */
    CallbackFunc opener (Links::Place place)
    {
        // Captures the place by value, so the callback outlives this call, and looks the address
        // up only at the click.
        return [place] { Links::open (Links::getAddress (place)); };
    }
} // namespace

Socials::Socials()
{
    facebookButton.onClick = opener (Links::Place::facebook);
    instagramButton.onClick = opener (Links::Place::instagram);
    linkedInButton.onClick = opener (Links::Place::linkedIn);
    youtubeButton.onClick = opener (Links::Place::youTube);
    discordButton.onClick = opener (Links::Place::discord);

    // The icons go in before the buttons, so each button lies in front of its picture and gets the
    // click.
    for (auto* icon : { &facebookIcon, &instagramIcon, &linkedInIcon, &youtubeIcon, &discordIcon })
        addAndMakeVisible (icon);

    for (auto* button : { &facebookButton, &instagramButton, &linkedInButton, &youtubeButton, &discordButton })
        addAndMakeVisible (button);
}

Socials::~Socials() = default;

void Socials::resized()
{
    const std::pair<juce::Component*, const char*> placed[] = {
        { &facebookIcon, "Facebook" }, { &instagramIcon, "Instagram" }, { &youtubeIcon, "Youtube" },
        { &linkedInIcon, "LinkedIn" }, { &discordIcon, "Discord" },
        { &facebookButton, "Facebook" }, { &instagramButton, "Instagram" }, { &youtubeButton, "Youtube" },
        { &linkedInButton, "LinkedIn" }, { &discordButton, "Discord" },
    };

    for (const auto& [child, key] : placed)
        placeChild (*child, key);
}

//==============================================================================
juce::String About::getVersionText() { return "Version: " + Versions::getRunningVersion().toString(); }

About::About (const Parameters::Connector& showAbout)
    : closeArea (showAbout),
      visitWebsite (opener (Links::Place::website), "Visit Website"),
      contactUs (opener (Links::Place::contactMail), "Contact Us")
{
    for (auto* image : std::initializer_list<juce::Component*> { &background, &makerLogo, &productLogo, &aboutText })
        image->setInterceptsMouseClicks (false, false);

    // The order is the stacking, back to front: closeArea must stay first, or it would cover the
    // buttons and icons and take their clicks.
    for (auto* child : std::initializer_list<juce::Component*> { &closeArea, &background, &makerLogo, &version, &aboutText,
                                                                 &productLogo, &visitWebsite, &socials, &contactUs })
        addAndMakeVisible (child);
}

About::~About() = default;

void About::resized()
{
    // While the panel is empty, these two children keep the bounds they had.
    if (getWidth() > 0 && getHeight() > 0)
    {
        Utils::setBounds (closeArea, getLocalBounds().toFloat());
        Utils::setBounds (background, getLocalBounds().toFloat());
    }

    // The keys are layout names and need not match the members: the version line, for one, sits at
    // "AlphaBuild".
    placeChild (makerLogo, "AboutQuenloftLogo");
    placeChild (productLogo, "AboutTaktivaLogo");
    placeChild (version, "AlphaBuild");
    placeChild (aboutText, "About");
    placeChild (visitWebsite, "AboutWebsiteButton");
    placeChild (socials, "AboutSocials");
    placeChild (contactUs, "ContactUs");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
