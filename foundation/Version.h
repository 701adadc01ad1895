#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <tuple>

namespace Kelvra
{
/** A program or document version: major, minor and patch, compared as numbers. */
struct Version
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;

    /** Reads "major.minor.patch": each part is read from its start as a decimal integer (leading
        white space and a sign allowed, anything else counts 0); missing parts are 0. "1.2" is
        1.2.0, "" is 0.0.0 and "1..3" is 1.0.3. */
    static Version fromString (const juce::String& text);

    /** The three numbers in decimal, joined by ".". */
    juce::String toString() const;

    bool operator== (const Version& other) const { return tie() == other.tie(); }
    bool operator!= (const Version& other) const { return tie() != other.tie(); }
    bool operator< (const Version& other) const { return tie() < other.tie(); }
    bool operator> (const Version& other) const { return tie() > other.tie(); }
    bool operator<= (const Version& other) const { return tie() <= other.tie(); }
    bool operator>= (const Version& other) const { return tie() >= other.tie(); }

private:
    std::tuple<int32_t, int32_t, int32_t> tie() const { return { major, minor, patch }; }
};
} // namespace Kelvra
