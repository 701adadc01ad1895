#pragma once

#include "foundation/Callbacks.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/PresetControls.h"
#include "gui/kit/Widget.h"

// The preset name button and the save button that the toolbar, the kit module and the randomizer
// module show for their preset kinds. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The name of a preset in the header style (SemiBold, 0xFFD7DBF6, centred, 2.5 % of the editor's
    height), following the preset's name within a tick. A click (on the release, inside) opens the
    menu that createPopup builds: the kind's preset menu here, more in subclasses. The preset must
    outlive the button. */
class PresetButton : public PresetControls::Button
{
public:
    static constexpr juce::uint32 textColour = 0xFFD7DBF6;
    static constexpr float textHeight = 0.025f;

    explicit PresetButton (Presets::Base& preset);
    ~PresetButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetButton)
};

/** The floppy-disk button: runs its action once per click, after the release inside it. It has no
    value, so it shows "SaveOn.svg", and "SaveHover.svg" under the pointer. */
class SaveButton : public Widget
{
public:
    explicit SaveButton (const CallbackFunc& action);
    ~SaveButton() override;

    /** The toggle fills the button. */
    void resized() override;

    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (SaveButton)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
