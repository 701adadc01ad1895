#include "foundation/UpdateCheck.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"

namespace Kelvra::Versions
{
namespace
{
    juce::String& serviceAddress()
    {
        static juce::String address { TAKTIVA_UPDATE_BASE_URL };
        return address;
    }

    bool isEmptyDocument (const nlohmann::json& document)
    {
        return document.is_null() || ((document.is_object() || document.is_array()) && document.empty());
    }
} // namespace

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
    return settings.enable && getRunningVersion() < latestVersion && settings.dismissed < latestVersion;
}

bool Server::dismiss()
{
    settings.dismissed = latestVersion;

    Json::Saver saver ({}, "");
    settings.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    const auto saved = Json::saveToFile (document, getSettingsFile());

    broadcaster.broadcast();
    return saved;
}

void setLatestVersion (Version& version, const CallbackFunc& callback, HTTP::Client& client)
{
    HTTP::RequestURL request (getServiceAddress() + "/getVersion");
    request.url = request.url.withParameter ("product", JucePlugin_Name);

    client.send (request, HTTP::JsonCallback { [&version, callback] (const nlohmann::json& reply) {
        if (! reply.is_object())
            return;

        const auto found = reply.find ("version");

        if (found == reply.end() || ! found->is_string())
            return;

        version = Version::fromString (juce::String::fromUTF8 (found->get<std::string>().c_str()));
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
