/*
 * Paints outlines in fixed colours. Only the hover frame keeps state: its timer callback runs
 * pollMouse(), which updates a flag, and paint() picks one of two colours from that flag.
 */
#include "gui/editor/SelectionRects.h"

#include "foundation/Singleton.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    constexpr float frameThickness = 2.0f;

    void drawFrame (juce::Graphics& g, const juce::Component& frame, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRect (frame.getLocalBounds().toFloat(), frameThickness);
    }
} // namespace

HoverRect::HoverRect()
    : timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { pollMouse(); } }, false)
{
}

HoverRect::~HoverRect() = default;

void HoverRect::pollMouse()
{
    const auto position = getMouseXYRelative();
    // The right and bottom edges are exclusive: at a width of 100, x = 99 is inside and x = 100 is
    // not. A frame of zero size therefore never counts as hovered.
    const auto inside = position.x >= 0 && position.y >= 0 && position.x < getWidth() && position.y < getHeight();

    if (inside == hovered)
        return;

    hovered = inside;
    repaint();
}

void HoverRect::paint (juce::Graphics& g)
{
    drawFrame (g, *this, juce::Colour (hovered ? hoveredColour : idleColour));
}

SelectedRect::~SelectedRect() = default;

void SelectedRect::paint (juce::Graphics& g)
{
    drawFrame (g, *this, juce::Colour (colour));
}

ArmedRect::~ArmedRect() = default;

void ArmedRect::paint (juce::Graphics& g)
{
    drawFrame (g, *this, juce::Colour (colour));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
