/*
 * Assembles the faders from layers of child components and lays them out again on each resize,
 * mostly by fractions of the widget. JUCE draws later children in front and offers them the mouse
 * first, so the stacked faders add the transparent slider last: it takes the drags while the
 * pictures show through. Handle and slider are built on the same connector, which keeps the
 * picture and the parameter together without code here.
 */
#include "gui/editor/ProductSliders.h"

#include "gui/kit/UpdateContainer.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    const juce::Rectangle<float> whole { 0.0f, 0.0f, 1.0f, 1.0f };

    /** The track band of the master fader: 30 % to 90 % of its height. */
    constexpr float trackTop = 0.3f;
    // This is a height, not a lower edge: 0.9 - 0.3 = 0.6.
    constexpr float trackHeight = 0.6f;
} // namespace

//==============================================================================
MasterSliderNoLabel::MasterSliderNoLabel (const Parameters::Connector& connectorToUse,
                                          const juce::String& textToKeep,
                                          const Audio::LevelMeter& levelsToShow)
    : connector (connectorToUse),
      text (textToKeep),
      levels (levelsToShow)
{
    // The handle, the slider and the meters are created by initialisers in the class that read
    // connector and levels, so those two must stay declared before them.
    addAndMakeVisible (background);
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);
    addAndMakeVisible (handle);
    addAndMakeVisible (slider);
}

MasterSliderNoLabel::~MasterSliderNoLabel() = default;

void MasterSliderNoLabel::resized()
{
    Utils::placeByFractions (background, { 0.0f, trackTop, 1.0f, trackHeight });
    Utils::placeByFractions (handle, { 0.0f, trackTop, 1.0f, trackHeight });
    Utils::placeByFractions (slider, whole);
    // The meters take 0 to 0.45 and 0.55 to 1 of the width. On a fader 100 wide that leaves a gap
    // of 10 in the middle.
    Utils::placeByFractions (leftMeter, { 0.0f, trackTop, 0.45f, trackHeight });
    Utils::placeByFractions (rightMeter, { 0.55f, trackTop, 0.45f, trackHeight });
}

//==============================================================================
SliderMeter::SliderMeter (const Audio::LevelMeterSource& levelToShow, const Parameters::Connector& connectorToUse)
    : level (levelToShow),
      connector (connectorToUse)
{
    // The order puts the meter over the track and the handle over the meter, so a high level
    // cannot hide the handle.
    addAndMakeVisible (background);
    addAndMakeVisible (meter);
    addAndMakeVisible (handle);
    addAndMakeVisible (slider);
}

SliderMeter::~SliderMeter() = default;

void SliderMeter::resized()
{
    placeChild (meter, "VolumeMeter");
    Utils::placeByFractions (background, whole);
    Utils::placeByFractions (slider, whole);
    Utils::placeByFractions (handle, whole);
}

//==============================================================================
VertSlider::VertSlider (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse)
{
    // The bar style ties the value to the pointer's height, so a press alone already changes it.
    slider.setSliderStyle (juce::Slider::LinearBarVertical);

    // Added first because it covers the whole widget and would hide the track and the handle if it
    // came later.
    addAndMakeVisible (fill);
    addAndMakeVisible (background);
    addAndMakeVisible (handle);
    addAndMakeVisible (slider);
}

VertSlider::~VertSlider() = default;

void VertSlider::resized()
{
    // The track spans 0.29 to 0.79 of the width and the handle below 0.11 to 0.91, so the handle
    // sticks out by 0.18 on the left and 0.12 on the right.
    Utils::placeByFractions (background, { 0.29f, 0.0f, 0.5f, 1.0f });
    Utils::placeByFractions (handle, { 0.11f, 0.0f, 0.8f, 1.0f });
    Utils::placeByFractions (slider, whole);
    Utils::placeByFractions (fill, whole);
}

MiniSlider::MiniSlider (const Parameters::Connector& connectorToUse, const juce::String& textToKeep)
    : connector (connectorToUse),
      text (textToKeep)
{
    addAndMakeVisible (slider);
}

MiniSlider::~MiniSlider() = default;

void MiniSlider::resized()
{
    Utils::placeByFractions (slider, whole);
}

//==============================================================================
Panner::Panner (const Parameters::Connector& connectorToUse, const juce::String& textToKeep)
    : connector (connectorToUse),
      text (textToKeep)
{
    // One child is enough, as this slider is given its background and handle pictures itself.
    addAndMakeVisible (slider);
}

Panner::~Panner() = default;

void Panner::resized()
{
    placeChild (slider, "Panner");
}

//==============================================================================
MeasureSlider::MeasureSlider (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse),
      paramListener (connector,
                     CallbackFunc { [this] {
                         // Looked up at each change instead of being stored, so it fits wherever
                         // the widget sits at that moment. Without a container of this type the
                         // change passes without an update.
                         if (auto* container = dynamic_cast<UpdateContainer*> (Utils::findUpdateContainer (this)))
                             container->triggerUpdate();
                     } },
                     false)
{
    value.heightFraction = 0.028f;
    // The text lies over the whole slider and would otherwise catch the drags meant for it.
    value.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (slider);
    addAndMakeVisible (value);
}

// The listener is declared last and therefore destroyed first, while the connector and the
// children still exist.
MeasureSlider::~MeasureSlider() = default;

void MeasureSlider::resized()
{
    Utils::placeByFractions (slider, whole);
    Utils::placeByFractions (value, whole);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
