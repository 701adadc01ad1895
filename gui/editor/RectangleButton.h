#pragma once

#include "gui/editor/HeaderLabel.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A labelled push button of the dialogs ("DialogButtonOff.svg", "DialogButtonHover.svg" under the
    pointer, "DialogButtonPressed.svg" while pressed) with its caption on top; a click anywhere on
    it, the caption included, runs `onClick` once, after the release and from the message loop, so
    the action may delete the button. Message thread. */
class RectangleButton : public Widget
{
public:
    RectangleButton (const CallbackFunc& onClick, const juce::String& text);
    ~RectangleButton() override;

    /** The hit area and the caption fill the button. */
    void resized() override;

    HeaderLabel caption;
    Buttons::ImageFuncToggle hitArea;

private:
    JUCE_DECLARE_NON_COPYABLE (RectangleButton)
};

/** The same button with a smaller caption (1.5 % of the editor's height). */
class SmallRectangleButton : public RectangleButton
{
public:
    SmallRectangleButton (const CallbackFunc& onClick, const juce::String& text);
};
} // namespace Kelvra::GUI::Plugins::Taktiva
