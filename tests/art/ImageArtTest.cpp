// Every image the interface uses, walked from resources/ImageNames.txt: embedded under its name,
// drawable by JUCE's SVG reader (or decodable, for PNG files), kept inside its view box, and, drawn
// by the kit's image component at a small and a large size, non-empty and more than one flat
// colour; the images of one button's states
// tell apart, and every PNG file is the current rendering of its SVG source.

#include "support/TestSupport.h"

#include "foundation/Binaries.h"
#include "gui/kit/Images.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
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

std::unique_ptr<juce::Drawable> loadDrawable (const Binaries::Resource& resource)
{
    if (auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (resource.data, resource.size)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

// Draws a drawable stretched over an image of the given size, as the interface's images do.
juce::Image render (juce::Drawable& drawable, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto* composite = dynamic_cast<juce::DrawableComposite*> (&drawable);
    const auto area = composite != nullptr ? composite->getContentArea() : drawable.getDrawableBounds();
    drawable.draw (g, 1.0f, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (area, image.getBounds().toFloat()));
    return image;
}

// The share of pixels whose colour or opacity differs by more than a few steps.
float differingShare (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            const auto d = juce::jmax (std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                       std::abs (ca.getBlue() - cb.getBlue()), std::abs (ca.getAlpha() - cb.getAlpha()));
            differing += d > 24 ? 1 : 0;
        }
    }
    return (float) differing / (float) (a.getWidth() * a.getHeight());
}

// The button a state image belongs to: its name without the state ("LockOffHover" -> "Lock").
juce::String stateFamily (const juce::String& name)
{
    static const juce::StringArray states { "HoverOn", "HoverOff", "PressedOn", "OnHover", "OffHover", "Pressed",
                                            "Clicked", "Selected", "Hover", "Off", "On" };
    const auto stem = name.upToLastOccurrenceOf (".", false, false);
    for (const auto& state : states)
        if (stem.endsWith (state) && stem.length() > state.length())
            return stem.dropLastCharacters (state.length());
    return stem;
}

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

// Draws the image as the interface does, through the kit's image component stretched over a
// component of the image's own proportions whose longest side is `longestSide` pixels.
juce::Image drawInComponent (const juce::String& name, juce::Rectangle<float> natural, float longestSide)
{
    const auto scale = longestSide / juce::jmax (natural.getWidth(), natural.getHeight());
    GUI::DynamicImage component (Binaries::ResourceRef { name, Binaries::binaryDataCategory }, GUI::Placement::stretch);
    component.setBounds (0, 0, juce::jmax (1, juce::roundToInt (natural.getWidth() * scale)), juce::jmax (1, juce::roundToInt (natural.getHeight() * scale)));
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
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
    void expectDrawsAtTwoSizes (const juce::String& name, juce::Rectangle<float> natural)
    {
        for (const auto longestSide : { 32.0f, 512.0f })
        {
            const auto summary = summarise (drawInComponent (name, natural, longestSide));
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
        const auto unsupported = unsupportedFeatures (*xml).joinIntoString (", ");
        EXPECT_TRUE (unsupported.isEmpty()) << name << " uses " << unsupported;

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

        expectDrawsAtTwoSizes (name, viewBox);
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

        expectDrawsAtTwoSizes (name, image.getBounds().toFloat());
    }
}

TEST_F (ImageArt, TheStatesOfOneButtonLookDifferent)
{
    std::map<juce::String, juce::StringArray> families;
    for (const auto& name : readImageNames())
        if (isSvg (name))
            families[stateFamily (name)].add (name);

    int compared = 0;
    for (const auto& [family, members] : families)
    {
        std::vector<juce::Image> images;
        for (const auto& name : members)
        {
            auto drawable = loadDrawable (Binaries::getResource (name, Binaries::binaryDataCategory));
            ASSERT_NE (drawable, nullptr) << name;
            images.push_back (render (*drawable, 48, 48));
        }
        for (size_t i = 0; i < images.size(); ++i)
        {
            for (size_t j = i + 1; j < images.size(); ++j, ++compared)
                EXPECT_GT (differingShare (images[i], images[j]), 0.02f)
                    << members[(int) i] << " and " << members[(int) j] << " look the same";
        }
    }
    EXPECT_GT (compared, 100) << "the families were not found";
}

TEST_F (ImageArt, EveryPngIsTheCurrentRenderingOfItsSvgSource)
{
    const auto names = readImageNames();
    for (const auto& name : names)
    {
        if (isSvg (name))
            continue;
        SCOPED_TRACE (name.toStdString());

        const auto stem = name.upToLastOccurrenceOf (".", false, false);
        const auto source = names.contains (stem + ".svg") ? artFolder.getChildFile (stem + ".svg")
                                                            : artFolder.getChildFile ("sources").getChildFile (stem + ".svg");
        auto xml = juce::XmlDocument::parse (source);
        ASSERT_NE (xml, nullptr) << name << " has no SVG source at " << source.getFullPathName();
        auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr) << source.getFullPathName();

        const auto resource = Binaries::getResource (name, Binaries::binaryDataCategory);
        const auto shipped = juce::ImageFileFormat::loadFrom (resource.data, (size_t) resource.size);
        ASSERT_TRUE (shipped.isValid());
        const auto rendered = render (*drawable, shipped.getWidth(), shipped.getHeight());
        EXPECT_LT (differingShare (shipped.convertedToFormat (juce::Image::ARGB), rendered), 0.002f)
            << name << " is stale: run tools/art (taktiva_art pngs) after changing " << source.getFileName();
    }
}
