#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "foundation/HTTP.h"
#include "foundation/Reflector.h"
#include "foundation/Singleton.h"
#include "foundation/Version.h"

namespace Kelvra::Versions
{
/** What the user chose about updates, kept in "VersionSettings.json" in the data folder. */
struct Settings
{
    /** The newest version whose prompt the user dismissed. */
    Version dismissed;
    /** Whether the update prompt may be shown (and the service asked) at all. Only ever read from
        the file. */
    bool enable = true;

    void reflect (Reflector& r);
};

/** Asks the maker's update service once per process for the newest version and keeps the answer
    with the user's settings for the editor's update prompt. Get it with
    Kelvra::Singleton::get<Kelvra::Versions::Server>() on the message thread; its broadcaster
    tells listeners (on the message thread) when the answer has arrived and after a dismissal. */
class Server
{
public:
    /** Message thread: reads the settings file and, when updates are enabled, sends the request. */
    Server();

    Events::Broadcaster broadcaster;
    /** The newest version the service reported; 0.0.0 until a reply has arrived. */
    Version latestVersion;
    Settings settings;

    /** Message thread: true when the prompt should be offered: updates are enabled and the
        reported version is newer than both the running and the dismissed version. */
    bool shouldOfferUpdate() const;

    /** Message thread: the prompt's close action: remembers the reported version as dismissed,
        writes the settings file and broadcasts. False when the file could not be written (the
        dismissal still holds for this process). */
    bool dismiss();

private:
    // Last, so that it goes first: a reply arriving after the server is gone does nothing.
    HTTP::Client client;

    JUCE_DECLARE_NON_COPYABLE (Server)
};

/** The longest answer of the update service that is read (a version reply is a few bytes). */
inline constexpr juce::int64 maxReplySize = 4096;

/** Reads the update service's answer: a JSON object whose "version" is a text of one to three
    numbers joined by "." ("1.3" reads 1.3.0). Fails, saying why, for a failed request (no
    connection, an HTTP error, an answer longer than maxReplySize) and for any other answer; then
    `version` is left alone. */
juce::Result readVersionReply (const HTTP::URLResponse& response, Version& version);

/** Message thread: sends the version request through `client` and, when the answer is a version
    (readVersionReply), stores it into `version` and then calls `callback`. Any other outcome
    changes nothing and is written to the log with its reason. */
void setLatestVersion (Version& version, const CallbackFunc& callback,
                       HTTP::Client& client = Singleton::get<HTTP::Client>());

/** Any thread: "VersionSettings.json" in the data folder. */
juce::File getSettingsFile();

/** The version of the running program. */
Version getRunningVersion();

/** Message thread: the update service's base address (set in the build configuration); the
    request goes to this address followed by "/getVersion". */
juce::String getServiceAddress();

/** Message thread: points the update check at another service (tests use a local one). */
void setServiceAddress (const juce::String& address);
} // namespace Kelvra::Versions
