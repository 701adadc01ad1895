/*
 * Checks the JSON back end of the reflector from both ends: the exact bytes a saved file holds,
 * and what a loader makes of good, broken or oddly shaped documents. A Saver gathers what a
 * reflect method hands it and turns it into a document in write, which is then stored as text; a
 * Loader walks a parsed document and hands values back to the same reflect method. The rule behind
 * the loading tests is that unusable input leaves a field as it was and throws nothing. File tests
 * work in the folder getHome gives them.
 */
#include "support/TestSupport.h"

#include "foundation/JsonReflector.h"

#include <cstring>
#include <limits>

using namespace Kelvra;

namespace
{
class JsonFiles : public Testing::Test
{
protected:
    juce::File file (const char* name) const { return getHome().getChildFile (name); }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        return data;
    }
};

struct Header
{
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // c of "che" is one.
    juce::String name = juce::String::fromUTF8 ("K\xc3\xbc" "che");
    bool dirty = false;
    // 0.1 has no exact float form, so the saved text shows the float widened to double,
    // 0.10000000149011612, rather than 0.1.
    float gain = 0.1f;
    Vector<int> numbers { 1, 2, 3 };
    Vector<int> none;

    void reflect (Reflector& r)
    {
        r.value ("name", name);
        r.value ("dirty", dirty);

        // getChild gives null when a loader finds nothing under the name, so the pointer is tested
        // before use.
        if (auto* params = r.getChild ("Params"))
            params->value ("Gain", gain);

        r.addChild ("List", ChildContainerSerializer { "Number", numbers });
        r.addChild ("Empty", ChildContainerSerializer { "Number", none });
    }
};

// Builds the document in two steps: reflect fills the saver, and only write produces the JSON, so
// write has to come last.
nlohmann::json save (Header& header)
{
    Json::Saver saver ({}, {});
    header.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    return document;
}

TEST_F (JsonFiles, SavedFilesAreIndentedByFourSortedByKeyAndEndWithOneZeroByte)
{
    Header header;
    // Neither Presets nor Kits is created here, so the save has to make the parent folders itself.
    const auto target = file ("Presets/Kits/kit.json");
    ASSERT_TRUE (Json::saveToFile (save (header), target));

    // Keys sort by byte value, which puts capitals first: Params comes before dirty. An empty list
    // is written as null, and each list element becomes an object holding its number under
    // "value".
    const std::string expected = "{\n"
                                 "    \"Empty\": null,\n"
                                 "    \"List\": [\n"
                                 "        {\n"
                                 "            \"value\": 1\n"
                                 "        },\n"
                                 "        {\n"
                                 "            \"value\": 2\n"
                                 "        },\n"
                                 "        {\n"
                                 "            \"value\": 3\n"
                                 "        }\n"
                                 "    ],\n"
                                 "    \"Params\": {\n"
                                 "        \"Gain\": 0.10000000149011612\n"
                                 "    },\n"
                                 "    \"dirty\": false,\n"
                                 "    \"name\": \"K\xc3\xbc"
                                 "che\"\n"
                                 "}";
    const auto bytes = bytesOf (target);
    EXPECT_EQ (bytes.toString().toStdString(), expected);
    // The text comparison above does not reveal the trailing zero, so the size and the last byte
    // are checked separately.
    ASSERT_EQ (bytes.getSize(), expected.size() + 1);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);
}

TEST_F (JsonFiles, SavedFilesLoadBackAsTheSameDocument)
{
    Header header;
    const auto document = save (header);
    ASSERT_TRUE (Json::saveToFile (document, file ("a.json")));
    EXPECT_EQ (Json::loadFromFile (file ("a.json")), document);

    // Without the terminating zero, and with a byte-order mark, the text reads the same.
    const auto text = Json::toText (document);
    ASSERT_TRUE (file ("b.json").replaceWithData (text.data(), text.size()));
    EXPECT_EQ (Json::loadFromFile (file ("b.json")), document);

    juce::MemoryOutputStream withMark;
    withMark.write ("\xef\xbb\xbf", 3);
    withMark.write (text.data(), text.size());
    ASSERT_TRUE (file ("c.json").replaceWithData (withMark.getData(), withMark.getDataSize()));
    EXPECT_EQ (Json::loadFromFile (file ("c.json")), document);

    // The bytes FF FE announce little-endian UTF-16, the order toUTF16 produces on a little-endian
    // machine.
    juce::MemoryOutputStream utf16;
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    const auto wide = juce::String::fromUTF8 (text.data(), (int) text.size());
    const auto units = wide.toUTF16();
    // sizeInBytes counts the two-byte terminator, so 2 is taken off and the file ends with the
    // last real character.
    utf16.write (units.getAddress(), units.sizeInBytes() - 2);
    ASSERT_TRUE (file ("d.json").replaceWithData (utf16.getData(), utf16.getDataSize()));
    EXPECT_EQ (Json::loadFromFile (file ("d.json")), document);
}

