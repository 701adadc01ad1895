#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The icon file ("BinaryData") of pad `index` (0 to 15); empty for any other index. */
juce::String getPadIcon (int index);

/** The colour-scheme key of pad `index` (0 to 15); empty for any other index. From pad 8 on the
    keys run one step behind the roles: the scheme has no colour of the second crash, so pad 8
    takes "Tom1Color" and pad 15 "FX3Color". */
std::string getPadColourName (int index);
} // namespace Kelvra::GUI::Plugins::Taktiva
