#pragma once

#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/BarHeaders.h"
#include "gui/pattern/Grid.h"
#include "gui/pattern/LaneButtons.h"
#include "gui/pattern/Timeline.h"
#include "plugin/Undo.h"
#include "processor/State.h"

// The centre of the editor: the current pattern as a grid of lanes, with the bar headers above it,
// the lane column to its left, the timeline over it, and the zoom and scroll controls. The zoom
// and scroll live in the sequencer's interface state, so a module built again (at every change
// of the pattern list) shows the grid where the last one left it. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A button that steps a zoom by a fixed amount, within 0..1 (its image in every state). */
class ZoomButton : public Widget
{
public:
    ZoomButton (Scrolling::ZoomParam& paramToStep, float stepToTake, const juce::String& imageName);
    ~ZoomButton() override;

    /** Adds the step to the zoom's normalised value, kept within 0..1. */
    void click();

    void resized() override;

    Scrolling::ZoomParam& param;
    float step;
    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (ZoomButton)
};

/** A control whose edits are no undo steps: the zoom is not part of what undo brings back. */
template <typename T>
class Unrecorded : public T, public Undo::DummyHolder
{
public:
    using T::T;
};

class PatternModule : public Widget
{
public:
    explicit PatternModule (Audio::Plugins::Taktiva::State& stateToShow);
    ~PatternModule() override;

    void resized() override;

    /** The pattern shown: the current slot's, or the last pattern's when the slot lies past the
        end of the list. */
    static Kelvra::Sequencer::Modifiers::EventsContainer& findPattern (Audio::Plugins::Taktiva::State& state);

    Audio::Plugins::Taktiva::State& state;
    Scrolling::State& scrolling;
    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    /** The bar headers follow the grid across. */
    ScrolledHeaders headers { scrolling, pattern };
    ZoomButton zoomXOut { scrolling.zoomX, -0.05f, "Minus.svg" };
    ZoomButton zoomXIn { scrolling.zoomX, 0.05f, "Plus.svg" };
    ZoomButton zoomYOut { scrolling.zoomY, -0.05f, "Minus.svg" };
    ZoomButton zoomYIn { scrolling.zoomY, 0.05f, "Plus.svg" };
    SVGImage scrollBackground { "ScrollBackground.svg", "BinaryData" };
    GUI::Sequencer::HorizontalScrollBar scrollX { scrolling };
    GUI::Sequencer::VerticalScrollBar scrollY { scrolling };
    Unrecorded<HorizontalSliderWithBackground> zoomXSlider;
    Unrecorded<VerticalSliderWithBackground> zoomYSlider;
    Scrolling::Object<GUI::Sequencer::SeqsPadder> grid;
    /** Lies over the grid and takes no clicks. */
    Scrolling::Object<Timeline> timeline { scrolling, pattern.time, true };
    /** The lane column follows the grid up and down. */
    ScrollingLanes lanes;

private:
    JUCE_DECLARE_NON_COPYABLE (PatternModule)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
