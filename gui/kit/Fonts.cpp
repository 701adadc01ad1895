#include "gui/kit/Fonts.h"

#include "foundation/Binaries.h"
#include "foundation/Singleton.h"

namespace Kelvra::Binaries
{
namespace
{
    /** Whether the bytes start like a TrueType or OpenType font (or a collection of them). JUCE's
        typeface maker must only see such bytes: it does not survive others. */
    bool looksLikeFont (const Resource& resource)
    {
        if (resource.data == nullptr || resource.size < 12)
            return false;

        const auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
        const auto tag = juce::ByteOrder::bigEndianInt (bytes);

        return tag == 0x00010000u || tag == 0x4f54544fu /* OTTO */ || tag == 0x74727565u /* true */
               || tag == 0x74746366u /* ttcf */;
    }
} // namespace

juce::Font StaticFontMap::getTypeface (const juce::String& fileName, const juce::String& category)
{
    auto& map = Singleton::get<StaticFontMap>();
    const auto key = fileName + "-" + category;
    auto& stored = map.fonts[key];

    if (stored == nullptr)
    {
        const auto resource = getResource (fileName, category);
        juce::Typeface::Ptr typeface;

        if (looksLikeFont (resource))
            typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);

        // A font file that FreeType cannot read gives a typeface without a name.
        if (typeface != nullptr && typeface->getName().isNotEmpty())
        {
            stored = std::make_unique<juce::Font> (typeface);
        }
        else
        {
            juce::Logger::writeToLog ("Font not found: \"" + fileName + "\" (" + category + ")");
            stored = std::make_unique<juce::Font>();
        }

        stored->setHeight (14.0f);
        stored->setHorizontalScale (1.0f);
    }

    return *stored;
}
} // namespace Kelvra::Binaries