TEST_F (JsonFiles, TextThatIsNotStrictJsonReadsAsANullDocument)
{
    // The cases cover line and block comments, a trailing comma, a second value after the first,
    // text with no value at all, and bytes that are not valid UTF-8.
    const char* texts[] = {
        "{\"a\": 1} // comment",
        "{\"a\": 1, }",
        "/* c */ {\"a\": 1}",
        "{\"a\": 1} {\"b\": 2}",
        "",
        "   ",
        "{\"a\": \"\xff\xfe\"}",
    };

    for (const auto* text : texts)
    {
        EXPECT_TRUE (Json::parse (text).is_null()) << text;
        // The same bytes also go through a file, so both ways in have to give null instead of
        // throwing.
        ASSERT_TRUE (file ("bad.json").replaceWithData (text, strlen (text)));
        EXPECT_TRUE (Json::loadFromFile (file ("bad.json")).is_null()) << text;
    }

    // A missing file, a folder in place of a file and a null pointer end the same way as bad text,
    // so a caller has one result to test for.
    EXPECT_TRUE (Json::loadFromFile (file ("missing.json")).is_null());
    EXPECT_TRUE (Json::loadFromFile (getHome()).is_null());
    EXPECT_TRUE (Json::parse (nullptr).is_null());
}

TEST_F (JsonFiles, AFailedSaveIsReportedAndLeavesWhatWasThere)
{
    // A folder already occupies the target path, so the save cannot put a file there and must not
    // remove the folder to make room.
    const auto folder = file ("Folder.json");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (Json::saveToFile (nlohmann::json::object(), folder));
    EXPECT_TRUE (folder.isDirectory());

    // Here the would-be parent folder is an ordinary file, so the path below it cannot be created.
    ASSERT_TRUE (file ("plain").replaceWithText ("x"));
    EXPECT_FALSE (Json::saveToFile (nlohmann::json::object(), file ("plain").getChildFile ("a.json")));
    EXPECT_EQ (file ("plain").loadFileAsString(), "x");
}

TEST (JsonReflector, NonFiniteNumbersAreWrittenAsNullAndLeaveTheFieldOnLoading)
{
    struct Numbers
    {
        double a = std::numeric_limits<double>::infinity();
        double b = std::numeric_limits<double>::quiet_NaN();
        void reflect (Reflector& r)
        {
            r.value ("a", a);
            r.value ("b", b);
        }
    } numbers;

    Json::Saver saver ({}, {});
    numbers.reflect (saver);
    nlohmann::json document;
    saver.write (document);
    // An indent of -1 gives the compact form on a single line.
    EXPECT_EQ (Json::toText (document, -1), R"({"a":null,"b":null})");

    Numbers loaded;
    // Finite starting values make an overwrite visible: the nulls in the document count as no
    // value, so 1.5 and 2.5 must survive.
    loaded.a = 1.5;
    loaded.b = 2.5;
    Json::Loader loader ({}, document);
    loaded.reflect (loader);
    EXPECT_EQ (loaded.a, 1.5);
    EXPECT_EQ (loaded.b, 2.5);

    double big = 4.0;
    // 1e400 lies beyond the largest double, about 1.8e308. It must not reach the field as
    // infinity, so 4.0 stays.
    const auto overflowing = Json::parse (R"({"x": 1e400})");
    Json::Loader overflowLoader ({}, overflowing);
    overflowLoader.value ("x", big);
    EXPECT_EQ (big, 4.0);
}

TEST (JsonReflector, SaverNodesFollowTheLastShapeTheyWereGiven)
{
    Json::Saver root ({}, {});
    // Asking for a child is enough to create it; with nothing stored in it, it is written as null.
    root.getChild ("Untouched");
    auto* list = root.getChild ("List");
    // List starts as an object with one member. The first getArrayChild turns it into an array and
    // discards that member, and the second adds an element that stays empty, so the result is
    // [{"v": true}, null].
    list->setValue ("dropped", Reflector::Value::fromInt (1));
    list->getArrayChild ("E")->setValue ("v", Reflector::Value::fromBool (true));
    list->setValue ("alsoDropped", Reflector::Value::fromInt (2)); // an array takes no members
    list->getArrayChild ("E");
    root.setValue ("Same", Reflector::Value::fromText (std::string ("value")));
    root.getChild ("Same")->setValue ("child", Reflector::Value::fromInt (3)); // the child wins
    // A value of none still writes its key, with null, so it differs from a key that was never
    // set.
    root.setValue ("none", Reflector::Value::none());

    nlohmann::json document;
    root.write (document);
    EXPECT_EQ (document, nlohmann::json::parse (R"({"List": [{"v": true}, null], "Same": {"child": 3}, "Untouched": null, "none": null})"));
}

