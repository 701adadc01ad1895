#pragma once

#include "gui/kit/Images.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Meter.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "sampler/AudioHelpers.h"

// The product's faders: stacks of pictures over one invisible slider bound to a parameter. The
// pictures follow the parameter, never the mouse, so host automation, presets and undo move them
// as a drag does; a drag is one gesture and one undo step, Alt gives the default (the kit's
// TransparentSlider). Message thread only; the meters read levels the audio thread stores.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The master volume fader with the stereo output meters: the track, the handle and the meters
    take the band from 30 % to 90 % of the height; the invisible slider covers the whole fader,
    the caption area above the track included. */
class MasterSliderNoLabel : public Widget
{
public:
    /** The levels must outlive the fader. `text` is kept, not shown. */
    MasterSliderNoLabel (const Parameters::Connector& connector, const juce::String& text, const Audio::LevelMeter& levels);
    ~MasterSliderNoLabel() override;

    void resized() override;

    Parameters::Connector connector;
    juce::String text;
    const Audio::LevelMeter& levels;
    SVGImage background { "MasterSliderBack.svg", "BinaryData" };
    VerticalSliderHandle handle { connector, { "MasterSliderHandle.svg", "BinaryData" } };
    TransparentSlider slider { connector };
    Visualizers::MeterBar leftMeter { levels.left };
    Visualizers::MeterBar rightMeter { levels.right };

private:
    JUCE_DECLARE_NON_COPYABLE (MasterSliderNoLabel)
};

/** A pad's volume fader with its level meter (on "VolumeMeter"). */
class SliderMeter : public Widget
{
public:
    /** The level must outlive the fader. */
    SliderMeter (const Audio::LevelMeterSource& level, const Parameters::Connector& connector);
    ~SliderMeter() override;

    void resized() override;

    const Audio::LevelMeterSource& level;
    Parameters::Connector connector;
    VerticalSliderHandle handle { connector, { "SliderHandle.svg", "BinaryData" } };
    TransparentSlider slider { connector };
    SVGImage background { "SliderBack.svg", "BinaryData" };
    Visualizers::MeterBar meter { level };

private:
    JUCE_DECLARE_NON_COPYABLE (SliderMeter)
};

/** The bar slider inside a MiniSlider: a press sets the value at the pointer's height (top 1,
    bottom 0) and the drag follows the pointer. */
class VertSlider : public Widget
{
public:
    explicit VertSlider (const Parameters::Connector& connector);
    ~VertSlider() override;

    void resized() override;

    Parameters::Connector connector;
    SVGImage background { "SliderBack.svg", "BinaryData" };
    VerticalSliderHandle handle { connector, { "SliderHandle.svg", "BinaryData" } };
    TransparentSlider slider { connector };
    Generic::SolidFill fill { "SliderBox" };

private:
    JUCE_DECLARE_NON_COPYABLE (VertSlider)
};

/** A small vertical slider (the drive of the distortion bus). `text` is kept, not shown. */
class MiniSlider : public Widget
{
public:
    MiniSlider (const Parameters::Connector& connector, const juce::String& text);
    ~MiniSlider() override;

    void resized() override;

    Parameters::Connector connector;
    juce::String text;
    VertSlider slider { connector };

private:
    JUCE_DECLARE_NON_COPYABLE (MiniSlider)
};

/** The horizontal pan slider, dragged sideways (on "Panner"). `text` is kept, not shown. */
class Panner : public Widget
{
public:
    Panner (const Parameters::Connector& connector, const juce::String& text);
    ~Panner() override;

    void resized() override;

    Parameters::Connector connector;
    juce::String text;
    HorizontalSliderWithBackground slider { connector, { "MiniSliderBackHoriz.svg", "BinaryData" }, { "MiniSliderHandle.svg", "BinaryData" } };

private:
    JUCE_DECLARE_NON_COPYABLE (Panner)
};

/** A value text changed by dragging (a bar's numerator or denominator). Every change of the
    value, from anywhere, asks the nearest update container to update, so the views re-read the
    model. */
class MeasureSlider : public Widget
{
public:
    explicit MeasureSlider (const Parameters::Connector& connector);
    ~MeasureSlider() override;

    void resized() override;

    Parameters::Connector connector;
    TransparentSlider slider { connector };
    Labels::ParamValue value { connector };

private:
    Parameters::Listener paramListener;

    JUCE_DECLARE_NON_COPYABLE (MeasureSlider)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
