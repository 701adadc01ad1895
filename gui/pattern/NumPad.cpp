/*
 * Stacks small widgets into number keys and a drop-down button, both wired to parameters through
 * connectors. A key is a fixed-value button under its caption; the base class stretches whatever
 * children a subclass adds over the whole area. The drop-down lays a count and an arrow over the
 * toggle that the arrow mirrors.
 */
#include "gui/pattern/NumPad.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
Buttons::ToggleImages makeNumPadImages()
{
    // The pressed off key already shows the on image it is about to take.
    return Buttons::ToggleImages::fromNames ("NumberPadOn.svg", "NumberPadOff.svg", "NumberPadOn.svg", "NumberPadHover.svg", "NumberPadOn.svg", "NumberPadOn.svg");
}

//==============================================================================
NumPadBase::NumPadBase (int numberToShow)
    : number (numberToShow),
      label (juce::String (numberToShow))
{
    label.heightFraction = 0.02f;
    label.repaint();
}

NumPadBase::~NumPadBase() = default;

void NumPadBase::resized()
{
    for (auto* child : getChildren())
        Utils::placeByFractions (*child, { 0.0f, 0.0f, 1.0f, 1.0f });
}

NumPad::NumPad (const Parameters::Connector& connector, int numberToSelect)
    : NumPadBase (numberToSelect),
      key (connector, numberToSelect)
{
    key.toggle.display.setImages (makeNumPadImages());

    addAndMakeVisible (key);
    // Added after the key so the number is drawn above the key's image.
    addAndMakeVisible (label);
}

NumPad::~NumPad() = default;

//==============================================================================
NumDropDown::NumDropDown (const Parameters::Connector& sliceNumber, const Parameters::Connector& popupSwitch)
    : value (sliceNumber),
      toggle (popupSwitch)
{
    value.heightFraction = 0.017f;
    value.repaint();

    arrow.setImages (Buttons::ToggleImages::fromNames ("DropDownArrowOn.svg", "DropDownArrowOff.svg", "DropDownArrowHover.svg", "DropDownArrowHover.svg"));

    addAndMakeVisible (toggle);
    addAndMakeVisible (value);
    addAndMakeVisible (arrow);
}

NumDropDown::~NumDropDown() = default;

void NumDropDown::resized()
{
    // On a 100 by 100 area the toggle is 50 by 30, exactly covered by the count (30 wide) and the
    // arrow (20 wide, from x = 30).
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 0.5f, 0.3f });
    Utils::placeByFractions (value, { 0.0f, 0.0f, 0.3f, 0.3f });
    Utils::placeByFractions (arrow, { 0.3f, 0.0f, 0.2f, 0.3f });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
