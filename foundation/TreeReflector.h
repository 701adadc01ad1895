#pragma once

#include "foundation/Reflector.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace Kelvra::Serializing
{
/** Writes a reflect operation's data into a juce::ValueTree: one tree per node (a child's type is
    the name it was asked for), one property per value. Used for undo snapshots and XML files.

        Serializing::TreeSaver saver ({}, "Tree");
        object.reflect (saver);
        auto tree = saver.getTree();
*/
class TreeSaver : public Reflector
{
public:
    TreeSaver (Context contextToUse, const juce::String& rootType);
    /** A saver writing into an existing tree (used for children). */
    TreeSaver (Context contextToUse, juce::ValueTree treeToWrite);

    bool isLoading() const override { return false; }
    /** A new child tree of type `name` (null for an empty name, which no tree type can have). */
    Reflector* getChild (const std::string& name) override;
    Reflector* getArrayChild (const std::string& name) override { return getChild (name); }
    void setValue (const std::string& name, const Value& value) override;

    /** The tree written so far (shared, not copied). */
    const juce::ValueTree& getTree() const noexcept { return tree; }

    juce::ValueTree tree;

private:
    std::unique_ptr<TreeSaver> child;
};

/** Reads a reflect operation's data back from a juce::ValueTree. Every value comes back as text
    and passes through the text rules of the value fields (a bool reads as 1 or 0). */
class TreeLoader : public Reflector
{
public:
    TreeLoader (Context contextToUse, const juce::ValueTree& treeToRead);

    bool isLoading() const override { return true; }
    /** The first child tree of type `name`, or null. */
    Reflector* getChild (const std::string& name) override;
    Reflector* getArrayChild (const std::string& name) override { return getChild (name); }
    /** A loader over the index-th child tree; one that reads nothing when there is no such child. */
    Reflector* getChildAt (int index) override;
    Value getValue (const std::string& name) override;
    std::string getChildName (int index) override;
    int getNumChildren() override;

    juce::ValueTree tree;

private:
    std::unique_ptr<TreeLoader> child;
};
} // namespace Kelvra::Serializing
