/*
 * Hangs on the component's listener list and refreshes `undo` at each hierarchy callback.
 */
#include "gui/kit/UndoController.h"

namespace Kelvra::GUI
{
UndoController::UndoController (juce::Component& componentToServe)
    : component (componentToServe),
      alive (&componentToServe)
{
    component.addComponentListener (this);
}

UndoController::~UndoController()
{
    // Null once the component is destroyed, when there is nothing left to unregister from.
    if (auto* c = alive.getComponent())
        c->removeComponentListener (this);
}

void UndoController::componentParentHierarchyChanged (juce::Component& changed)
{
    undo = &Undo::findInterface (changed);
}
} // namespace Kelvra::GUI
