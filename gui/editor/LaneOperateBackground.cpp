#include "gui/editor/LaneOperateBackground.h"

#include "foundation/Singleton.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
HoverPoll::HoverPoll (juce::Component& componentToWatch)
    : component (componentToWatch),
      timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { poll(); } }, false)
{
}

namespace
{
    /** The pointer on the screen, asked of the system once per tick however many polls run in
        it (each question is a round trip to the display server). */
    juce::Point<float> getPointerOnScreen()
    {
        static juce::Point<float> position;
        static juce::uint32 askedAt = 0;
        static bool asked = false;
        const auto now = juce::Time::getMillisecondCounter();

        if (! asked || now - askedAt >= 5)
        {
            position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
            askedAt = now;
            asked = true;
        }

        return position;
    }
} // namespace

void HoverPoll::poll()
{
    const auto p = component.getLocalPoint (nullptr, getPointerOnScreen());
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

    if (arrowFractions.getWidth() > 0.0f && arrowFractions.getHeight() > 0.0f)
        Utils::setBounds (arrow, Utils::fractionOf (area, arrowFractions));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
