/*
 * Checks that fields saved through TreeSaver become typed properties and children of a
 * juce::ValueTree and come back through TreeLoader. The cases cover repeated child names,
 * properties that cannot be converted, and doubles that must survive without losing a bit.
 */
#include "support/TestSupport.h"

#include "foundation/TreeReflector.h"

using namespace Kelvra;
using Serializing::TreeLoader;
using Serializing::TreeSaver;

namespace
{
struct Four
{
    bool on = true;
    int number = -5;
    float half = 0.5f;
    juce::String text = "short";

    void reflect (Reflector& r)
    {
        r.value ("on", on);
        r.value ("number", number);
        r.value ("half", half);
        r.value ("text", text);
    }
};

TEST (TreeReflector, ValuesBecomeTypedPropertiesAndLoadBackThroughText)
{
    Four source;
    TreeSaver saver ({}, "Tree");
    source.reflect (saver);
    const auto& tree = saver.getTree();

    EXPECT_EQ (tree.getType().toString(), "Tree");
    EXPECT_EQ (tree.getNumProperties(), 4);
    EXPECT_TRUE (tree["on"].isBool());
    // An int is stored as 64 bits and, below, a float as a double.
    EXPECT_TRUE (tree["number"].isInt64());
    EXPECT_TRUE (tree["half"].isDouble());
    EXPECT_TRUE (tree["text"].isString());

    // Each field starts at a value different from the source's, so each has to be really loaded.
    Four target { false, 0, 0.0f, {} };
    TreeLoader loader ({}, tree);
    target.reflect (loader);
    EXPECT_TRUE (target.on);
    EXPECT_EQ (target.number, -5);
    EXPECT_EQ (target.half, 0.5f);
    EXPECT_EQ (target.text, "short");

    EXPECT_EQ (loader.getValue ("on").text, "1");
    EXPECT_TRUE (loader.getValue ("missing").isNone());
}

TEST (TreeReflector, ChildrenOfOneNameAreFoundFirstByNameAndAllByIndex)
{
    TreeSaver saver ({ 0, 3 }, "Tree");
    saver.getChild ("Pad")->setValue ("n", Reflector::Value::fromInt (1));
    // getArrayChild adds a second child under the same name, which is read by index below.
    saver.getArrayChild ("Pad")->setValue ("n", Reflector::Value::fromInt (2));
    saver.getChild ("Other");

    TreeLoader loader ({ 0, 3 }, saver.getTree());
    ASSERT_EQ (loader.getNumChildren(), 3);
    EXPECT_EQ (loader.getChildName (1), "Pad");
    EXPECT_EQ (loader.getChildName (7), "");

    int n = 0;
    loader.getChild ("Pad")->value ("n", n);
    EXPECT_EQ (n, 1);
    auto* second = loader.getChildAt (1);
    second->value ("n", n);
    EXPECT_EQ (n, 2);
    // The context given to the loader is passed on to its children, here with origin 3.
    EXPECT_EQ (second->getContext().origin, 3);
    EXPECT_EQ (loader.getChild ("Missing"), nullptr);

    // Beyond the last child: a loader that reads nothing.
    auto* beyond = loader.getChildAt (3);
    // By name a missing child is null, but by index it is a loader that finds nothing, so a caller
    // going by index needs no null check.
    ASSERT_NE (beyond, nullptr);
    n = 42;
    EXPECT_FALSE (beyond->value ("n", n));
    EXPECT_EQ (n, 42);
    EXPECT_EQ (beyond->getNumChildren(), 0);
}

TEST (TreeReflector, IntegersOutsideThe32BitRangeReadAsZeroAndUnconvertiblePropertiesAsMissing)
{
    juce::ValueTree tree ("Tree");
    tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock (4)), nullptr);
    tree.setProperty ("nothing", juce::var(), nullptr);

    TreeLoader loader ({}, tree);
    // The start value 7 separates two outcomes: 2^40 is read but does not fit, which gives 0 where
    // a JSON number would clamp, while the blob and the void property count as missing and leave
    // the 7.
    int big = 7, blob = 7, nothing = 7;
    loader.value ("big", big);
    loader.value ("blob", blob);
    loader.value ("nothing", nothing);
    EXPECT_EQ (big, 0);
    EXPECT_EQ (blob, 7);
    EXPECT_EQ (nothing, 7);
}
} // namespace

namespace
{
TEST (TreeReflector, DoublesComeBackBitForBit)
{
    // 0.1 + 0.2 needs 17 significant digits; written with 15 it would come back as 0.3.
    for (const double original : { 1.0 / 6.0, 0.1 + 0.2, 1.0 / 3.0 * 7.0, -2.5e-9, 133.9, 1.0e300 })
    {
        double field = original;
        TreeSaver saver ({}, "Tree");
        saver.value ("time", field);

        double loaded = 0.0;
        TreeLoader loader ({}, saver.getTree());
        loader.value ("time", loaded);
        EXPECT_EQ (loaded, original);
    }
}
} // namespace
