#pragma once

#include <juce_core/juce_core.h>

#include <nlohmann/json.hpp>

namespace Kelvra::Audio::Plugin::StateBlob
{
/** The first four bytes of every blob, "VC2!". */
inline constexpr char magic[4] = { 'V', 'C', '2', '!' };

/** Any thread: replaces the content of `destData` with the blob of `document`: "VC2!", the 32-bit
    little-endian length of the JSON text plus 1, the text (indent 0), its terminating zero and one
    more zero byte. */
void write (const nlohmann::json& document, juce::MemoryBlock& destData);

/** Any thread: the JSON document a blob holds, or null when the blob does not qualify: fewer than
    9 bytes, another magic, a length that does not match the text (the text must run for exactly
    length - 1 bytes up to its terminating zero, and that zero and the trailing zero byte must be
    present), or text that is not strict JSON. Never throws. */
nlohmann::json read (const void* data, int sizeInBytes);
} // namespace Kelvra::Audio::Plugin::StateBlob
