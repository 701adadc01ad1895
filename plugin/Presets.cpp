/*
 * Gives presets one path in each direction: load checks a file and passes its document through
 * loadFromJson to reflect, while save sets the header members, lets reflect write them through
 * saveToJson and then stores the document. Both directions meet in reflect, so its version gate
 * holds for files and in-memory documents alike. The stepping parameter at the end turns positions
 * in the preset list into calls to load, and finds the current position again by the name and id
 * that load and save leave on the preset.
 */
#include "plugin/Presets.h"

#include "foundation/JsonReflector.h"
#include "foundation/UpdateCheck.h"

#include <juce_events/juce_events.h>

#include <tuple>

namespace Kelvra::Presets
{
namespace Detail
{
    bool readText (const nlohmann::json& document, const char* key, juce::String& out)
    {
        const auto found = document.find (key);

        // A document that is not an object also ends up here, because find then answers end().
        // `out` keeps its old value on false.
        if (found == document.end() || ! found->is_string())
            return false;

        const auto& text = found->get_ref<const std::string&>();
        out = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        return true;
    }

    juce::String extensionOf (const juce::File& file)
    {
        return file.getFileExtension().fromFirstOccurrenceOf (".", false, false);
    }
} // namespace Detail

using Detail::extensionOf;
using Detail::readText;

Base::Base() : version (Versions::getRunningVersion()) {}

Base::~Base()
{
    // Turns weak references null before the members are destroyed, so a rebuild still queued by
    // postPresetListRebuild finds no preset and does nothing.
    masterReference.clear();
}

Version Base::getVersion() const { return {}; }

juce::File Base::getUserFolder() const { return Files::getDocumentsFolder().getChildFile ("Presets"); }

juce::String Base::getFileExtension() const { return "json"; }

juce::String Base::getTypeName() const { return "Taktiva"; }

juce::File Base::getInitialPresetFile() const { return {}; }

Binaries::ResourceRef Base::getFactoryArchiveName() const { return { "FactoryPresets.zip", Binaries::binaryDataCategory }; }

bool Base::validate (const nlohmann::json& document) const { return getValidationError (document).isEmpty(); }

void Base::initialise()
{
    // Must come before the load: it captures the content while still untouched, and unpacks the
    // archive that the initial file may come from.
    getInitializer();
    load (getInitialPresetFile());
}

juce::File Base::getDevFolder() const { return Files::getDevFolder().getChildFile ("Presets"); }

juce::File Base::getFactoryFolder() const { return Files::getDataFolder().getChildFile ("Presets"); }

void Base::reflectState (Reflector&) {}

void Base::reflectContent (Reflector&) {}

Binaries::Resource Base::getFactoryArchive() const { return Binaries::getResource (getFactoryArchiveName()); }

juce::Time Base::getSaveTime() const { return juce::Time::getCurrentTime(); }

//==============================================================================
void Base::reflect (Reflector& r)
{
    const bool loading = r.isLoading();

    if (loading)
        beforeLoad.broadcast();

    bool accepted = true;

    if (loading)
    {
        Version stored; // 0.0.0 when missing or not text
        r.value ("version", stored);
        // With getVersion at 1.2.0, a stored 1.1.0 is refused and `version` keeps its value.
        // "product" is not checked here, so loadFromJson alone accepts another kind's document.
        accepted = stored >= getVersion();

        if (accepted)
            version = stored;
    }
    else
    {
        r.value ("version", version);
    }

    if (accepted)
    {
        r.value ("dirty", dirty);

        if (! loading)
        {
            auto product = getTypeName();
            r.value ("product", product);
        }

        r.value ("name", name);
        r.value ("version", version);
        r.value ("id", id);
        reflectState (r);
        reflectContent (r);
    }

    if (loading)
        afterLoad.broadcast();
}

juce::String Base::getValidationError (const nlohmann::json& document) const
{
    if (! document.is_object())
        return "Invalid Document";

    juce::String text;

    // A missing or non-text "version" gets the same answer as one that is too old.
    if (! readText (document, "version", text) || Version::fromString (text) < getVersion())
        return "Invalid Version";

    if (! readText (document, "product", text) || text != getTypeName())
        return "Invalid Product";

    return {};
}

nlohmann::json Base::load (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile() || extensionOf (file) != getFileExtension())
        return {};

