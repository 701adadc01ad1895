#pragma once

#include "gui/kit/AssetScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Kelvra::GUI
{
/** The base of every widget: a component that finds the scheme of the nearest provider above it
    and looks its colours, rectangles and constants up by name. A widget takes no clicks itself;
    its children do. Message thread.

        void resized() override   // a view whose child sits on the "Pattern" rectangle
        {
            placeChild (pattern, "Pattern");
        }
*/
class Widget : public juce::Component
{
public:
    Widget();
    /** Clears the widget's look-and-feel (its children hear of it), then stops following the
        scheme. */
    ~Widget() override;

    /** Attaches to the nearest provider's scheme when no scheme is attached yet. */
    void parentHierarchyChanged() override;

    /** The scheme colour `name` (transparent black, and added, when missing). */
    juce::Colour getColour (const std::string& name);
    /** The scheme rectangle `name` as fractions of its parent entry ((1, 1, 1, 1) for a root or a
        missing name, which is then added). */
    juce::Rectangle<float> getDimension (const std::string& name);
    /** The scheme constant `name` (0, and added, when missing). */
    double getConstant (const std::string& name);

    /** Places `child` on the fractions of the rectangle `key` within the child's parent (see
        Utils::placeByFractions) and, when the child has no component ID yet, gives it `key` as
        its ID, so tests find it by the key. */
    void placeChild (juce::Component& child, const std::string& key);

    AssetScheme::Scheme scheme { *this };

private:
    JUCE_DECLARE_NON_COPYABLE (Widget)
};

namespace Utils
{
    /** The part of `area` that the fractions describe: x and width are fractions of the area's
        width, y and height of its height. */
    juce::Rectangle<float> fractionOf (juce::Rectangle<float> area, juce::Rectangle<float> fractions);

    /** Message thread: places `child` on the part of its parent's local bounds that `fractions`
        (from Widget::getDimension) describe, through setBounds. Does nothing when the child has no
        parent, the parent is narrower or lower than 1 pixel, or the fraction's width or height is
        not above 0. */
    void placeByFractions (juce::Component& child, juce::Rectangle<float> fractions);
} // namespace Utils

namespace Generic
{
    /** Fills its area with one colour: `colour` when `colourKey` is empty, else the scheme colour
        named `colourKey`. Takes no clicks. */
    class SolidFill : public juce::Component
    {
    public:
        explicit SolidFill (const std::string& key = {});

        void paint (juce::Graphics& g) override;

        juce::Colour colour { 0x00000000 };
        std::string colourKey;
        AssetScheme::Scheme scheme { *this };
    };

    /** Fills its area with the scheme colour `colourKey` and outlines it with the stroke colour
        0xFF323262, 2 pixels wide. Takes no clicks. */
    class SolidFillStroke : public juce::Component
    {
    public:
        explicit SolidFillStroke (const std::string& key = {});

        void paint (juce::Graphics& g) override;

        static constexpr juce::uint32 strokeColour = 0xFF323262;

        std::string colourKey;
        AssetScheme::Scheme scheme { *this };
    };
} // namespace Generic
} // namespace Kelvra::GUI
