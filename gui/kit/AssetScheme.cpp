/*
 * Turns JSON documents into tables of colours, rectangles and constants and answers lookups from
 * them. A source loads into a fresh table, which is merged into the scheme's own; the table's
 * callback then runs, and for rectangles it resolves the parent links before it broadcasts.
 * Lookups add the names they do not find, so they change the tables too. A component finds its
 * scheme through the nearest provider above it and keeps a plain pointer, so that scheme must
 * outlive its use.
 */
#include "gui/kit/AssetScheme.h"

#include "foundation/Files.h"
#include "foundation/Reflector.h"
#include "foundation/Singleton.h"

#include <cmath>
#include <limits>

namespace Kelvra::GUI::Dimensions
{
namespace
{
    /** Whether following the parents from `entry` comes back to `entry`. */
    bool isInLoop (const Entry& entry, const Container& table)
    {
        // Entries are compared by address, so `entry` must be the table's own element, not a copy.
        const auto* current = &entry;

        // A chain longer than the table has repeated an entry somewhere.
        for (size_t steps = 0; steps <= table.size(); ++steps)
        {
            if (current->parent.empty())
                return false;

            const auto found = table.find (current->parent);

            if (found == table.end())
                return false;

            current = &found->second;

            if (current == &entry)
                return true;
        }

        return false; // the chain loops further up, without this entry
    }

    void makeRoot (Entry& entry)
    {
        entry.xLink = { 0, nullptr };
        entry.yLink = { 0, nullptr };
        // Width and height keep their values even without a reference, because the children's
        // links point at these two values as their divisors.
        entry.widthLink = { entry.width, nullptr };
        entry.heightLink = { entry.height, nullptr };
    }

    float fraction (const Link& link)
    {
        if (link.reference == nullptr)
            return 1.0f;

        // Divides as double: 50 in a parent of 200 gives 0.25, where an integer division would
        // give 0. The reference must not be 0; getFractions checks that beforehand.
        return (float) ((double) link.value / (double) *link.reference);
    }
} // namespace

void resolveParent (Entry& entry, Container& table)
{
    // In a looping chain the entries on the loop become roots, which ends the recursion: with C
    // under A, A under B and B under A, C recurses into A, and A stops there as a root.
    if (entry.parent.empty() || isInLoop (entry, table))
    {
        makeRoot (entry);
        return;
    }

    // Unordered-map nodes never move, so the references below stay valid as the table grows.
    auto& parent = table[entry.parent];
    // The parent's links are filled before the child is read against them: in an unresolved parent
    // `widthLink.value` is 0 and would count as a parent without width.
    resolveParent (parent, table);

    // Horizontal numbers link to the parent's width and vertical ones to its height, so x = 30 in
    // a parent 120 wide becomes 0.25.
    entry.xLink = { entry.x, &parent.widthLink.value };
    entry.yLink = { entry.y, &parent.heightLink.value };
    entry.widthLink = { entry.width, &parent.widthLink.value };
    entry.heightLink = { entry.height, &parent.heightLink.value };
}

void resolveAll (Container& table)
{
    // Missing parents are added first: the walk below must not add entries to the table it walks.
    std::vector<std::string> missing;

    for (const auto& [name, entry] : table)
        if (! entry.parent.empty() && table.find (entry.parent) == table.end())
            missing.push_back (entry.parent);

    for (const auto& name : missing)
        table[name];

    // Every named parent exists by now, so resolveParent inserts nothing; an insertion could
    // rehash the table and invalidate this loop's iterator.
    for (auto& [name, entry] : table)
        resolveParent (entry, table);
}

juce::Rectangle<float> getFractions (const Entry& entry)
{
    // A link without a reference is not a zero reference: a root passes this test and gets its
    // four ones from `fraction`.
    const auto zeroReference = [] (const Link& link) { return link.reference != nullptr && *link.reference == 0; };

    // A parent without width or height has no fractions: the entry falls back to the default.
    if (zeroReference (entry.xLink) || zeroReference (entry.yLink) || zeroReference (entry.widthLink)
        || zeroReference (entry.heightLink))
        return { 1.0f, 1.0f, 1.0f, 1.0f };

    return { fraction (entry.xLink), fraction (entry.yLink), fraction (entry.widthLink), fraction (entry.heightLink) };
}

void reflectEntry (Entry& entry, const nlohmann::json& value)
{
    Json::Loader loader ({}, value);
    juce::String parent (entry.parent);

    if (loader.value ("parent", parent))
        entry.parent = parent.toStdString();

    loader.value ("x", entry.x);
    loader.value ("y", entry.y);
    loader.value ("width", entry.width);
    loader.value ("height", entry.height);
}
} // namespace Kelvra::GUI::Dimensions

