/*
 * Builds and shows pop-up menus whose chosen entries do their own work. show() takes its options
 * from getOptions, wraps the entries' actions with guardActions and then launches the menu without
 * waiting, so everything needed later is held by the callbacks. Button takes the same path with
 * its parameter's choices.
 */
#include "gui/kit/DropDownMenu.h"

#include "gui/kit/Popup.h"

namespace Kelvra::GUI::DropDownMenu
{
void addItem (juce::PopupMenu& menu, const juce::String& text, const CallbackFunc& action, const juce::String& shortcutText)
{
    juce::PopupMenu::Item item (text);
    item.itemID = -1; // never 0, which JUCE will not let the user choose; the action does the work
    item.setEnabled (true);
    item.setTicked (false);
    item.setAction (action.toFunction());
    item.shortcutKeyDescription = shortcutText;
    menu.addItem (std::move (item));
}

juce::PopupMenu::Options getOptions (Ref<juce::Component> component)
{
    auto options = juce::PopupMenu::Options();

    if (! component)
        return options;

    options = options.withDeletionCheck (*component);

    // The search starts at the parent, so a component that is itself a container does not count as
    // its own.
    if (auto* container = findPopupContainer (component->getParentComponent()))
        options = options.withParentComponent (container);

    return options;
}

void guardActions (juce::PopupMenu& menu, Ref<juce::Component> component)
{
    juce::Component::SafePointer<juce::Component> alive (component.get());

    // The true argument makes the iterator descend into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        // The old action moves into the wrapper before the wrapper replaces it; entries without an
        // action stay empty.
        if (item.action != nullptr)
            item.action = [alive, action = std::move (item.action)] {
                if (alive != nullptr)
                    action();
            };
    }
}

void show (Ref<juce::Component> component, juce::PopupMenu menu, const CallbackFunc& onDone)
{
    const auto options = getOptions (component);

    if (component)
        guardActions (menu, component);

    if (auto* container = dynamic_cast<PopupContainer*> (options.getParentComponent()))
        menu.setLookAndFeel (&container->getPopupLookAndFeel());

    // A null SafePointer alone cannot tell a deleted component from one never given, so
    // hadComponent records which it was: without a component onDone runs regardless.
    juce::Component::SafePointer<juce::Component> shownFrom (component.get());
    menu.showMenuAsync (options, [shownFrom, onDone, hadComponent = (bool) component] (int) {
        if (! hadComponent || shownFrom != nullptr)
            onDone();
    });
}

Button::Button (const Parameters::Connector& connectorToUse) : connector (connectorToUse)
{
}

juce::PopupMenu Button::createMenu() const
{
    juce::PopupMenu menu;
    connector.getMenuChoices().addChildrenTo (menu);
    return menu;
}

void Button::mouseDown (const juce::MouseEvent&)
{
    show (this, createMenu(), {});
}
} // namespace Kelvra::GUI::DropDownMenu
