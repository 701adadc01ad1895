/*
 * Connects three sliders to one pad's aux sends and a fourth to the kit's distortion drive, each
 * paired with a value label on the same parameter. Layout takes two roads: sliders and captions
 * are placed as children, while value labels go through placeOnModule(), which converts
 * coordinates.
 */
#include "gui/sound/SendsArea.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Zero-based and unchecked: 0 is the room, 1 the reverb, 2 the distortion.
    Parameters::Connector send (Audio::DrumSampler::PadParams& params, int index)
    {
        return Parameters::Connector (*params.aux.sends[(size_t) index]);
    }

    /** While shown, a value label lies in the editor; these rectangles are the module's, which
        this layer covers. */
    void placeOnModule (Widget& area, ToolTips::Label& tip, const std::string& key)
    {
        // The rectangle is worked out in the area's coordinates, then made relative to the slider.
        // With a slider at (100, 50), a label meant for (120, 40) is passed on as (20, -10). An
        // empty rectangle leaves the label where it was.
        const auto r = Utils::fractionOf (area.getLocalBounds().toFloat(), area.getDimension (key));

        if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
            tip.popup.placeInOwner (tip.control.getLocalArea (&area, r));
    }
} // namespace

SendsArea::SendsArea (Audio::DrumSampler::PadParams& pad, Audio::DrumSampler::SamplerParams& kit)
    : padParams (pad),
      kitParams (kit),
      room (send (pad, 0)),
      roomTip (room, send (pad, 0)),
      reverb (send (pad, 1)),
      reverbTip (reverb, send (pad, 1)),
      dist (send (pad, 2)),
      distTip (dist, send (pad, 2)),
      drive (Parameters::Connector (kit.distDrive), "Gain"),
      driveTip (drive, Parameters::Connector (kit.distDrive))
{
    for (auto* child : std::initializer_list<juce::Component*> { &roomCaption, &room, &reverb, &reverbCaption, &dist, &distCaption,
                                                                  &driveCaption, &drive })
        addAndMakeVisible (child);
}

SendsArea::~SendsArea() = default;

void SendsArea::resized()
{
    placeChild (reverb, "ReverbSlider");
    placeOnModule (*this, reverbTip, "ReverbSliderValue");
    placeChild (reverbCaption, "ReverbLabel");
    // The layout keys differ from the member names: `dist` uses "DriveSlider", "DelaySliderValue"
    // and "DelayLabel", while `drive` uses "DistGainSlider", "GainSliderValue" and "GainLabel".
    placeChild (dist, "DriveSlider");
    placeOnModule (*this, distTip, "DelaySliderValue");
    placeOnModule (*this, driveTip, "GainSliderValue");
    placeChild (driveCaption, "GainLabel");
    placeChild (drive, "DistGainSlider");
    placeChild (distCaption, "DelayLabel");
    placeChild (room, "RoomSlider");
    placeOnModule (*this, roomTip, "RoomSliderValue");
    placeChild (roomCaption, "RoomLabel");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
