#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// Number keys: a widget showing one integer, and the key that selects its integer as the value of
// a parameter (the slice counts of the brushes area's pop-up and of the randomizer's slice pages);
// and the drop-down button of the brushes area that shows the slice count and opens the pop-up.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The images of every number key: "NumberPadOn.svg" while on (hovered or pressed too) and while
    off and pressed, "NumberPadOff.svg" while off, "NumberPadHover.svg" while off under the mouse. */
Buttons::ToggleImages makeNumPadImages();

/** Shows one integer in decimal ("-" before a negative one) as a caption 2 % of the editor's
    height. A subclass adds the label as its last child, above the others. */
class NumPadBase : public Widget
{
public:
    explicit NumPadBase (int number);
    ~NumPadBase() override;

    /** Every child takes the whole key. */
    void resized() override;

    const int number;
    ControlLabel label;

private:
    JUCE_DECLARE_NON_COPYABLE (NumPadBase)
};

/** A key lit while an integer parameter holds its number; a click on it sets that number (a click
    on the lit key changes nothing). */
class NumPad : public NumPadBase
{
public:
    NumPad (const Parameters::Connector& connector, int number);
    ~NumPad() override;

    Buttons::FixedValueImage key;

private:
    JUCE_DECLARE_NON_COPYABLE (NumPad)
};

/** The slice count's drop-down button: the count on the left, an arrow beside it, and over both
    a hit area whose click flips the pop-up switch. Everything lies in the top 30 % of its area. */
class NumDropDown : public Widget
{
public:
    NumDropDown (const Parameters::Connector& sliceNumber, const Parameters::Connector& popupSwitch);
    ~NumDropDown() override;

    void resized() override;

    Labels::ParamValue value;
    Buttons::ParamTransparentToggle toggle;
    Buttons::ImageToggleDisplay arrow { toggle };

private:
    JUCE_DECLARE_NON_COPYABLE (NumDropDown)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
