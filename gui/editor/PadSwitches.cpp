/*
 * Builds the pad and lane image switches: the base class binds one toggle to the connector, gives
 * it its pictures and stretches it over the widget, while the subclasses differ only in the image
 * names they pass up.
 */
#include "gui/editor/PadSwitches.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
PadSwitch::PadSwitch (const Parameters::Connector& connector, const Buttons::ToggleImages& images) : toggle (connector)
{
    toggle.display.setImages (images);
    addAndMakeVisible (toggle);
}

PadSwitch::~PadSwitch() = default;

void PadSwitch::resized()
{
    // Without a real area the toggle keeps its previous bounds instead of being laid out at zero
    // size.
    if (getWidth() > 0 && getHeight() > 0)
        toggle.setBounds (getLocalBounds());
}

SoloButton::SoloButton (const Parameters::Connector& connector)
    : PadSwitch (connector, Buttons::ToggleImages::fromNames ("LaneSoloOn.svg", "LaneSoloOff.svg", {}, "LaneSoloHover.svg"))
{
}

MuteButton::MuteButton (const Parameters::Connector& connector)
    : PadSwitch (connector, Buttons::ToggleImages::fromNames ("LaneMuteOn.svg", "LaneMuteOff.svg", {}, "LaneMuteHover.svg"))
{
}

MonoButton::MonoButton (const Parameters::Connector& connector)
    : PadSwitch (connector, Buttons::ToggleImages::fromNames ("MonoOn.svg", "MonoOff.svg", {}, {}, "MonoOn.svg", "MonoHover.svg"))
{
}
} // namespace Kelvra::GUI::Plugins::Taktiva
