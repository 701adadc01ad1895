#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"
#include "plugin/Connector.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Drop-down menus drawn inside the nearest pop-up container with its menu look-and-feel. Message
// thread only.

namespace Kelvra::GUI::DropDownMenu
{
/** Appends an entry that runs `action` when chosen, enabled and not ticked, with `shortcutText`
    shown at its right. */
void addItem (juce::PopupMenu& menu,
              const juce::String& text,
              const CallbackFunc& action,
              const juce::String& shortcutText = {});

/** The options a menu shown from `component` gets: opening at the mouse, inside the nearest
    PopupContainer above the component (none: on the desktop), closing when the component is
    deleted. */
juce::PopupMenu::Options getOptions (Ref<juce::Component> component);

/** Makes every entry of the menu and its submenus run its action only while `component` still
    exists (JUCE runs a chosen entry's action after the menu has closed). */
void guardActions (juce::PopupMenu& menu, Ref<juce::Component> component);

/** Shows the menu at the mouse, asynchronously, inside the nearest PopupContainer above the
    component (with the container's pop-up look-and-feel), or on the desktop when there is none.
    The chosen entry runs its own action; `onDone` runs once when the menu closes, chosen or not.
    Neither runs once the component was deleted (the menu then closes with it). */
void show (Ref<juce::Component> component, juce::PopupMenu menu, const CallbackFunc& onDone);

/** An invisible click area laid over artwork: a press (any button) shows the menu of its
    parameter's choices, whose entries set the parameter themselves. */
class Button : public juce::Component
{
public:
    explicit Button (const Parameters::Connector& connectorToUse);

    /** The choices of the parameter, without an entry for their root. */
    juce::PopupMenu createMenu() const;

    void mouseDown (const juce::MouseEvent& event) override;

    Parameters::Connector connector;
};
} // namespace Kelvra::GUI::DropDownMenu
