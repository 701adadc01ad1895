/*
 * Builds the menu that picks the live slots' quantize grid and runs the box that opens it. A click
 * on the box sets `isOpen`, tells the display through the click area's broadcaster and shows a
 * menu built afresh, so the tick reflects the grid stored at that moment. Choosing an entry stores
 * its grid; the callback handed to the drop-down resets the box.
 */
#include "gui/pattern/QuantizeControl.h"

#include "gui/kit/DropDownMenu.h"
#include "gui/kit/UpdateContainer.h"

#include <cmath>
#include <limits>

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace QuantizeControl
{
    CallbackFunc getTimeSigFunc (Patterns& patterns, Ref<juce::Component> component, double value)
    {
        auto* live = patterns.live;
        juce::Component::SafePointer<juce::Component> watched (component.get());

        // The action runs after this function has returned. It holds the live slots by pointer, so
        // they must outlive the menu; the SafePointer reads null once the component is deleted.
        return CallbackFunc { [live, watched, value] {
            live->quantize.exchange (value);

            if (auto* alive = watched.getComponent())
                Utils::triggerUpdateAsync (alive);
        } };
    }

    void addQuantizeItem (juce::PopupMenu& menu, Patterns& patterns, double value, const juce::String& text, Ref<juce::Component> component)
    {
        juce::PopupMenu::Item item (text);
        // The offered grids are powers of two and so exact doubles: a stored 0.25 differs from the
        // 1|16 entry by 0 and ticks it, while the 1|32 entry is 0.125 off.
        item.isTicked = std::abs (patterns.live->quantize.get() - value) < std::numeric_limits<double>::epsilon();
        item.action = getTimeSigFunc (patterns, component, value).toFunction();
        menu.addItem (std::move (item));
    }
} // namespace QuantizeControl

//==============================================================================
QBoxButton::QBoxButton (Patterns& patternsToUse)
    : patterns (patternsToUse),
      clickArea (CallbackFunc { [this] { quantize(); } })
{
    clickArea.getValue = [this] { return isOpen; };
    display.setImages (Buttons::ToggleImages::fromNames ("QOn.svg", "QOff.svg", "QOn.svg", "QOff.svg", "QOn.svg", "QHover.svg"));

    addAndMakeVisible (display);
    addAndMakeVisible (clickArea);
}

QBoxButton::~QBoxButton() = default;

void QBoxButton::resized()
{
    display.setBounds (getLocalBounds());
    clickArea.setBounds (getLocalBounds());
}

juce::PopupMenu QBoxButton::createMenu()
{
    juce::PopupMenu menu;

    for (const auto& grid : QuantizeControl::grids)
        QuantizeControl::addQuantizeItem (menu, patterns, grid.quarterNotes, grid.text, this);

    return menu;
}

void QBoxButton::quantize()
{
    isOpen = true;
    clickArea.broadcaster.broadcast();

    // The box may be deleted while its menu is open, so the callback must not capture a plain
    // `this`.
    juce::Component::SafePointer<QBoxButton> watched (this);
    DropDownMenu::show (this, createMenu(), CallbackFunc { [watched] {
                            if (auto* button = watched.getComponent())
                            {
                                button->isOpen = false;
                                button->clickArea.broadcaster.broadcast();
                            }
                        } });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
