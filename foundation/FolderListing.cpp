#include "foundation/FolderListing.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kelvra::Files
{
namespace
{
    bool isOnlyDots (const char* name) noexcept
    {
        for (; *name != 0; ++name)
            if (*name != '.')
                return false;

        return true;
    }

    /** The names in the open folder `descriptor` except "." and "..", as bytes (the descriptor
        stays open and its position is not used by the caller). */
    bool readNames (int descriptor, std::vector<std::string>& names)
    {
        const int copy = ::dup (descriptor);

        if (copy < 0)
            return false;

        auto* dir = ::fdopendir (copy);

        if (dir == nullptr)
        {
            ::close (copy);
            return false;
        }

        while (const auto* entry = ::readdir (dir))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.emplace_back (entry->d_name);

        ::closedir (dir); // closes the copy
        return true;
    }

    /** Deletes `name` in the folder `parent` (a descriptor, or AT_FDCWD with a full path) and, when
        it is a folder (not a link), everything inside it first. */
    bool removeEntry (int parent, const char* name)
    {
        struct stat info;

        if (::fstatat (parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;

        if (! S_ISDIR (info.st_mode))
            return ::unlinkat (parent, name, 0) == 0 || errno == ENOENT;

        // Whatever could not be removed inside makes the folder's own removal fail.
        const int folder = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (folder >= 0)
        {
            std::vector<std::string> names;
            readNames (folder, names);

            for (const auto& n : names)
                removeEntry (folder, n.c_str());

            ::close (folder);
        }

        return ::unlinkat (parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
    }
} // namespace

bool isWellFormedUtf8 (const char* text) noexcept
{
    const auto* b = reinterpret_cast<const juce::uint8*> (text);

    while (*b != 0)
    {
        const auto lead = *b++;

        if (lead < 0x80)
            continue;

        // The first continuation byte's range depends on the lead; the others are 80..BF.
        int more = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       { more = 1; }
        else if (lead == 0xe0)                  { more = 2; low = 0xa0; }
        else if (lead == 0xed)                  { more = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  { more = 2; }
        else if (lead == 0xf0)                  { more = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  { more = 3; }
        else if (lead == 0xf4)                  { more = 3; high = 0x8f; }
        else                                    return false;

        for (; more > 0; --more, low = 0x80, high = 0xbf)
            if (*b < low || *b++ > high) // the terminating zero is below every range
                return false;
    }

    return true;
}

std::vector<juce::File> listFolder (const juce::File& folder, Entries kinds, const juce::String& wildcard)
{
    std::vector<juce::File> found;

    if (folder == juce::File())
        return found;

    // As JUCE's own listing: stat() on each entry (a link to a folder is a folder, a broken link
    // a file) and the pattern matched by fnmatch without regard to case.
    const auto path = folder.getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return found;

    std::vector<std::string> names;
    readNames (descriptor, names);
    const auto* pattern = wildcard.toRawUTF8();

    for (const auto& name : names)
    {
        if (isOnlyDots (name.c_str()) || ! isWellFormedUtf8 (name.c_str()) || ::fnmatch (pattern, name.c_str(), FNM_CASEFOLD) != 0)
            continue;

        struct stat info;
        const bool isFolder = ::fstatat (descriptor, name.c_str(), &info, 0) == 0 && S_ISDIR (info.st_mode);

        if (kinds == Entries::both || (kinds == Entries::folders) == isFolder)
            found.push_back (folder.getChildFile (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size()))));
    }

    ::close (descriptor);
    return found;
}

bool deleteRecursively (const juce::File& target)
{
    if (target == juce::File())
        return true;

    return removeEntry (AT_FDCWD, target.getFullPathName().toRawUTF8());
}
} // namespace Kelvra::Files
