#pragma once

#include "gui/kit/Labels.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The caption under or beside a control: SemiBold, RGB (215, 219, 246), centred, 1.7 % of the
    editor's height. Clicks go through it to the control beneath. */
class ControlLabel : public CustomLabel
{
public:
    static constexpr juce::uint32 textColour = 0xFFD7DBF6;
    static constexpr float textHeight = 0.017f;

    explicit ControlLabel (const juce::String& text);
};
} // namespace Kelvra::GUI::Plugins::Taktiva