    auto document = Json::loadFromFile (file);

    if (! validate (document))
        return {};

    loadFromJson (document, {});
    // Replaces the stored "name" that reflect has just read, so a renamed file goes by its file
    // name. afterLoad has already been broadcast by then.
    name = file.getFileNameWithoutExtension();
    return document;
}

bool Base::acceptsVersionOf (const nlohmann::json& document) const
{
    juce::String text;
    const auto stored = document.is_object() && readText (document, "version", text) ? Version::fromString (text) : Version();
    return stored >= getVersion();
}

void Base::loadFromJson (const nlohmann::json& document, Reflector::Context context)
{
    if (document.is_null() || ((document.is_object() || document.is_array()) && document.empty()))
        return;

    Json::Loader loader (context, document);
    reflect (loader);
}

void Base::saveToJson (nlohmann::json& out, Reflector::Context context)
{
    Json::Saver saver (context, "");
    reflect (saver);
    out = nlohmann::json();
    saver.write (out);
}

juce::Result Base::save (const juce::File& file)
{
    const auto target = file.withFileExtension (getFileExtension());

    // The file holds the header the preset has once saved under this name.
    const auto previous = std::make_tuple (name, id, dirty);
    name = target.getFileNameWithoutExtension();
    // Set before saveToJson because reflect writes the members as they stand. The text goes down
    // to seconds, on a 24-hour clock.
    id = getSaveTime().toString (true, true, true, true);
    dirty = false;

    nlohmann::json document;
    saveToJson (document, {});

    if (const auto written = Json::saveToFile (document, target); written.failed())
    {
        std::tie (name, id, dirty) = previous;
        return written;
    }

    postPresetListRebuild();
    return juce::Result::ok();
}

void Base::postPresetListRebuild()
{
    if (presetList == nullptr)
        return; // built from the folders as they are when first asked for

    // The message can run after this preset is gone, hence the weak reference. Until it runs, the
    // list holds the old ids and getCurrentIndex can answer -1 for the preset just saved.
    juce::WeakReference<Base> weak (this);
    juce::MessageManager::callAsync ([weak] {
        if (auto* preset = weak.get())
            if (preset->presetList != nullptr)
                preset->presetList->rebuild();
    });
}

//==============================================================================
float Param::getValue() const
{
    const auto index = getCurrentIndex();
    const auto count = static_cast<int> (preset->getPresetList().entries.size());

    if (index < 0)
        return -1.0f;

    // Keeps the division below from being 0 / 0. With five entries, index 2 gives 2 / 4 = 0.5.
    if (count == 1)
        return 0.0f;

    return static_cast<float> (index) / static_cast<float> (count - 1);
}

void Param::setValueNotifying (float x)
{
    const auto count = static_cast<int> (preset->getPresetList().entries.size());

    if (count == 0)
        return;

    // With five entries, 0.5 gives 2 and 0.99 gives 3 (3.96 truncated); 1.25 gives 5, which wraps
    // to 0.
    const auto k = Parameters::truncateToInt (static_cast<double> (count - 1) * static_cast<double> (x));
    loadEntry (k < 0 ? count - 1 : k % count);
}

juce::String Param::getText() const
{
    return preset->dirty ? preset->name + "*" : preset->name;
}

void Param::step (int delta)
{
    const auto count = static_cast<int> (preset->getPresetList().entries.size());

    if (count == 0)
        return;

    // The sum is 64-bit so that a large delta cannot overflow. With five entries, 4 + 1 wraps to
    // 0, and any negative sum gives the last entry, 4.
    const auto i = static_cast<int64_t> (getCurrentIndex()) + delta;
    loadEntry (i < 0 ? count - 1 : static_cast<int> (i % count));
}

int Param::getCurrentIndex() const
{
    const auto& entries = preset->getPresetList().entries;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == preset->id && entries[i].file.getFileNameWithoutExtension() == preset->name)
            return static_cast<int> (i);

    return -1;
}

void Param::loadEntry (int index)
{
    // Copied rather than referenced, so the path stays valid even if a listener rebuilds the list
    // during the load. The index is not checked here; callers return early on an empty list and
    // keep it in range.
    const auto file = preset->getPresetList().entries[static_cast<size_t> (index)].file;
    preset->load (file);
}
} // namespace Kelvra::Presets
