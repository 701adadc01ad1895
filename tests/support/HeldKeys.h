#pragma once

#include "gui/kit/Keyboard.h"

#include <set>

namespace Kelvra::Testing
{
/** Stands in for the keyboard while it exists: the keys and modifier keys a test holds are what
    the program reads as held. */
class HeldKeys : public GUI::Keyboard::KeyReader
{
public:
    HeldKeys() { GUI::Keyboard::setKeyReader (this); }
    ~HeldKeys() override { GUI::Keyboard::setKeyReader (nullptr); }

    bool isKeyDown (int keyCode) const override { return keys.count (keyCode) > 0; }
    juce::ModifierKeys getModifiers() const override { return modifiers; }

    /** Holds a key (its code) and the given modifier flags, replacing those held before. */
    void hold (int keyCode, int modifierFlags = 0)
    {
        keys.insert (keyCode);
        modifiers = juce::ModifierKeys (modifierFlags);
    }

    void holdModifiers (int modifierFlags) { modifiers = juce::ModifierKeys (modifierFlags); }
    void release (int keyCode) { keys.erase (keyCode); }

    void releaseAll()
    {
        keys.clear();
        modifiers = {};
    }

private:
    std::set<int> keys;
    juce::ModifierKeys modifiers;

    JUCE_DECLARE_NON_COPYABLE (HeldKeys)
};
} // namespace Kelvra::Testing