namespace Kelvra::GUI::AssetScheme
{
namespace
{
    /** The low 8 bits of a stored channel; false when the value gives nothing. */
    bool readChannel (const Reflector::Value& stored, uint8_t& channel)
    {
        using Value = Reflector::Value;

        switch (stored.kind)
        {
            case Value::intKind:
                // Values wrap instead of clamping: 300 gives 44 and -1 gives 255.
                channel = (uint8_t) (stored.intValue & 0xff);
                return true;
            case Value::textKind:
                channel = (uint8_t) (Serializing::parseInteger (stored.text) & 0xff);
                return true;
            case Value::doubleKind:
                // Converting NaN, an infinity or a number beyond the 64-bit range to an integer is
                // undefined in C++, so these give 0. Other numbers drop their fraction first:
                // 127.9 gives 127.
                if (! std::isfinite (stored.doubleValue)
                    || std::abs (stored.doubleValue) >= (double) std::numeric_limits<int64_t>::max())
                {
                    channel = 0;
                    return true;
                }

                channel = (uint8_t) (((int64_t) stored.doubleValue) & 0xff);
                return true;
            case Value::boolKind:
                channel = stored.boolValue ? 1 : 0;
                return true;
            case Value::noneKind:
                break;
        }

        return false;
    }

    bool leavesTableAlone (const nlohmann::json& document)
    {
        return document.is_null() || ((document.is_object() || document.is_array()) && document.empty());
    }

