/*
 * Checks how embedded files are found by category and original file name, and how a category is
 * walked. The fixture registers a small table of its own as the category "Test Unit", whose lookup
 * gives a different size and pointer for each entry, so a test can tell which entry answered.
 * Other tests ask for files in "BinaryData" and "TaktivaFactorySamples" and compare the registry
 * with the generated lookup.
 */
#include "support/TestSupport.h"

#include "foundation/Binaries.h"

#include <BinaryData.h>
#include <TaktivaFactorySamples.h>

#include <cstring>

using namespace Kelvra;

namespace
{
// A hand-made unit in the shape of a generated one: two tables and a lookup by resource name.
const char* const testResourceNames[] = { "b_png", "B_png", "a_png", "1_png", "Logo_png", "Logo_png2" };
// Entry i here belongs to entry i of testResourceNames. The last two share a file name under
// different resource names, so one has to replace the other.
const char* const testFileNames[] = { "b.png", "B.png", "a.png", "1.png", "Logo.png", "Logo.png" };
const char testData[] = "0123456789";

// The result encodes the index: "Logo_png2" is entry 5 and gives size 6 and testData + 5. An
// unknown or null name gives nullptr and size 0.
const char* testLookup (const char* name, int& size)
{
    for (int i = 0; i < 6; ++i)
    {
        if (name != nullptr && std::strcmp (name, testResourceNames[i]) == 0)
        {
            size = i + 1;
            return testData + i;
        }
    }
    size = 0;
    return nullptr;
}

class ResourceRegistry : public Testing::Test
{
protected:
    // GoogleTest runs this once before the suite's first test. The 6 must match both arrays and
    // the loop in testLookup.
    static void SetUpTestSuite() { Binaries::registerResources (testResourceNames, testFileNames, 6, testLookup, "Test Unit"); }
};
} // namespace

TEST_F (ResourceRegistry, FindsAFileByCategoryAndExactName)
{
    const auto font = Binaries::getResource ("Montserrat-Regular.ttf", "BinaryData");
    EXPECT_EQ (font.name, "Montserrat-Regular.ttf");
    ASSERT_NE (font.data, nullptr);
    EXPECT_GT (font.size, 10000);
    EXPECT_EQ (std::memcmp (font.data, "\x00\x01\x00\x00", 4), 0); // a TrueType file

    const auto byRef = Binaries::getResource (Binaries::ResourceRef { "Montserrat-Regular.ttf", "BinaryData" });
    EXPECT_EQ (byRef.data, font.data);
    EXPECT_EQ (byRef.size, font.size);

    for (const auto& [name, category] : std::vector<std::pair<juce::String, juce::String>> {
             { "montserrat-regular.ttf", "BinaryData" }, // names are case-sensitive
             { "Montserrat-Regular.ttf", "binarydata" }, // so are categories
             { "Montserrat-Regular.ttf", "TaktivaFactorySamples" },
             { "", "BinaryData" },
             { "Missing.svg", "Nowhere" } })
    {
        const auto missing = Binaries::getResource (name, category);
        EXPECT_TRUE (missing.name.isEmpty()) << name << " in " << category;
        EXPECT_EQ (missing.size, 0);
        EXPECT_EQ (missing.data, nullptr);
    }

    EXPECT_TRUE (Binaries::getResources ("binarydata").empty()) << "a failed lookup adds nothing";
    EXPECT_TRUE (Binaries::getResources ("Nowhere").empty());
}

TEST_F (ResourceRegistry, WalksACategoryInCodePointOrder)
{
    std::vector<juce::String> names;
    for (const auto& [name, resource] : Binaries::getResources ("Test Unit"))
        names.push_back (name);

    // Digits sort before capitals and capitals before small letters. Six entries give five names
    // because "Logo.png" occurs twice.
    EXPECT_EQ (names, (std::vector<juce::String> { "1.png", "B.png", "Logo.png", "a.png", "b.png" }));

    // An empty string sorts before any name, so the first comparison holds too.
    juce::String previous;
    for (const auto& [name, resource] : Binaries::getResources ("TaktivaFactorySamples"))
    {
        EXPECT_LT (previous.compare (name), 0) << previous << " before " << name;
        previous = name;
    }
}

TEST_F (ResourceRegistry, ALaterFileOfTheSameNameReplacesTheEarlierOne)
{
    const auto logo = Binaries::getResource ("Logo.png", "Test Unit");
    EXPECT_EQ (logo.data, testData + 5);
    EXPECT_EQ (logo.size, 6);
}

TEST_F (ResourceRegistry, GeneratedLookupsFindTheirOwnResourceNamesOnly)
{
    // Resource names: letters, digits and "_" stay, blanks and dots become "_", the rest goes.
    const auto* names = BinaryData::namedResourceList;
    const auto end = names + BinaryData::namedResourceListSize;
    for (const auto* expected : { "New_Room_2_wav", "MontserratBold_ttf", "TK_DRIVE_SSLIR_wav", "PlateIRLong_wav" })
        EXPECT_NE (std::find_if (names, end, [&] (const char* n) { return std::strcmp (n, expected) == 0; }), end) << expected;

    int size = -1;
    EXPECT_NE (BinaryData::getNamedResource ("New_Room_2_wav", size), nullptr);
    EXPECT_EQ (size, Binaries::getResource ("New Room 2.wav", "BinaryData").size);

    for (const char* other : { (const char*) nullptr, "", TaktivaFactorySamples::namedResourceList[0], "Nothing_wav" })
    {
        // Set to -1 again so that the 0 expected below must have been written by this call.
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (other, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}
