#include "foundation/Links.h"

namespace Kelvra::Links
{
namespace
{
    Launcher& currentLauncher()
    {
        static Launcher launcher = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
        return launcher;
    }
} // namespace

void Manager::openManual()
{
    open (getManualLink());
}

juce::String getAddress (Place place)
{
    switch (place)
    {
        case Place::website: return TAKTIVA_WEBSITE_URL;
        case Place::facebook: return TAKTIVA_FACEBOOK_URL;
        case Place::instagram: return TAKTIVA_INSTAGRAM_URL;
        case Place::linkedIn: return TAKTIVA_LINKEDIN_URL;
        case Place::youTube: return TAKTIVA_YOUTUBE_URL;
        case Place::discord: return TAKTIVA_DISCORD_URL;
        case Place::contactMail:
            return juce::String ("mailto:") + TAKTIVA_CONTACT_MAIL + "?subject="
                   + juce::URL::addEscapeChars ("I'm using Taktiva", true);
        case Place::downloadServer: return TAKTIVA_DOWNLOAD_BASE_URL;
    }

    return {};
}

void open (const juce::String& address)
{
    if (const auto& launcher = currentLauncher())
        launcher (juce::URL (address));
}

void openWebsite()
{
    open (getAddress (Place::website));
}

void openFacebookPage()
{
    open (getAddress (Place::facebook));
}

Launcher setLauncher (Launcher launcher)
{
    return std::exchange (currentLauncher(), std::move (launcher));
}
} // namespace Kelvra::Links
