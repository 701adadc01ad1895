/*
 * Packs a JSON document into a framed byte block and unpacks it again. The writer fills in the
 * length once the block is complete, and the reader checks magic, length and terminator before the
 * text reaches the parser, answering with a null document on failure.
 */
#include "plugin/StateBlob.h"

#include "foundation/JsonReflector.h"

#include <cstring>
#include <string>

namespace Kelvra::Audio::Plugin::StateBlob
{
void write (const nlohmann::json& document, juce::MemoryBlock& destData)
{
    const auto text = Json::toText (document, 0);
    const char zero = 0;

    destData.setSize (0);
    destData.append (magic, sizeof (magic));
    destData.append ("\0\0\0\0", 4);
    destData.append (text.data(), text.size());
    destData.append (&zero, 1);
    destData.append (&zero, 1);

    // The 9 bytes left out are the magic, the length field and the last zero: the text "{}" makes
    // a block of 12 bytes and a length of 3.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (destData.getSize() - 9));
    destData.copyFrom (&length, 4, sizeof (length));
}

nlohmann::json read (const void* data, int sizeInBytes)
{
    try
    {
        if (data == nullptr || sizeInBytes < 9)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (std::memcmp (bytes, magic, sizeof (magic)) != 0)
            return {};

        const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

        // The header's length covers the text and its terminating zero; the trailing zero follows.
        if (length < 1 || (juce::int64) length > (juce::int64) sizeInBytes - 9)
            return {};

        const auto* text = bytes + 8;
        const auto textLength = (size_t) length - 1;

        // The parser is given a C string, which a zero inside the text would cut short, so such a
        // blob is refused.
        if (text[textLength] != 0 || std::memchr (text, 0, textLength) != nullptr)
            return {};

        const std::string copy (text, textLength);
        return Json::parse (copy.c_str());
    }
    catch (...)
    {
        return {};
    }
}
} // namespace Kelvra::Audio::Plugin::StateBlob
