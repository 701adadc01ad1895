#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/editor/KnobLabel2.h"
#include "gui/editor/MasterHeader.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/Images.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "processor/State.h"

#include <array>
#include <memory>

// The master section in the bottom-right corner: the header, five knobs of the master bus (filter
// cutoff and resonance, crush, compression and the distortion bus's return) and the master volume
// fader with the output meters. Every control is bound to a host parameter of the kit's master
// group, so an edit reaches the master chain, host automation and the saved kit, and is one undo
// step; pressing a control shows its value above it, a double click lets the value be typed.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class MasterModule : public Widget
{
public:
    explicit MasterModule (Audio::Plugins::Taktiva::State& state);
    ~MasterModule() override;

    void resized() override;

    /** A knob with its value tooltip. */
    struct Knob
    {
        Knob (const Parameters::Connector& connector, const juce::String& caption, const std::string& key);

        KnobLabel2 knob;
        ToolTips::Label tip;
        /** The knob's rectangle; the tooltip's is the same name followed by "Value". */
        const std::string key;
    };

    Audio::DrumSampler::SamplerParams& masterParams;
    const Audio::LevelMeter& levels;

    MasterHeader header;
    Generic::SolidFillStroke background { "MasterModule" };
    SVGImage gradient { "GradientLayer.svg", "BinaryData" };
    Knob cutoff;
    Knob reso;
    Knob crush;
    Knob comp;
    Knob delay;
    ControlLabel faderCaption { "Master" };
    MasterSliderNoLabel volume;
    ToolTips::Label volumeTip;

private:
    JUCE_DECLARE_NON_COPYABLE (MasterModule)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
