#pragma once

#include "gui/editor/PadMeter.h"
#include "gui/kit/Images.h"
#include "gui/kit/Widget.h"
#include "sampler/Pads.h"

// The painted bottom layer of the sounds module: the module's fill, the header strip, the
// outlined boxes behind each group of controls, the wide gradient, a strip in the pad's colour
// and the sample section glowing in that colour while the pad sounds. No input. Message thread.

namespace Kelvra::GUI::Plugins::Taktiva
{
class SoundsBack : public Widget
{
public:
    SoundsBack (Audio::DrumSampler::Pad& pad, int padIndex);
    ~SoundsBack() override;

    void resized() override;

    Generic::SolidFillStroke attackDecayBox { "AttackDecayBack" };
    Generic::SolidFillStroke pitchFineBox { "PitchFineBack" };
    Generic::SolidFillStroke effectsBox { "FXSectionBack" };
    Generic::SolidFillStroke sendsBox { "ReverbRoomBack" };
    Generic::SolidFill moduleFill { "SoundsModule" };
    SVGImage gradient { "GradientLayer.svg", "BinaryData" };
    Generic::SolidFill headerFill { "SoundsHeader" };
    Generic::SolidFill sampleSectionFill { "SampleSectionBack" };
    Generic::SolidFillStroke volumeBox { "VolumeBack" };
    Generic::SolidFill padColourStrip;
    Generic::SolidFillStroke sampleAreaOutline { "SampleAreaStroke" };
    PadMeter meter;

private:
    JUCE_DECLARE_NON_COPYABLE (SoundsBack)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
