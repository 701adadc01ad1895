/*
 * Decides whether a newer version is offered to the user. The server loads the saved settings
 * first because they decide whether a request is sent at all. A reply passes through
 * readVersionReply into latestVersion, and then the broadcast tells listeners to ask
 * shouldOfferUpdate again.
 */
#include "foundation/UpdateCheck.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"

#include <algorithm>

namespace Kelvra::Versions
{
namespace
{
    // Returns a reference so that setServiceAddress changes the very string later requests are
    // built from.
    juce::String& serviceAddress()
    {
        static juce::String address { TAKTIVA_UPDATE_BASE_URL };
        return address;
    }

    // Null, {} and [] count as empty, in which case the settings keep their defaults and updates
    // stay enabled.
    bool isEmptyDocument (const nlohmann::json& document)
    {
        return document.is_null() || ((document.is_object() || document.is_array()) && document.empty());
    }
} // namespace

// Loading and saving share this method, so renaming a key loses the value in existing settings
// files.
void Settings::reflect (Reflector& r)
{
    r.value ("dismissed", dismissed);
    r.value ("enable", enable);
}

Server::Server()
{
    const auto document = Json::loadFromFile (getSettingsFile());

    if (! isEmptyDocument (document))
    {
        Json::Loader loader ({}, document);
        settings.reflect (loader);
    }

    if (settings.enable)
        setLatestVersion (latestVersion, [this] { broadcaster.broadcast(); }, client);
}

bool Server::shouldOfferUpdate() const
{
    // With 1.2.0 running and 1.3.0 both reported and dismissed this is false; a later report of
    // 1.4.0 makes it true again.
    return settings.enable && getRunningVersion() < latestVersion && settings.dismissed < latestVersion;
}

bool Server::dismiss()
{
    settings.dismissed = latestVersion;

    Json::Saver saver ({}, "");
    // Writes both settings, so the loaded enable flag survives a dismissal.
    settings.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    const auto saved = Json::saveToFile (document, getSettingsFile());

    broadcaster.broadcast();
    return saved;
}

juce::Result readVersionReply (const HTTP::URLResponse& response, Version& version)
{
    if (! response.isOK())
        return juce::Result::fail ("the service gave no answer (" + response.error + ")");

    // The body is raw bytes with a length; the copy supplies the terminator that c_str() needs.
    const std::string text (static_cast<const char*> (response.body.getData()), response.body.getSize());
    const auto reply = Json::parse (text.c_str());

    if (! reply.is_object())
        return juce::Result::fail ("the answer is not a JSON object");

    const auto found = reply.find ("version");

    if (found == reply.end() || ! found->is_string())
        return juce::Result::fail ("the answer has no \"version\" text");

    const auto versionText = juce::String::fromUTF8 (found->get<std::string>().c_str());
    const auto parts = juce::StringArray::fromTokens (versionText, ".", {});
    const auto isNumber = [] (const juce::String& part) {
        // Nine digits reach at most 999999999, which fits an int32_t. Empty parts fail here, so
        // "1..3" is refused although Version::fromString would read it.
        return part.isNotEmpty() && part.length() <= 9 && part.containsOnly ("0123456789");
    };

    if (parts.isEmpty() || parts.size() > 3 || ! std::all_of (parts.begin(), parts.end(), isNumber))
        return juce::Result::fail ("\"" + versionText.substring (0, 40) + "\" is not a version");

    version = Version::fromString (versionText);
    return juce::Result::ok();
}

void setLatestVersion (Version& version, const CallbackFunc& callback, HTTP::Client& client)
{
    HTTP::RequestURL request (getServiceAddress() + "/getVersion");
    request.url = request.url.withParameter ("product", JucePlugin_Name);
    request.maxBodySize = maxReplySize;

    // The version is captured by reference and must outlive the pending request, while the
    // callback is copied.
    client.send (request, HTTP::ResponseCallback { [&version, callback] (const HTTP::URLResponse& response) {
        Version reported;

        if (const auto read = readVersionReply (response, reported); read.failed())
        {
            juce::Logger::writeToLog ("Update check: no update offered: " + read.getErrorMessage());
            return;
        }

        // Stored before the callback, so listeners already see the new version.
        version = reported;
        callback();
    } });
}

juce::File getSettingsFile()
{
    return Files::getDataFolder().getChildFile ("VersionSettings.json");
}

Version getRunningVersion()
{
    return Version::fromString (TAKTIVA_VERSION_STRING);
}

juce::String getServiceAddress()
{
    return serviceAddress();
}

void setServiceAddress (const juce::String& address)
{
    serviceAddress() = address;
}
} // namespace Kelvra::Versions
