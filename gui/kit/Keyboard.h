#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "foundation/Containers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Code that wants a key binds a pressed and a released callback to it in a Keyboard::Map; every
// map of the product shares one key table, which keeps one down-or-up state per key, so a key
// bound in several places is tracked once. Held keys and modifier keys are read through JUCE,
// behind a reader that tests can replace. Message thread only.

namespace Kelvra::GUI::Keyboard
{
/** Where held keys are read from: JUCE's view of the keyboard unless a test installed its own. */
class KeyReader
{
public:
    virtual ~KeyReader() = default;

    /** Whether the key with this JUCE key code is held now. */
    virtual bool isKeyDown (int keyCode) const = 0;

    /** The modifier keys (shift, ctrl, alt, command) held now. */
    virtual juce::ModifierKeys getModifiers() const = 0;
};

/** Message thread: reads the keyboard through `reader` from now on; nullptr goes back to JUCE.
    The reader must stay alive while it is installed. */
void setKeyReader (const KeyReader* reader);

/** Message thread: whether the key with this key code is held now (juce::KeyPress::
    isKeyCurrentlyDown unless a reader was installed). */
bool isKeyCurrentlyDown (int keyCode);

/** Message thread: the modifier keys held now (juce::ModifierKeys::getCurrentModifiersRealtime
    unless a reader was installed). */
juce::ModifierKeys getCurrentModifiers();

/** The shift, ctrl and alt flags of a set of modifiers (the ones a key binding compares). */
int getKeyModifierFlags (const juce::ModifierKeys& modifiers);

/** Whether one key is down; its broadcast runs the callbacks bound to the key. */
class KeyState : public Events::Broadcaster
{
public:
    explicit KeyState (const juce::KeyPress& keyToTrack) : key (keyToTrack) {}

    /** Message thread: stores `down` and, when it differs from before, broadcasts. Returns
        whether it differed. */
    bool update (bool down);

    bool isDown = false;
    const juce::KeyPress key;
};

/** The product's table of tracked keys, in order of first request; entries are only ever
    added. */
class KeyTable
{
public:
    /** Message thread: the state of the first entry equal to `key` (juce::KeyPress equality:
        same modifiers, key codes below 256 compared without regard to case), added when
        missing. */
    KeyState& findOrAddKey (const juce::KeyPress& key);

    /** Message thread: the state of the first entry equal to `key`, or nullptr. */
    KeyState* findKey (const juce::KeyPress& key);

    /** Message thread: sets the entry down exactly while its key code is held with exactly its
        shift, ctrl and alt flags; true when that changed it (its bindings then ran). */
    static bool refresh (KeyState& state);

    /** Message thread: refreshes every entry in table order; true when any entry changed. */
    bool refreshAll();

    int size() const noexcept { return (int) entries.size(); }

private:
    OwnedVector<KeyState> entries;
};

/** One binding: runs onPressed when its key goes down and onReleased when it goes up. Destroying
    it removes the callbacks from the key. */
struct Listener
{
    Listener (KeyState& stateToFollow, const CallbackFunc& pressed, const CallbackFunc& released);

    KeyState& state;
    CallbackFunc onPressed;
    CallbackFunc onReleased;
    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

/** A set of bindings on the product's key table; destroying the map removes them all. */
class Map
{
public:
    explicit Map (KeyTable& table) : keys (table) {}
    ~Map() { clearBindings(); }

    /** Message thread: binds the callbacks to the key with this key code, without modifiers. */
    void add (int keyCode, const CallbackFunc& onPressed, const CallbackFunc& onReleased);

    /** Message thread: binds the callbacks to a full key press (with its modifiers). */
    void add (const juce::KeyPress& key, const CallbackFunc& onPressed, const CallbackFunc& onReleased);

    /** Message thread: the state of a key press in the key table, added when missing. A
        Keyboard::Listener made on it claims the key for whoever owns the listener. */
    KeyState& findOrAddKey (const juce::KeyPress& key) { return keys.findOrAddKey (key); }

    /** Message thread: deletes every binding of this map. */
    void clearBindings() { bindings.clear(); }

    KeyTable& keys;

private:
    OwnedVector<Listener> bindings;

    JUCE_DECLARE_NON_COPYABLE (Map)
};

/** Turns the key events of one component into down and up changes of the key table's states,
    which run the bound callbacks. It listens to the component's keys from construction to
    destruction, and to focus changes anywhere in the program (a key released while another
    window had focus is seen as up at the next focus change). Message thread only. */
class Handler : public juce::KeyListener,
                public juce::FocusChangeListener
{
public:
    /** The component must outlive the handler; it should be able to take keyboard focus. */
    Handler (juce::Component& componentToListenTo, KeyTable& table);
    ~Handler() override;

    /** A key went down: consumed (true) when it is in the table, whose entry is then refreshed;
        a key not in the table is left to other key listeners. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    /** A key went down or up: refreshes every entry; true when any state changed. */
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    /** Refreshes every entry. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    juce::Component& component;
    KeyTable& keys;

    JUCE_DECLARE_NON_COPYABLE (Handler)
};

/** Announces changes of the shift, ctrl and alt keys, polled on the shared timer. One per
    process: Kelvra::Singleton::get<ModManager>(). */
class ModManager : public Events::Broadcaster
{
public:
    ModManager();

    bool alt = false;
    bool ctrl = false;
    /** Follows ctrl. */
    bool command = false;
    bool shift = false;

private:
    void tick();

    Events::Listener timer;
};
} // namespace Kelvra::GUI::Keyboard
