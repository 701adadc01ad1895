/*
 * Turns a JSON list of preset definitions into one zip archive whose bytes depend on the
 * definitions and the saved presets, not on the clock. buildArchive hands each definition to the
 * caller's builder, which can use saveInto to write a preset to the scratch folder and read its
 * bytes back into the shared entries. Once every builder has succeeded, writeArchive zips those
 * entries in order. Failures are reported and returned as false, while holds separately compares a
 * saved value with its definition.
 */
#include "FactoryArchive.h"

#include "foundation/JsonReflector.h"

#include <cmath>
#include <iostream>

namespace Kelvra::Tools::Presets
{
juce::Time getSaveTime (int n)
{
    // Shown in the local time of the machine that builds, which the tool sets to UTC.
    return juce::Time (2025, 0, 6, 12, 0, 0, 0, false) + juce::RelativeTime::minutes (n);
}

bool saveInto (Kelvra::Presets::Base& preset, const juce::String& name, const juce::File& scratch, Entries& entries)
{
    // A name such as "Tutorial/Intro" gives a file in a subfolder here, and that subfolder becomes
    // part of the stored path.
    const auto file = scratch.getChildFile (name + ".json");

    if (! preset.save (file))
    {
        report ("could not save " + file.getFullPathName());
        return false;
    }

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
    {
        report ("could not read " + file.getFullPathName());
        return false;
    }

    // Stored under its path below the scratch folder, folders and all, with forward slashes.
    entries.emplace_back (file.getRelativePathFrom (scratch).replaceCharacter ('\\', '/'), std::move (bytes));
    return true;
}

bool writeArchive (const Entries& entries, const juce::File& target)
{
    juce::ZipFile::Builder builder;
    juce::StringArray folders;

    // For "A/B/c.json" the inner loop yields "A/" and then "A/B/", so parents precede their
    // children; `folders` keeps a folder shared by several files from being added twice.
    for (const auto& [path, bytes] : entries)
    {
        // Each folder is stored as an entry of its own before the first file in it.
        for (int end = path.indexOfChar ('/'); end >= 0; end = path.indexOfChar (end + 1, '/'))
        {
            const auto folder = path.substring (0, end + 1);

            if (! folders.contains (folder))
            {
                folders.add (folder);
                builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, folder, getSaveTime (0));
            }
        }

        // The builder owns the stream and reads it only in writeToStream.
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, path, getSaveTime (0));
    }

    juce::MemoryOutputStream zipped;

    if (! builder.writeToStream (zipped, nullptr))
    {
        report ("could not zip " + target.getFileName());
        return false;
    }

    juce::MemoryBlock existing;

    // Unchanged bytes leave the target untouched, its modification time included.
    if (target.existsAsFile() && target.loadFileAsData (existing) && existing == zipped.getMemoryBlock())
        return true;

    if (! target.getParentDirectory().createDirectory() || ! target.replaceWithData (zipped.getData(), zipped.getDataSize()))
    {
        report ("could not write " + target.getFullPathName());
        return false;
    }

    return true;
}

bool buildArchive (const juce::File& definitionsFile, const juce::File& archive, const PresetBuilder& build)
{
    const auto definitions = Json::loadFromFile (definitionsFile);

    if (! definitions.is_array())
    {
        report (definitionsFile.getFullPathName() + " is not a JSON array");
        return false;
    }

    Entries entries;
    int n = 0;

    for (const auto& definition : definitions)
    {
        // A non-object must not reach value(), which would throw; it gets an empty name and fails
        // below.
        const auto name = juce::String (definition.is_object() ? definition.value ("name", std::string()) : std::string());

        if (name.isEmpty())
        {
            report (definitionsFile.getFileName() + ": every definition needs a \"name\"");
            return false;
        }

        // Counting starts at 1, so the first preset records 12:01 and the second 12:02; inserting
        // a definition shifts the times of those after it.
        if (! build (definition, name, getSaveTime (++n), entries))
            return false;
    }

    return writeArchive (entries, archive);
}

bool holds (const nlohmann::json& saved, const nlohmann::json& defined)
{
    if (defined.is_number())
        return saved.is_number() && std::abs (saved.get<double>() - defined.get<double>()) < 1e-6;

    if (defined.is_array())
    {
        // A null counts as an empty list, and its size() of 0 passes the next check.
        if (! saved.is_array() && ! (saved.is_null() && defined.empty()))
            return false;

        if (saved.size() != defined.size())
            return false;

        for (size_t i = 0; i < defined.size(); ++i)
            if (! saved[i].is_object() || ! holds (saved[i].value ("value", nlohmann::json()), defined[i]))
                return false;

        return true;
    }

    if (defined.is_object())
    {
        if (! saved.is_object())
            return false;

        // Extra keys in `saved` are ignored. The contains test must come first, as a const lookup
        // of an absent key is undefined.
        for (const auto& [key, value] : defined.items())
            if (! saved.contains (key) || ! holds (saved[key], value))
                return false;

        return true;
    }

    return saved == defined;
}

void report (const juce::String& message)
{
    std::cerr << "taktiva_presets: " << message << std::endl;
}
} // namespace Kelvra::Tools::Presets
