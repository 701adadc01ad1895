/*
 * Records and restores whole-state snapshots, and lets components reach the undo interface above
 * them. Edits arrive as nested transactions; when the outermost one closes after a change, the
 * manager reflects the state into a new history entry, and undo or redo moves the current index
 * and reflects that entry back. The free functions find the interface by walking up the
 * component's parents. Those that post work do the lookup at once and check again when the job
 * runs, since the holder may be destroyed in between.
 */
#include "plugin/Undo.h"

#include "foundation/SharedObjects.h"
#include "foundation/TreeReflector.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Presets.h"

namespace Kelvra::Undo
{
namespace
{
    constexpr Reflector::Context snapshotContext { 0, Reflector::Context::originUndo };

    /** The root property of a snapshot that holds the immutable objects (user samples) its data
        refers to by number: every snapshot shares them rather than holding a copy of each. */
    const juce::Identifier sharedObjectsKey { "~SharedObjects" };

    /** The property of a snapshot that holds the state's tree in JUCE's binary form: several times
        smaller than the tree itself. */
    const juce::Identifier treeDataKey { "~TreeData" };

    /** The nearest ancestor of `component` (its parent first) that is a T. */
    template <typename T>
    juce::Component* findAncestor (Ref<juce::Component> component)
    {
        // The match is returned as a Component so that callers can watch it with a SafePointer;
        // they cast it to T themselves. A null component gives null.
        for (auto* c = component ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<T*> (c) != nullptr)
                return c;

        return nullptr;
    }
} // namespace

namespace
{
    /** The undo interface above a component, as a posted job may use it later: the fallback
        interface lives as long as the process, a holder's only as long as its component. */
    class PostedInterface
    {
    public:
        explicit PostedInterface (Ref<juce::Component> component)
        {
            if (auto* holder = findAncestor<Holder> (component))
            {
                interface = &dynamic_cast<Holder*> (holder)->getUndoInterface();
                holderAlive = holder;
            }
        }

        /** The interface, or null once its holder is gone. */
        Interface* get() const
        {
            // A null interface means that no holder was found at construction, which is different
            // from a holder that has since died: the first yields the fallback, the second yields
            // null.
            if (interface == nullptr)
                return &getFallbackInterface();

            return holderAlive != nullptr ? interface : nullptr;
        }

    private:
        Interface* interface = nullptr;
        juce::Component::SafePointer<juce::Component> holderAlive;
    };
} // namespace

Manager::Manager (Presets::Base& stateToWatch) : state (stateToWatch)
{
    // This entry is the floor of the history: with current at 0 there is nothing earlier to load,
    // so canUndo is false.
    history.push_back ({ "Init", takeSnapshot() });
}

void Manager::beginTransaction() { ++nesting; }

void Manager::markChanged() { changed = true; }

void Manager::endTransaction (const juce::String& name)
{
    const auto open = nesting--;

    if (open > 1)
        return;

    // An end without a matching begin would leave the count at -1 and make the next outermost
    // transaction look wrong, so the count is brought back to 0.
    nesting = 0;

    if (! changed)
        return;

    changed = false;
    // Recording after an undo discards the steps that could have been redone: with 5 entries and
    // current at 2, entries 3 and 4 go and the new one becomes entry 3.
    history.erase (history.begin() + current + 1, history.end());
    history.push_back ({ name, takeSnapshot() });

    if (history.size() > static_cast<size_t> (maxEntries))
        history.erase (history.begin(), history.end() - maxEntries);

    // Set after trimming, because dropping the oldest entry shifts the indices: a 201st entry ends
    // up at index 199. It also precedes the broadcasts, so listeners already see the new position.
    current = static_cast<int> (history.size()) - 1;
    changes.broadcast();
    state.edited.broadcast();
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
    const SharedObjects::List::Ptr shared = new SharedObjects::List();
    juce::MemoryBlock data;

    {
        // The scope has to be active while the state is reflected, so that shared objects are
        // gathered in the list. The block also ends the stream before data is used, which trims
        // the memory to the bytes written.
        const SharedObjects::Scope scope (*shared);
        Serializing::TreeSaver saver (snapshotContext, "Tree");
        state.reflect (saver);
        juce::MemoryOutputStream stream (data, false);
        saver.getTree().writeToStream (stream);
    }

    juce::ValueTree snapshot ("Snapshot");
    snapshot.setProperty (treeDataKey, std::move (data), nullptr);

    // The var holds a reference to the counted list, so the shared objects live as long as some
    // snapshot needs them.
    if (shared->size() > 0)
        snapshot.setProperty (sharedObjectsKey, juce::var (shared.get()), nullptr);

    return snapshot;
}

void Manager::restore (int index)
{
    const auto& snapshot = history[static_cast<size_t> (index)].snapshot;
    SharedObjects::List::Ptr shared = dynamic_cast<SharedObjects::List*> (snapshot.getProperty (sharedObjectsKey).getObject());

    if (shared == nullptr)
        shared = new SharedObjects::List();

    {
        const SharedObjects::Scope scope (*shared);
        const auto* data = snapshot.getProperty (treeDataKey).getBinaryData();
        // A snapshot without the binary property is itself taken as the state's tree.
        const auto tree = data != nullptr ? juce::ValueTree::readFromData (data->getData(), data->getSize()) : snapshot;
        Serializing::TreeLoader loader (snapshotContext, tree);
        state.reflect (loader);
    }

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
    // Inside a transaction that is already open this only raises the nesting from 1 to 2 and back,
    // so the edit joins the outer step and this name is dropped.
    undo.beginTransaction();
    undo.markChanged();
    undo.endTransaction (name);
}

void endTransactionLater (Ref<juce::Component> component, const juce::String& name)
{
    // The capture is built now, while the component exists; the job itself never touches the
    // component.
    juce::MessageManager::callAsync ([undo = PostedInterface (component), name] {
        if (auto* alive = undo.get())
            alive->endTransaction (name);
    });
}

void performAsyncAction (Ref<juce::Component> component, const juce::String& name, const CallbackFunc& action)
{
    const PostedInterface undo (component);
    auto* containerComponent = findAncestor<GUI::UpdateContainer> (component);
    auto* container = dynamic_cast<GUI::UpdateContainer*> (containerComponent);

    juce::Component::SafePointer<juce::Component> containerAlive (containerComponent);

    juce::MessageManager::callAsync ([=] {
        action();

        // Checked after the action, which may itself have destroyed the holder. The action runs
        // even when no interface is left to record it.
        if (auto* alive = undo.get())
        {
            alive->beginTransaction();
            alive->markChanged();
            alive->endTransaction (name);
        }

        if (container != nullptr && containerAlive != nullptr)
            container->triggerUpdate();
    });
}
} // namespace Kelvra::Undo
