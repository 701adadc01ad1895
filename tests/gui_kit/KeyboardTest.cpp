/*
 * Checks how key bindings follow the keyboard. A table holds one entry per key, maps attach down
 * and up callbacks to those entries, and a refresh compares each entry with the real key state and
 * runs the callbacks of those that changed. The tests fake that state through the held keys, then
 * trigger a refresh directly or through the handler that receives a component's key events.
 * Callbacks write their names into one shared list, so both their number and their order can be
 * compared.
 */
#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "foundation/Singleton.h"
#include "gui/kit/Keyboard.h"

#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
class KeyboardBindings : public Testing::Test
{
protected:
    Testing::HeldKeys held;
    Keyboard::KeyTable table;
    std::vector<juce::String> calls;

    /** Makes a callback that records `text` when it runs. */
    CallbackFunc record (const juce::String& text)
    {
        // The text is copied, but the fixture is captured by pointer, so a map holding this
        // callback must not be refreshed after the fixture is gone.
        return [this, text] { calls.push_back (text); };
    }
};

TEST_F (KeyboardBindings, OneKeyBoundInTwoMapsIsTrackedOnceAndRunsBothBindingsInOrder)
{
    Keyboard::Map first (table), second (table);
    first.add ('a', record ("first down"), record ("first up"));
    second.add ('A', record ("second down"), record ("second up"));
    EXPECT_EQ (table.size(), 1) << "key codes below 256 compare without regard to case";

    held.hold ('a');
    // The result tells whether any key changed since the last refresh.
    EXPECT_TRUE (table.refreshAll());
    EXPECT_FALSE (table.refreshAll()) << "a key that stays down changes nothing";
    held.release ('a');
    EXPECT_TRUE (table.refreshAll());

    EXPECT_EQ (calls, (std::vector<juce::String> { "first down", "second down", "first up", "second up" }));
}

TEST_F (KeyboardBindings, KeyHeldWithOtherModifiersThanItsBindingIsNotDown)
{
    Keyboard::Map map (table);
    map.add ('x', record ("x"), {});
    map.add (juce::KeyPress ('x', juce::ModifierKeys::shiftModifier, 0), record ("shift x"), {});
    EXPECT_EQ (table.size(), 2);

    // The same key code with shift held matches the second binding alone; the plain one must
    // neither run nor count as down.
    held.hold ('x', juce::ModifierKeys::shiftModifier);
    table.refreshAll();
    EXPECT_EQ (calls, (std::vector<juce::String> { "shift x" }));
    EXPECT_FALSE (map.findOrAddKey (juce::KeyPress ('x')).isDown);
}

TEST_F (KeyboardBindings, DestroyedMapRunsNoCallbackButItsKeysStayInTheTable)
{
    Keyboard::Map kept (table);
    kept.add ('k', record ("kept"), {});

    {
        // Both maps bind 'k', so destroying this one has to remove its callback from an entry that
        // the other map still uses.
        Keyboard::Map gone (table);
        gone.add ('k', record ("gone"), {});
        gone.add ('g', record ("gone"), {});
    }

    held.hold ('k');
    held.hold ('g');
    table.refreshAll();

    EXPECT_EQ (calls, (std::vector<juce::String> { "kept" }));
    // The entry for 'g' stays although no map binds it any more.
    EXPECT_EQ (table.size(), 2);
}

TEST_F (KeyboardBindings, HandlerConsumesBoundKeysOnlyAndFollowsTheirStateNotTheirRepeats)
{
    juce::Component editor;
    Keyboard::Handler handler (editor, table);
    Keyboard::Map map (table);
    map.add ('s', record ("s down"), record ("s up"));

    held.hold ('s');
    // The event only prompts a check; whether the key is down is read from the held keys.
    EXPECT_TRUE (handler.keyPressed (juce::KeyPress ('s'), &editor));
    EXPECT_TRUE (handler.keyPressed (juce::KeyPress ('S'), &editor)) << "a repeat is consumed";
    EXPECT_EQ (calls, (std::vector<juce::String> { "s down" })) << "a held key does not repeat";

    held.hold ('q');
    EXPECT_FALSE (handler.keyPressed (juce::KeyPress ('q'), &editor)) << "left to other listeners";
    EXPECT_FALSE (handler.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::shiftModifier, 'S'), &editor))
        << "shift+s is another key";

    // The release of 's' goes unnoticed while 'q' is pressed. It takes keyStateChanged, which
    // looks at all keys, to run the up callback, and a second call finds nothing left to change.
    held.release ('s');
    EXPECT_FALSE (handler.keyPressed (juce::KeyPress ('q'), &editor)) << "a press refreshes only its own key";
    EXPECT_EQ (calls.size(), 1u);
    EXPECT_TRUE (handler.keyStateChanged (false, &editor));
    EXPECT_FALSE (handler.keyStateChanged (false, &editor));
    EXPECT_EQ (calls, (std::vector<juce::String> { "s down", "s up" }));
}

TEST_F (KeyboardBindings, KeyReleasedWhileAnotherWindowHadFocusIsUpAtTheNextFocusChange)
{
    juce::Component editor;
    Keyboard::Handler handler (editor, table);
    Keyboard::Map map (table);
    map.add ('d', record ("d down"), record ("d up"));

    held.hold ('d');
    handler.keyPressed (juce::KeyPress ('d'), &editor);
    // Released without a word to the handler, as when the key goes up over another window. Without
    // the refresh on the focus change the key would stay down.
    held.releaseAll();
    handler.globalFocusChanged (nullptr);

    EXPECT_EQ (calls, (std::vector<juce::String> { "d down", "d up" }));
    EXPECT_FALSE (table.findOrAddKey (juce::KeyPress ('d')).isDown);
}

TEST_F (KeyboardBindings, ModifierWatcherAnnouncesEachChangeOnce)
{
    // The watcher is shared by the whole process, so the test ends by letting go of all modifiers.
    auto& mods = Singleton::get<Keyboard::ModManager>();
    int notified = 0;
    Events::Listener listener (mods, [&] { ++notified; }, false);

    // Two modifiers changed together are announced once, not once for each.
    held.holdModifiers (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return notified == 1; }));
    EXPECT_TRUE (mods.shift);
    EXPECT_TRUE (mods.ctrl);
    // On Windows and Linux JUCE uses ctrl as its command modifier, so holding ctrl sets both flags
    // there.
    EXPECT_TRUE (mods.command);
    EXPECT_FALSE (mods.alt);

    // Leaves time for a second announcement, which a check made at once would miss.
    Testing::pumpFor (50);
    EXPECT_EQ (notified, 1) << "modifiers held still are not announced again";

    held.holdModifiers (0);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return notified == 2; }));
    EXPECT_FALSE (mods.shift);
    EXPECT_FALSE (mods.command);
}
} // namespace
