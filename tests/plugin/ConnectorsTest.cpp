/*
 * Exercises Connector, the handle through which the interface reaches a parameter, the Listener
 * that watches one, and the conversion of menu items into a juce::PopupMenu. A Connector made from
 * a pointer shares ownership with its copies, while one made from a reference only borrows.
 * Listener compares values at timer ticks and not at each write, so the tests write, pump some
 * ticks and then count calls.
 */
#include "support/TestSupport.h"

#include "plugin/Connector.h"
#include "plugin/MenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Parameters;

namespace
{
class Connectors : public Testing::Test
{
protected:
    // Two shared-timer periods and a margin: long enough for a tick to have seen any change.
    static void letTicksPass() { Testing::pumpTicks (4); }
};

/** A parameter that reports its own destruction. */
class Tracked : public Default
{
public:
    // The flag is held by reference and written in the destructor, so it must outlive the
    // parameter.
    explicit Tracked (bool& destroyedFlag) : destroyed (destroyedFlag) {}
    ~Tracked() override { destroyed = true; }

private:
    bool& destroyed;
};

TEST_F (Connectors, OwnedParameterLivesUntilTheLastOwningCopyIsGone)
{
    bool destroyed = false;
    auto* raw = new Tracked (destroyed);

    {
        // The pointer hands over ownership, whereas the reference on the next line leaves it
        // alone. Copies inherit the kind they are copied from, so a copy of a borrower borrows
        // too.
        Connector first (raw);
        Connector borrowed (*raw);
        EXPECT_TRUE (first.ownsParameter());
        EXPECT_FALSE (borrowed.ownsParameter());
        EXPECT_FALSE (Connector (borrowed).ownsParameter());

        auto copy = std::make_unique<Connector> (first);
        EXPECT_TRUE (copy->ownsParameter());
        EXPECT_EQ (copy->get(), raw);

        copy->setValueNotifying (0.3f);
        EXPECT_EQ (first.getValue(), 0.3f);
        EXPECT_EQ (borrowed.getValue(), 0.3f);

        // One of two owners goes, and the parameter stays because first still holds it.
        copy.reset();
        EXPECT_FALSE (destroyed);

        // Assigning an empty connector releases the last owner and destroys the parameter at once.
        // From here on borrowed must not be used.
        first = Connector();
        EXPECT_TRUE (destroyed); // although `borrowed` still points at it
    }
}

TEST_F (Connectors, ForwardEveryOperationToTheirParameter)
{
    int target = 2;
    // The range runs from 0 to 4, so a plain value of 3 reads as 3 / 4 = 0.75 when normalised.
    // Writes go straight through to target.
    IntRef<int> param (target, 0.0f, 4.0f);
    Connector connector (param);

    connector.setInt (3);
    EXPECT_EQ (target, 3);
    EXPECT_EQ (connector.getInt(), 3);
    EXPECT_EQ (connector.getValue(), 0.75f);
    EXPECT_EQ (connector.getText().toStdString(), "3");
    connector.setText ("1");
    EXPECT_EQ (target, 1);
    connector.setPlainValue (4.0f);
    EXPECT_EQ (target, 4);
    EXPECT_TRUE (connector.isUndoable());

    connector.beginGesture();
    EXPECT_TRUE (param.isInGesture());
    connector.endGesture();
}

TEST_F (Connectors, EmptyConnectorAnswersNeutralValuesAndIgnoresWrites)
{
    Connector empty;
    EXPECT_TRUE (empty.isEmpty());
    // With no parameter behind it, a write has nowhere to go, and the reads below still give zero,
    // empty text and false.
    empty.setValueNotifying (1.0f);
    empty.setText ("5");
    EXPECT_EQ (empty.getValue(), 0.0f);
    EXPECT_TRUE (empty.getText().isEmpty());
    EXPECT_FALSE (empty.getBool());
}

TEST_F (Connectors, ListenerWithCallNowCallsOnceAtConstruction)
{
    Default param;
    int calls = 0;
    // The value at construction also becomes the baseline, so the ticks that follow find no change
    // and add no second call.
    Listener listener (Connector (param), [&] { ++calls; }, true);
    EXPECT_EQ (calls, 1);
    letTicksPass();
    EXPECT_EQ (calls, 1);
}

TEST_F (Connectors, ListenerSeesOnlyTheValueAtEachTick)
{
    Default param (0.2f);
    int calls = 0;
    Listener listener (Connector (param), [&] { ++calls; }, false);

    // Both writes happen before any tick is pumped, so the listener finds 0.2 again and never
    // learns of 0.9.
    param.setValueNotifying (0.9f);
    param.setValueNotifying (0.2f);
    letTicksPass();
    EXPECT_EQ (calls, 0);

    // Two changes between ticks merge into one call that carries the later value, 0.6.
    param.setValueNotifying (0.4f);
    param.setValueNotifying (0.6f);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));
    letTicksPass();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (listener.getLastValue(), 0.6f);
}

