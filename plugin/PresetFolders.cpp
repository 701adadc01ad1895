#include "plugin/Presets.h"

#include "foundation/FolderListing.h"
#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"

#include <map>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    #include <fcntl.h>
    #include <sys/file.h>
    #include <unistd.h>
#endif

namespace Kelvra::Presets
{
namespace
{
    /** While it exists, holds an exclusive lock on a folder (on the folder itself, so no lock file
        is left behind) against every other holder, in this process or another. A holder that
        cannot get it within the time-out goes on without it. */
    class FolderLock
    {
    public:
        FolderLock (const juce::File& folder, int timeoutMs)
        {
           #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
            descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

            if (descriptor < 0)
                return;

            const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (! (locked = ::flock (descriptor, LOCK_EX | LOCK_NB) == 0) && juce::Time::getMillisecondCounter() < giveUp)
                juce::Thread::sleep (20);
           #else
            juce::ignoreUnused (folder, timeoutMs);
           #endif
        }

        ~FolderLock()
        {
           #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
            if (descriptor >= 0)
                ::close (descriptor); // releases the lock
           #endif
        }

        bool isLocked() const noexcept { return locked; }

    private:
        int descriptor = -1;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (FolderLock)
    };

    bool isExistingFolder (const juce::File& folder)
    {
        return folder.getFullPathName().isNotEmpty() && folder.exists();
    }

    juce::String idOf (const nlohmann::json& document)
    {
        juce::String id;
        Detail::readText (document, "id", id);
        return id;
    }

    /** A hidden name beside `folder` that no other process picks. */
    juce::File besideHidden (const juce::File& folder, const char* suffix)
    {
        return folder.getSiblingFile ("." + folder.getFileName() + "-" + juce::Uuid().toString() + suffix);
    }

    /** Deletes what unpacks of `folder` that never finished (the program was killed, the machine
        went down) left beside it. Only while holding the unpack lock: no unpack is running then. */
    void removeUnpackLeftovers (const juce::File& folder)
    {
        const auto prefix = "." + folder.getFileName() + "-";

        for (const auto& left : Files::listFolder (folder.getParentDirectory(), Files::Entries::folders, prefix + "*"))
            if (left.getFileName().endsWith (".tmp") || left.getFileName().endsWith (".old"))
                Files::deleteRecursively (left);
    }

    /** Replaces `target` by the complete folder `replacement`. Another process may be doing the
        same at the same moment: whichever folder ends up in place is a complete one. */
    void moveIntoPlace (const juce::File& replacement, const juce::File& target)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const auto previous = besideHidden (target, ".old");
            const bool movedAway = target.exists() && target.moveFileTo (previous);
            const bool placed = replacement.moveFileTo (target);

            if (movedAway)
                Files::deleteRecursively (previous);

            if (placed)
                return;
        }

        Files::deleteRecursively (replacement); // another complete folder stayed in place
    }

    /** The bytes of `name` for a message: printable ASCII as it is, any other byte as \xHH. Reads
        bytes only, so a name that is not valid UTF-8 can be shown. */
    juce::String printableBytes (const juce::String& name)
    {
        juce::String shown;

        for (auto* c = name.toRawUTF8(); *c != 0; ++c)
        {
            const auto byte = static_cast<juce::uint8> (*c);

            if (byte >= 0x20 && byte < 0x7f)
                shown << static_cast<char> (byte);
            else
                shown << "\\x" << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2);
        }

        return shown;
    }

    /** Fails when an entry's name is not well-formed UTF-8. JUCE keeps a name's bytes as they are,
        but walks, measures and copies text assuming well-formed UTF-8: with a name that is not (a
        cut sequence at its end, an overlong zero, a stray continuation byte) it can read past the end
        of the text, and a folder listing that meets a file of that name writes past the end of
        the text it makes for it. So every name is checked on its bytes, before any is used; JUCE's
        own check (CharPointer_UTF8::isValidString) passes overlong and five-byte forms. */
    juce::Result checkEntryNames (const juce::ZipFile& zip)
    {
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto& name = zip.getEntry (i)->filename;

            if (! Files::isWellFormedUtf8 (name.toRawUTF8()))
                return juce::Result::fail ("entry " + juce::String (i + 1) + "'s name is not valid UTF-8: \"" + printableBytes (name) + "\"");
        }

        return juce::Result::ok();
    }

    /** Fails unless every file of the archive lies unpacked in `folder` with the length the
        archive's directory gives it: a damaged entry unpacks shorter without the unpacking
        noticing. A later entry of the same path replaces an earlier one. */
    juce::Result checkEveryFileWhole (const juce::ZipFile& zip, const juce::File& folder)
    {
        std::map<juce::String, juce::int64> lengths;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            const auto path = entry->filename.replaceCharacter ('\\', '/');

            if (path.isNotEmpty() && ! path.endsWithChar ('/') && ! entry->isSymbolicLink)
                lengths[folder.getChildFile (path).getFullPathName()] = entry->uncompressedSize;
        }

        for (const auto& [path, length] : lengths)
        {
            const juce::File unpacked (path);

            if (! unpacked.existsAsFile())
                return juce::Result::fail (unpacked.getRelativePathFrom (folder) + " was not unpacked");

            if (unpacked.getSize() != length)
                return juce::Result::fail (unpacked.getRelativePathFrom (folder) + " unpacked to " + juce::String (unpacked.getSize())
                                           + " bytes where the archive says " + juce::String (length));
        }

        return juce::Result::ok();
    }
} // namespace

