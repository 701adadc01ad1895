#pragma once

#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// The small image switches of a pad or a lane: solo, mute and mono. Each shows its connected flag
// and flips it on a click; whether a click is an undo step is the connected parameter's decision
// (solo and mute flags are not, the pad's "Mono" host parameter is). Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** An image switch filling the widget, bound to a connector, with its six images. */
class PadSwitch : public Widget
{
public:
    PadSwitch (const Parameters::Connector& connector, const Buttons::ToggleImages& images);
    ~PadSwitch() override;

    /** The switch takes the whole widget once it has a size. */
    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (PadSwitch)
};

/** "LaneSoloOff.svg", "LaneSoloOn.svg", "LaneSoloHover.svg". */
class SoloButton : public PadSwitch
{
public:
    explicit SoloButton (const Parameters::Connector& connector);
};

/** "LaneMuteOff.svg", "LaneMuteOn.svg", "LaneMuteHover.svg". */
class MuteButton : public PadSwitch
{
public:
    explicit MuteButton (const Parameters::Connector& connector);
};

/** "MonoOn.svg" (also pressed while on), "MonoOff.svg", "MonoHover.svg" while pressed off. */
class MonoButton : public PadSwitch
{
public:
    explicit MonoButton (const Parameters::Connector& connector);
};
} // namespace Kelvra::GUI::Plugins::Taktiva
