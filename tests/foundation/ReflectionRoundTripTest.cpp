/*
 * Saves objects through a reflect method and loads them into other objects, for each of four ways
 * of storing the data: a JSON document, a JSON file, a value tree and a value tree sent through
 * XML text. The same reflect method serves both directions, so a test only fills a source, calls
 * roundTrip and compares the target. Targets often start with different contents, which shows
 * whether loading replaces, shortens or leaves alone what was there. The tests at the end read
 * hand-written JSON to pin down rules for polymorphic members and lists.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"
#include "foundation/TreeReflector.h"

#include <limits>

using namespace Kelvra;

namespace
{
struct Shape
{
    virtual ~Shape() = default;
    virtual void reflect (Reflector& r) = 0;
};

struct Circle : Shape
{
    double radius = 1.0;
    void reflect (Reflector& r) override { r.value ("radius", radius); }
};

struct Square : Shape
{
    int side = 1;
    void reflect (Reflector& r) override { r.value ("side", side); }
};

struct Item
{
    juce::String label;
    int count = 0;
    // Starts at -1 for both parts, so a context that never arrived cannot be mistaken for the one
    // the test passes.
    Reflector::Context seen { -1, -1 };

    void reflect (Reflector& r)
    {
        seen = r.getContext();
        r.value ("label", label);
        r.value ("count", count);
    }

    // Leaves seen out, since it records the last reflector that visited the item and is not part
    // of what is saved.
    bool operator== (const Item& other) const { return label == other.label && count == other.count; }
};

// Offers each concrete type under its own key. Saving writes the entry for the type actually held,
// and loading creates a new object for an entry that is present. When both are stored the order
// matters, because the later call replaces what the earlier one made.
void reflectShape (Reflector& r, OwningPointer<Shape>& shape)
{
    Serializing::addPoly<Circle> (r, "Circle", shape);
    Serializing::addPoly<Square> (r, "Square", shape);
}

/** One field of every kind a reflect operation handles. */
struct Everything
{
    juce::String text;
    bool flag = false;
    int number = 0;
    float gain = 0.0f;
    double position = 0.0;
    Version version;
    Atomic<bool> enabled { false };
    juce::File file;
    Item item;
    OwningPointer<Shape> shape;
    RefCounted<Shape> shared;
    Vector<int> numbers;
    Vector<Item> items;
    OwnedVector<Item> ownedItems;

    void reflect (Reflector& r)
    {
        r.value ("text", text);
        r.value ("flag", flag);
        r.value ("number", number);
        r.value ("gain", gain);
        r.value ("position", position);
        r.value ("version", version);
        r.value ("enabled", enabled);
        r.addChild ("File", file);
        r.addChild ("Item", item);

        // The shape gets a child node of its own, so its Circle or Square key cannot mix with the
        // keys of the other fields.
        if (auto* child = r.getChild ("Shape"))
            reflectShape (*child, shape);

        if (auto* child = r.getChild ("Shared"))
            Serializing::addPoly<Circle> (*child, "Circle", shared);

        r.addChild ("Numbers", ChildContainerSerializer { "Number", numbers });
        r.addChild ("Items", ChildContainerSerializer { "Item", items });
        r.addChild ("Owned", ChildContainerSerializer { "Item", ownedItems });
    }
};

void fill (Everything& e)
{
    // Quotes, a line break and a letter outside ASCII all need escaping or encoding on the way
    // through JSON and XML text.
    e.text = juce::String::fromUTF8 ("K\xc3\xbc" "che \"quoted\"\nline");
    e.flag = true;
    // The lowest int has no positive counterpart, so a reader that parsed the digits first and
    // negated them as an int would overflow.
    e.number = std::numeric_limits<int>::min();
    e.gain = 0.1f;
    // A third has no exact binary form, so a text form with too few digits would come back as a
    // different double.
    e.position = 1.0 / 3.0;
    e.version = { 1, 2, 16 };
    e.enabled = true;
    e.file = juce::File ("/tmp/a b/c.wav");
    e.item = { "one", -5 };
    // The radii differ from the default of 1.0, so a loaded circle that was merely created and
    // never filled would be noticed.
    auto circle = std::make_unique<Circle>();
    circle->radius = 2.5;
    e.shape = std::move (circle);
    auto sharedCircle = std::make_shared<Circle>();
    sharedCircle->radius = -0.75;
    e.shared = sharedCircle;
    e.numbers = { 3, -1, 2000000000 };
    e.items = { { "a", 1 }, { "b", 2 } };
    e.ownedItems.push_back (OwningPointer<Item> (new Item { "owned", 7 }));
}

