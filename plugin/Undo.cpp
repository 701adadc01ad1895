#include "plugin/Undo.h"

#include "foundation/TreeReflector.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Presets.h"

namespace Kelvra::Undo
{
namespace
{
    constexpr Reflector::Context snapshotContext { 0, Reflector::Context::originUndo };

    /** The nearest ancestor of `component` (its parent first) that is a T. */
    template <typename T>
    juce::Component* findAncestor (Ref<juce::Component> component)
    {
        for (auto* c = component ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<T*> (c) != nullptr)
                return c;

        return nullptr;
    }
} // namespace

Manager::Manager (Presets::Base& stateToWatch) : state (stateToWatch)
{
    history.push_back ({ "Init", takeSnapshot() });
}

void Manager::beginTransaction() { ++nesting; }

void Manager::markChanged() { changed = true; }

void Manager::endTransaction (const juce::String& name)
{
    const auto open = nesting--;

    if (open > 1)
        return;

    nesting = 0;

    if (! changed)
        return;

    changed = false;
    history.erase (history.begin() + current + 1, history.end());
    history.push_back ({ name, takeSnapshot() });

    if (history.size() > static_cast<size_t> (maxEntries))
        history.erase (history.begin(), history.end() - maxEntries);

    current = static_cast<int> (history.size()) - 1;
    changes.broadcast();
}

void Manager::undo()
{
    if (canUndo())
        restore (--current);
}

void Manager::redo()
{
    if (canRedo())
        restore (++current);
}

bool Manager::canUndo() const { return current > 0; }

bool Manager::canRedo() const { return current < static_cast<int> (history.size()) - 1; }

juce::ValueTree Manager::takeSnapshot()
{
    Serializing::TreeSaver saver (snapshotContext, "Tree");
    state.reflect (saver);
    return saver.getTree();
}

void Manager::restore (int index)
{
    Serializing::TreeLoader loader (snapshotContext, history[static_cast<size_t> (index)].snapshot);
    state.reflect (loader);
    changes.broadcast();
}

//==============================================================================
Interface& getFallbackInterface()
{
    static Interface none;
    return none;
}

Interface& findInterface (Ref<juce::Component> component)
{
    if (auto* holder = dynamic_cast<Holder*> (findAncestor<Holder> (component)))
        return holder->getUndoInterface();

    return getFallbackInterface();
}

void storeAction (Ref<juce::Component> component, const juce::String& name)
{
    auto& undo = findInterface (component);
    undo.beginTransaction();
    undo.markChanged();
    undo.endTransaction (name);
}

void performAsyncAction (Ref<juce::Component> component, const juce::String& name, const CallbackFunc& action)
{
    auto* holderComponent = findAncestor<Holder> (component);
    auto* undo = holderComponent != nullptr ? &dynamic_cast<Holder*> (holderComponent)->getUndoInterface()
                                            : &getFallbackInterface();
    auto* containerComponent = findAncestor<GUI::UpdateContainer> (component);
    auto* container = dynamic_cast<GUI::UpdateContainer*> (containerComponent);

    // The fallback interface lives as long as the process; a holder's only as long as its
    // component.
    const bool undoNeedsHolder = holderComponent != nullptr;
    juce::Component::SafePointer<juce::Component> holderAlive (holderComponent);
    juce::Component::SafePointer<juce::Component> containerAlive (containerComponent);

    juce::MessageManager::callAsync ([=] {
        action();

        if (! undoNeedsHolder || holderAlive != nullptr)
        {
            undo->beginTransaction();
            undo->markChanged();
            undo->endTransaction (name);
        }

        if (container != nullptr && containerAlive != nullptr)
            container->triggerUpdate();
    });
}
} // namespace Kelvra::Undo
