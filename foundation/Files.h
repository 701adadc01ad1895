#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace Kelvra::Files
{
/** The program's data folder (factory content, settings, registries): "Quenloft/Taktiva" below
    the common application data folder when that folder exists, otherwise below the user's
    application data folder. Not created here. */
juce::File getDataFolder();

/** The user's folder for presets: "Quenloft/Taktiva" below the documents folder. Not created. */
juce::File getDocumentsFolder();

/** The makers' override folder "QuenloftDev" on the desktop, whether or not it exists. */
juce::File getDevFolder();

/** Replaces the file's content with `text` as UTF-8 followed by one zero byte, creating missing
    parent folders. The text goes to a temporary file beside the target that is then renamed over
    it, so the previous file stays whole when anything fails. False when nothing was written
    (the path is empty or names a folder, a folder cannot be created, the disk is full...). */
bool writeTextFile (const juce::File& file, const juce::String& text);

/** Replaces the file's content with what `write` puts into the stream (answering false when it
    could not write everything), creating missing parent folders. Like writeTextFile, the content
    goes to a hidden temporary file beside the target that is then renamed over it: the target is
    either the complete new file or stays as it was, and no temporary file is left behind. A
    failure says what went wrong. */
juce::Result writeFile (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

/** Creates the folder and its missing parents when nothing exists at its path; errors are
    ignored. */
void createFolder (const juce::File& folder);

/** A node of a sorted folder tree: a folder's matching files and its sub-folders, sorted by full
    path without regard to case (files and folders mixed). */
struct Tree
{
    using Filter = std::function<bool (const juce::File&)>;

    /** Builds the tree below `folder`: files whose names match `wildcard` (hidden ones included)
        and that `filter` accepts (an empty filter accepts all), and every sub-folder, filtered the
        same way. A file, or a missing folder, has no children. */
    Tree (const juce::File& folder, const juce::String& wildcard, Filter filter = {});

    /** The tree's files in order; with `recursive`, each sub-folder's files at its position. */
    std::vector<juce::File> getFiles (bool recursive) const;

    juce::File file;
    juce::String wildcard;
    Filter filter;
    std::vector<Tree> children;
};

namespace Detail
{
    /** The data folder's choice between two candidate roots (common first). */
    juce::File chooseDataFolder (const juce::File& commonRoot, const juce::File& userRoot);
} // namespace Detail
} // namespace Kelvra::Files
