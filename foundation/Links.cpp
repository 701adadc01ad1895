#include "foundation/Links.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Kelvra::Links
{
namespace
{
    /** Hands the address to the desktop's opener as one argument of its own. JUCE's
        launchInDefaultBrowser builds a shell command line from the address, where quotes or
        `$(...)` inside it would run as commands. */
    void openWithDesktop (const juce::URL& url)
    {
        static std::vector<std::unique_ptr<juce::ChildProcess>> openers;

        // Finished openers are reaped here (isRunning waits for them without blocking).
        openers.erase (std::remove_if (openers.begin(), openers.end(), [] (auto& p) { return ! p->isRunning(); }),
                       openers.end());

        auto opener = std::make_unique<juce::ChildProcess>();

        if (opener->start (juce::StringArray { "xdg-open", url.toString (true) }, 0))
            openers.push_back (std::move (opener));
    }

    Launcher& currentLauncher()
    {
        static Launcher launcher = openWithDesktop;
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
