/*
 * Checks an item list through a data object whose answers are plain fields. The fixture puts a 200
 * by 100 pixel list on that data; a test changes the fields, broadcasts so that the list rebuilds,
 * and then reads where the items lie. Clicks and keys are handed straight to the item container,
 * with no window or focus involved, and the selections they cause come back to the data as a
 * history of reports. The remaining tests cover the stored scroll position, the painting of a
 * selection and which object may be destroyed first.
 */
#include "support/TestSupport.h"
#include "KitMouse.h"

#include "gui/kit/ItemList.h"

#include <memory>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;

namespace
{
/** A list of red items whose shape and behaviour a test sets. */
struct Data : ItemList::DataBase
{
    bool isVertical() override { return vertical; }
    int getItemsPerLine() override { return perLine; }
    int getNumItems() override { return count; }
    float getItemSize() override { return size; }
    juce::LookAndFeel* getLookAndFeel() override { return &lookAndFeel; }
    // The position is kept in the data and not in the list, so it outlives a list that is
    // destroyed.
    void saveViewPosition (juce::Point<int> p) override { position = p; }
    juce::Point<int> loadViewPosition() override { return position; }
    Events::Broadcaster& getBroadcaster() override { return broadcaster; }
    bool toggleOnClick() override { return toggle; }
    // Appends each report, so that repeated and superfluous ones show up in the tests too.
    void selectionChanged (const std::vector<int>& indices) override { reports.push_back (indices); }

    juce::Component* createItem (int index) override
    {
        struct Item : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
        };

        // Handed over as a bare pointer that is not kept here, so the caller has to take
        // ownership.
        auto* item = new Item();
        item->setComponentID (juce::String (index));
        // Lets a click on an item fall through to the component behind it.
        item->setInterceptsMouseClicks (false, false);
        return item;
    }

    bool vertical = true;
    int perLine = 1;
    int count = 3;
    // A share of the view along the scrolling direction: 0.25 gives rows 25 pixels high in a
    // 100-pixel view, or columns 50 pixels wide when the list runs sideways across 200.
    float size = 0.25f;
    bool toggle = false;
    juce::Point<int> position;
    juce::LookAndFeel_V4 lookAndFeel;
    Events::Broadcaster broadcaster;
    std::vector<std::vector<int>> reports;
};

class ItemLists : public Testing::Test
{
protected:
    ItemLists() { list->setSize (200, 100); }

    ItemList::Items& items() { return list->items; }
    juce::Rectangle<float> itemBounds (int i) { return Testing::placedBounds (*items().getItemComp (i)); }

    // Sends the release alone, without a press before it; the position is in the container's own
    // coordinates.
    void clickAt (float x, float y) { items().mouseUp (Testing::mouseEventAt (items(), { x, y })); }
    void press (int keyCode, int modifiers = 0) { items().keyPressed (juce::KeyPress (keyCode, modifiers, 0)); }

    /** Makes the data new and rebuilds the list, as a concrete list does after a change. */
    void setCount (int n)
    {
        // Changing the field does nothing by itself. The tests look at the items right after this
        // call without running the message loop, so the rebuild has to happen inside broadcast().
        data.count = n;
        data.broadcaster.broadcast();
    }

    // Declared before the list, which refers to it, so that the list is destroyed first.
    Data data;
    std::unique_ptr<ItemList::List> list = std::make_unique<ItemList::List> (data);
};

TEST_F (ItemLists, ItemsAreLaidOutInLinesOfTheGivenWidth)
{
    data.perLine = 2;
    data.size = 0.5f;
    setCount (5);

    EXPECT_EQ (items().getHeight(), 150) << "three rows of 50 pixels";
    EXPECT_EQ (itemBounds (0), juce::Rectangle<float> (0, 0, 100, 50));
    // Index 3 at two per line is the second row, second column: x = 100, y = 50.
    EXPECT_EQ (itemBounds (3), juce::Rectangle<float> (100, 50, 100, 50));
    EXPECT_EQ (itemBounds (4), juce::Rectangle<float> (0, 100, 100, 50)) << "the last row holds one item on the left";

    data.vertical = false;
    data.size = 0.25f;
    setCount (9);
    EXPECT_EQ (items().getWidth(), 250) << "five columns of 50 pixels";
    // Lines are now columns, filled from top to bottom: item 3 is the second one in the second
    // column.
    EXPECT_EQ (itemBounds (3), juce::Rectangle<float> (50, 50, 50, 50));
}

TEST_F (ItemLists, ItemsPerLineBelowOneLaysOutOneItemALine)
{
    for (int perLine : { 0, -3 })
    {
        data.perLine = perLine;
        setCount (3);
        // Three rows of 25 need 75 pixels, but the container is never shorter than the 100-pixel
        // view here. A count of 0 has to be raised to 1 before anything is divided by it.
        EXPECT_EQ (items().getHeight(), 100) << perLine;
        EXPECT_EQ (itemBounds (2), juce::Rectangle<float> (0, 50, 200, 25)) << perLine;
    }
}

