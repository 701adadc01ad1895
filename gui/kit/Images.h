#pragma once

#include "foundation/Binaries.h"
#include "gui/kit/OptionalComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

// Components that show embedded art (category "BinaryData" unless another is given): raster
// images, SVG drawings, and a component that picks one of the two by the file's extension. Each
// carries its file name as its component name. A name the registry does not hold, or SVG text
// that does not parse, draws nothing and is written to the log (juce::Logger) with its name.
// Message thread only.

namespace Kelvra::GUI
{
/** RectanglePlacement flags the image components use. */
namespace Placement
{
    inline constexpr int stretch = juce::RectanglePlacement::stretchToFit;  // 64
    inline constexpr int centred = juce::RectanglePlacement::centred;       // 36
} // namespace Placement

/** A raster image (PNG) filling the component with its placement. Takes no clicks. */
class ImageComponent : public juce::Component
{
public:
    explicit ImageComponent (const juce::String& fileName);
    explicit ImageComponent (const Binaries::ResourceRef& resource);

    /** Draws the image with these RectanglePlacement flags from now on. */
    void setPlacement (int newPlacement);
    /** The decoded image; null when the resource was missing or could not be decoded. */
    const juce::Image& getImage() const { return image.getImage(); }

    void resized() override;

    int placement = Placement::stretch;
    juce::ImageComponent image;

private:
    JUCE_DECLARE_NON_COPYABLE (ImageComponent)
};

/** Draws an SVG drawing into its whole area through a transform that fits the drawing's view box
    with a placement; a view box without width or height draws untransformed. */
class SVGPainter : public juce::Component
{
public:
    SVGPainter (juce::DrawableComposite& drawableToPaint, int placementToUse);

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::DrawableComposite& drawable;
    int placement;
    juce::AffineTransform transform;
};

/** An SVG drawing fitted into the component (stretched unless another placement is set). It is
    buffered: the drawing is rendered once per size and then copied. Takes no clicks. */
class SVGImage : public juce::Component
{
public:
    SVGImage (const juce::String& fileName, const juce::String& category);
    explicit SVGImage (const Binaries::ResourceRef& resource);
    ~SVGImage() override;

    /** Fits the drawing with these RectanglePlacement flags from now on. */
    void setPlacement (int newPlacement);
    /** Whether the resource gave a drawing (otherwise nothing is drawn). */
    bool hasDrawing() const noexcept { return drawable != nullptr; }
    SVGPainter* getPainter() const { return dynamic_cast<SVGPainter*> (painterHolder.getComp()); }

    void resized() override;

    int placement = Placement::stretch;
    /** The parsed drawing, shared by every image of the same file (each file is parsed once; the
        drawing is only drawn, never changed). */
    std::shared_ptr<juce::Drawable> drawable;
    OptionalComp painterHolder;

private:
    void load (const Binaries::ResourceRef& resource);
    void buildPainter();

    JUCE_DECLARE_NON_COPYABLE (SVGImage)
};

/** An SVGImage for a name ending in ".svg" (any letter case), an ImageComponent for any other
    name, nothing for an empty name; the child covers the component. Takes no clicks. */
class DynamicImage : public juce::Component
{
public:
    DynamicImage (const Binaries::ResourceRef& resource, int placementToUse = Placement::stretch);

    /** The child showing the image: an SVGImage, an ImageComponent or nullptr. */
    juce::Component* getImage() const noexcept { return image.get(); }
    /** The file name shown (empty for none). */
    juce::String getFileName() const { return image != nullptr ? image->getName() : juce::String(); }

    void resized() override;

    int placement;
    std::unique_ptr<juce::Component> image;

private:
    JUCE_DECLARE_NON_COPYABLE (DynamicImage)
};

/** Named renderings of art at the interface's current scale (the pattern editor's mouse pointers
    are taken from here). One per process: Kelvra::Singleton::get<ImageMap::Map>(). */
namespace ImageMap
{
    using PaintFunction = std::function<void (juce::Graphics&, const juce::Rectangle<float>&)>;

    /** A smaller scale renders nothing. */
    inline constexpr float minimumScale = 0.05f;

    /** One rendering: what to paint into which area, and the image made at `scale`. */
    struct Info
    {
        /** Paints the named "BinaryData" resource (stretched) into the area. */
        void setResource (const juce::String& fileName);

        juce::Rectangle<float> area { 0.0f, 0.0f, 64.0f, 64.0f };
        float scale = 0.0f;
        juce::Image image;
        PaintFunction paint;
    };

    /** A transparent ARGB image of the area's size × scale (rounded) with `paint` drawn into it at
        that scale; a null image below minimumScale. */
    juce::Image render (const PaintFunction& paint, const juce::Rectangle<float>& area, float scale);

    class Map
    {
    public:
        /** Takes the interface scale and renders again every entry made at another scale (or not
            rendered yet). Scales closer than the float epsilon count as equal. */
        void setScale (float newScale);

        /** The rendering of the named "BinaryData" resource at the current scale (added on first
            request); null below minimumScale. */
        juce::Image get (const juce::String& fileName);

        float scale = 1.0f;
        std::map<juce::String, Info> entries;
    };
} // namespace ImageMap
} // namespace Kelvra::GUI
