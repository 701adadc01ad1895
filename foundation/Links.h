#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Kelvra::Links
{
/** Supplies the product's own addresses: its installer download and its manual. */
class Manager
{
public:
    virtual ~Manager() = default;

    virtual juce::String getDownloadLink() = 0;
    virtual juce::String getManualLink() = 0;

    /** Message thread: opens the manual in the default browser. */
    void openManual();
};

/** The maker's fixed places, whose addresses are set in the build configuration. */
enum class Place
{
    website,
    facebook,
    instagram,
    linkedIn,
    youTube,
    discord,
    contactMail,   // a "mailto:" address with the subject "I'm using Taktiva"
    downloadServer // the base address that installer and manual file names follow
};

/** Any thread: the address of `place`. */
juce::String getAddress (Place place);

/** Message thread: hands `address` to the operating system: a web address opens in the default
    browser, a "mailto:" address in the default mail program. When nothing takes it (the opener
    cannot be started, or gives up), the failure handler is told, at once or a little later. */
void open (const juce::String& address);

/** Message thread: opens the maker's home page. */
void openWebsite();

/** Message thread: opens the maker's Facebook page. */
void openFacebookPage();

/** What finally hands an address to the operating system. It calls reportFailure with the address
    when nothing took it. */
using Launcher = std::function<void (const juce::URL&)>;

/** Message thread: replaces the launcher (JUCE's launch in the default browser) and returns the
    one it replaced; tests put a recorder in its place. */
Launcher setLauncher (Launcher launcher);

/** Message thread: tells the failure handler that nothing took `address`. */
void reportFailure (const juce::String& address);

/** What tells the user about an address that could not be opened (by default: the log). */
using FailureHandler = std::function<void (const juce::String& address)>;

/** Message thread: replaces the failure handler and returns the one it replaced; the editor puts
    one in place that shows the address to copy. */
FailureHandler setFailureHandler (FailureHandler handler);

/** What finally shows a folder in the system's file browser: answers ok, or why it failed. */
using FolderOpener = std::function<juce::Result (const juce::File& folder)>;

/** Message thread: shows `folder` in the system's file browser (the desktop's opener gets the
    folder's path as one argument of its own, no shell). Fails, saying why, when the folder does
    not exist or the opener cannot be started. */
juce::Result openFolder (const juce::File& folder);

/** Message thread: replaces the folder opener and returns the one it replaced; tests put a
    recorder in its place. */
FolderOpener setFolderOpener (FolderOpener opener);
} // namespace Kelvra::Links