TEST_F (ItemLists, EmptyListFillsTheViewAndIgnoresKeysAndClicks)
{
    setCount (0);
    EXPECT_EQ (items().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    press (juce::KeyPress::downKey);
    press (juce::KeyPress::upKey);
    clickAt (10, 10);
    EXPECT_TRUE (data.reports.empty());
    EXPECT_EQ (items().getFirstSelectedIndex(), -1);
}

TEST_F (ItemLists, ClickSelectsOneItemOrTogglesIt)
{
    // The three rows end at y = 75, so 30 hits item 1, 60 hits item 2, and 90 falls in the empty
    // space below the last row.
    clickAt (10, 30);
    clickAt (10, 60);
    clickAt (10, 90); // between the items: no change
    EXPECT_EQ (data.reports, (std::vector<std::vector<int>> { { 1 }, { 2 } }));
    EXPECT_TRUE (items().getWantsKeyboardFocus());

    data.toggle = true;
    data.reports.clear();
    clickAt (10, 10);
    clickAt (10, 10);
    // Item 2 is still selected from the clicks above, so the first toggle adds item 0 to it and
    // the second takes it away again.
    EXPECT_EQ (data.reports, (std::vector<std::vector<int>> { { 0, 2 }, { 2 } }));
}

TEST_F (ItemLists, UpAndDownKeysMoveTheSelectionAndStopAtBothEnds)
{
    press (juce::KeyPress::upKey);
    EXPECT_EQ (items().getFirstSelectedIndex(), 0) << "up with nothing selected selects the first item";
    press (juce::KeyPress::upKey);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier); // not a plain down

    // One report for each of the five plain key presses, including the second up and the third
    // down, which cannot move any further.
    EXPECT_EQ (data.reports, (std::vector<std::vector<int>> { { 0 }, { 0 }, { 1 }, { 2 }, { 2 } }));
    EXPECT_EQ (items().getSelectedIndices(), std::vector<int> { 2 });
}

TEST_F (ItemLists, RebuildKeepsTheStoredViewPosition)
{
    setCount (20); // 500 pixels of items in a 100-pixel view
    list->viewport.setViewPosition (0, 200);
    EXPECT_EQ (data.position, juce::Point<int> (0, 200));

    // The rebuild replaces the contents of the viewport, which must not throw the scroll position
    // back to the top.
    setCount (21);
    EXPECT_EQ (list->viewport.getViewPosition(), juce::Point<int> (0, 200));
    EXPECT_EQ (items().getNumItemComps(), 21);

    // A new list on the same data opens where the last one was.
    list.reset();
    list = std::make_unique<ItemList::List> (data);
    // Until this call the new list has no size and cannot be scrolled to 200, so the stored
    // position must survive the construction and be applied afterwards.
    list->setSize (200, 100);
    EXPECT_EQ (list->viewport.getViewPosition(), juce::Point<int> (0, 200));
}

TEST_F (ItemLists, SelectionIsPaintedLightBlueOverTheItem)
{
    items().selectIndex (1);
    const auto selected = items().getItemComp (1)->createComponentSnapshot ({ 0, 0, 10, 10 });
    const auto plain = items().getItemComp (0)->createComponentSnapshot ({ 0, 0, 10, 10 });

    // The full light blue is expected, with none of the item's red showing through.
    EXPECT_EQ (selected.getPixelAt (5, 5).getARGB(), 0xffadd8e6u);
    EXPECT_EQ (plain.getPixelAt (5, 5), juce::Colours::red);
}

TEST_F (ItemLists, ListGoingFirstClearsTheDataPointerAndItsLookAndFeel)
{
    EXPECT_EQ (data.list, list.get());
    EXPECT_EQ (&list->getLookAndFeel(), &data.lookAndFeel);

    list.reset();
    EXPECT_EQ (data.list, nullptr);
    // Would reach into the destroyed list if it were still registered as a listener.
    data.broadcaster.broadcast(); // nothing listens any more
}

TEST_F (ItemLists, SpecializedListOwnsItsData)
{
    ItemList::Specialized<Data> specialized;
    specialized.setSize (100, 100);
    EXPECT_EQ (specialized.data.list, &specialized.list);
    EXPECT_EQ (specialized.list.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (specialized.list.items.getNumItemComps(), 3);
}
} // namespace

namespace
{
// A type of its own gets its own singleton instance, so the pointer comparisons below cannot match
// a look used elsewhere.
struct SharedLook : juce::LookAndFeel_V4
{
};

TEST_F (ItemLists, LookAndFeelIsTakenBackWhicheverGoesFirst)
{
    {
        // Held by pointer so that it can be destroyed while the holder is still alive.
        auto styled = std::make_unique<juce::Component>();
        LnFHolder<SharedLook> holder (*styled);
        EXPECT_EQ (&styled->getLookAndFeel(), &Singleton::get<SharedLook>());

        styled.reset(); // the component goes first: the holder lets go of it
        EXPECT_EQ (holder.getComponent(), nullptr);
    }

    juce::Component styled;
    {
        LnFHolder<SharedLook> holder (styled);
    }
    // Here the holder went first and must have taken its look off the component, which lives on.
    EXPECT_NE (&styled.getLookAndFeel(), &Singleton::get<SharedLook>());
}
} // namespace
