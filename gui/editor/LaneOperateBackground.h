#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/Widget.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Whether the pointer lies over a component, polled on the shared timer (so it follows within a
    tick); the component is repainted whenever that changes. Message thread. */
class HoverPoll
{
public:
    explicit HoverPoll (juce::Component& componentToWatch);

    bool isHovered() const noexcept { return hovered; }

private:
    void poll();

    juce::Component& component;
    bool hovered = false;
    Events::Listener timer;

    JUCE_DECLARE_NON_COPYABLE (HoverPoll)
};

/** The box at the head of a lane while a brush that works on a whole lane is chosen: the lane box
    background with an arrow, outlined brighter while the pointer is over it (polled on the shared
    timer, so it follows within a tick), running its owner's action when clicked with either
    button. Message thread. */
class LaneOperateBackground : public Widget
{
public:
    static constexpr juce::uint32 outlineColour = 0xff39395b;
    static constexpr juce::uint32 hoveredOutlineColour = 0xff6969ac;
    static constexpr float outlineThickness = 3.0f;

    explicit LaneOperateBackground (const CallbackFunc& onClick);
    ~LaneOperateBackground() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isHovered() const noexcept { return hover.isHovered(); }

    SVGImage arrow { "LaneArrow.svg", "BinaryData" };
    Generic::SolidFill background { "LaneBoxBackground" };
    Buttons::TransparentToggle hitArea;

private:
    HoverPoll hover { *this };

    JUCE_DECLARE_NON_COPYABLE (LaneOperateBackground)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