Files::Tree getListTree (const Base& preset, const juce::File& folder)
{
    const auto extension = preset.getFileExtension();

    return Files::Tree (folder, "*." + extension, [extension] (const juce::File& file) {
        return Detail::extensionOf (file) == extension;
    });
}

void PresetList::rebuild()
{
    entries.clear();

    const auto addValidFiles = [this] (const Files::Tree& tree) {
        for (const auto& file : tree.getFiles (true))
        {
            const auto document = Json::loadFromFile (file);

            if (owner.validate (document))
                entries.push_back ({ file, idOf (document) });
        }
    };

    addValidFiles (owner.getFactoryTree());
    addValidFiles (getListTree (owner, owner.getUserFolder()));
}

juce::File Base::getFactorySource() const
{
    const auto developerFolder = getDevFolder();

    if (isExistingFolder (developerFolder))
        return developerFolder.getChildFile (getTypeName());

    return getFactoryFolder();
}

Files::Tree Base::getFactoryTree() const { return getListTree (*this, getFactorySource()); }

PresetList& Base::getPresetList()
{
    if (presetList == nullptr)
    {
        presetList = std::make_unique<PresetList> (*this);
        presetList->rebuild();
    }

    return *presetList;
}

nlohmann::json& Base::getInitializer()
{
    auto& initializers = Singleton::get<Initializer::Store>().initializers;
    const auto key = getFactorySource().getFullPathName();
    auto found = initializers.find (key);

    if (found == initializers.end())
    {
        Initializer::SingleInitializer first;
        saveToJson (first.document, {});
        extractFactoryArchive();
        found = initializers.emplace (key, std::move (first)).first;
    }

    return found->second.document;
}

void Base::extractFactoryArchive()
{
    const auto target = getFactorySource();
    Files::createFolder (getUserFolder());

    if (! isExistingFolder (getDevFolder())) // the developer's files are never overwritten
    {
        // One unpack at a time beside the factory folders, across processes: what the holder of
        // the lock finds left over comes from an unpack that died.
        Files::createFolder (target.getParentDirectory());
        const FolderLock lock (target.getParentDirectory(), 10000);

        if (lock.isLocked())
            removeUnpackLeftovers (target);

        juce::File unpacked;

        if (const auto result = unpackFactoryArchiveBeside (target, unpacked); result.failed())
            juce::Logger::writeToLog ("The factory archive " + getFactoryArchive().name + " was not unpacked: " + result.getErrorMessage());
        else if (unpacked != juce::File())
            moveIntoPlace (unpacked, target);
    }

    Files::createFolder (target);
}

juce::Result Base::unpackFactoryArchiveBeside (const juce::File& target, juce::File& unpacked) const
{
    const auto archive = getFactoryArchive();

    if (archive.data == nullptr || archive.size <= 0)
        return juce::Result::ok(); // nothing to unpack

    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, static_cast<size_t> (archive.size), false), true);

    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("it is not a ZIP archive or holds nothing");

    if (const auto names = checkEntryNames (zip); names.failed())
        return names;

    const auto folder = besideHidden (target, ".tmp");

    if (const auto created = folder.createDirectory(); created.failed())
        return created;

    auto result = zip.uncompressTo (folder, true);

    if (result.wasOk())
        result = checkEveryFileWhole (zip, folder);

    if (result.failed())
    {
        Files::deleteRecursively (folder);
        return result;
    }

    for (const auto& sub : Files::listFolder (folder, Files::Entries::folders))
        if (sub.getFileName().contains ("MACOS"))
            Files::deleteRecursively (sub);

    unpacked = folder;
    return juce::Result::ok();
}
} // namespace Kelvra::Presets