// The two variants with text in their path, jsonFile and treeXml, take the same steps as json and
// tree and add a trip through a file or a string.
enum class Backend
{
    json,
    jsonFile,
    tree,
    treeXml
};

class ReflectionRoundTrip : public Testing::Test, public ::testing::WithParamInterface<Backend>
{
protected:
    /** Saves `source` and loads the result into `target` through the back end under test. */
    template <typename T>
    void roundTrip (T& source, T& target, Reflector::Context context = {})
    {
        switch (GetParam())
        {
            case Backend::json:
            case Backend::jsonFile:
            {
                // Saver and loader get the same context, since reflect methods can ask for it in
                // either direction.
                Json::Saver saver (context, {});
                source.reflect (saver);
                nlohmann::json document;
                saver.write (document);

                if (GetParam() == Backend::jsonFile)
                {
                    const auto file = getHome().getChildFile ("state.json");
                    // ASSERT_TRUE needs a function returning void, and a failure leaves only
                    // roundTrip: the calling test goes on and reports its own mismatches as well.
                    ASSERT_TRUE (Json::saveToFile (document, file));
                    document = Json::loadFromFile (file);
                }

                Json::Loader loader (context, document);
                target.reflect (loader);
                break;
            }
            case Backend::tree:
            case Backend::treeXml:
            {
                Serializing::TreeSaver saver (context, "Tree");
                source.reflect (saver);
                auto tree = saver.getTree();

                if (GetParam() == Backend::treeXml)
                {
                    // XML attributes are plain text, so numbers and flags come back as strings and
                    // the loader has to convert them, which the in-memory tree does not require.
                    const auto xml = tree.createXml()->toString();
                    tree = juce::ValueTree::fromXml (*juce::parseXML (xml));
                    EXPECT_EQ (tree.getType().toString(), "Tree");
                }

                Serializing::TreeLoader loader (context, tree);
                target.reflect (loader);
                break;
            }
        }
    }
};

TEST_P (ReflectionRoundTrip, EveryValueKindComesBackUnchanged)
{
    Everything source;
    fill (source);
    Everything target;
    // The target's lists start longer than the source's, five numbers against three and three
    // owned items against one, so loading has to cut them down as well as fill them.
    target.numbers = { 9, 9, 9, 9, 9 };
    target.ownedItems.resize (3);

    roundTrip (source, target, { 1, 2 });

    EXPECT_EQ (target.text, source.text);
    EXPECT_EQ (target.flag, true);
    EXPECT_EQ (target.number, std::numeric_limits<int>::min());
    // The floating-point fields are compared exactly, because each back end has to keep enough
    // digits to give back the same bits.
    EXPECT_EQ (target.gain, 0.1f);
    EXPECT_EQ (target.position, 1.0 / 3.0);
    EXPECT_EQ (target.version, (Version { 1, 2, 16 }));
    EXPECT_TRUE (target.enabled.get());
    EXPECT_EQ (target.file, source.file);
    EXPECT_EQ (target.item, source.item);
    // The item is one level down, so this also shows that child nodes pass on the context given to
    // the root.
    EXPECT_EQ (target.item.seen.scope, 1);
    EXPECT_EQ (target.item.seen.origin, 2);

    auto* circle = dynamic_cast<Circle*> (target.shape.get());
    ASSERT_NE (circle, nullptr);
    EXPECT_EQ (circle->radius, 2.5);
    auto* sharedCircle = dynamic_cast<Circle*> (target.shared.get());
    ASSERT_NE (sharedCircle, nullptr);
    EXPECT_EQ (sharedCircle->radius, -0.75);

    EXPECT_EQ (target.numbers, source.numbers);
    EXPECT_EQ (target.items, source.items);
    ASSERT_EQ (target.ownedItems.size(), 1u);
    // The slot must hold an object before the comparison below dereferences it.
    ASSERT_NE (target.ownedItems[0], nullptr);
    EXPECT_EQ (*target.ownedItems[0], *source.ownedItems[0]);
}

