/*
 * Checks how embedded art and fonts are found by file name, drawn, shared and kept for reuse. A
 * few tiny drawings are registered once next to the program's own resources, and ref() then names
 * either kind in the same way. The tests size a component, draw it off-screen through snapshot()
 * and judge the result by pixels, while the caches are judged by whether two requests yield the
 * same underlying object. Failed loads are observed through a logger installed for the length of a
 * test. The last test walks a list of image names from disk and draws each of them.
 */
#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "gui/kit/Fonts.h"
#include "gui/kit/Images.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
// Small drawings registered next to the program's own art, under names no art uses.
const std::map<std::string, std::string>& fixtureFiles()
{
    // Built on first use and never changed afterwards. The resource callback hands out pointers
    // into these strings, so they have to keep their place for the rest of the process.
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> f;
        f["KitTestTall.svg"] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 20"><rect x="0" y="0" width="10" height="20" fill="#ff0000"/></svg>)";
        // The same drawing under an upper-case extension, to show that the choice of component
        // ignores case.
        f["KitTestTall.SVG"] = f["KitTestTall.svg"];
        // A view box of zero width and height gives no ratio to scale by, though the square itself
        // can still be drawn.
        f["KitTestNoViewBox.svg"] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0"><rect x="0" y="0" width="4" height="4" fill="#00ff00"/></svg>)";
        // This text stops inside a tag, so it is not well-formed XML. The next one parses as XML
        // but has the wrong root element.
        f["KitTestBroken.svg"] = "<svg viewBox=\"0 0 10 10\"><rect";
        f["KitTestNotSvg.svg"] = "<html><body/></html>";

        juce::Image dot (juce::Image::ARGB, 4, 4, true);
        dot.clear (dot.getBounds(), juce::Colours::blue);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (dot, png);
        // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
        // string would end.
        f["KitTestDot.png"] = std::string ((const char*) png.getData(), png.getDataSize());
        return f;
    }();

    return files;
}

bool registerFixtures()
{
    // Static, because the pointers handed to the registration point into these vectors.
    static std::vector<std::string> names;
    static std::vector<const char*> pointers;

    for (const auto& [name, data] : fixtureFiles())
        names.push_back (name);

    // A second loop, run once all names are in place: growing the vector moves its strings, and a
    // short string keeps its characters inside itself, so pointers taken in the first loop could
    // dangle.
    for (const auto& name : names)
        pointers.push_back (name.c_str());

    Binaries::registerResources (pointers.data(),
                                 pointers.data(),
                                 (int) pointers.size(),
                                 [] (const char* name, int& size) -> const char* {
                                     // The lambda captures nothing and reaches the data through
                                     // fixtureFiles(). An unknown name gives a null pointer and
                                     // size 0.
                                     const auto found = fixtureFiles().find (name);
                                     size = found != fixtureFiles().end() ? (int) found->second.size() : 0;
                                     return found != fixtureFiles().end() ? found->second.data() : nullptr;
                                 },
                                 Binaries::binaryDataCategory);
    return true;
}

Binaries::ResourceRef ref (const juce::String& name) { return { name, Binaries::binaryDataCategory }; }

juce::Image snapshot (juce::Component& c, int width, int height)
{
    c.setBounds (0, 0, width, height);
    return c.createComponentSnapshot (c.getLocalBounds());
}

// True as soon as one pixel has an alpha above 0, however faint. An image without pixels has no
// ink.
bool hasInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                return true;

    return false;
}

/** Collects what is written to the log while it exists. */
struct LogCapture : juce::Logger
{
    // The current logger is one plain pointer for the whole process. The destructor must take it
    // back before this object dies, and it leaves no logger behind instead of the earlier one, so
    // captures must not be nested.
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { text << message << "\n"; }

    juce::String text;
};

class Images : public Testing::Test
{
protected:
    void SetUp() override
    {
        // The static local makes the registration run once for all tests of this fixture. A second
        // run would append the names again and register them twice.
        static const bool registered = registerFixtures();
        ASSERT_TRUE (registered);
    }
};

//==============================================================================
TEST_F (Images, DynamicImagePicksTheComponentByTheExtension)
{
    DynamicImage upper (ref ("KitTestTall.SVG"));
    DynamicImage raster (ref ("KitTestDot.png"));
    DynamicImage none (ref (""));

    auto* svg = dynamic_cast<SVGImage*> (upper.getImage());
    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (svg->hasDrawing());
    // JUCE gives a component a cached image when it is buffered, so a non-null pointer here shows
    // that the buffering is on.
    EXPECT_NE (svg->getCachedComponentImage(), nullptr) << "buffered";
    EXPECT_EQ (svg->getName(), "KitTestTall.SVG");
    ASSERT_NE (dynamic_cast<ImageComponent*> (raster.getImage()), nullptr);
    EXPECT_EQ (raster.getFileName(), "KitTestDot.png");
    EXPECT_EQ (none.getImage(), nullptr);

    EXPECT_EQ (snapshot (raster, 8, 8).getPixelAt (4, 4), juce::Colours::blue);
    EXPECT_FALSE (hasInk (snapshot (none, 8, 8)));
}

