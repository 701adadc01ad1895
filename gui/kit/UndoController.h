#pragma once

#include "plugin/Undo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI
{
/** Keeps a component bound to the undo interface of the nearest Undo::Holder above it: `undo` is
    looked up again whenever the component's parent chain changes, and is the interface that
    records nothing when there is no holder. Sliders open and close their undo steps on it.
    Message thread.

        struct Knob : Widget { UndoController undoController { *this }; ... };
        undoController.undo->beginTransaction();
*/
class UndoController : public juce::ComponentListener
{
public:
    /** Starts following `componentToServe`, which it must not outlive (a member of it is fine). */
    explicit UndoController (juce::Component& componentToServe);
    ~UndoController() override;

    void componentParentHierarchyChanged (juce::Component& changed) override;

    /** The interface in use: none until the component first gets a parent chain. */
    Undo::Interface* undo = nullptr;
    juce::Component& component;

    /** `undo`, or the interface that records nothing while there is none. */
    Undo::Interface& getUndo() const { return undo != nullptr ? *undo : Undo::getFallbackInterface(); }

private:
    juce::Component::SafePointer<juce::Component> alive;

    JUCE_DECLARE_NON_COPYABLE (UndoController)
};
} // namespace Kelvra::GUI