TEST_F (Connectors, ListenerIgnoresNotANumberButReportsTheNumberThatFollows)
{
    // NaN compares unequal even to itself, so a plain comparison with the last value would report
    // a change at every tick.
    Default param (std::nanf (""));
    int calls = 0;
    Listener listener (Connector (param), [&] { ++calls; }, false);

    letTicksPass();
    EXPECT_EQ (calls, 0);

    param.setValueNotifying (0.5f);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));

    // NaN is skipped without replacing the last value. That stays 0.5, which is why writing 0.5
    // again below makes no call.
    param.setValueNotifying (std::nanf (""));
    letTicksPass();
    EXPECT_EQ (calls, 1);

    param.setValueNotifying (0.5f); // back to the value seen last: no change
    letTicksPass();
    EXPECT_EQ (calls, 1);
}

TEST_F (Connectors, ListenerKeepsAnOwnedParameterAliveAndStopsWhenDestroyed)
{
    bool destroyed = false;
    auto* raw = new Tracked (destroyed);
    int calls = 0;
    // The listener keeps its own connector, which is the sole owner once the temporary is gone.
    auto listener = std::make_unique<Listener> (Connector (raw), [&] { ++calls; }, false);
    EXPECT_FALSE (destroyed);

    raw->setValueNotifying (1.0f);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));

    // Destroying the listener has to end the polling as well as release the parameter, or a later
    // tick would read freed memory.
    listener.reset();
    EXPECT_TRUE (destroyed);
    letTicksPass();
    EXPECT_EQ (calls, 1);
}

TEST_F (Connectors, MenuItemsBecomePopupMenuEntriesSubmenusAndSeparators)
{
    int chosen = 0;
    auto root = MenuItems::Item::makeSubmenu ({});
    root.children.push_back (MenuItems::Item {});
    root.children.push_back (MenuItems::Item::makeEntry ("Ticked", [&] { ++chosen; }, [] { return true; }));
    root.children.push_back (MenuItems::Item::makeSeparator());
    auto disabled = MenuItems::Item::makeEntry ("Disabled", {});
    // The enabled and ticked states are functions, asked when the menu is built and not when the
    // item is made.
    disabled.isEnabled = [] { return false; };
    root.children.push_back (MenuItems::Item::makeSubmenu ("More", { disabled }));

    // Clearing the original afterwards proves that the children were copied, not shared.
    const auto copy = root; // deep
    root.children.clear();

    juce::PopupMenu menu;
    copy.addChildrenTo (menu);

    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());

    // The default-made item is kept as an enabled entry with no text. The iterator does not enter
    // submenus, so "Disabled" is not counted here.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_TRUE (items[0].text.isEmpty());
    EXPECT_TRUE (items[0].isEnabled);
    EXPECT_FALSE (items[0].isTicked);
    // Even an item without an action of its own gets a callable one; calling an empty
    // std::function would throw.
    items[0].action(); // does nothing, and does not throw

    EXPECT_TRUE (items[1].isTicked);
    items[1].action();
    EXPECT_EQ (chosen, 1);

    EXPECT_TRUE (items[2].isSeparator);

    EXPECT_EQ (items[3].text.toStdString(), "More");
    ASSERT_NE (items[3].subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator inner (*items[3].subMenu);
    ASSERT_TRUE (inner.next());
    EXPECT_EQ (inner.getItem().text.toStdString(), "Disabled");
    EXPECT_FALSE (inner.getItem().isEnabled);
}
} // namespace