TEST_F (Images, PlacementCentresOrStretchesTheDrawing)
{
    // The drawing is twice as tall as wide: centred in a square it covers the middle half.
    DynamicImage centred (ref ("KitTestTall.svg"), Placement::centred);
    DynamicImage stretched (ref ("KitTestTall.svg"), Placement::stretch);

    // The 10 by 20 drawing is scaled by 5 to 50 by 100 and covers x from 25 to 75. So x = 10 stays
    // empty, while (70, 2) is red close to the top edge.
    const auto c = snapshot (centred, 100, 100);
    EXPECT_EQ (c.getPixelAt (10, 50).getAlpha(), 0);
    EXPECT_EQ (c.getPixelAt (50, 50), juce::Colours::red);
    EXPECT_EQ (c.getPixelAt (70, 2), juce::Colours::red);

    // Stretched, the width grows by 10 and the height by 5, so the red reaches the sides and the
    // far corner.
    const auto s = snapshot (stretched, 100, 100);
    EXPECT_EQ (s.getPixelAt (10, 50), juce::Colours::red);
    EXPECT_EQ (s.getPixelAt (95, 95), juce::Colours::red);
}

TEST_F (Images, ViewBoxWithoutSizeDrawsUntransformed)
{
    SVGImage image (ref ("KitTestNoViewBox.svg"));
    const auto drawn = snapshot (image, 40, 40);
    ASSERT_NE (image.getPainter(), nullptr);
    // With the identity transform the square keeps its 4 by 4 pixels in the top left corner of the
    // 40 by 40 image: (2, 2) lies inside it and (20, 20) outside.
    EXPECT_TRUE (image.getPainter()->transform.isIdentity());
    EXPECT_EQ (drawn.getPixelAt (2, 2), juce::Colours::lime);
    EXPECT_EQ (drawn.getPixelAt (20, 20).getAlpha(), 0);
}

