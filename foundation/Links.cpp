/*
 * Hands addresses and folders to the desktop's xdg-open through three exchangeable hooks: a
 * launcher, a folder opener and a failure handler. An address goes from open to the launcher,
 * which by default starts a child process and keeps watching it; if that process cannot start or
 * ends with an error, the address goes on to the failure handler. Folders take a shorter way,
 * where only the start is checked. The hooks and process lists have no lock, so they rely on being
 * used from the message thread alone.
 */
#include "foundation/Links.h"

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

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
        // Keeps each process object until its opener has ended. Since the clean-up happens only on
        // the next call, the last finished one stays here until then.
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

    /** The desktop openers started for addresses, watched until they end: one that ends with an
        error took nothing (xdg-open answers 3 or 4 when no program takes an address). */
    class AddressOpeners
    {
    public:
        void start (const juce::String& address)
        {
            auto opener = std::make_unique<juce::ChildProcess>();

            if (! opener->start (juce::StringArray { "xdg-open", address }, 0))
            {
                reportFailure (address);
                return;
            }

            running.push_back ({ std::move (opener), address });

            if (timer == nullptr)
                timer = std::make_unique<Events::Listener> (Singleton::get<Events::SharedTimer>(),
                                                            CallbackFunc { [this] { poll(); } },
                                                            false);
        }

    private:
        struct Running
        {
            std::unique_ptr<juce::ChildProcess> process;
            juce::String address;
        };

        void poll()
        {
            // Collected first and reported after the loop, because the handler may open another
            // address, which would add to `running` while it is being walked. An opener ending
            // with 3 lands here, one ending with 0 is just removed.
            std::vector<juce::String> failed;

            for (auto it = running.begin(); it != running.end();)
            {
                if (it->process->isRunning())
                {
                    ++it;
                    continue;
                }

                if (it->process->getExitCode() != 0)
                    failed.push_back (it->address);

                it = running.erase (it);
            }

            // poll runs inside the listener's own callback, so resetting the timer here would
            // destroy the function being executed; a message posted for later does it instead.
            if (running.empty())
                juce::MessageManager::callAsync ([] { Singleton::get<AddressOpeners>().stopPollingIfIdle(); });

            for (const auto& address : failed)
                reportFailure (address);
        }

        void stopPollingIfIdle()
        {
            // Looked at again, as another address may have been opened since the message was
            // posted, and its opener still needs the timer.
            if (running.empty())
                timer.reset();
        }

        std::vector<Running> running;
        std::unique_ptr<Events::Listener> timer;
    };

    void openWithDesktop (const juce::URL& url)
    {
        // juce::URL splits the query off the address, so it must be asked to put it back; without
        // `true` a mail address would lose its subject.
        Singleton::get<AddressOpeners>().start (url.toString (true));
    }

    FailureHandler& currentFailureHandler()
    {
        // Being static inside the function, the handler is set up on first use, whatever the order
        // in which other statics are built. Returning a reference lets setFailureHandler exchange
        // it in place.
        static FailureHandler handler = [] (const juce::String& address) {
            juce::Logger::writeToLog ("No program took the address " + address);
        };
        return handler;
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
    // With an empty launcher nothing is opened and no failure is reported.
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
    // The old launcher is moved out to the caller, who can put it back later.
    return std::exchange (currentLauncher(), std::move (launcher));
}

juce::Result openFolder (const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return juce::Result::fail ("The folder \"" + folder.getFullPathName() + "\" does not exist.");

    if (const auto& opener = currentFolderOpener())
        return opener (folder);

    // Reached when the folder opener has been set to an empty function.
    return juce::Result::fail ("There is no file browser to show the folder.");
}

void reportFailure (const juce::String& address)
{
    if (const auto& handler = currentFailureHandler())
        handler (address);
}

FailureHandler setFailureHandler (FailureHandler handler)
{
    return std::exchange (currentFailureHandler(), std::move (handler));
}

FolderOpener setFolderOpener (FolderOpener opener)
{
    return std::exchange (currentFolderOpener(), std::move (opener));
}
} // namespace Kelvra::Links
