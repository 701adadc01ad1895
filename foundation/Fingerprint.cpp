/*
 * Folds a whole reflect walk into one 64-bit hash that lives in the root. Child nodes mix straight
 * into the root's hash, so the order of calls counts as much as the values. Child, value and
 * parameter entries begin with a word joining the entry's kind and its node's number, then give
 * the name and any content. A new print needs restart first, or it continues the previous walk.
 */
#include "foundation/Fingerprint.h"

#include <cstring>

namespace Kelvra::Serializing
{
namespace
{
    constexpr uint64_t start = 0x6a09e667f3bcc909ull;

    // What each entry is, so that no two kinds of entry can give the same words.
    enum Entry : uint64_t
    {
        childEntry = 1,
        arrayChildEntry = 2,
        valueEntry = 3,
        ownEntry = 4,
        parameterEntry = 5
    };
} // namespace

Fingerprint::Fingerprint (Context contextToUse)
    : Reflector (contextToUse), root (this), hash (start)
{
}

Fingerprint::Fingerprint (Context contextToUse, Fingerprint& rootToUse)
    : Reflector (contextToUse), root (&rootToUse)
{
}

Fingerprint::~Fingerprint() = default;

void Fingerprint::restart()
{
    hash = start;
    nodes = 0;
    node = 0;
}

// For a given word every step can be undone (xor, odd multiplier, shifted xor), so two different
// hashes stay different after mixing the same word.
void Fingerprint::mix (uint64_t word) noexcept
{
    // One multiply and two shifts a word (after a 64-bit finaliser of the MurmurHash family).
    auto h = root->hash ^ word;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    root->hash = h;
}

// The length goes first because the tail is padded with zeros: without it "a" and "a" plus a zero
// byte would match. Eleven bytes give three words: 11, the first eight bytes, the last three
// padded.
void Fingerprint::add (const void* data, size_t size)
{
    mix (size);
    const auto* bytes = static_cast<const unsigned char*> (data);

    for (; size >= 8; size -= 8, bytes += 8)
    {
        uint64_t word;
        std::memcpy (&word, bytes, 8);
        mix (word);
    }

    if (size > 0)
    {
        uint64_t word = 0;
        std::memcpy (&word, bytes, size);
        mix (word);
    }
}

void Fingerprint::add (uint64_t number)
{
    mix (ownEntry);
    mix (number);
}

Fingerprint* Fingerprint::makeChild (uint64_t kind, const std::string& name)
{
    // Every child gets a number of its own in the walk: the entries say where they belong.
    mix (kind | (node << 8));
    add (name.data(), name.size());

    if (child == nullptr)
        child.reset (new Fingerprint (context, *root));

    // The reused child still has the context and number of its previous use, so both are replaced.
    child->context = context;
    child->node = ++root->nodes;
    return child.get();
}

Reflector* Fingerprint::getChild (const std::string& name)
{
    return makeChild (childEntry, name);
}

Reflector* Fingerprint::getArrayChild (const std::string& name)
{
    return makeChild (arrayChildEntry, name);
}

void Fingerprint::setValue (const std::string& name, const Value& value)
{
    mix (valueEntry | (node << 8));
    add (name.data(), name.size());
    // The kind keeps true apart from the integer 1, which mix the same word below.
    mix ((uint64_t) value.kind);

    switch (value.kind)
    {
        case Value::boolKind:
            mix (value.boolValue ? 1 : 0);
            break;
        case Value::intKind:
            mix ((uint64_t) value.intValue);
            break;
        case Value::doubleKind:
        {
            // The bit pattern is hashed, so 0.0 and -0.0 give different prints.
            uint64_t bits;
            std::memcpy (&bits, &value.doubleValue, sizeof (bits));
            mix (bits);
            break;
        }
        case Value::textKind:
            add (value.text.data(), value.text.size());
            break;
        case Value::noneKind:
            break;
    }
}

void Fingerprint::setParameterValue (const std::string& name, const juce::AudioProcessorParameter& parameter)
{
    // Looked up before anything is mixed, so the fallback leaves no half-written parameter entry.
    const auto key = getSavedKeyOf (parameter);

    if (! key)
    {
        Reflector::setParameterValue (name, parameter);
        return;
    }

    mix (parameterEntry | (node << 8));
    add (name.data(), name.size());
    mix (*key);
}
} // namespace Kelvra::Serializing
