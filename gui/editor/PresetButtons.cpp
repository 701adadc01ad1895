/*
 * Styles the name label of the kit's preset button, and builds a save button from an image toggle
 * that runs the given action.
 */
#include "gui/editor/PresetButtons.h"

#include "gui/kit/Fonts.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
PresetButton::PresetButton (Presets::Base& presetToShow) : PresetControls::Button (presetToShow)
{
    auto& label = name.label;
    label.font = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData");
    label.colour = juce::Colour (textColour);
    label.justification = juce::Justification::centred;
    label.heightFraction = textHeight;
    // Lets clicks fall through the text to the button; a label that caught them would keep the
    // menu from opening.
    label.setInterceptsMouseClicks (false, false);
    // The label's fields were written directly, so the redraw is requested by hand.
    label.repaint();
}

PresetButton::~PresetButton() = default;

//==============================================================================
SaveButton::SaveButton (const CallbackFunc& action) : toggle (action)
{
    // Slots: on, off, on under the pointer, off under the pointer, on pressed, off pressed.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("SaveOff.svg", "SaveOn.svg",
                                                                "SaveHover.svg", "SaveHover.svg",
                                                                "SaveOff.svg", "SaveOn.svg"));
    addAndMakeVisible (toggle);
}

SaveButton::~SaveButton() = default;

void SaveButton::resized()
{
    // Skips the layout until there is an area to fill. The bounds go in as floats, unlike in
    // PadSwitch.
    if (getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (toggle, getLocalBounds().toFloat());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
