/*
 * Wraps an image button that runs the caller's callback; resized() places it by the layout entry
 * "LoadSampleHitBox", so the clickable area can differ from this widget's own bounds.
 */
#include "gui/editor/LoadButton.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
LoadButton::LoadButton (const CallbackFunc& onClick) : button (onClick)
{
    button.display.setImages (Buttons::ToggleImages::fromNames ("FolderButtonOn.svg", "FolderButtonOff.svg", {}, "FolderButtonHover.svg",
                                                                "FolderButtonOn.svg", "FolderButtonOn.svg"));
    addAndMakeVisible (button);
}

LoadButton::~LoadButton() = default;

void LoadButton::resized()
{
    placeChild (button, "LoadSampleHitBox");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
