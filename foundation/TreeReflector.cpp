/*
 * Turns reflected values into juce::ValueTree nodes and reads them back. Asking a saver for a
 * child appends a subtree and returns a nested saver over it; a loader finds the subtree by name
 * or index instead. Each saver or loader owns just the child it made last, so a returned pointer
 * dies when the next child is made, and one child must be finished before another is begun. Trees
 * are shared handles, so nested writes show in the root's tree at once.
 */
#include "foundation/TreeReflector.h"

#include <charconv>

namespace Kelvra::Serializing
{
namespace
{
    juce::Identifier toIdentifier (const std::string& name)
    {
        return juce::String::fromUTF8 (name.data(), (int) name.size());
    }

    juce::var toVar (const ReflectorBase::Value& value)
    {
        using Value = ReflectorBase::Value;

        switch (value.kind)
        {
            case Value::boolKind:
                return value.boolValue;
            case Value::intKind:
                return (juce::int64) value.intValue;
            case Value::doubleKind:
                return value.doubleValue;
            case Value::textKind:
                return value.toString();
            case Value::noneKind:
                break;
        }

        // A none value becomes a void var: setValue still stores the property, and getValue on
        // that tree reports none again.
        return {};
    }
} // namespace

//==============================================================================
TreeSaver::TreeSaver (Context contextToUse, const juce::String& rootType)
    : Reflector (contextToUse), tree (juce::Identifier (rootType))
{
}

TreeSaver::TreeSaver (Context contextToUse, juce::ValueTree treeToWrite)
    : Reflector (contextToUse), tree (std::move (treeToWrite))
{
}

Reflector* TreeSaver::getChild (const std::string& name)
{
    if (name.empty())
        return nullptr;

    juce::ValueTree childTree (toIdentifier (name));
    // Asking twice for one name appends two subtrees in call order. TreeLoader::getChild finds
    // just the first, so repeated names have to be read through getChildAt. The null undo manager
    // keeps the write out of any undo history.
    tree.appendChild (childTree, nullptr);
    child = std::make_unique<TreeSaver> (context, childTree);
    return child.get();
}

void TreeSaver::setValue (const std::string& name, const Value& value)
{
    if (name.empty())
        return;

    tree.setProperty (toIdentifier (name), toVar (value), nullptr);
}

//==============================================================================
TreeLoader::TreeLoader (Context contextToUse, const juce::ValueTree& treeToRead)
    : Reflector (contextToUse), tree (treeToRead)
{
}

Reflector* TreeLoader::getChild (const std::string& name)
{
    if (name.empty() || ! tree.isValid())
        return nullptr;

    auto found = tree.getChildWithName (toIdentifier (name));

    if (! found.isValid())
        return nullptr;

    child = std::make_unique<TreeLoader> (context, found);
    return child.get();
}

Reflector* TreeLoader::getChildAt (int index)
{
    // An index outside the children gives an invalid tree, which reads as empty.
    child = std::make_unique<TreeLoader> (context, tree.getChild (index));
    return child.get();
}

ReflectorBase::Value TreeLoader::getValue (const std::string& name)
{
    if (name.empty() || ! tree.isValid())
        return Value::none();

    // The pointer form tells a missing property (null) from one that is present but void.
    const auto* property = tree.getPropertyPointer (toIdentifier (name));

    if (property == nullptr || property->isVoid() || property->isUndefined() || property->isMethod()
        || property->isBinaryData() || property->isArray() || property->isObject())
        return Value::none();

    // Doubles as the shortest text that reads back as the same number: juce::var's own text
    // keeps about 15 digits, which would move values by a step on every undo round trip.
    if (property->isDouble())
    {
        // The longest shortest form of a double takes 24 characters, as in
        // -2.2250738585072014e-308, so 64 leave room to spare. No terminator is written, hence the
        // string built from two pointers below.
        char buffer[64];
        const auto result = std::to_chars (buffer, buffer + sizeof (buffer), static_cast<double> (*property));

        if (result.ec == std::errc())
            return Value::fromText (std::string (buffer, result.ptr));
    }

    return Value::fromText (property->toString());
}

std::string TreeLoader::getChildName (int index)
{
    // An index outside the children gives an invalid tree, reported as an empty name.
    const auto childTree = tree.getChild (index);
    return childTree.isValid() ? childTree.getType().toString().toStdString() : std::string();
}

int TreeLoader::getNumChildren() { return tree.getNumChildren(); }
} // namespace Kelvra::Serializing
