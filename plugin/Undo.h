#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "foundation/Ref.h"
#include "plugin/Parameter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Kelvra::Presets
{
class Base;
}

namespace Kelvra::Undo
{
/** What every undo consumer talks to. This base records nothing: every operation does nothing and
    nothing can be undone. Message thread. */
class Interface
{
public:
    virtual ~Interface() = default;

    /** Opens a transaction; transactions nest. */
    virtual void beginTransaction() {}
    /** Notes that the open transaction changed the state. */
    virtual void markChanged() {}
    /** Closes one level; when the outermost closes after a change, records one step named `name`. */
    virtual void endTransaction (const juce::String& name) { juce::ignoreUnused (name); }
    virtual void undo() {}
    virtual void redo() {}
    /** Undo and redo as parameters for the undo and redo buttons; none here. */
    virtual Parameters::Parameter* getUndoParam() { return nullptr; }
    virtual Parameters::Parameter* getRedoParam() { return nullptr; }
    virtual bool canUndo() const { return false; }
    virtual bool canRedo() const { return false; }
};

/** Undo as a parameter: 1 while there is something to undo; setting any value undoes one step. */
class UndoParam : public Parameters::WithOwnGesture<Parameters::Parameter>
{
public:
    explicit UndoParam (Interface& undoToUse) : target (undoToUse) {}

    float getValue() const override { return target.canUndo() ? 1.0f : 0.0f; }
    void setValueNotifying (float) override { target.undo(); }
    bool isUndoable() const override { return false; }

    Interface& target;
};

/** Redo as a parameter: 1 while there is something to redo; setting any value redoes one step. */
class RedoParam : public Parameters::WithOwnGesture<Parameters::Parameter>
{
public:
    explicit RedoParam (Interface& undoToUse) : target (undoToUse) {}

    float getValue() const override { return target.canRedo() ? 1.0f : 0.0f; }
    void setValueNotifying (float) override { target.redo(); }
    bool isUndoable() const override { return false; }

    Interface& target;
};

/** Undo over whole-state snapshots: each step keeps a complete copy of the state (its reflect
    into a value tree), and undoing loads an earlier copy back. Large immutable data (user samples)
    is not copied: a snapshot refers to it and keeps it alive (SharedObjects), so every step that
    holds one sample shares its audio, and the tree is kept in JUCE's compact binary form. The history starts with the step
    "Init" holding the state as it was when the manager was made, and keeps at most
    `maxEntries` snapshots: beyond that the oldest go. Message thread. */
class Manager : public Interface
{
public:
    struct Entry
    {
        juce::String name;
        juce::ValueTree snapshot;
    };

    static constexpr int maxEntries = 200;

    explicit Manager (Presets::Base& stateToWatch);

    void beginTransaction() override;
    void markChanged() override;
    void endTransaction (const juce::String& name) override;
    void undo() override;
    void redo() override;
    Parameters::Parameter* getUndoParam() override { return &undoParam; }
    Parameters::Parameter* getRedoParam() override { return &redoParam; }
    bool canUndo() const override;
    bool canRedo() const override;

    const std::vector<Entry>& getHistory() const noexcept { return history; }
    /** The index of the history entry the state matches. */
    int getCurrent() const noexcept { return current; }

    /** Notified after a step is recorded and after every undo or redo. */
    Events::Broadcaster changes;

private:
    juce::ValueTree takeSnapshot();
    void restore (int index);

    int current = 0;
    int nesting = 0;
    bool changed = false;
    UndoParam undoParam { *this };
    RedoParam redoParam { *this };
    std::vector<Entry> history;
    Presets::Base& state;

    JUCE_DECLARE_NON_COPYABLE (Manager)
};

/** A mix-in for components whose children record their edits into an undo interface (the plug-in
    editor is one). */
class Holder
{
public:
    virtual ~Holder() = default;
    virtual Interface& getUndoInterface() = 0;
};

/** A holder whose interface records nothing, for views whose edits must not become undo steps. */
class DummyHolder : public Holder
{
public:
    Interface& getUndoInterface() override { return none; }

private:
    Interface none;
};

/** Any thread: the process-wide interface that records nothing, made on first use. */
Interface& getFallbackInterface();

/** Message thread: the interface of the nearest Holder among the component's parents (the
    component itself is not looked at), else the fallback interface. */
Interface& findInterface (Ref<juce::Component> component);

/** Message thread: records an edit that has just been made as one step named `name`. */
void storeAction (Ref<juce::Component> component, const juce::String& name);

/** Message thread: looks up the undo interface above the component now and ends a transaction
    of it named `name` once everything posted until now has run (so edits posted during a stroke
    still nest inside the stroke's transaction). An interface whose holder is destroyed meanwhile
    is not used. */
void endTransactionLater (Ref<juce::Component> component, const juce::String& name);

/** Message thread: looks up the undo interface and the nearest update container now, then, once
    the current event has been handled, runs `action`, records it as a step named `name` (whether or
    not it changed anything) and lets the container announce the change. A holder or container
    destroyed in between is not used. */
void performAsyncAction (Ref<juce::Component> component, const juce::String& name, const CallbackFunc& action);
} // namespace Kelvra::Undo
