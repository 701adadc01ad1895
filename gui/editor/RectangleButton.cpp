/*
 * Stacks two layers of equal size: a hit area that draws the button images and takes the click,
 * and a caption in front of it. The constructor sets images and stacking once, and resized() gives
 * both layers the same rectangle, so picture, text and clickable area stay aligned.
 */
#include "gui/editor/RectangleButton.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
RectangleButton::RectangleButton (const CallbackFunc& onClick, const juce::String& text)
    : caption (text),
      hitArea (onClick)
{
    // The hit area never reports on, so both columns show the same images.
    hitArea.display.setImages (Buttons::ToggleImages::fromNames ("DialogButtonOff.svg", "DialogButtonOff.svg",
                                                                 "DialogButtonHover.svg", "DialogButtonHover.svg",
                                                                 "DialogButtonPressed.svg", "DialogButtonPressed.svg"));
    addAndMakeVisible (hitArea);
    // Added after the hit area, so the text is painted in front of the images.
    addAndMakeVisible (caption);
}

RectangleButton::~RectangleButton() = default;

void RectangleButton::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    Utils::setBounds (hitArea, getLocalBounds().toFloat());
    Utils::setBounds (caption, getLocalBounds().toFloat());
}

SmallRectangleButton::SmallRectangleButton (const CallbackFunc& onClick, const juce::String& text)
    : RectangleButton (onClick, text)
{
    // The base constructor has already built the caption, so its height is changed here and a
    // repaint asked for.
    caption.heightFraction = 0.015f;
    caption.repaint();
}
} // namespace Kelvra::GUI::Plugins::Taktiva
