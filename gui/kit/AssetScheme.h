#pragma once

#include "foundation/Binaries.h"
#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "foundation/JsonReflector.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The interface is laid out and coloured from data: a scheme holds named colours, named
// rectangles (each in the design pixels of a parent rectangle) and named constants. An ancestor
// component that implements AssetScheme::Interface (the product editor, through Holder) serves a
// scheme to its subtree; a component with no such ancestor uses a process-wide scheme that stays
// empty. Lookups never fail: a name a table does not hold is added with a default value.
//
// The tables are filled from "Colors.json", "Dimensions.json" and "Constants.json" (embedded in
// "BinaryData"). When the developer folder holds a file of the same name, that file is read
// instead and watched: every change is merged into the scheme while the program runs.
//
// Message thread only.

namespace Kelvra::GUI::Dimensions
{
/** A value and the value it is a fraction of (none: the value counts as a fraction of itself). */
struct Link
{
    int value = 0;
    const int* reference = nullptr;
};

/** One named rectangle, in design pixels of its parent entry. */
struct Entry
{
    std::string parent; // empty: a root
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Filled by resolveParent: each number against its parent's width or height.
    Link xLink;
    Link yLink;
    Link widthLink;
    Link heightLink;
};

/** Name to rectangle. Entries are never removed, so the links between them stay valid. */
using Container = std::unordered_map<std::string, Entry>;

/** Fills the entry's links from its parent (created as an all-zero root when missing, and
    resolved first). A root, or an entry whose parent chain leads back to itself, links to
    nothing. */
void resolveParent (Entry& entry, Container& table);

/** Resolves every entry of the table. */
void resolveAll (Container& table);

/** The entry's rectangle as fractions of its parent: (x / parent width, y / parent height,
    width / parent width, height / parent height). A root, an unresolved entry, and an entry whose
    parent has a width or height of 0 give (1, 1, 1, 1). */
juce::Rectangle<float> getFractions (const Entry& entry);

/** Reads one entry from a JSON object: "parent" (a string), "x", "y", "width", "height" (an
    integer, or a string holding one). A key that is absent keeps what the entry had. */
void reflectEntry (Entry& entry, const nlohmann::json& value);
} // namespace Kelvra::GUI::Dimensions

namespace Kelvra::GUI::AssetScheme
{
/** Name to colour (32-bit ARGB). */
using Colors = std::unordered_map<std::string, juce::Colour>;

/** One named number. */
struct Constant
{
    std::string name;
    double value = 0.0;
};

/** Named numbers, searched by exact name; each name occurs once. */
using Constants = std::vector<Constant>;

/** Reads "r", "g", "b", "a" into the colour's channels: an integer gives its low 8 bits, a string
    is read as a base-10 integer (no number, or one outside 32 bits, gives 0) and then gives its
    low 8 bits; an absent key keeps the channel. */
void reflectColour (juce::Colour& colour, const nlohmann::json& value);

/** Fill a table from a JSON document whose members are the entries. A null document, an empty
    object or an empty array leaves the table as it is; otherwise the table is cleared first. */
void loadColors (Colors& table, nlohmann::json document);
void loadDimensions (Dimensions::Container& table, nlohmann::json document);
void loadConstants (Constants& table, nlohmann::json document);

/** Copies every entry of `source` into `target`, adding missing names; entries `source` does not
    name keep their values. Dimension entries arrive unresolved. */
void merge (Colors& target, const Colors& source);
void merge (Dimensions::Container& target, const Dimensions::Container& source);
void merge (Constants& target, const Constants& source);

/** The table's loading function for a document (one of the three above). */
inline void loadTable (Colors& table, nlohmann::json document) { loadColors (table, std::move (document)); }
inline void loadTable (Dimensions::Container& table, nlohmann::json document) { loadDimensions (table, std::move (document)); }
inline void loadTable (Constants& table, nlohmann::json document) { loadConstants (table, std::move (document)); }

/** Watches one file: every 200 ms (and once on construction) it reads the file's modification
    time and calls back when the time differs from the one seen before. A deleted file reads as
    time 0, so deleting it calls back once and creating it again once more. */
class FileParser
{
public:
    FileParser (const juce::File& fileToWatch, const CallbackFunc& callback);

    /** Reads the modification time now and calls back when it changed. */
    void poll();

    juce::File file;
    CallbackFunc onChange;
    int64_t lastModified = 0;
    Events::TimerCallback timer;

    static constexpr int intervalMs = 200;

