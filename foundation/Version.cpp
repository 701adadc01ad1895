/*
 * Splits version text at its dots into three integers, and joins them again with all three parts
 * written out.
 */
#include "foundation/Version.h"

#include "foundation/Reflector.h"

namespace Kelvra
{
Version Version::fromString (const juce::String& text)
{
    Version version;
    int32_t* parts[] = { &version.major, &version.minor, &version.patch };
    const auto utf8 = text.toStdString();
    size_t start = 0;

    for (auto* part : parts)
    {
        if (start > utf8.size())
            break;

        const auto dot = utf8.find ('.', start);
        const auto end = dot == std::string::npos ? utf8.size() : dot;
        *part = Serializing::parseInteger (utf8.substr (start, end - start));
        // For "1.2" start goes 0, 2, 4; 4 lies past the size of 3, so the loop ends and patch
        // stays 0.
        start = dot == std::string::npos ? utf8.size() + 1 : dot + 1;
    }

    return version;
}

juce::String Version::toString() const
{
    return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
}
} // namespace Kelvra