    template <typename T, typename ReadMember>
    void loadMembers (T& table, const nlohmann::json& document, ReadMember&& readMember)
    {
        if (leavesTableAlone (document))
            return;

        // A document that is neither empty nor an object, such as a number or a filled array,
        // still clears the table and leaves it empty.
        table.clear();

        if (! document.is_object())
            return;

        for (const auto& [name, value] : document.items())
            readMember (name, value);
    }
} // namespace

void reflectColour (juce::Colour& colour, const nlohmann::json& value)
{
    Json::Loader loader ({}, value);
    auto r = colour.getRed();
    auto g = colour.getGreen();
    auto b = colour.getBlue();
    auto a = colour.getAlpha();

    readChannel (loader.getValue ("r"), r);
    readChannel (loader.getValue ("g"), g);
    readChannel (loader.getValue ("b"), b);
    readChannel (loader.getValue ("a"), a);

    colour = juce::Colour (r, g, b, a);
}

void loadColors (Colors& table, nlohmann::json document)
{
    loadMembers (table, document, [&table] (const std::string& name, const nlohmann::json& value) {
        // Each entry starts as transparent black, so a colour whose document has no "a" stays
        // fully transparent whatever its other channels say.
        auto [entry, added] = table.try_emplace (name, juce::Colour (0x00000000));
        reflectColour (entry->second, value);
    });
}

void loadDimensions (Dimensions::Container& table, nlohmann::json document)
{
    loadMembers (table, document, [&table] (const std::string& name, const nlohmann::json& value) {
        Dimensions::reflectEntry (table[name], value);
    });
}

void loadConstants (Constants& table, nlohmann::json document)
{
    loadMembers (table, document, [&table] (const std::string& name, const nlohmann::json& value) {
        auto found = std::find_if (table.begin(), table.end(), [&name] (const Constant& c) { return c.name == name; });

        if (found == table.end())
        {
            table.push_back ({ name, 0.0 });
            found = std::prev (table.end());
        }

        Json::Loader loader ({}, value);
        loader.value ("value", found->value);
    });
}

void merge (Colors& target, const Colors& source)
{
    // The whole colour is replaced: channels that a loaded document left out arrive as 0, not as
    // the target's earlier values.
    for (const auto& [name, colour] : source)
        target[name] = colour;
}

void merge (Dimensions::Container& target, const Dimensions::Container& source)
{
    for (const auto& [name, entry] : source)
    {
        // The entry keeps its node, so addresses held by other entries' links stay valid. The
        // values there are 0 until resolveAll runs again, and a child read before that gives (1,
        // 1, 1, 1).
        auto& kept = target[name];
        kept.parent = entry.parent;
        kept.x = entry.x;
        kept.y = entry.y;
        kept.width = entry.width;
        kept.height = entry.height;
        // Links are filled again when the table is resolved; the source's point into the source.
        kept.xLink = kept.yLink = kept.widthLink = kept.heightLink = {};
    }
}

void merge (Constants& target, const Constants& source)
{
    for (const auto& constant : source)
    {
        auto found = std::find_if (target.begin(), target.end(), [&constant] (const Constant& c) { return c.name == constant.name; });

        if (found == target.end())
            target.push_back (constant);
        else
            found->value = constant.value;
    }
}

//==============================================================================
FileParser::FileParser (const juce::File& fileToWatch, const CallbackFunc& callback)
    : file (fileToWatch),
      onChange (callback),
      timer (CallbackFunc { [this] { poll(); } })
{
    // `lastModified` starts at 0, so a file with any other time calls back here, before the
    // constructor returns and before the timer runs.
    poll();
    timer.startTimer (intervalMs);
}

void FileParser::poll()
{
    // A missing file reads as time 0.
    const auto time = file.getLastModificationTime().toMilliseconds();

    if (time == lastModified)
        return;

    // Stored before the callback, so a file that turns out to be invalid is not read again until
    // its time changes.
    lastModified = time;
    onChange();
}

juce::File getDevFile (const Binaries::ResourceRef& resource)
{
    const auto folder = Files::getDevFolder();

    if (folder.getFullPathName().isEmpty() || resource.name.isEmpty())
        return {};

    return folder.getChildFile (resource.name);
}

//==============================================================================
Base::Base()
    : colors (CallbackFunc { [this] { broadcast(); } }),
      dims (CallbackFunc { [this] {
          // Listeners lay components out from the fractions, so the links are filled before they
          // hear of the change.
          Dimensions::resolveAll (dims.table);
          broadcast();
      } }),
      constants (CallbackFunc { [this] { broadcast(); } })
{
}

Base::~Base()
{
    // The watchers stop before the tables they fill go.
    constants.parsers.clear();
    dims.parsers.clear();
    colors.parsers.clear();
}

juce::Colour Base::getColour (const std::string& name)
{
    return colors.table.try_emplace (name, juce::Colour (0x00000000)).first->second;
}

juce::Rectangle<float> Base::getDimension (const std::string& name)
{
    return Dimensions::getFractions (dims.table[name]);
}

double Base::getConstant (const std::string& name)
{
    auto& table = constants.table;
    const auto found = std::find_if (table.begin(), table.end(), [&name] (const Constant& c) { return c.name == name; });

    if (found != table.end())
        return found->value;

    table.push_back ({ name, 0.0 });
    return 0.0;
}

void loadFiles (Base& scheme)
{
    // Each call loads, merges and runs its table's callback before the next one starts. Calling
    // this function again adds further sources beside the old ones.
    scheme.colors.addSource ({ colorsFileName, Binaries::binaryDataCategory });
    scheme.dims.addSource ({ dimensionsFileName, Binaries::binaryDataCategory });
    scheme.constants.addSource ({ constantsFileName, Binaries::binaryDataCategory });
}

Base& getGlobalScheme()
{
    return Singleton::get<Base>();
}

//==============================================================================
Interface* Scheme::findProvider (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* provider = dynamic_cast<Interface*> (c))
            return provider;

    return nullptr;
}

Base& Scheme::get()
{
    // Kept once found: moving the owner under another provider does not change it.
    if (scheme != nullptr)
        return *scheme;

    if (auto* provider = findProvider (&owner))
    {
        cacheScheme (*provider);
        return *scheme;
    }

    // Not stored, so an owner asked before it is in the component tree can still attach to a
    // provider later.
    return getGlobalScheme();
}

void Scheme::cacheScheme (Interface& provider)
{
    // Set before the listener exists: building the listener runs the owner's `resized` at once,
    // and a `get` from there finds the scheme already attached.
    scheme = &provider.getScheme();

    if (! Files::getDevFolder().exists())
        return;

    auto& component = owner;
    listener.reset();
    listener = std::make_unique<Events::Listener> (*scheme,
                                                   CallbackFunc { [&component] {
                                                       component.resized();
                                                       component.repaint();
                                                   } },
                                                   true);
}

void Scheme::attachIfNeeded()
{
    if (scheme != nullptr)
        return;

    if (auto* provider = findProvider (&owner))
        cacheScheme (*provider);
    else
        getGlobalScheme();
}
} // namespace Kelvra::GUI::AssetScheme
