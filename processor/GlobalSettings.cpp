#include "processor/GlobalSettings.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace Trigger
{
    Types State::getMode() const noexcept
    {
        const auto value = type.get();
        return value == on || value == off ? (Types) value : stop;
    }

    void State::reflect (Reflector& r)
    {
        if (auto* child = r.getChild ("Trigger"))
        {
            child->value ("type", type);

            // A mode no button offers (a hand-edited file) is read as the default, so the
            // interface shows it and can change it again.
            if (r.isLoading() && getMode() != type.get())
                type.exchange (on);
        }
    }
} // namespace Trigger

namespace
{
    void reflectFolders (Reflector& r, juce::String& sampleFolder)
    {
        if (r.isLoading() || sampleFolder.isNotEmpty())
            r.value ("SampleFolder", sampleFolder);
    }
} // namespace

GlobalSettings::GlobalSettings()
{
    const auto file = getFile();

    if (file.existsAsFile())
    {
        const auto document = Json::loadFromFile (file);

        if (! document.empty())
        {
            Json::Loader loader ({}, document);
            trigger.reflect (loader);
            reflectFolders (loader, sampleFolder);
        }
    }

    // The process's settings are written when the singletons are destroyed at shutdown, just
    // before they are freed (the singleton registers its own deleter after this constructor).
    if (auto* deleter = Singleton::ShutdownDeleter::getInstance())
        deleter->addDeleter (CallbackFunc { []
                                            {
                                                if (Singleton::exists<GlobalSettings>())
                                                    Singleton::get<GlobalSettings>().save();
                                            } });
}

bool GlobalSettings::save()
{
    Json::Saver saver ({}, "");
    trigger.reflect (saver);
    reflectFolders (saver, sampleFolder);

    nlohmann::json document;
    saver.write (document);
    return Json::saveToFile (document, getFile());
}

juce::File GlobalSettings::getFile()
{
    return Files::getDataFolder().getChildFile ("Global.json");
}
} // namespace Kelvra::Audio::Plugins::Taktiva
