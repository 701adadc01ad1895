#pragma once

#include "foundation/ValueListeners.h"
#include "gui/editor/ImageButtons.h"
#include "gui/kit/Images.h"
#include "gui/kit/ItemList.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/BarList.h"
#include "gui/pattern/PatternList.h"
#include "gui/pattern/QuantizeControl.h"
#include "plugin/Connector.h"
#include "processor/State.h"

// The right-side menu: the column right of the pattern area. A switch at its top chooses the bars
// view (the current pattern's name and its bar list) or the patterns view (the quantize box, the
// drag-to-MIDI hint and the pattern list). The editor builds a new menu whenever the pattern list
// changes; the view chosen and where each list was scrolled to live in the state, so a new menu
// shows the same. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The scroll bars of both lists: a track in 0xff1b1b41 with a thumb in 0xff6969ac, whatever
    the mouse does. */
class BarListLnF : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 trackColour = 0xff1b1b41;
    static constexpr juce::uint32 thumbColour = 0xff6969ac;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
};

/** The header strip behind the switch, filled with "RightMenuHeader". */
class RightMenuHeader : public Widget
{
public:
    RightMenuHeader();
    ~RightMenuHeader() override;

    void resized() override;

    Generic::SolidFill fill { "RightMenuHeader" };

private:
    JUCE_DECLARE_NON_COPYABLE (RightMenuHeader)
};

class RightSideMenu : public Widget
{
public:
    explicit RightSideMenu (Audio::Plugins::Taktiva::State& state);
    ~RightSideMenu() override;

    void resized() override;

    /** The pattern the bars view shows: the current one (the last when the current index lies
        beyond the list). */
    ::Kelvra::Sequencer::Modifiers::LoopFitter& getCurrentPattern() const;

    Audio::Plugins::Taktiva::State& state;
    OptionalComp barList;
    OptionalComp patternList;
    Generic::SolidFill background { "RightSideMenu" };
    Generic::SolidFill scroller { "FakeScroller" };
    SVGImage gradient { "GradientLayer.svg", "BinaryData" };
    RightMenuHeader header;
    OptionalComp barsLabel;
    OptionalComp dragHint;
    OptionalComp patternsLabel;
    OptionalComp patternName;
    OptionalComp quantizeBox;
    PatternButton viewSwitch;

private:
    /** Fills the holders of the view `showBars` chooses and empties the others. */
    void rebuildView();

    std::unique_ptr<Parameters::Listener> barPatternListener;
    std::unique_ptr<Events::ValueListenerDetails::Base> nameListener;

    JUCE_DECLARE_NON_COPYABLE (RightSideMenu)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
