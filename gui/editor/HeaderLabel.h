#pragma once

#include "gui/kit/Labels.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The product's caption font, Montserrat SemiBold (one typeface per process; callers set the
    height). Message thread. */
juce::Font getSemiBoldTypeface();

/** The captions and titles of the interface: SemiBold, 0xFFD7DBF6, centred, 2.5 % of the editor's
    height whatever the label's own size. Clicks go through it to what lies below. */
class HeaderLabel : public CustomLabel
{
public:
    static constexpr juce::uint32 textColour = 0xFFD7DBF6;
    static constexpr float textHeight = 0.025f;

    explicit HeaderLabel (const juce::String& text);
};
} // namespace Kelvra::GUI::Plugins::Taktiva
