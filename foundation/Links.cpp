#include "foundation/Links.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Kelvra::Links
{
namespace
{
    /** Starts the desktop's opener with `argument` as one argument of its own; false when it
        could not be started. JUCE's launchInDefaultBrowser and File::startAsProcess build a
        shell command line, where quotes or `$(...)` inside an address or a path would run as
        commands. */
    bool startDesktopOpener (const juce::String& argument)
    {
        static std::vector<std::unique_ptr<juce::ChildProcess>> openers;

        // Finished openers are reaped here (isRunning waits for them without blocking).
        openers.erase (std::remove_if (openers.begin(), openers.end(), [] (auto& p) { return ! p->isRunning(); }),
                       openers.end());

        auto opener = std::make_unique<juce::ChildProcess>();

        if (! opener->start (juce::StringArray { "xdg-open", argument }, 0))
            return false;

        openers.push_back (std::move (opener));
        return true;
    }

    void openWithDesktop (const juce::URL& url)
    {
        startDesktopOpener (url.toString (true));
    }

    juce::Result showFolderWithDesktop (const juce::File& folder)
    {
        if (startDesktopOpener (folder.getFullPathName()))
            return juce::Result::ok();

        return juce::Result::fail ("The file browser (xdg-open) could not be started.");
    }

    FolderOpener& currentFolderOpener()
    {
        static FolderOpener opener = showFolderWithDesktop;
        return opener;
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

juce::Result openFolder (const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return juce::Result::fail ("The folder \"" + folder.getFullPathName() + "\" does not exist.");

    if (const auto& opener = currentFolderOpener())
        return opener (folder);

    return juce::Result::fail ("There is no file browser to show the folder.");
}

FolderOpener setFolderOpener (FolderOpener opener)
{
    return std::exchange (currentFolderOpener(), std::move (opener));
}
} // namespace Kelvra::Links
