/*
 * Gives the kit's preset buttons the product's arrow pictures and pairs them in two widgets. Each
 * pair hands one preset kind to both of its arrows, and the pairs differ only in the layout names
 * they use.
 */
#include "gui/editor/PresetArrows.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
NextArrow::NextArrow (Presets::Base& presets) : PresetControls::NextButton (presets)
{
    // The value never changes, so each state shows the same picture whether on or off.
    display.setImages (Buttons::ToggleImages::fromNames ("NextArrowOff.svg", "NextArrowOff.svg",
                                                         "NextArrowHover.svg", "NextArrowHover.svg",
                                                         "NextArrow.svg", "NextArrow.svg"));
}

NextArrow::~NextArrow() = default;

PreviousArrow::PreviousArrow (Presets::Base& presets) : PresetControls::PrevButton (presets)
{
    // Names each picture twice, for on and off, as in NextArrow: first at rest, then under the
    // pointer, then pressed.
    display.setImages (Buttons::ToggleImages::fromNames ("PreviousArrowOff.svg", "PreviousArrowOff.svg",
                                                         "PreviousArrowHover.svg", "PreviousArrowHover.svg",
                                                         "PreviousArrowClicked.svg", "PreviousArrowClicked.svg"));
}

PreviousArrow::~PreviousArrow() = default;

//==============================================================================
NextPrevWidget::NextPrevWidget (Presets::Base& presets)
    : preset (presets),
      next (presets),
      previous (presets)
{
    // The arrows are members of the widget; adding them as children does not pass on their
    // ownership. The preset is held by reference and must outlive the widget.
    addAndMakeVisible (next);
    addAndMakeVisible (previous);
}

NextPrevWidget::~NextPrevWidget() = default;

void NextPrevWidget::resized()
{
    placeChild (next, "NextArrow");
    placeChild (previous, "PreviousArrow");
}

//==============================================================================
NextPrevKit::NextPrevKit (Presets::Base& presets)
    : preset (presets),
      next (presets),
      previous (presets)
{
    addAndMakeVisible (next);
    addAndMakeVisible (previous);
}

NextPrevKit::~NextPrevKit() = default;

void NextPrevKit::resized()
{
    placeChild (next, "NextKitArrow");
    // The space belongs to the name, although its partner has none. Here and in the layout the
    // spelling has to stay the same.
    placeChild (previous, "PreviousKit Arrow");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