TEST_P (ReflectionRoundTrip, EmptyListsLoadBackEmptyAndAbsentListsLeaveTheTargetAlone)
{
    Everything source;
    Everything target;
    target.numbers = { 1, 2 };
    target.items = { { "x", 1 } };
    roundTrip (source, target);
    // The source's empty lists are still written under their names, and that is what tells the
    // loader to empty these.
    EXPECT_TRUE (target.numbers.empty());
    EXPECT_TRUE (target.items.empty());

    // Nothing saved under the list's name: the list keeps its elements.
    struct OnlyText
    {
        juce::String text = "t";
        void reflect (Reflector& r) { r.value ("text", text); }
    } onlyText;

    struct ListHolder
    {
        juce::String text;
        Vector<int> numbers { 4, 5 };
        void reflect (Reflector& r)
        {
            r.value ("text", text);
            r.addChild ("Numbers", ChildContainerSerializer { "Number", numbers });
        }
    } holder;

    Json::Saver saver ({}, {});
    onlyText.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    Json::Loader loader ({}, document);
    holder.reflect (loader);
    EXPECT_EQ (holder.text, "t");
    EXPECT_EQ (holder.numbers, (Vector<int> { 4, 5 }));
}

TEST_P (ReflectionRoundTrip, APolymorphicMemberIsWrittenAsItsConcreteTypeAndLoadedAsANewObject)
{
    struct Holder
    {
        OwningPointer<Shape> shape;
        void reflect (Reflector& r) { reflectShape (r, shape); }
    };

    Holder source;
    auto square = std::make_unique<Square>();
    square->side = 12;
    source.shape = std::move (square);

    Holder target;
    // The target holds the other type, so loading must swap the object; filling the existing
    // circle would leave the cast to Square null.
    target.shape = std::make_unique<Circle>();
    roundTrip (source, target);

    auto* loaded = dynamic_cast<Square*> (target.shape.get());
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->side, 12);

    // An empty pointer writes nothing and leaves the target's object in place.
    Holder empty;
    roundTrip (empty, target);
    EXPECT_NE (dynamic_cast<Square*> (target.shape.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Backends,
                          ReflectionRoundTrip,
                          ::testing::Values (Backend::json, Backend::jsonFile, Backend::tree, Backend::treeXml),
                          [] (const auto& info) {
                              // Becomes the last part of the test's name, so each value needs a
                              // different one, made of letters and digits only.
                              switch (info.param)
                              {
                                  case Backend::json: return "Json";
                                  case Backend::jsonFile: return "JsonFile";
                                  case Backend::tree: return "Tree";
                                  case Backend::treeXml: return "TreeXml";
                              }
                              // Reached only by a value outside the enumerators; it gives the
                              // function a result on every path.
                              return "Unknown";
                          });

TEST (PolymorphicMembers, WhenSeveralCandidatesAreStoredTheLastOneAskedForWins)
{
    // Circle is asked for first and creates an object with radius 4, then Square is found as well
    // and takes its place with side 3.
    const auto document = Json::parse (R"({"Circle": {"radius": 4.0}, "Square": {"side": 3}})");
    OwningPointer<Shape> shape;
    Json::Loader loader ({}, document);
    reflectShape (loader, shape);
    auto* square = dynamic_cast<Square*> (shape.get());
    ASSERT_NE (square, nullptr);
    EXPECT_EQ (square->side, 3);

    // Only the other candidate stored: it replaces the object held.
    const auto onlyCircle = Json::parse (R"({"Circle": {}})");
    Json::Loader circleLoader ({}, onlyCircle);
    reflectShape (circleLoader, shape);
    auto* circle = dynamic_cast<Circle*> (shape.get());
    ASSERT_NE (circle, nullptr);
    // An empty entry is enough to choose the type. The object is new, so the radius is the default
    // 1.0.
    EXPECT_EQ (circle->radius, 1.0);
}

TEST (ChildContainers, ClearFirstEmptiesTheListBeforeLoadingAndCustomElementsUseTheirOwnFunction)
{
    const auto document = Json::parse (R"({"Items": [{"n": "x", "c": 1}, {"n": "y"}]})");
    Vector<Item> items { { "old", 5 }, { "older", 6 } };
    // Reads the short keys n and c in place of the label and count that Item::reflect uses, so the
    // values below can only have come through this function.
    auto readShort = [] (Item& item, Reflector& r) {
        r.value ("n", item.label);
        r.value ("c", item.count);
    };

    Json::Loader loader ({}, document);
    // With false the two existing items are reused: the first takes both keys and becomes x with
    // 1, and the second takes only n.
    loader.addChild ("Items", ChildContainerSerializer { "Item", items, false, readShort });
    EXPECT_EQ (items, (Vector<Item> { { "x", 1 }, { "y", 6 } })); // kept elements keep missing keys

    items = { { "old", 5 }, { "older", 6 } };
    // With true the items are created afresh, so the missing c leaves the second count at its
    // default of 0 rather than the old 6.
    loader.addChild ("Items", ChildContainerSerializer { "Item", items, true, readShort });
    EXPECT_EQ (items, (Vector<Item> { { "x", 1 }, { "y", 0 } }));
}
} // namespace
