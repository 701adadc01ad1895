/*
 * Assembles the pattern view for one pattern, picked once at construction, so showing another
 * pattern takes a new module. Grid, headers, timeline, lanes, scroll bars and zoom controls all
 * share the one scrolling state by reference. A zoom button or slider therefore only writes a
 * parameter and never addresses the grid directly. Layout is by name, with each child placed in
 * the area its name refers to.
 */
#include "gui/pattern/PatternModule.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
ZoomButton::ZoomButton (Scrolling::ZoomParam& paramToStep, float stepToTake, const juce::String& imageName)
    : param (paramToStep), step (stepToTake), toggle ([this] { click(); })
{
    toggle.display.setImages (Buttons::ToggleImages::fromNames (imageName, imageName));
    addAndMakeVisible (toggle);
}

ZoomButton::~ZoomButton() = default;

void ZoomButton::click()
{
    // Near an end the step is cut short: 0.98 + 0.05 stops at 1, and 0.02 - 0.05 stops at 0.
    param.setValue (juce::jlimit (0.0f, 1.0f, param.getValue() + step));
}

void ZoomButton::resized()
{
    toggle.setBounds (getLocalBounds());
}

//==============================================================================
Kelvra::Sequencer::Modifiers::EventsContainer& PatternModule::findPattern (Audio::Plugins::Taktiva::State& state)
{
    auto& list = state.sequencer.patterns;

    // The list never empties (the last pattern cannot be deleted); should it ever, a pattern is
    // made rather than shown from nothing.
    if (list.patterns.empty())
        list.insertPattern (0);

    const auto last = (int) list.patterns.size() - 1;
    // Needs a non-empty list, since otherwise the upper limit would be -1. With three patterns,
    // slot 7 shows index 2.
    const auto index = juce::jlimit (0, last, list.getCurrentSlot());
    return list.patterns[(size_t) index]->container;
}

// The pattern reference has to be set before the headers, timeline, grid and lanes, which are
// constructed from it; members initialise in declaration order, so keep it declared ahead of them.
PatternModule::PatternModule (Audio::Plugins::Taktiva::State& stateToShow)
    : state (stateToShow),
      scrolling (stateToShow.uiState.scrolling),
      pattern (findPattern (stateToShow)),
      zoomXSlider (Parameters::Connector (static_cast<Parameters::Parameter&> (scrolling.zoomX)),
                   Binaries::ResourceRef { "MiniSliderBackHoriz.svg", "BinaryData" },
                   Binaries::ResourceRef { "MiniSliderHandle.svg", "BinaryData" }),
      zoomYSlider (Parameters::Connector (static_cast<Parameters::Parameter&> (scrolling.zoomY)),
                   Binaries::ResourceRef { "MiniSliderBack.svg", "BinaryData" },
                   Binaries::ResourceRef { "MiniSliderHandle.svg", "BinaryData" }),
      grid (scrolling, pattern, stateToShow.uiState),
      lanes (scrolling, pattern, stateToShow.uiState, stateToShow.sequencer.randomizer.settings)
{
    // The grid's own surface lets clicks through while its children still receive them. The
    // timeline and its children take none, so clicks reach the grid beneath.
    grid.setInterceptsMouseClicks (false, true);
    timeline.setInterceptsMouseClicks (false, false);

    headers.setComponentID ("BarHeaders");
    grid.setComponentID ("Pattern");
    timeline.setComponentID ("Timeline");
    lanes.setComponentID ("LaneBox");

    // Later children are drawn in front: the timeline must follow the grid, and the scroll bars
    // must follow their background.
    for (auto* child : std::initializer_list<juce::Component*> { &headers, &grid, &timeline, &scrollBackground, &scrollX, &scrollY,
                                                                 &zoomXSlider, &zoomYSlider, &zoomXIn, &zoomXOut, &zoomYIn, &zoomYOut,
                                                                 &lanes })
        addAndMakeVisible (child);

    scrollBackground.setInterceptsMouseClicks (false, false);
}

PatternModule::~PatternModule() = default;

void PatternModule::resized()
{
    placeChild (grid, "Pattern");
    placeChild (lanes, "LaneBox");
    placeChild (headers, "BarHeaders");
    placeChild (timeline, "Timeline");
    placeChild (scrollBackground, "ScrollBackground");
    placeChild (scrollX, "ScrollX");
    placeChild (scrollY, "ScrollY");
    placeChild (zoomXSlider, "ZoomX");
    placeChild (zoomYSlider, "ZoomY");
    placeChild (zoomXOut, "MinusZoomX");
    placeChild (zoomXIn, "PlusZoomX");
    placeChild (zoomYOut, "MinusZoomY");
    placeChild (zoomYIn, "PlusZoomY");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
