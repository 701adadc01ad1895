#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/editor/PadSwitches.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "sampler/Pads.h"

// The level layer of the sounds module: the pad's volume fader with its level meter, its pan
// slider, its solo, mute and mono switches, and a cover over the mute switch while any pad of
// the kit is soloed. Volume, pan and mono are host parameters (a drag or click is one undo
// step); solo and mute are the pad's playback flags, which the processor reads, and are no undo
// steps. Covers the whole module and takes no clicks itself. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class VolumeArea : public Widget
{
public:
    VolumeArea (Audio::DrumSampler::Pads& pads, Audio::DrumSampler::Pad& pad);
    ~VolumeArea() override;

    void resized() override;

    /** Whether the cover lies over the mute switch. */
    bool isMuteCovered() const { return overlayHolder.getComp() != nullptr; }

    Audio::DrumSampler::Pads& pads;
    Audio::DrumSampler::Pad& pad;
    Audio::DrumSampler::PadParams& params;

    SliderMeter volume;
    ToolTips::Label volumeTip;
    ControlLabel volumeCaption { "Level" };
    Panner pan;
    ToolTips::Label panTip;
    ControlLabel leftCaption { "L" };
    ControlLabel rightCaption { "R" };
    SoloButton solo;
    MuteButton mute;
    MonoButton mono;
    OptionalComp overlayHolder;

private:
    /** Covers the mute switch while some pad of the kit is soloed, else uncovers it. */
    void updateOverlay();

    Parameters::Listener soloListener;

    JUCE_DECLARE_NON_COPYABLE (VolumeArea)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
