/*
 * Turns key events into pressed and released callbacks. An event is only a cue: Handler has
 * KeyTable ask the keyboard again, each KeyState compares the answer with its stored flag, and a
 * difference broadcasts to the Listeners bound to it through a Map. Modifier keys take a separate
 * path, in which ModManager polls them on the shared timer. Both paths read the keyboard through
 * the two functions that honour an installed reader, so replacing the reader affects them alike.
 */
#include "gui/kit/Keyboard.h"

#include "foundation/Singleton.h"

namespace Kelvra::GUI::Keyboard
{
namespace
{
    const KeyReader* installedReader = nullptr;
} // namespace

void setKeyReader (const KeyReader* reader)
{
    installedReader = reader;
}

bool isKeyCurrentlyDown (int keyCode)
{
    if (installedReader != nullptr)
        return installedReader->isKeyDown (keyCode);

    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

juce::ModifierKeys getCurrentModifiers()
{
    if (installedReader != nullptr)
        return installedReader->getModifiers();

    // The realtime query asks the system, whereas JUCE's cached modifiers are only as recent as
    // the last event it received.
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

int getKeyModifierFlags (const juce::ModifierKeys& modifiers)
{
    // Mouse button flags are dropped here, so a held mouse button does not stop a key binding from
    // matching.
    return modifiers.getRawFlags()
           & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
}

//==============================================================================
bool KeyState::update (bool down)
{
    if (down == isDown)
        return false;

    // Stored before the broadcast, because the listeners read isDown to choose between their two
    // callbacks.
    isDown = down;
    broadcast();
    return true;
}

KeyState& KeyTable::findOrAddKey (const juce::KeyPress& key)
{
    if (auto* existing = findKey (key))
        return *existing;

    // Each state is allocated on its own, so references held by bindings stay valid when the table
    // grows.
    entries.push_back (std::make_unique<KeyState> (key));
    return *entries.back();
}

KeyState* KeyTable::findKey (const juce::KeyPress& key)
{
    for (auto& entry : entries)
        if (entry->key == key)
            return entry.get();

    return nullptr;
}

bool KeyTable::refresh (KeyState& state)
{
    // With S and ctrl+S both bound, letting go of ctrl while S stays held turns ctrl+S up and
    // plain S down at the next refresh.
    const auto down = isKeyCurrentlyDown (state.key.getKeyCode())
                      && getKeyModifierFlags (state.key.getModifiers()) == getKeyModifierFlags (getCurrentModifiers());

    return state.update (down);
}

bool KeyTable::refreshAll()
{
    // In the loop, refresh stands to the left of the ||, so entries after the first changed one
    // are still refreshed.
    bool changed = false;

    // By index: a callback may bind new keys, which appends entries.
    for (size_t i = 0; i < entries.size(); ++i)
        changed = refresh (*entries[i]) || changed;

    return changed;
}

//==============================================================================
Listener::Listener (KeyState& stateToFollow, const CallbackFunc& pressed, const CallbackFunc& released)
    : state (stateToFollow),
      onPressed (pressed),
      onReleased (released),
      listener (stateToFollow,
                [this]
                {
                    if (state.isDown)
                        onPressed();
                    else
                        onReleased();
                },
                false)
{
}

void Map::add (int keyCode, const CallbackFunc& onPressed, const CallbackFunc& onReleased)
{
    add (juce::KeyPress (keyCode), onPressed, onReleased);
}

void Map::add (const juce::KeyPress& key, const CallbackFunc& onPressed, const CallbackFunc& onReleased)
{
    // Binding a key twice gives two listeners on one state, and both react to its broadcast.
    bindings.push_back (std::make_unique<Listener> (keys.findOrAddKey (key), onPressed, onReleased));
}

//==============================================================================
Handler::Handler (juce::Component& componentToListenTo, KeyTable& table)
    : component (componentToListenTo), keys (table)
{
    component.addKeyListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Handler::~Handler()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    component.removeKeyListener (this);
}

bool Handler::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* state = keys.findKey (key);

    if (state == nullptr)
        return false;

    // A repeat of a held key changes no state, but is still consumed because the key is in the
    // table.
    KeyTable::refresh (*state);
    return true;
}

bool Handler::keyStateChanged (bool, juce::Component*)
{
    // The event does not say which key changed, so the whole table is checked.
    return keys.refreshAll();
}

void Handler::globalFocusChanged (juce::Component*)
{
    keys.refreshAll();
}

//==============================================================================
ModManager::ModManager()
    : timer (Singleton::get<Events::SharedTimer>(), [this] { tick(); }, false)
{
}

void ModManager::tick()
{
    // A timer slower than its 10 ms ticks means no editor is open: no one needs the keys, and asking
    // the windowing system for them costs a round trip. The first tick after waking asks again.
    if (Singleton::get<Events::SharedTimer>().getPace() != Events::SharedTimer::Pace::fast)
        return;

    const auto modifiers = getCurrentModifiers();
    bool changed = false;

    const auto store = [&changed] (bool& flag, bool now)
    {
        if (flag != now)
        {
            flag = now;
            changed = true;
        }
    };

    store (shift, modifiers.isShiftDown());
    store (ctrl, modifiers.isCtrlDown());
    store (alt, modifiers.isAltDown());
    // Must follow the store of ctrl, so that command copies the value of this tick.
    store (command, ctrl);

    // One broadcast after all four flags are stored: shift and alt pressed within the same tick
    // are announced together, and listeners never see a half-updated set.
    if (changed)
        broadcast();
}
} // namespace Kelvra::GUI::Keyboard
