/*
 * Joins a parameter-driven knob and its caption. The connector and caption text are declared
 * before the two children because the children's initializers read them; that order has to stay.
 */
#include "gui/editor/KnobLabel2.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
KnobLabel2::KnobLabel2 (const Parameters::Connector& connectorToUse, const juce::String& captionText)
    : connector (connectorToUse),
      caption (captionText)
{
    addAndMakeVisible (knob);
    addAndMakeVisible (label);
}

KnobLabel2::~KnobLabel2() = default;

void KnobLabel2::resized()
{
    Utils::placeByFractions (label, getDimension ("KnobText"));
    Utils::placeByFractions (knob, getDimension ("KnobSize"));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