    JUCE_DECLARE_NON_COPYABLE (FileParser)
};

/** The name of the developer folder's file that stands in for the embedded one. */
juce::File getDevFile (const Binaries::ResourceRef& resource);

/** One source of one table: the embedded file, or the developer folder's file of the same name
    when there is one (then watched, and merged again on every change). It loads at once, merges
    into the table and calls `onChange` (also when the file was missing or not JSON). */
template <typename T>
class ParserInfo
{
public:
    ParserInfo (T& table, const Binaries::ResourceRef& resourceToRead, const CallbackFunc& callback)
        : target (&table),
          resource (resourceToRead),
          onChange (callback)
    {
        const auto devFile = getDevFile (resource);

        if (devFile.existsAsFile())
        {
            // The first poll, inside the constructor, finds a modification time and so reloads
            // at once (before `parser` is set: the callback names the file itself).
            parser = std::make_unique<FileParser> (devFile, CallbackFunc { [this, devFile] { reload (devFile); } });
            return;
        }

        const auto embedded = Binaries::getResource (resource);
        const std::string text = embedded.data != nullptr ? std::string (embedded.data, (size_t) embedded.size) : std::string();
        mergeDocument (Json::parse (text.c_str()));
    }

    /** Reads the watched file again and merges it (a missing or invalid file changes nothing,
        but still announces). */
    void reload (const juce::File& file) { mergeDocument (Json::loadFromFile (file)); }

    T* target;
    Binaries::ResourceRef resource;
    std::unique_ptr<FileParser> parser;
    CallbackFunc onChange;

private:
    void mergeDocument (nlohmann::json document)
    {
        T loaded;
        loadTable (loaded, std::move (document));
        merge (*target, loaded);
        onChange();
    }

    JUCE_DECLARE_NON_COPYABLE (ParserInfo)
};

/** A table with the sources that fill it and the callback that runs after each change. */
template <typename T>
struct Parsed
{
    explicit Parsed (const CallbackFunc& callback) : onChange (callback) {}

    /** Adds a source for the table (loaded at once). */
    ParserInfo<T>& addSource (const Binaries::ResourceRef& resource)
    {
        parsers.push_back (std::make_unique<ParserInfo<T>> (table, resource, onChange));
        return *parsers.back();
    }

    CallbackFunc onChange;
    T table;
    std::vector<std::unique_ptr<ParserInfo<T>>> parsers;
};

/** One scheme: colours, rectangles and constants. It broadcasts after every change of a table (the
    rectangles are resolved first). A new scheme is empty; loadFiles fills it. */
class Base : public Events::Broadcaster
{
public:
    Base();
    ~Base();

    /** The colour named `name`; a missing name is added as transparent black. */
    juce::Colour getColour (const std::string& name);
    /** The rectangle named `name` as fractions of its parent; a missing name is added (and gives
        (1, 1, 1, 1), as roots do). */
    juce::Rectangle<float> getDimension (const std::string& name);
    /** The constant named `name`; a missing name is appended with 0. */
    double getConstant (const std::string& name);

    Parsed<Colors> colors;
    Parsed<Dimensions::Container> dims;
    Parsed<Constants> constants;

    JUCE_DECLARE_NON_COPYABLE (Base)
};

/** The names of the three scheme files. */
inline const juce::String colorsFileName { "Colors.json" };
inline const juce::String dimensionsFileName { "Dimensions.json" };
inline const juce::String constantsFileName { "Constants.json" };

/** Fills a scheme from the three files, in this order: colours, rectangles, constants (the
    embedded files of "BinaryData", or the developer folder's). */
void loadFiles (Base& scheme);

/** What an ancestor component implements to serve a scheme to the components below it. */
class Interface
{
public:
    virtual ~Interface() = default;
    virtual Base& getScheme() = 0;
};

/** An Interface that owns its scheme (empty until filled, e.g. with loadFiles). */
class Holder : public Interface
{
public:
    Base& getScheme() override { return scheme; }

    Base scheme;
};

/** The process-wide scheme of components that have no provider above them. Always empty of
    loaded entries. */
Base& getGlobalScheme();

/** The scheme a component uses, found once and kept. */
class Scheme
{
public:
    explicit Scheme (juce::Component& ownerComponent) : owner (ownerComponent) {}

    /** The attached scheme; else the nearest provider's (from the owner itself up its parents),
        which is then attached; else the process-wide scheme, for this one lookup only. */
    Base& get();

    /** Attaches to the provider's scheme. When the developer folder exists, the owner follows
        every later change of the scheme (resized and repaint, run once at once too). */
    void cacheScheme (Interface& provider);

    /** Attaches to the nearest provider if nothing is attached yet (a component keeps the first
        scheme it attached to); without a provider only makes sure the process-wide scheme
        exists. */
    void attachIfNeeded();

    /** The first component from `component` up its parents that is a provider, or nullptr. */
    static Interface* findProvider (juce::Component* component);

    juce::Component& owner;
    Base* scheme = nullptr;
    std::unique_ptr<Events::Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (Scheme)
};
} // namespace Kelvra::GUI::AssetScheme
