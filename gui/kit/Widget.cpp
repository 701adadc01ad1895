/*
 * Gives widgets their access to the scheme and turns its fractional rectangles into pixel bounds.
 * A lookup asks the scheme anew each time instead of keeping the result in the widget. placeChild
 * passes the looked-up fractions to placeByFractions, which scales them with fractionOf to the
 * size of the child's parent, so a child has to be added to its parent before it is placed.
 */
#include "gui/kit/Widget.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI
{
Widget::Widget()
{
    setInterceptsMouseClicks (false, true);
}

Widget::~Widget()
{
    setLookAndFeel (nullptr);
    scheme.listener.reset();
}

void Widget::parentHierarchyChanged()
{
    scheme.attachIfNeeded();
}

juce::Colour Widget::getColour (const std::string& name)
{
    return scheme.get().getColour (name);
}

juce::Rectangle<float> Widget::getDimension (const std::string& name)
{
    return scheme.get().getDimension (name);
}

double Widget::getConstant (const std::string& name)
{
    return scheme.get().getConstant (name);
}

void Widget::placeChild (juce::Component& child, const std::string& key)
{
    // Affects only the ID: the rectangle is looked up by `key` even when the child keeps an ID of
    // its own.
    if (child.getComponentID().isEmpty())
        child.setComponentID (juce::String (key));

    Utils::placeByFractions (child, getDimension (key));
}

namespace Utils
{
    juce::Rectangle<float> fractionOf (juce::Rectangle<float> area, juce::Rectangle<float> fractions)
    {
        // For an area at (10, 20) of 200 x 100, the fractions (0.5, 0.1, 0.25, 0.5) give the
        // position (110, 30) and the size 50 x 50.
        return { area.getX() + fractions.getX() * area.getWidth(),
                 area.getY() + fractions.getY() * area.getHeight(),
                 fractions.getWidth() * area.getWidth(),
                 fractions.getHeight() * area.getHeight() };
    }

    void placeByFractions (juce::Component& child, juce::Rectangle<float> fractions)
    {
        auto* parent = child.getParentComponent();

        if (parent == nullptr || parent->getWidth() < 1 || parent->getHeight() < 1)
            return;

        // Written as a negated comparison so that NaN is turned away too.
        if (! (fractions.getWidth() > 0.0f) || ! (fractions.getHeight() > 0.0f))
            return;

        setBounds (child, fractionOf (parent->getLocalBounds().toFloat(), fractions));
    }
} // namespace Utils

namespace Generic
{
    SolidFill::SolidFill (const std::string& key) : colourKey (key)
    {
        setInterceptsMouseClicks (false, false);
    }

    void SolidFill::paint (juce::Graphics& g)
    {
        g.setColour (colourKey.empty() ? colour : scheme.get().getColour (colourKey));
        g.fillRect (getLocalBounds().toFloat());
    }

    SolidFillStroke::SolidFillStroke (const std::string& key) : colourKey (key)
    {
        setInterceptsMouseClicks (false, false);
    }

    void SolidFillStroke::paint (juce::Graphics& g)
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour (scheme.get().getColour (colourKey));
        g.fillRect (area);
        g.setColour (juce::Colour (strokeColour));
        // Drawn after the fill and inside the area, so the outline covers the outermost 2 pixels
        // of the fill.
        g.drawRect (area, 2.0f);
    }
} // namespace Generic
} // namespace Kelvra::GUI
