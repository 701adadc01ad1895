#pragma once

#include "foundation/Callbacks.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The folder button: "FolderButtonOff.svg", "FolderButtonHover.svg" while hovered and
    "FolderButtonOn.svg" while pressed, on its hit area "LoadSampleHitBox"; a click runs the
    callback. Message thread. */
class LoadButton : public Widget
{
public:
    explicit LoadButton (const CallbackFunc& onClick);
    ~LoadButton() override;

    void resized() override;

    Buttons::ImageFuncToggle button;

private:
    JUCE_DECLARE_NON_COPYABLE (LoadButton)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
