/*
 * Keeps a hover flag up to date by polling and draws a clickable box whose outline depends on it.
 * Each timer tick compares the pointer's position with the component's bounds, and a change
 * triggers the repaint in which paintOverChildren() picks the outline colour.
 */
#include "gui/editor/LaneOperateBackground.h"

#include "foundation/Singleton.h"
#include "gui/kit/Forwarding.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
HoverPoll::HoverPoll (juce::Component& componentToWatch)
    : component (componentToWatch),
      timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { poll(); } }, false)
{
}

void HoverPoll::poll()
{
    // The test is purely geometric, so another component lying over this one does not end the
    // hover. The right and bottom edges are exclusive.
    const auto p = component.getLocalPoint (nullptr, Utils::getPointerOnScreen());
    const bool inside = p.x >= 0 && p.x < component.getWidth() && p.y >= 0 && p.y < component.getHeight();

    if (inside != hovered)
    {
        hovered = inside;
        component.repaint();
    }
}

//==============================================================================
LaneOperateBackground::LaneOperateBackground (const CallbackFunc& onClick) : hitArea (onClick)
{
    arrow.setPlacement (Placement::centred);

    addAndMakeVisible (background);
    addAndMakeVisible (arrow);
    addAndMakeVisible (hitArea);
}

LaneOperateBackground::~LaneOperateBackground() = default;

// The background child covers the whole box, so an outline drawn in paint() would be hidden
// beneath it.
void LaneOperateBackground::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (isHovered() ? hoveredOutlineColour : outlineColour));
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

    // Without a usable rectangle in the layout, the arrow keeps the bounds it had.
    if (arrowFractions.getWidth() > 0.0f && arrowFractions.getHeight() > 0.0f)
        Utils::setBounds (arrow, Utils::fractionOf (area, arrowFractions));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
