#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Kelvra::Files
{
/** True when `text` is well-formed UTF-8: no cut sequence, stray continuation byte, overlong form,
    surrogate, or code point past U+10FFFF. Reads the bytes only, so any text can be checked. JUCE
    keeps a name's bytes as they are but walks, measures and copies text assuming well-formed UTF-8:
    with a name that is not, it can read past the end of the text, or (listing a folder holding a
    file of that name) write past the end of the text it makes for it. Its own check
    (CharPointer_UTF8::isValidString) passes overlong and five-byte forms. */
bool isWellFormedUtf8 (const char* text) noexcept;

/** What listFolder returns: files (anything that is not a folder), folders, or both. */
enum class Entries
{
    files,
    folders,
    both
};

/** The entries directly inside `folder` (none when it is not a readable folder) of the kinds
    asked, whose names match `wildcard` (one shell pattern, matched without regard to case; "*" for
    all), hidden ones included, in the order the system gives them. An entry is a folder when it is
    one or links to one. Names made of dots alone are left out, and so is every entry whose name is
    not well-formed UTF-8: its name never becomes a juce::String (see isWellFormedUtf8). */
std::vector<juce::File> listFolder (const juce::File& folder, Entries kinds, const juce::String& wildcard = "*");

/** Deletes `target`: a file or link as it is (a link's target stays), a folder with everything
    inside it. Works on the entries' names as bytes, so entries whose names are not well-formed
    UTF-8 go too (without ever becoming text). True when nothing is left at the path. */
bool deleteRecursively (const juce::File& target);
} // namespace Kelvra::Files
