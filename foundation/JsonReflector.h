#pragma once

#include "foundation/Reflector.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace Kelvra::Json
{
/** Writes a reflect operation's data as a JSON document: the root's values and children are the
    members of the top-level object, a node that asked for getArrayChild becomes an array of its
    children, and a node that received nothing is null.

        Json::Saver saver ({}, "");
        object.reflect (saver);
        nlohmann::json document;
        saver.write (document);
*/
class Saver : public Reflector
{
public:
    Saver (Context contextToUse, const juce::String& nodeName);

    bool isLoading() const override { return false; }
    /** A new child node; every child is kept until the saver is destroyed. */
    Reflector* getChild (const std::string& name) override;
    /** Turns this node into an array (dropping anything set on it) and returns a new element. */
    Reflector* getArrayChild (const std::string& name) override;
    /** Sets member `name` of this node (a non-finite double is written as null). Dropped when
        this node is an array. */
    void setValue (const std::string& name, const Value& value) override;

    /** Builds this node's document into `out` and, when `parent` is given, adds it to the parent
        (appended to an array, otherwise as the member named after this node). */
    void write (nlohmann::json& out, nlohmann::json* parent = nullptr) const;

    nlohmann::json nodeValue; // this node's own members, or an empty array
    std::string name;

private:
    void build (nlohmann::json& out) const;
    void addTo (nlohmann::json& parent, nlohmann::json&& out) const;

    std::vector<std::unique_ptr<Saver>> children;
};

/** Reads a reflect operation's data from a JSON document (not copied: the document must outlive
    the loader). A document of the wrong shape anywhere (an array or a number where an object is
    expected) reads as missing keys; nothing here throws. */
class Loader : public Reflector
{
public:
    Loader (Context contextToUse, const nlohmann::json& nodeToRead);
    Loader (Context, nlohmann::json&&) = delete; // the loader would outlive a temporary document

    bool isLoading() const override { return true; }
    /** The member `name` of an object node, or null. */
    Reflector* getChild (const std::string& name) override;
    Reflector* getArrayChild (const std::string& name) override { return getChild (name); }
    /** An array's index-th element, an object's index-th member in key order, or (index 0) a
        scalar node itself; a loader over null when there is no such child. */
    Reflector* getChildAt (int index) override;
    /** A member of an object node: fraction or exponent gives a double, true/false a bool, an
        integer a 64-bit integer, a string text; null, objects and arrays give none. */
    Value getValue (const std::string& name) override;
    /** The key of an object's index-th member in key order; empty for anything else. */
    std::string getChildName (int index) override;
    int getNumChildren() override;
    /** Arrays, objects and null (what an empty list is saved as). */
    bool isListNode() override;

    const nlohmann::json& node;

private:
    std::unique_ptr<Loader> child;
};

/** Message thread (or any one thread): writes `document` with an indent of 4, members sorted by
    key, as UTF-8 followed by one zero byte, through Files::writeTextFile (the previous file stays
    whole until the new one has been written). A failure says why (a folder in the way, a
    read-only folder, a full disk...). */
juce::Result saveToFile (const nlohmann::json& document, const juce::File& file);

/** Reads and parses a file written by saveToFile (or any UTF-8 or UTF-16 JSON file with a
    byte-order mark; the text ends at the first zero byte). A missing or unreadable file, or text
    that is not strict JSON, gives null. */
nlohmann::json loadFromFile (const juce::File& file);

/** The deepest nesting of arrays and objects parse accepts: far beyond any document of ours, and
    shallow enough that copying, writing and destroying a document (which recurse) stay safe. */
inline constexpr int maxDepth = 256;

/** Parses zero-terminated UTF-8 as strict JSON (no comments, nothing but white space after the
    value); any error, and a document nested deeper than maxDepth, gives null. */
nlohmann::json parse (const char* text);

/** The text saveToFile writes (without the terminating zero byte). */
std::string toText (const nlohmann::json& document, int indent = 4);
} // namespace Kelvra::Json
