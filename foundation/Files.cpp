/*
 * Works out the program's folders, replaces files by way of a temporary one and takes snapshots of
 * folder trees. Text writing passes a lambda to the general writer, which owns the stream and
 * turns failures into a result. A tree lists its folder while it is constructed, each subfolder
 * building its own subtree, and later walks use that stored list. The folder getters only compute
 * paths and create nothing.
 */
#include "foundation/Files.h"

#include "foundation/FolderListing.h"

#include <algorithm>

namespace Kelvra::Files
{
namespace
{
    juce::File below (const juce::File& root) { return root.getChildFile ("Quenloft").getChildFile ("Taktiva"); }
} // namespace

// The common folder wins only if it already exists as a directory; otherwise the user's path is
// returned, whether or not it exists.
juce::File Detail::chooseDataFolder (const juce::File& commonRoot, const juce::File& userRoot)
{
    const auto common = below (commonRoot);
    return common.isDirectory() ? common : below (userRoot);
}

juce::File getDataFolder()
{
    return Detail::chooseDataFolder (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory),
                                     juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File getDocumentsFolder()
{
    return below (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}

juce::File getDevFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("QuenloftDev");
}

bool writeTextFile (const juce::File& file, const juce::String& text)
{
    return writeFile (file,
                      [&text] (juce::OutputStream& out)
                      {
                          const auto* utf8 = text.toRawUTF8();
                          // The byte count leaves out the terminator, so the zero is written
                          // separately: "abc" gives a file of 4 bytes.
                          return out.write (utf8, text.getNumBytesAsUTF8()) && out.writeByte (0);
                      })
        .wasOk();
}

juce::Result writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    if (file == juce::File())
        return juce::Result::fail ("No file name was given");

    const auto path = file.getFullPathName().quoted();

    if (file.isDirectory())
        return juce::Result::fail ("Cannot write " + path + ": a folder of that name is in the way");

    // The temporary file shares the target's folder, so the final replacement stays on one volume.
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName().quoted() + ": " + created.getErrorMessage());

    // Hidden and with its own extension, so that a leftover never shows up in a file list.
    const auto temporary = folder.getNonexistentChildFile ("." + file.getFileName() + "-"
                                                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                                           ".tmp",
                                                           false);
    auto result = juce::Result::ok();
    {
        // This scope closes the stream before the temporary file is moved or deleted below.
        juce::FileOutputStream out (temporary, 32768);

        if (out.openedOk())
        {
            const auto written = write (out);
            // Up to 32768 bytes may still be buffered, so a write error may show only after this
            // flush; the status is read afterwards.
            out.flush();

            if (out.getStatus().failed())
                result = juce::Result::fail ("Cannot write " + path + ": " + out.getStatus().getErrorMessage());
            else if (! written)
                result = juce::Result::fail ("Cannot write " + path + ": the data could not be written completely");
        }
        else
        {
            result = juce::Result::fail ("Cannot write " + path + ": " + out.getStatus().getErrorMessage());
        }
    }

    // The target is touched only after a complete write, so a failed `write` leaves the previous
    // content in place.
    if (result.wasOk() && ! temporary.replaceFileIn (file))
        result = juce::Result::fail ("Cannot replace " + path);

    if (result.failed())
        temporary.deleteFile();

    return result;
}

void createFolder (const juce::File& folder)
{
    // A plain file of that name also counts as existing and is left alone.
    if (folder == juce::File() || folder.exists())
        return;

    folder.createDirectory();
}

Tree::Tree (const juce::File& folder, const juce::String& wildcardToUse, Filter filterToUse)
    : file (folder), wildcard (wildcardToUse), filter (std::move (filterToUse))
{
    // Ends the recursion: a child made for a file stays a leaf.
    if (file == juce::File() || ! file.isDirectory())
        return;

    // Our own listing: JUCE's corrupts memory on some names that are not well-formed UTF-8.
    for (const auto& f : listFolder (file, Entries::files, wildcard))
        if (! filter || filter (f))
            children.emplace_back (f, wildcard);

    // Neither wildcard nor filter is applied to folders themselves, so one without matching files
    // still appears, with no children.
    for (const auto& sub : listFolder (file, Entries::folders))
        children.emplace_back (sub, wildcard, filter);

    // Siblings share a parent path, so their names decide, files and folders mixed: "A", "b.mid",
    // "C".
    std::sort (children.begin(), children.end(), [] (const Tree& a, const Tree& b) {
        return a.file.getFullPathName().compareIgnoreCase (b.file.getFullPathName()) < 0;
    });
}

std::vector<juce::File> Tree::getFiles (bool recursive) const
{
    std::vector<juce::File> files;

    for (const auto& c : children)
    {
        if (! c.file.isDirectory())
        {
            files.push_back (c.file);
        }
        else if (recursive)
        {
            // A subfolder's files land at the folder's own place in the order, depth first.
            const auto below = c.getFiles (true);
            files.insert (files.end(), below.begin(), below.end());
        }
    }

    return files;
}
} // namespace Kelvra::Files
