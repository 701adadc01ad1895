#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/Widget.h"

// The frames that mark an item of a list: under the mouse, selected or armed. Each draws a
// 2-pixel outline of its whole area and takes no clicks, so the item beneath gets them.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A frame that lights while the mouse pointer is over its area, found by polling the pointer's
    position on the shared timer (so it lights also where another component covers it). */
class HoverRect : public Widget
{
public:
    static constexpr juce::uint32 hoveredColour = 0xff6969ac;
    static constexpr juce::uint32 idleColour = 0xff39395b;

    HoverRect();
    ~HoverRect() override;

    void paint (juce::Graphics& g) override;

    /** Whether the pointer was inside at the last poll. */
    bool isHovered() const noexcept { return hovered; }

    /** One poll: compares the pointer's position with the area and repaints only on a change. */
    void pollMouse();

private:
    bool hovered = false;
    Events::Listener timer;

    JUCE_DECLARE_NON_COPYABLE (HoverRect)
};

/** The frame of the selected item. */
class SelectedRect : public Widget
{
public:
    static constexpr juce::uint32 colour = 0xffadb1cb;

    ~SelectedRect() override;

    void paint (juce::Graphics& g) override;
};

/** The frame of an armed item. */
class ArmedRect : public Widget
{
public:
    static constexpr juce::uint32 colour = 0xffa65165;

    ~ArmedRect() override;

    void paint (juce::Graphics& g) override;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
