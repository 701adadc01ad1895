#include "gui/editor/LaneOperateBackground.h"

#include "foundation/Singleton.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
LaneOperateBackground::LaneOperateBackground (const CallbackFunc& onClick)
    : hitArea (onClick),
      timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { pollHover(); } }, false)
{
    addAndMakeVisible (background);
    addAndMakeVisible (arrow);
    addAndMakeVisible (hitArea);
}

LaneOperateBackground::~LaneOperateBackground() = default;

void LaneOperateBackground::pollHover()
{
    const auto p = getMouseXYRelative();
    const bool inside = p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight();

    if (inside != hovered)
    {
        hovered = inside;
        repaint();
    }
}

void LaneOperateBackground::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (hovered ? hoveredOutlineColour : outlineColour));
    g.drawRect (getLocalBounds().toFloat(), outlineThickness);
}

void LaneOperateBackground::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto area = getLocalBounds().toFloat();
    Utils::setBounds (hitArea, area);
    Utils::setBounds (background, area);

    const auto arrowFractions = getDimension ("LaneArrow");

    if (arrowFractions.getWidth() > 0.0f && arrowFractions.getHeight() > 0.0f)
        Utils::setBounds (arrow, Utils::fractionOf (area, arrowFractions));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
