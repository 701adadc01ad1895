/*
 * Turns a saved category and path into a file, using a table of folders kept as XML. The
 * constructor fills the table from disk, setDirectory changes it in memory, and the destructor
 * writes it back, so a new folder reaches the disk only when the manager goes. An Object stores no
 * folder and asks for it on each getFile call, so moving a category affects the next call. One
 * lock guards the table, and resolve copies the folder out under it so that its disk checks run
 * unlocked.
 */
#include "foundation/RelativeFiles.h"

#include "foundation/Files.h"
#include "foundation/Singleton.h"
#include "foundation/TreeReflector.h"

namespace Kelvra::RelativeFiles
{
Resolution Object::getFile() const
{
    return Singleton::get<Manager>().resolve (*this);
}

void Object::reflect (Reflector& r)
{
    r.value ("category", category);
    r.value ("path", path);
}

//==============================================================================
Manager::Manager() : Manager (Files::getDataFolder().getChildFile ("Directories.xml"))
{
}

Manager::Manager (const juce::File& registryFile) : file (registryFile)
{
    load();
}

Manager::~Manager()
{
    // What the file held was loaded into the map, so writing keeps it. A file that exists but
    // was not (fully) understood is only replaced when this run registered something.
    if (changed || ! file.existsAsFile())
        save();
}

bool Manager::setDirectory (const juce::String& category, const juce::File& folder)
{
    // The category is used as a child's name in save, so one such as "My Samples", with its space,
    // is refused before it enters the table.
    if (! juce::XmlElement::isValidXmlName (category))
        return false;

    const juce::ScopedLock sl (lock);
    directories[category] = folder;
    changed = true;
    return true;
}

juce::File Manager::getDirectory (const juce::String& category) const
{
    const juce::ScopedLock sl (lock);
    const auto found = directories.find (category);
    return found != directories.end() ? found->second : juce::File();
}

Resolution Manager::resolve (const Object& object) const
{
    juce::File folder;
    {
        const juce::ScopedLock sl (lock);
        const auto found = directories.find (object.category);
        if (found == directories.end())
            return { {}, "Category not found" };
        folder = found->second;
    }

    if (folder == juce::File() || ! folder.exists())
        return { folder, "Dir not found" };

    // The path comes from a saved state: it may only name something inside the folder.
    const auto target = folder.getChildFile (object.path);
    // With folder /a/b, the path "../c.wav" gives /a/c.wav and is refused. An empty path gives the
    // folder itself, which passes here and ends as "Not a file".
    if (target != folder && ! target.isAChildOf (folder))
        return { {}, "File not found" };

    if (target == juce::File() || ! target.exists())
        return { target, "File not found" };

    if (target.isDirectory())
        return { target, "Not a file" };

    return { target, {} };
}

void Manager::load()
{
    if (! file.existsAsFile())
        return;

    const auto xml = juce::parseXML (file);
    if (xml == nullptr || ! xml->hasTagName ("Tree"))
        return;

    Serializing::TreeLoader loader ({}, juce::ValueTree::fromXml (*xml));
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < loader.getNumChildren(); ++i)
    {
        const juce::String category (loader.getChildName (i));
        juce::File folder;
        if (auto* child = loader.getChildAt (i))
            Serializing::reflect (folder, *child);

        // Entries go straight into the map, not through setDirectory, so that loading leaves
        // `changed` false. An unreadable child leaves `folder` empty and is skipped; of two
        // children with one name, the later wins.
        if (category.isNotEmpty() && folder != juce::File())
            directories[category] = folder;
    }
}

void Manager::save() const
{
    Serializing::TreeSaver saver ({}, "Tree");
    {
        const juce::ScopedLock sl (lock);
        for (const auto& [category, folder] : directories)
        {
            // Serializing::reflect serves reading and writing alike and takes an object it may
            // change, while the map is const here.
            auto copy = folder;
            if (auto* child = saver.getChild (category.toStdString()))
                Serializing::reflect (copy, *child);
        }
    }

    // Failures to create or write the file are ignored: the registry is rebuilt next run.
    if (const auto xml = saver.getTree().createXml())
    {
        // Writing fails if the parent folder is missing, as it may be on a first run.
        file.getParentDirectory().createDirectory();
        xml->writeTo (file);
    }
}
} // namespace Kelvra::RelativeFiles