TEST_F (Images, ImagesOfOneFileShareTheirDrawingAndEachDrawsIt)
{
    // A toggle shows six images and the editor hundreds of toggles: a file is parsed once.
    SVGImage first (ref ("LaneDeleteOff.svg")), second (ref ("LaneDeleteOff.svg")), other (ref ("LaneDeleteHover.svg"));
    ASSERT_TRUE (first.hasDrawing());
    EXPECT_EQ (first.drawable, second.drawable);
    EXPECT_NE (first.drawable, other.drawable);

    // Shared, the drawing still draws in both places, and the same.
    juce::Component parent;
    parent.addAndMakeVisible (first);
    parent.addAndMakeVisible (second);
    const auto a = snapshot (first, 40, 28), b = snapshot (second, 40, 28);
    EXPECT_TRUE (hasInk (a));

    // ASSERT ends the test at the first pixel that differs, instead of reporting up to 1120 of
    // them.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (Images, MissingOrUnreadableArtDrawsNothingAndIsLogged)
{
    // Installed before the images are made, so that messages written while loading are caught as
    // well. The text builds up over the loop, but none of these names contains another, so a match
    // belongs to its own file.
    LogCapture log;

    for (const auto* name : { "KitTestNowhere.svg", "KitTestBroken.svg", "KitTestNotSvg.svg", "KitTestNowhere.png" })
    {
        DynamicImage image (ref (name));
        // The extension alone decides that there is a component; bad or missing data leaves it in
        // place with nothing to draw.
        ASSERT_NE (image.getImage(), nullptr) << name;
        EXPECT_FALSE (hasInk (snapshot (image, 16, 16))) << name;
        EXPECT_TRUE (log.text.contains (name)) << name;

        if (auto* svg = dynamic_cast<SVGImage*> (image.getImage()))
        {
            EXPECT_EQ (svg->getPainter(), nullptr) << name;
        }
    }
}

//==============================================================================
TEST_F (Images, ImageMapRendersAtTheInterfaceScaleAndOnlyAgainWhenItChanges)
{
    ImageMap::Map map;
    const auto first = map.get ("KitTestTall.svg");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
    EXPECT_EQ (first.getPixelAt (32, 32), juce::Colours::red);
    // Fetched for its side effect: the map now holds a second entry, whose size is checked after a
    // later scale change.
    map.get ("KitTestDot.png");

    // Compares the pixel storage, not the colours, so a new rendering counts even if it looks the
    // same. The index operator adds an entry for an unknown name, so ask for names that were
    // fetched before.
    const auto identity = [&map] (const char* name) { return map.entries[name].image.getPixelData(); };
    auto before = identity ("KitTestTall.svg");

    struct Step
    {
        float scale;
        bool rendersAgain;
    };

    // The float just below 1 is 2^-24 away from it, the one just above 2^-23. The smaller distance
    // must be ignored and the larger one must render again, which a plain comparison for
    // inequality would not give. Each row is compared with the row before it, so their order
    // matters.
    const Step steps[] = {
        { std::nextafter (1.0f, 0.0f), false },
        { 1.0f, false },
        { std::nextafter (1.0f, 2.0f), true },
        { 1.5f, true },
        { 1.5f, false },
    };

    for (const auto& step : steps)
    {
        map.setScale (step.scale);
        const auto after = identity ("KitTestTall.svg");
        EXPECT_EQ (after != before, step.rendersAgain) << step.scale;
        before = after;
    }

    map.setScale (2.0f);
    EXPECT_EQ (map.get ("KitTestDot.png").getBounds(), juce::Rectangle<int> (0, 0, 128, 128));

    // 64 × 0.04 is 2.56 and would still round to 3 pixels, so the null image comes from a lower
    // limit on the scale, not from an empty size. setScale itself drops the image already held.
    map.setScale (0.04f);
    EXPECT_TRUE (map.entries["KitTestTall.svg"].image.isNull());
    EXPECT_TRUE (map.get ("KitTestTall.svg").isNull());
    EXPECT_TRUE (map.get ("KitTestNew.svg").isNull());
    // At 0.05 images are made again, so the limit lies above 0.049 and no higher than 0.05.
    map.setScale (0.05f);
    EXPECT_EQ (map.get ("KitTestTall.svg").getWidth(), 3) << "64 × 0.05 rounds to 3";

    EXPECT_TRUE (ImageMap::render ({}, { 0.0f, 0.0f, 64.0f, 64.0f }, 0.049f).isNull());
}

//==============================================================================
TEST_F (Images, FontsAreMadeOncePerFileAndCategory)
{
    const auto first = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData");
    auto second = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData");
    EXPECT_EQ (first.getTypefacePtr(), second.getTypefacePtr());
    EXPECT_EQ (first.getTypefaceName(), "Montserrat");
    EXPECT_FLOAT_EQ (first.getHeight(), 14.0f);

    // Changes a copy. The next request must still get 14, or one user of a font would resize it
    // for all others.
    second.setHeight (30.0f);
    EXPECT_FLOAT_EQ (Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf").getHeight(), 14.0f);

    const auto regular = Binaries::StaticFontMap::getTypeface ("Montserrat-Regular.ttf");
    EXPECT_NE (regular.getTypefacePtr(), first.getTypefacePtr());
    // The key joins file name and category with a dash. The request above that names no category
    // must have landed on this same entry.
    EXPECT_EQ (Singleton::get<Binaries::StaticFontMap>().fonts.count ("Montserrat-SemiBold.ttf-BinaryData"), 1u);

    // Another category is another entry: here one that holds no such file.
    LogCapture log;
    // The file exists under another category only, so the lookup fails, is logged, and falls back
    // to the default typeface at the usual height of 14.
    const auto elsewhere = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "Elsewhere");
    EXPECT_NE (elsewhere.getTypefacePtr(), first.getTypefacePtr());
    EXPECT_EQ (elsewhere.getTypefaceName(), juce::Font().getTypefaceName()) << "JUCE's default font";
    EXPECT_FLOAT_EQ (elsewhere.getHeight(), 14.0f);
    EXPECT_TRUE (log.text.contains ("Montserrat-SemiBold.ttf"));

    // Bytes that are not a font.
    EXPECT_EQ (Binaries::StaticFontMap::getTypeface ("KitTestBroken.svg").getTypefaceName(), juce::Font().getTypefaceName());
}

//==============================================================================
TEST_F (Images, EveryImageTheInterfaceUsesIsEmbeddedAndDraws)
{
    // The list of every image name the interface uses, kept with the art.
    const juce::File list { TAKTIVA_IMAGE_NAMES };
    // Reading a missing file gives no lines, and the loop below would then check nothing.
    ASSERT_TRUE (list.existsAsFile()) << list.getFullPathName();

    juce::StringArray names;
    list.readLines (names);
    names.trim();
    names.removeEmptyStrings();
    // Guards against a list cut short, which would let the loop succeed after a few names.
    ASSERT_GT (names.size(), 200);

    for (const auto* dialog : { "DialogBack.svg", "DialogButtonOff.svg", "DialogButtonHover.svg", "DialogButtonPressed.svg" })
        EXPECT_TRUE (names.contains (dialog)) << dialog;

    for (const auto& name : names)
    {
        // Asks for the resource directly, which tells a file that is not embedded from one that is
        // embedded but cannot be drawn. The first missing file ends the test, while the later
        // checks carry on with the next name.
        const auto resource = Binaries::getResource (name, Binaries::binaryDataCategory);
        ASSERT_NE (resource.data, nullptr) << name << " is not embedded";

        DynamicImage image (ref (name));

        if (auto* svg = dynamic_cast<SVGImage*> (image.getImage()))
            EXPECT_TRUE (svg->hasDrawing()) << name;
        else if (auto* raster = dynamic_cast<ImageComponent*> (image.getImage()))
            EXPECT_TRUE (raster->getImage().isValid()) << name;
        else
            ADD_FAILURE() << name << " shows nothing";

        // A file can load without fault and still paint nothing, which the checks above would not
        // notice.
        EXPECT_TRUE (hasInk (snapshot (image, 64, 64))) << name << " is wholly transparent";
    }
}
} // namespace
