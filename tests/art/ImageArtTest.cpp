// Every image the interface uses, walked from resources/ImageNames.txt: embedded under its name,
// drawable by JUCE's SVG reader (or decodable, for PNG files), non-empty at a small and a large
// size, kept inside its view box and more than one flat colour.

#include "support/TestSupport.h"

#include "foundation/Binaries.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

using namespace Kelvra;

namespace
{
const juce::File imageNamesFile { TAKTIVA_IMAGE_NAMES };
const juce::File artFolder { TAKTIVA_ART_FOLDER };

// Images that are one plain fill by design: the interface tints or sizes them, and a second
// colour would show as a seam.
const std::set<juce::String> plainByDesign {};

juce::StringArray readImageNames()
{
    juce::StringArray names;
    names.addLines (imageNamesFile.loadFileAsString());
    names.removeEmptyStrings();
    return names;
}

bool isSvg (const juce::String& name) { return name.endsWithIgnoreCase (".svg"); }

std::unique_ptr<juce::XmlElement> parseSvg (const Binaries::Resource& resource)
{
    return juce::XmlDocument::parse (juce::String::fromUTF8 (resource.data, resource.size));
}

// What JUCE's SVG reader leaves out or draws differently from a browser: art must not rely on it.
juce::StringArray unsupportedFeatures (const juce::XmlElement& element)
{
    static const juce::StringArray tags { "text", "tspan", "textPath", "filter", "mask", "style", "font",
                                          "font-face", "image", "foreignObject", "pattern", "symbol" };
    static const juce::StringArray attributes { "class", "filter", "mask", "font-family", "style" };

    juce::StringArray found;
    if (tags.contains (element.getTagNameWithoutNamespace()))
        found.add ("<" + element.getTagName() + ">");
    for (const auto& attribute : attributes)
        if (element.hasAttribute (attribute))
            found.add (attribute + " on <" + element.getTagName() + ">");
    for (auto* child : element.getChildIterator())
        found.addArray (unsupportedFeatures (*child));
    return found;
}

juce::Image draw (const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& paint,
                  juce::Rectangle<float> natural,
                  float longestSide)
{
    const auto scale = longestSide / juce::jmax (natural.getWidth(), natural.getHeight());
    const auto width = juce::jmax (1, juce::roundToInt (natural.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt (natural.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g, image.getBounds().toFloat());
    return image;
}

struct PixelSummary
{
    int painted = 0;
    std::set<juce::uint32> colours; // 4 bits a channel, so anti-aliased edges alone do not count
};

PixelSummary summarise (const juce::Image& image)
{
    PixelSummary summary;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            if (c.getAlpha() > 0)
                ++summary.painted;
            summary.colours.insert ((juce::uint32) (c.getAlpha() >> 4) << 12 | (juce::uint32) (c.getRed() >> 4) << 8
                                    | (juce::uint32) (c.getGreen() >> 4) << 4 | (juce::uint32) (c.getBlue() >> 4));
        }
    }
    return summary;
}

class ImageArt : public Testing::Test
{
protected:
    void expectDrawsAtTwoSizes (const juce::String& name,
                                const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& paint,
                                juce::Rectangle<float> natural)
    {
        for (const auto longestSide : { 32.0f, 512.0f })
        {
            const auto summary = summarise (draw (paint, natural, longestSide));
            EXPECT_GT (summary.painted, 0) << name << " draws nothing at " << longestSide << " px";
            if (! plainByDesign.count (name))
                EXPECT_GT (summary.colours.size(), 1u) << name << " is one flat colour at " << longestSide << " px";
        }
    }
};
} // namespace

TEST_F (ImageArt, EveryNameIsListedOnceAndEveryArtFileIsNamed)
{
    const auto names = readImageNames();
    ASSERT_GT (names.size(), 200) << imageNamesFile.getFullPathName();

    std::set<juce::String> listed;
    for (const auto& name : names)
    {
        EXPECT_TRUE (listed.insert (name).second) << name << " is listed twice";
        EXPECT_TRUE (name.endsWith (".svg") || name.endsWith (".png")) << name;
        EXPECT_EQ (name, name.trim()) << "stray spaces around " << name;
    }

    // A file in the art folder that no list names would ship as an image nobody can find.
    for (const auto& file : artFolder.findChildFiles (juce::File::findFiles, false, "*.svg;*.png"))
        EXPECT_TRUE (listed.count (file.getFileName())) << file.getFileName() << " is not in ImageNames.txt";
}

TEST_F (ImageArt, EverySvgIsEmbeddedAndDrawsInsideItsViewBoxWithPlainFeatures)
{
    for (const auto& name : readImageNames())
    {
        if (! isSvg (name))
            continue;
        SCOPED_TRACE (name.toStdString());

        const auto resource = Binaries::getResource (name, Binaries::binaryDataCategory);
        ASSERT_NE (resource.data, nullptr) << name << " is not embedded";

        const auto xml = parseSvg (resource);
        ASSERT_NE (xml, nullptr) << name << " is no well-formed XML";
        EXPECT_TRUE (xml->hasAttribute ("viewBox")) << name << " has no view box";
        EXPECT_EQ (unsupportedFeatures (*xml).joinIntoString (", "), "") << name;

        auto drawable = juce::Drawable::createFromSVG (*xml);
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get());
        ASSERT_NE (composite, nullptr) << name << " gives no drawing";

        const auto viewBox = composite->getContentArea();
        ASSERT_GT (viewBox.getWidth(), 0.0f) << name;
        ASSERT_GT (viewBox.getHeight(), 0.0f) << name;

        // Strokes count: an outline that pokes out of the view box is cut off in the interface.
        const auto tolerance = 0.005f * juce::jmax (viewBox.getWidth(), viewBox.getHeight());
        const auto bounds = composite->getDrawableBounds();
        EXPECT_FALSE (bounds.isEmpty()) << name;
        EXPECT_TRUE (viewBox.expanded (tolerance).contains (bounds))
            << name << " draws at " << bounds.toString() << " outside its view box " << viewBox.toString();

        expectDrawsAtTwoSizes (
            name,
            [&] (juce::Graphics& g, juce::Rectangle<float> area)
            {
                composite->draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (viewBox, area));
            },
            viewBox);
    }
}

TEST_F (ImageArt, EveryPngIsEmbeddedAndDecodesWithAnAlphaChannel)
{
    for (const auto& name : readImageNames())
    {
        if (isSvg (name))
            continue;
        SCOPED_TRACE (name.toStdString());

        const auto resource = Binaries::getResource (name, Binaries::binaryDataCategory);
        ASSERT_NE (resource.data, nullptr) << name << " is not embedded";

        const auto image = juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);
        ASSERT_TRUE (image.isValid()) << name << " does not decode";
        EXPECT_TRUE (image.hasAlphaChannel()) << name;

        expectDrawsAtTwoSizes (
            name,
            [&] (juce::Graphics& g, juce::Rectangle<float> area)
            {
                g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
            },
            image.getBounds().toFloat());
    }
}
