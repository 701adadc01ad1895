#pragma once

#include "foundation/Reflector.h"

#include <juce_core/juce_core.h>

#include <map>

namespace Kelvra::RelativeFiles
{
/** The outcome of resolving a relative file: the file, and an error text that is empty on
    success ("Category not found", "Dir not found", "File not found" or "Not a file"). A file that
    comes with an error must not be read. */
struct Resolution
{
    juce::File file;
    juce::String error;
};

/** A file named by a path below a registered folder (its category), so that a saved state still
    finds it when that folder lives elsewhere on another machine. */
struct Object
{
    juce::String path;
    juce::String category;

    /** Message thread, or the thread that prepares playback: resolves the file through the
        process-wide manager (created on first use). */
    Resolution getFile() const;

    /** Writes and reads "category", then "path"; users reflect it inside a child "File". */
    void reflect (Reflector& r);
};

/** The process-wide registry of named folders (`Singleton::get<Manager>()`), kept in
    "Directories.xml" in the data folder: read when the manager is created, written at shutdown. */
class Manager
{
public:
    /** The registry of the data folder's "Directories.xml". */
    Manager();
    /** The registry kept in `registryFile`. */
    explicit Manager (const juce::File& registryFile);

    /** Writes the registry, unless the file already exists and nothing was registered in this
        run (so a file this run could not read is left as it was). */
    ~Manager();

    /** Message thread: registers (or moves) a category's folder. False, and nothing changes, when
        the category cannot be an XML element name. */
    bool setDirectory (const juce::String& category, const juce::File& folder);

    /** Any thread but the audio thread: the registered folder, or the empty file. */
    juce::File getDirectory (const juce::String& category) const;

    /** Any thread but the audio thread: resolves `object` against the registry. A path that leads
        out of its category's folder ("../", or an absolute path) resolves to nothing. */
    Resolution resolve (const Object& object) const;

    /** The file the registry is kept in. */
    const juce::File file;

private:
    void load();
    void save() const;

    juce::CriticalSection lock;
    std::map<juce::String, juce::File> directories;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (Manager)
};
} // namespace Kelvra::RelativeFiles
