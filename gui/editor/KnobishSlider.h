#pragma once

#include "gui/kit/Labels.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// A circular level control: the circle fills from the bottom like a liquid column as its parameter
// rises, with a thin ring at its edge and the value's text on top; vertical drags anywhere on it
// change the parameter. Its colours are fixed. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class KnobishSlider : public Widget
{
public:
    static constexpr juce::uint32 gradientTopColour = 0xff6f6fff;    // 111, 111, 255
    static constexpr juce::uint32 gradientBottomColour = 0xff282856; // 40, 40, 86
    static constexpr juce::uint32 ringColour = 0xff6c6cab;           // 108, 108, 171
    static constexpr juce::uint32 textColour = 0xffd7dbf6;           // 215, 219, 246
    static constexpr float ringThickness = 5.0f;

    explicit KnobishSlider (const Parameters::Connector& connector);
    ~KnobishSlider() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    Parameters::Connector connector;
    Labels::ParamValue value { connector };
    /** Takes every mouse event: it lies on top of the label. */
    TransparentSlider slider { connector };

private:
    Parameters::Listener listener;
    /** The ellipse inscribed in the bounds, and its edge stroked 5 pixels wide; empty until the
        first resized. */
    juce::Path body;
    juce::Path ring;

    JUCE_DECLARE_NON_COPYABLE (KnobishSlider)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
