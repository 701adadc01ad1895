/*
 * Splits an edit into two moments: performEdit looks up both receivers while the clicked component
 * still exists, then a message-loop callback runs the edit and, on a change, records the undo step
 * before it asks for the update. Only weak pointers to the receivers cross from one moment to the
 * other.
 */
#include "gui/editor/EditStep.h"

#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    juce::Component* findUndoHolder (Ref<juce::Component> anchor)
    {
        // The walk starts at the parent, so an anchor that is itself a holder is passed over.
        for (auto* c = anchor ? anchor->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<Undo::Holder*> (c) != nullptr)
                return c;

        return nullptr;
    }
} // namespace

void performEdit (Ref<juce::Component> anchor, const juce::String& name, EditFunc edit)
{
    juce::Component::SafePointer<juce::Component> holder (findUndoHolder (anchor));
    juce::Component::SafePointer<juce::Component> container (Utils::findUpdateContainer (anchor));

    // Without a holder the step goes to the interface that records nothing, which lives as
    // long as the process.
    const bool hadHolder = holder != nullptr;

    juce::MessageManager::callAsync ([holder, container, hadHolder, name, edit = std::move (edit)] {
        if (! edit || ! edit())
            return;

        // The pointer is null both for a holder that never existed and for one destroyed since, so
        // hadHolder tells them apart: the first case records on the fallback, the second skips the
        // undo step but still announces the change.
        if (! hadHolder || holder != nullptr)
        {
            auto& undo = hadHolder ? dynamic_cast<Undo::Holder&> (*holder.getComponent()).getUndoInterface()
                                   : Undo::getFallbackInterface();
            undo.beginTransaction();
            undo.markChanged();
            undo.endTransaction (name);
        }

        if (auto* updates = dynamic_cast<UpdateContainer*> (container.getComponent()))
            updates->triggerUpdate();
    });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
