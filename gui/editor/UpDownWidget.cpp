/*
 * Gives each arrow one image stretched over it, and places the two arrows within the widget by
 * their names.
 */
#include "gui/editor/UpDownWidget.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
UpDownArrow::UpDownArrow (const juce::String& imageName)
{
    // Only the on and off images are named; setImages fills hover and pressed from them.
    button.display.setImages (Buttons::ToggleImages::fromNames (imageName, imageName));
    addAndMakeVisible (button);
}

UpDownArrow::~UpDownArrow() = default;

void UpDownArrow::resized()
{
    Utils::placeByFractions (button, { 0.0f, 0.0f, 1.0f, 1.0f });
}

UpDownWidget::UpDownWidget()
{
    addAndMakeVisible (up);
    addAndMakeVisible (down);
}

UpDownWidget::~UpDownWidget() = default;

void UpDownWidget::resized()
{
    placeChild (up, "UpArrow");
    placeChild (down, "DownArrow");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