TEST (JsonReflector, DocumentsOfTheWrongShapeReadAsMissingKeysAndNeverThrow)
{
    struct Nested
    {
        int number = 11;
        juce::String text = "kept";
        Vector<int> list { 1, 2 };
        Vector<Header> headers;

        void reflect (Reflector& r)
        {
            r.value ("number", number);
            r.value ("text", text);

            // The child reads into the same field as the root, so one check that number is still
            // 11 covers both reads.
            if (auto* child = r.getChild ("Child"))
            {
                child->value ("number", number);
                // The results are dropped on purpose; indexes outside the children only have to be
                // harmless.
                child->getChildName (0);
                child->getChildName (5);
                child->getChildAt (-1);
                child->getChildAt (100);
            }

            r.addChild ("List", ChildContainerSerializer { "N", list });
            r.addChild ("Headers", ChildContainerSerializer { "H", headers });
        }
    };

    // The roots are arrays, scalars and null, and then objects whose members have the wrong kind.
    // The 3 in the sixth entry's neighbour sits inside an array element, so looking up "number" in
    // Child must not find it.
    const char* documents[] = {
        "[]",
        "[1, 2, 3]",
        "7",
        "\"text\"",
        "null",
        R"({"Child": 5, "List": "no"})",
        R"({"Child": [1, {"number": 3}], "number": [], "text": {}})",
        R"({"Child": "x", "List": 12, "Headers": [5, "x", [], null]})",
    };

    for (const auto* text : documents)
    {
        const auto document = Json::parse (text);
        Nested nested;
        Json::Loader loader ({}, document);
        EXPECT_NO_THROW (nested.reflect (loader)) << text;
        EXPECT_EQ (nested.number, 11) << text;
        EXPECT_EQ (nested.text, "kept") << text;

        // The indexes run from before the first child to past the last one. getChildAt hands back
        // a node even where no child exists, whereas getChild answers null for a missing key.
        for (int i = -1; i < 3; ++i)
        {
            EXPECT_NO_THROW (loader.getChildName (i)) << text;
            EXPECT_NE (loader.getChildAt (i), nullptr) << text;
        }
    }

    // A list stored as a scalar or an object still reads element by element.
    const auto scalarList = Json::parse (R"({"List": {"b": {"value": 8}, "a": {"value": 7}}, "Headers": [5, null]})");
    Nested nested;
    Json::Loader loader ({}, scalarList);
    nested.reflect (loader);
    // Members are visited in key order, so the 7 under a comes before the 8 under b although b is
    // written first.
    EXPECT_EQ (nested.list, (Vector<int> { 7, 8 }));
    // The 5 and the null each still make an element; neither has members to read, so the headers
    // keep their defaults.
    ASSERT_EQ (nested.headers.size(), 2u);
    EXPECT_EQ (nested.headers[1].name, Header().name);
}

TEST (JsonReflector, LoadersReadMembersByKindAndChildrenInKeyOrder)
{
    const auto document = Json::parse (R"({"b": 1, "a": 2.0, "C": true, "d": "t", "e": null, "f": [1], "g": {}})");
    Json::Loader loader ({}, document);

    // The null, array and object members count as children too, although getValue reports nothing
    // for them.
    EXPECT_EQ (loader.getNumChildren(), 7);
    // Byte order again puts the capital C ahead of a.
    EXPECT_EQ (loader.getChildName (0), "C");
    EXPECT_EQ (loader.getChildName (1), "a");
    EXPECT_EQ (loader.getValue ("b").kind, Reflector::Value::intKind);
    // The fraction in 2.0 makes it a double even though its value is whole.
    EXPECT_EQ (loader.getValue ("a").kind, Reflector::Value::doubleKind);
    EXPECT_EQ (loader.getValue ("C").kind, Reflector::Value::boolKind);
    EXPECT_EQ (loader.getValue ("d").kind, Reflector::Value::textKind);

    // A null, a container and an absent key look alike through getValue; containers have to be
    // reached through getChild.
    for (const auto* key : { "e", "f", "g", "missing" })
        EXPECT_TRUE (loader.getValue (key).isNone()) << key;

    auto* list = loader.getChild ("f");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNumChildren(), 1);
    // Array elements have no key, so their name is empty.
    EXPECT_EQ (list->getChildName (0), "");
    EXPECT_EQ (loader.getChild ("missing"), nullptr);
}
} // namespace
