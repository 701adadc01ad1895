#pragma once

#include "foundation/Callbacks.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace juce
{
class PopupMenu;
}

namespace Kelvra::MenuItems
{
/** One entry of a menu that a parameter (or any other model object) offers: an entry, a submenu
    holding more items, or a separator. Copies are deep. Message thread. */
struct Item
{
    enum Kind
    {
        entry = 0,
        submenu = 1,
        separator = 2
    };

    int kind = entry;
    juce::String text;
    std::vector<Item> children;
    std::function<bool()> isSelected = [] { return false; };
    std::function<bool()> isEnabled = [] { return true; };
    CallbackFunc action;

    /** An entry that runs `action` when chosen; ticked while `selected` answers true. */
    static Item makeEntry (const juce::String& text,
                           const CallbackFunc& action,
                           std::function<bool()> selected = [] { return false; });

    /** A submenu titled `text` (the list a parameter's menu returns is one with empty text). */
    static Item makeSubmenu (const juce::String& text, std::vector<Item> children = {});

    /** A separator line. */
    static Item makeSeparator();

    /** Adds this item to `menu`: an entry enabled and ticked as its tests answer now (choosing it
        runs its action), a submenu holding its children in order (disabled when it holds nothing
        but separators), or a separator line; an item of any other kind adds nothing. */
    void addTo (juce::PopupMenu& menu) const;

    /** Adds every child of this item to `menu`, in order. */
    void addChildrenTo (juce::PopupMenu& menu) const;
};
} // namespace Kelvra::MenuItems
