/*
 * Turns embedded files into components and into off-screen images. Raster files are decoded
 * through JUCE's image cache, while SVG files are parsed once and kept in a process-wide map, from
 * which each SVGImage takes a shared drawing and paints it through a child SVGPainter.
 * DynamicImage chooses between the two kinds, and ImageMap draws a temporary DynamicImage into a
 * bitmap for each name and scale. A resource that fails to load leaves a component that draws
 * nothing, so callers need no error path.
 */
#include "gui/kit/Images.h"

#include "foundation/Singleton.h"
#include "plugin/Layout.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace Kelvra::GUI
{
namespace
{
    void logImageProblem (const juce::String& problem, const Binaries::ResourceRef& resource)
    {
        juce::Logger::writeToLog (problem + ": \"" + resource.name + "\" (" + resource.category + ")");
    }

    juce::Image loadRasterImage (const Binaries::ResourceRef& resource)
    {
        const auto found = Binaries::getResource (resource);

        if (found.data == nullptr)
        {
            logImageProblem ("Image not found", resource);
            return {};
        }

        auto decoded = juce::ImageCache::getFromMemory (found.data, found.size);

        if (! decoded.isValid())
            logImageProblem ("Image could not be decoded", resource);

        return decoded;
    }

    /** The drawings of the embedded SVG files parsed so far, by the file's bytes (embedded files
        never change). The interface shows many images of one file (six per toggle, toggles on
        every lane and bar), and parsing and stroking each anew made building a view slow. */
    struct ParsedDrawings
    {
        // The key is the address and size of the embedded data, not its content. The map holds its
        // own share of each drawing, so a drawing outlives the last SVGImage that shows it.
        std::map<std::pair<const char*, int>, std::shared_ptr<juce::Drawable>> byData;
    };

    // The tolerance is absolute. From 1.0 upwards neighbouring floats are at least one epsilon
    // apart, so there two different scales always count as different.
    bool scalesDiffer (float a, float b)
    {
        return std::abs (a - b) >= std::numeric_limits<float>::epsilon();
    }
} // namespace

//==============================================================================
ImageComponent::ImageComponent (const juce::String& fileName)
    : ImageComponent (Binaries::ResourceRef { fileName, Binaries::binaryDataCategory })
{
}

ImageComponent::ImageComponent (const Binaries::ResourceRef& resource)
{
    setName (resource.name);
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (image);
    image.setImage (loadRasterImage (resource), juce::RectanglePlacement (placement));
}

void ImageComponent::setPlacement (int newPlacement)
{
    placement = newPlacement;
    image.setImagePlacement (juce::RectanglePlacement (placement));
}

void ImageComponent::resized()
{
    image.setBounds (getLocalBounds());
}

//==============================================================================
SVGPainter::SVGPainter (juce::DrawableComposite& drawableToPaint, int placementToUse)
    : drawable (drawableToPaint),
      placement (placementToUse)
{
    setInterceptsMouseClicks (false, false);
}

void SVGPainter::resized()
{
    // With a view box of 200 by 100 in a component of 50 by 50, stretch scales by 0.25 across and
    // 0.5 down, while centred scales both by 0.25 and leaves 12.5 above and below. An empty view
    // box would make these factors divide by zero, hence the identity transform.
    const auto content = drawable.getContentArea();

    if (content.getWidth() > 0.0f && content.getHeight() > 0.0f)
        transform = juce::RectanglePlacement (placement).getTransformToFit (content, getLocalBounds().toFloat());
    else
        transform = {};
}

void SVGPainter::paint (juce::Graphics& g)
{
    drawable.draw (g, 1.0f, transform);
}

//==============================================================================
SVGImage::SVGImage (const juce::String& fileName, const juce::String& category)
    : SVGImage (Binaries::ResourceRef { fileName, category })
{
}

SVGImage::SVGImage (const Binaries::ResourceRef& resource)
{
    setName (resource.name);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    // Loading must come before buildPainter, which makes a painter only if there is a drawing to
    // refer to.
    load (resource);
    addAndMakeVisible (painterHolder);
    buildPainter();
}

SVGImage::~SVGImage()
{
    // The painter holds a plain reference to the drawing, so it has to go before this image gives
    // up its share.
    painterHolder.setComp (nullptr);
    drawable.reset();
}

void SVGImage::load (const Binaries::ResourceRef& resource)
{
    const auto found = Binaries::getResource (resource);

    if (found.data == nullptr)
    {
        logImageProblem ("Image not found", resource);
        return;
    }

    auto& parsed = Singleton::get<ParsedDrawings>().byData;
    const auto key = std::make_pair (found.data, found.size);

    if (const auto known = parsed.find (key); known != parsed.end())
    {
        drawable = known->second;
        return;
    }

    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (found.data, found.size));

    if (xml != nullptr)
        drawable = juce::Drawable::createFromSVG (*xml);

    // This one test covers text that is not XML, XML that gives no drawing, and a drawing of
    // another kind, since the cast of a null pointer is null. Failures are not stored, so the next
    // image of the same file parses and logs again.
    if (dynamic_cast<juce::DrawableComposite*> (drawable.get()) == nullptr)
    {
        drawable.reset();
        logImageProblem ("Image is not a readable SVG drawing", resource);
        return;
    }

    parsed.emplace (key, drawable);
}

