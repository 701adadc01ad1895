#pragma once

#include "support/TestSupport.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "plugin/Presets.h"

#include <map>
#include <string>

namespace Kelvra::Testing
{
/** A preset kind with one value of content, its own folders and an archive given by the test. */
struct TestKit : Presets::Base
{
    Version getVersion() const override { return format; }
    juce::String getTypeName() const override { return "Taktiva Kit"; }
    juce::File getUserFolder() const override { return Files::getDocumentsFolder().getChildFile ("Kits"); }
    juce::File getFactoryFolder() const override { return Files::getDataFolder().getChildFile ("Kits"); }
    Binaries::ResourceRef getFactoryArchiveName() const override { return { "FactoryKits.zip", "BinaryData" }; }

    Binaries::Resource getFactoryArchive() const override
    {
        return { "FactoryKits.zip", static_cast<int> (archive.getSize()), static_cast<const char*> (archive.getData()) };
    }

    void reflectContent (Reflector& r) override { r.value ("tempo", tempo); }

    Version format;
    juce::MemoryBlock archive;
    double tempo = 120.0;
};

/** A ZIP archive of the given files (path -> content), deflated as the factory archives are. */
inline juce::MemoryBlock makeArchive (const std::map<std::string, std::string>& files)
{
    juce::ZipFile::Builder builder;

    for (const auto& [path, content] : files)
        builder.addEntry (new juce::MemoryInputStream (content.data(), content.size(), true), 9, juce::String (path), juce::Time());

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The text of a preset file of `product` at `version`. */
inline std::string presetText (const juce::String& product, const juce::String& version, const juce::String& id = "1 Jan 2024 9:00:00", double tempo = 120.0)
{
    nlohmann::json document { { "product", product.toStdString() },
                              { "version", version.toStdString() },
                              { "id", id.toStdString() },
                              { "name", "Stored" },
                              { "dirty", false },
                              { "tempo", tempo } };
    return Json::toText (document);
}

/** Writes `text` to `file`, creating its folder. */
inline void writeFile (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (text.data(), text.size());
}

/** The paths of `files` relative to `root`, with "/" between folders. */
inline std::vector<std::string> relativePaths (const std::vector<juce::File>& files, const juce::File& root)
{
    std::vector<std::string> paths;

    for (const auto& f : files)
        paths.push_back (f.getRelativePathFrom (root).replaceCharacter ('\\', '/').toStdString());

    return paths;
}
} // namespace Kelvra::Testing
