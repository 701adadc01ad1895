#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// The product's standard rotary control: a knob drawn from "SampleKnobBack.svg" whose pointer
// "SampleKnobHandle.svg" turns from -120 to +120 degrees with a parameter, under a caption. Its
// user pairs it with a value tooltip. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class KnobLabel2 : public Widget
{
public:
    KnobLabel2 (const Parameters::Connector& connector, const juce::String& caption);
    ~KnobLabel2() override;

    /** The caption on "KnobText" and the knob on "KnobSize", both fractions of "CutoffKnob",
        whatever the knob's own rectangle is called. */
    void resized() override;

    Parameters::Connector connector;
    juce::String caption;
    KnobWithBackground knob { { "SampleKnobBack.svg", "BinaryData" }, connector, { "SampleKnobHandle.svg", "BinaryData" } };
    ControlLabel label { caption };

private:
    JUCE_DECLARE_NON_COPYABLE (KnobLabel2)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
