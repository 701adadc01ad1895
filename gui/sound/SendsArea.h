#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/editor/KnobishSlider.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "sampler/PadParams.h"
#include "sampler/SamplerParams.h"

// The sends layer of the sounds module: how much of the pad goes to the room, the reverb and the
// distortion bus ("Room", "Reverb", "Dist": the pad's aux sends 1 to 3), and the drive of the
// kit's distortion bus ("Gain", the same for every pad). Covers the whole module and takes no
// clicks itself. Every control is a host parameter (a drag is one undo step) with a value
// tooltip. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class SendsArea : public Widget
{
public:
    SendsArea (Audio::DrumSampler::PadParams& padParams, Audio::DrumSampler::SamplerParams& kitParams);
    ~SendsArea() override;

    void resized() override;

    Audio::DrumSampler::PadParams& padParams;
    Audio::DrumSampler::SamplerParams& kitParams;

    KnobishSlider room;
    ToolTips::Label roomTip;
    ControlLabel roomCaption { "Room" };
    KnobishSlider reverb;
    ToolTips::Label reverbTip;
    ControlLabel reverbCaption { "Reverb" };
    KnobishSlider dist;
    ToolTips::Label distTip;
    ControlLabel distCaption { "Dist" };
    ControlLabel driveCaption { "Gain" };
    MiniSlider drive;
    ToolTips::Label driveTip;

private:
    JUCE_DECLARE_NON_COPYABLE (SendsArea)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