void SVGImage::buildPainter()
{
    painterHolder.setComp (nullptr);

    if (auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable.get()))
        painterHolder.setComp (std::make_unique<SVGPainter> (*composite, placement));
}

void SVGImage::setPlacement (int newPlacement)
{
    placement = newPlacement;

    if (auto* painter = getPainter())
    {
        // The bounds have not changed, so JUCE would not call resized; it is called here to
        // recompute the transform. The repaint below then discards the buffered picture made with
        // the old placement.
        painter->placement = newPlacement;
        painter->resized();
    }

    repaint();
}

void SVGImage::resized()
{
    // Below one pixel the painter keeps its last bounds and transform.
    if (getWidth() >= 1 && getHeight() >= 1)
        Utils::setBounds (painterHolder, getLocalBounds().toFloat());
}

//==============================================================================
DynamicImage::DynamicImage (const Binaries::ResourceRef& resource, int placementToUse)
    : placement (placementToUse)
{
    setInterceptsMouseClicks (false, false);

    if (resource.name.isEmpty())
        return;

    if (resource.name.endsWithIgnoreCase (".svg"))
    {
        auto svg = std::make_unique<SVGImage> (resource);
        svg->setPlacement (placement);
        image = std::move (svg);
    }
    else
    {
        auto raster = std::make_unique<ImageComponent> (resource);
        raster->setPlacement (placement);
        image = std::move (raster);
    }

    image->repaint();
    addAndMakeVisible (*image);
}

void DynamicImage::resized()
{
    if (image != nullptr && getWidth() >= 1 && getHeight() >= 1)
        image->setBounds (getLocalBounds());
}

//==============================================================================
namespace ImageMap
{
    void Info::setResource (const juce::String& fileName)
    {
        // The name is captured by value because the function is stored and runs long after this
        // call. Each run builds a fresh component; setting its bounds lays out the child at once,
        // so it can be painted without ever being on screen.
        paint = [fileName] (juce::Graphics& g, const juce::Rectangle<float>& areaToPaint) {
            DynamicImage drawing ({ fileName, Binaries::binaryDataCategory }, Placement::stretch);
            drawing.setBounds (areaToPaint.toNearestInt());
            drawing.paintEntireComponent (g, true);
        };
    }

    juce::Image render (const PaintFunction& paint, const juce::Rectangle<float>& area, float scale)
    {
        // Written as a negated comparison so that a scale that is not a number is refused as well.
        if (! (scale >= minimumScale) || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return {};

        const auto width = juce::roundToInt (area.getWidth() * scale);
        const auto height = juce::roundToInt (area.getHeight() * scale);

        if (width < 1 || height < 1)
            return {};

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Both factors come out as the unrounded scale. An area 64 wide at scale 1.26 gives 80.64,
        // so the bitmap is 81 pixels wide and the drawing covers 80.64 of them.
        g.addTransform (juce::AffineTransform::scale (area.getWidth() * scale / area.getWidth(), area.getHeight() * scale / area.getHeight()));

        if (paint)
            paint (g, area);

        return image;
    }

    void Map::setScale (float newScale)
    {
        scale = newScale;

        for (auto& [name, info] : entries)
        {
            if (info.image.isNull() || scalesDiffer (info.scale, newScale))
            {
                info.scale = newScale;
                info.image = render (info.paint, info.area, newScale);
            }
        }
    }

    juce::Image Map::get (const juce::String& fileName)
    {
        // A name not seen before gets an entry with scale 0 and no paint function. The first
        // render below then returns a null image, as 0 is under minimumScale, and the second check
        // renders it at the map's scale.
        auto& info = entries[fileName];

        if (! info.paint)
        {
            info.setResource (fileName);
            info.image = render (info.paint, info.area, info.scale);
        }

        // While the map's scale is under minimumScale the image stays null, so each request comes
        // through here again and render returns early.
        if (info.image.isNull() || scalesDiffer (info.scale, scale))
        {
            info.scale = scale;
            info.image = render (info.paint, info.area, scale);
        }

        return info.image;
    }
} // namespace ImageMap
} // namespace Kelvra::GUI
