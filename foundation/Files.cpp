#include "foundation/Files.h"

#include <algorithm>

namespace Kelvra::Files
{
namespace
{
    juce::File below (const juce::File& root) { return root.getChildFile ("Quenloft").getChildFile ("Taktiva"); }
} // namespace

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
    if (file == juce::File() || file.isDirectory())
        return false;

    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    // Hidden and with its own extension, so that a leftover never shows up in a file list.
    const auto temporary = folder.getNonexistentChildFile ("." + file.getFileName() + "-"
                                                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                                           ".tmp",
                                                           false);
    bool written = false;
    {
        juce::FileOutputStream out (temporary, 32768);

        if (out.openedOk())
        {
            const auto* utf8 = text.toRawUTF8();
            written = out.write (utf8, text.getNumBytesAsUTF8()) && out.writeByte (0);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    if (written && temporary.replaceFileIn (file))
        return true;

    temporary.deleteFile();
    return false;
}

void createFolder (const juce::File& folder)
{
    if (folder == juce::File() || folder.exists())
        return;

    folder.createDirectory();
}

Tree::Tree (const juce::File& folder, const juce::String& wildcardToUse, Filter filterToUse)
    : file (folder), wildcard (wildcardToUse), filter (std::move (filterToUse))
{
    if (file == juce::File() || ! file.isDirectory())
        return;

    for (const auto& f : file.findChildFiles (juce::File::findFiles, false, wildcard))
        if (! filter || filter (f))
            children.emplace_back (f, wildcard);

    for (const auto& sub : file.findChildFiles (juce::File::findDirectories, false, "*"))
        children.emplace_back (sub, wildcard, filter);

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
            const auto below = c.getFiles (true);
            files.insert (files.end(), below.begin(), below.end());
        }
    }

    return files;
}
} // namespace Kelvra::Files
