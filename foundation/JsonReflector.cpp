/*
 * Turns a reflect pass into a JSON document and back, and moves such documents to and from files.
 * While saving, each node collects its own values and child nodes, and the tree is put together
 * only when write is called; while loading, each loader is a view onto one node of a document
 * someone else owns. Text is brought to zero-terminated UTF-8, checked for nesting depth and then
 * parsed. A failure on that way ends as a null document, which in turn reads as one without
 * members.
 */
#include "foundation/JsonReflector.h"

#include "foundation/Files.h"

#include <cmath>
#include <limits>

namespace Kelvra::Json
{
namespace
{
    // A Loader keeps only a reference to its node, so the null used for a child that does not
    // exist must outlive the call that hands it out.
    const nlohmann::json& nullNode()
    {
        static const nlohmann::json none;
        return none;
    }

    nlohmann::json toJson (const ReflectorBase::Value& value)
    {
        using Value = ReflectorBase::Value;

        switch (value.kind)
        {
            case Value::boolKind:
                return value.boolValue;
            case Value::intKind:
                return value.intValue;
            case Value::doubleKind:
                return std::isfinite (value.doubleValue) ? nlohmann::json (value.doubleValue) : nlohmann::json();
            case Value::textKind:
                return value.text;
            case Value::noneKind:
                break;
        }

        return {};
    }
} // namespace

//==============================================================================
Saver::Saver (Context contextToUse, const juce::String& nodeName)
    : Reflector (contextToUse), name (nodeName.toStdString())
{
}

Reflector* Saver::getChild (const std::string& childName)
{
    // Children are held by pointer, so the address handed out stays valid when a later child makes
    // the vector grow.
    children.push_back (std::make_unique<Saver> (context, juce::String::fromUTF8 (childName.data(), (int) childName.size())));
    return children.back().get();
}

Reflector* Saver::getArrayChild (const std::string&)
{
    // Repeated for each element without losing the earlier ones, since elements wait in `children`
    // until build; only members set on this node itself are dropped.
    nodeValue = nlohmann::json::array();
    children.push_back (std::make_unique<Saver> (context, juce::String()));
    return children.back().get();
}

void Saver::setValue (const std::string& key, const Value& newValue)
{
    if (nodeValue.is_null())
        nodeValue = nlohmann::json::object();

    if (nodeValue.is_object())
        nodeValue[key] = toJson (newValue);
}

// Goes depth first: each child is completed, then put into `out`. A node with the value a = 1 and
// a child b holding c = 2 starts as {"a":1}, builds {"c":2} and ends as {"a":1,"b":{"c":2}}.
// Children come after the node's own values, so in an object a child replaces a value of the same
// name.
void Saver::build (nlohmann::json& out) const
{
    out = nodeValue;

    for (const auto& c : children)
    {
        nlohmann::json childOut;
        c->build (childOut);
        c->addTo (out, std::move (childOut));
    }
}

void Saver::addTo (nlohmann::json& parent, nlohmann::json&& out) const
{
    if (parent.is_array())
    {
        parent.push_back (std::move (out));
        return;
    }

    if (parent.is_null())
        parent = nlohmann::json::object();

    if (parent.is_object())
        parent[name] = std::move (out);
}

void Saver::write (nlohmann::json& out, nlohmann::json* parent) const
{
    build (out);

    // addTo moves from what it is given, so the parent gets a copy and the caller keeps `out`
    // intact.
    if (parent != nullptr)
        addTo (*parent, nlohmann::json (out));
}

//==============================================================================
Loader::Loader (Context contextToUse, const nlohmann::json& nodeToRead)
    : Reflector (contextToUse), node (nodeToRead)
{
}

Reflector* Loader::getChild (const std::string& key)
{
    if (! node.is_object())
        return nullptr;

    const auto found = node.find (key);

    if (found == node.end())
        return nullptr;

    // Replaces the loader returned by the previous getChild or getChildAt, so a caller must be
    // done with one child before asking for the next.
    child = std::make_unique<Loader> (context, *found);
    return child.get();
}

Reflector* Loader::getChildAt (int index)
{
    const nlohmann::json* element = &nullNode();

    if (index >= 0)
    {
        if (node.is_array())
        {
            if ((size_t) index < node.size())
                element = &node[(size_t) index];
        }
        else if (node.is_object())
        {
            if ((size_t) index < node.size())
                element = &std::next (node.begin(), index).value();
        }
        else if (index == 0 && ! node.is_null())
        {
            // A lone scalar acts as a list of one: over 5, index 0 gives a loader on the 5 and
            // index 1 a loader on null.
            element = &node;
        }
    }

    child = std::make_unique<Loader> (context, *element);
    return child.get();
}

ReflectorBase::Value Loader::getValue (const std::string& key)
{
    if (! node.is_object())
        return Value::none();

    const auto found = node.find (key);

    if (found == node.end())
        return Value::none();

    switch (found->type())
    {
        case nlohmann::json::value_t::boolean:
            return Value::fromBool (found->get<bool>());
        case nlohmann::json::value_t::number_integer:
            return Value::fromInt (found->get<int64_t>());
        case nlohmann::json::value_t::number_unsigned:
        {
            const auto number = found->get<uint64_t>();
            // The parser stores integers without a minus sign as unsigned, so ordinary values like
            // 5 come through here too. Those beyond the signed range are clamped rather than
            // wrapped to a negative: 9223372036854775808 reads as 9223372036854775807.
            return Value::fromInt (number > (uint64_t) std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : (int64_t) number);
        }
        case nlohmann::json::value_t::number_float:
        {
            // A number too large for a double (1e400) reads as missing.
            const auto number = found->get<double>();
            return std::isfinite (number) ? Value::fromDouble (number) : Value::none();
        }
        case nlohmann::json::value_t::string:
            return Value::fromText (found->get<std::string>());
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
    }

    return Value::none();
}

std::string Loader::getChildName (int index)
{
    if (! node.is_object() || index < 0 || (size_t) index >= node.size())
        return {};

    return std::next (node.begin(), index).key();
}

// The size is clamped because the count is an int. A scalar counts as 0 children, although
// getChildAt (0) answers with the scalar itself.
int Loader::getNumChildren()
{
    if (node.is_object() || node.is_array())
        return (int) std::min<size_t> (node.size(), (size_t) std::numeric_limits<int>::max());

    return 0;
}

bool Loader::isListNode()
{
    // An empty list is saved as null.
    return node.is_object() || node.is_array() || node.is_null();
}

//==============================================================================
std::string toText (const nlohmann::json& document, int indent)
{
    // Invalid UTF-8 in a text is replaced rather than thrown over.
    return document.dump (indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

juce::Result saveToFile (const nlohmann::json& document, const juce::File& file)
{
    const auto text = toText (document, 4);
    return Files::writeFile (file, [&text] (juce::OutputStream& out) {
        return out.write (text.data(), text.size()) && out.writeByte (0);
    });
}

namespace
{
    /** True when the arrays and objects of `text` nest deeper than maxDepth (brackets inside
        strings do not count). Text that is no JSON at all may pass: the parser refuses it. */
    bool nestsTooDeep (const char* text)
    {
        int depth = 0;
        bool inString = false;

        for (const auto* p = text; *p != 0; ++p)
        {
            const auto c = *p;

            if (inString)
            {
                // An escaped character is skipped together with its backslash, so the quote in \"
                // does not end the string. A backslash right before the terminator stops the scan
                // instead of stepping past the end.
                if (c == '\\')
                {
                    if (p[1] == 0)
                        break;

                    ++p;
                }
                else if (c == '"')
                {
                    inString = false;
                }
            }
            else if (c == '"')
            {
                inString = true;
            }
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return true;
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
        }

        return false;
    }
} // namespace

nlohmann::json parse (const char* text)
{
    // The depth check has to come before the parser: once a document nested too deep was built, it
    // would also have to be destroyed.
    if (text == nullptr || nestsTooDeep (text))
        return {};

    // The two flags turn off exceptions and comments. An error then comes back as a discarded
    // value, which the check below turns into the null that callers expect.
    auto document = nlohmann::json::parse (text, nullptr, false, false);

    if (document.is_discarded())
        return {};

    return document;
}

nlohmann::json loadFromFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return {};

    const auto size = data.getSize();
    const auto* bytes = static_cast<const unsigned char*> (data.getData());

    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));

    if (utf16)
    {
        // The text ends at the first zero character.
        const auto text = juce::String::createStringFromData (data.getData(), (int) size);
        return parse (text.toRawUTF8());
    }

    // Checked before the append below, which may move the data.
    const bool utf8Bom = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;

    data.append ("", 1); // zero-terminated: the text ends at the first zero byte
    // Fetched again, since `bytes` may no longer be valid after the append.
    const auto* start = static_cast<const char*> (data.getData());

    if (utf8Bom)
        start += 3;

    return parse (start);
}
} // namespace Kelvra::Json
