/*
 * Passes the owner's three bar actions to the buttons and lays them out by the editor's size. Each
 * component ID doubles as the key of the button's rectangle in the dimension scheme, so changing
 * an ID also changes which rectangle resized() looks up.
 */
#include "gui/editor/HeaderButtons.h"

#include "gui/kit/RelativeLayout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
HeaderButtons::HeaderButtons (const CallbackFunc& addBar, const CallbackFunc& deleteBar, const CallbackFunc& duplicateBar)
    : plus (addBar),
      remove (deleteBar),
      duplicate (duplicateBar)
{
    plus.setComponentID ("AddBarHeader");
    remove.setComponentID ("DeleteButtonHeader");
    duplicate.setComponentID ("BarHeaderDuplicate");

    // On a header the images fill their buttons, which are small already.
    for (auto* button : { static_cast<HitBoxButton*> (&remove), static_cast<HitBoxButton*> (&duplicate) })
    {
        // Replaces the default 30 % box: a tenth stays free on each side, so a button 20 pixels
        // wide shows its image 16 pixels wide.
        button->imageBox = { 0.1f, 0.1f, 0.8f, 0.8f };
        button->display.centreImages();
    }

    addAndMakeVisible (plus);
    addAndMakeVisible (remove);
    addAndMakeVisible (duplicate);
}

HeaderButtons::~HeaderButtons() = default;

void HeaderButtons::resized()
{
    for (auto* button : std::initializer_list<juce::Component*> { &plus, &remove, &duplicate })
        Utils::setBoundsFromReference (*button, getDimension (button->getComponentID().toStdString()));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
