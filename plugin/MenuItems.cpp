/*
 * Describes menus as trees of plain values and turns them into a juce::PopupMenu on demand. The
 * make functions set what their kind needs and leave the rest at its default; addTo and
 * addChildrenTo then call each other down the tree. Ticks and enabled states are sampled during
 * that walk, so a menu has to be built again to show a change.
 */
#include "plugin/MenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::MenuItems
{
Item Item::makeEntry (const juce::String& text, const CallbackFunc& action, std::function<bool()> selected)
{
    Item item;
    item.text = text;
    item.action = action;
    item.isSelected = std::move (selected);
    return item;
}

Item Item::makeSubmenu (const juce::String& text, std::vector<Item> children)
{
    Item item;
    item.kind = submenu;
    item.text = text;
    item.children = std::move (children);
    return item;
}

Item Item::makeSeparator()
{
    Item item;
    item.kind = separator;
    return item;
}

void Item::addTo (juce::PopupMenu& menu) const
{
    switch (kind)
    {
        case entry:
        {
            // An item id of 0 would make the entry impossible to choose; choosing runs the action.
            juce::PopupMenu::Item entryItem (text);
            entryItem.itemID = -1;
            // An empty test function counts as enabled here and as not ticked below, and is not
            // called.
            entryItem.setEnabled (isEnabled == nullptr || isEnabled());
            entryItem.setTicked (isSelected != nullptr && isSelected());
            entryItem.setAction (action.toFunction());
            menu.addItem (std::move (entryItem));
            break;
        }

        case submenu:
        {
            juce::PopupMenu sub;
            addChildrenTo (sub);

            bool hasEntries = false;

            // The iterator stays on the top level, so a nested submenu counts as an entry even
            // when it is itself disabled.
            for (juce::PopupMenu::MenuItemIterator it (sub); it.next();)
                hasEntries = hasEntries || ! it.getItem().isSeparator;

            menu.addSubMenu (text, sub, hasEntries);
            break;
        }

        case separator:
            menu.addSeparator();
            break;

        default:
            break;
    }
}

void Item::addChildrenTo (juce::PopupMenu& menu) const
{
    for (const auto& child : children)
        child.addTo (menu);
}
} // namespace Kelvra::MenuItems
