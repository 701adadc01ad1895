/*
 * Shows the items of a DataBase as a scrollable list or grid with selection by mouse and keyboard.
 * List owns the viewport and sizes its content, and Items inside it makes one ItemComp per item
 * and places them; both listen to the data's broadcaster, one to rebuild, the other to resize. The
 * selection lives in the ItemComps' flags and is reported to the data through selectionChanged.
 * The scroll position is kept by the data, which List reads before each layout and writes on each
 * scroll.
 */
#include "gui/kit/ItemList.h"

#include "plugin/Layout.h"

#include <algorithm>

namespace Kelvra::GUI::ItemList
{
void DataBase::paintSelection (juce::Graphics& g, juce::Rectangle<int>)
{
    // The fill is opaque and comes after paintItem, so by default it covers what that drew for a
    // selected item.
    g.fillAll (juce::Colour (0xffadd8e6));
}

void DataBase::paintItem (juce::Graphics&, juce::Rectangle<int>, int) {}

void DataBase::selectionChanged (const std::vector<int>&) {}

bool DataBase::keyPressed (const std::vector<int>&, const juce::KeyPress&)
{
    return false;
}

// Keeps the count at 1 or more, since getNumLines and the layout divide by it.
int DataBase::getSafeItemsPerLine()
{
    return std::max (1, getItemsPerLine());
}

int DataBase::getNumLines()
{
    const auto n = std::max (0, getNumItems());
    const auto p = getSafeItemsPerLine();
    // Rounds up, so a partly filled line counts: 7 items at 3 per line give 2 + 1 = 3 lines.
    return n / p + (n % p > 0 ? 1 : 0);
}

//==============================================================================
void NotifyingPort::visibleAreaChanged (const juce::Rectangle<int>&)
{
    onVisibleAreaChanged();
}

//==============================================================================
ItemComp::ItemComp (DataBase& dataToShow, int itemIndex) : data (dataToShow), index (itemIndex)
{
    // Clicks that the item's component does not take fall through to the list.
    setInterceptsMouseClicks (false, true);
}

void ItemComp::paint (juce::Graphics& g)
{
    data.paintItem (g, getLocalBounds(), index);

    if (selected && ! data.paintSelectionOverChildren())
        data.paintSelection (g, getLocalBounds());
}

void ItemComp::paintOverChildren (juce::Graphics& g)
{
    if (selected && data.paintSelectionOverChildren())
        data.paintSelection (g, getLocalBounds());
}

void ItemComp::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    for (auto* child : getChildren())
        Utils::setBounds (*child, getLocalBounds().toFloat());
}

//==============================================================================
Items::Items (DataBase& dataToShow)
    : data (dataToShow),
      listener (data.getBroadcaster(), CallbackFunc { [this] { rebuild(); } }, true)
{
}

Items::~Items()
{
    // The holders have this object registered as their mouse listener, so they are destroyed while
    // it is still whole.
    itemComps.clear();
}

void Items::rebuild()
{
    // The selection flags go with the old components: after a rebuild nothing is selected, and
    // selectionChanged is not called for that.
    itemComps.clear();

    const bool nested = data.wantsNestedMouseEvents();

    for (int i = 0; i < data.getNumItems(); ++i)
    {
        auto item = std::make_unique<ItemComp> (data, i);
        // Ownership of the pointer from createItem passes to the holder here.
        item->holder.setComp (std::unique_ptr<juce::Component> (data.createItem (i)));
        item->addAndMakeVisible (item->holder);
        // The item's component may take the click itself, so it is listened to here; with nested
        // set, clicks on its descendants arrive too.
        item->holder.addMouseListener (this, nested);
        addAndMakeVisible (*item);
        itemComps.push_back (std::move (item));
    }

    // A rebuild need not change this component's size, so the new items are placed by an explicit
    // call.
    resized();
}

ItemComp* Items::getItemComp (int index) const
{
    return juce::isPositiveAndBelow (index, (int) itemComps.size()) ? itemComps[(size_t) index].get() : nullptr;
}

int Items::getFirstSelectedIndex() const
{
    for (const auto& item : itemComps)
        if (item->selected)
            return item->index;

    return -1;
}

std::vector<int> Items::getSelectedIndices() const
{
    std::vector<int> indices;

    for (const auto& item : itemComps)
        if (item->selected)
            indices.push_back (item->index);

    return indices;
}

void Items::selectIndex (int index)
{
    // With no items the upper limit below would be -1, under the lower one.
    if (itemComps.empty())
        return;

    for (auto& item : itemComps)
    {
        if (item->selected)
        {
            item->selected = false;
            item->repaint();
        }
    }

    index = juce::jlimit (0, (int) itemComps.size() - 1, index);
    auto& chosen = *itemComps[(size_t) index];
    chosen.selected = true;
    chosen.repaint();

    // Reported even when the same item was already selected.
    data.selectionChanged ({ index });
}

void Items::mouseUp (const juce::MouseEvent& event)
{
    setWantsKeyboardFocus (true);

    // The event may come from a holder or something inside it, so its position is first converted
    // to this component's coordinates.
    const auto position = event.getEventRelativeTo (this).getPosition();
    ItemComp* clicked = nullptr;

    for (auto& item : itemComps)
    {
        if (item->getBounds().contains (position))
        {
            clicked = item.get();
            break;
        }
    }

    // A click beside the items leaves the selection as it is and reports nothing.
    if (clicked == nullptr)
        return;

    // Toggling changes just the clicked item, so several or none may end up selected; otherwise
    // the clicked item becomes the sole selection.
    if (data.toggleOnClick())
    {
        clicked->selected = ! clicked->selected;
        clicked->repaint();
    }
    else
    {
        for (auto& item : itemComps)
        {
            if (item->selected)
            {
                item->selected = false;
                item->repaint();
            }
        }

        clicked->selected = true;
        clicked->repaint();
    }

    data.selectionChanged (getSelectedIndices());
}

bool Items::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::downKey)
    {
        // Without a selection the first index is -1, so Down asks for 0 and Up for -2, and
        // selectIndex clamps both to the first item. At the last of 5 items Down asks for 5 and
        // stays at 4.
        selectIndex (getFirstSelectedIndex() + 1);
        return true;
    }

    if (plain && key.getKeyCode() == juce::KeyPress::upKey)
    {
        selectIndex (getFirstSelectedIndex() - 1);
        return true;
    }

    return data.keyPressed (getSelectedIndices(), key);
}

void Items::resized()
{
    auto* list = findParentComponentOfClass<List>();

    // Without a List above it there is nothing to measure against, so the items stay unplaced.
    if (list == nullptr)
        return;

    const auto w = (float) list->getWidth();
    const auto h = (float) list->getHeight();
    // The item size is a fraction of the list's visible length, not of this component's. In a
    // vertical list 200 by 400 with size 0.25 and 2 per line, items are 100 by 100 and the fifth
    // lies at x 0, y 200.
    const auto size = data.getItemSize();

    if (! (w > 0.0f) || ! (h > 0.0f) || ! (size > 0.0f))
        return;

    const auto perLine = data.getSafeItemsPerLine();
    const auto lines = data.getNumLines();
    const auto across = 1.0f / (float) perLine;
    const auto count = itemComps.size();
    size_t placed = 0;
    float along = 0.0f;

    // Counting the placed items keeps the loops inside itemComps when the data already reports
    // more items than were built.
    for (int line = 0; line < lines && placed < count; ++line, along += size)
    {
        float side = 0.0f;

        for (int j = 0; j < perLine && placed < count; ++j, side += across)
        {
            const auto r = data.isVertical() ? juce::Rectangle<float> (side * w, along * h, w * across, size * h)
                                             : juce::Rectangle<float> (along * w, side * h, size * w, h * across);
            Utils::setBounds (*itemComps[placed++], r);
        }
    }
}

//==============================================================================
List::List (DataBase& dataToShow)
    : data (dataToShow),
      items (data),
      listener (data.getBroadcaster(), CallbackFunc { [this] { resized(); } }, true),
      lnfController (*this, data.getLookAndFeel())
{
    data.list = this;

    const bool vertical = data.isVertical();
    // The false leaves ownership with this class, as items is a member and the viewport must not
    // delete it.
    viewport.setViewedComponent (&items, false);
    viewport.setScrollBarsShown (vertical, ! vertical, false, false);
    viewport.setWantsKeyboardFocus (false);
    viewport.setViewPosition (data.loadViewPosition());
    // Installed after the first positioning, so that step does not write back to the data.
    viewport.onVisibleAreaChanged = [this] { data.saveViewPosition (viewport.getViewPosition()); };
    addAndMakeVisible (viewport);
}

List::~List()
{
    viewport.onVisibleAreaChanged = {};

    // Another List may have taken over the same data since, and its pointer must stay.
    if (data.list == this)
        data.list = nullptr;
}

void List::resized()
{
    // Read before any bounds change, because resizing the content can move the view, and the
    // callback would then overwrite the stored position.
    const auto position = data.loadViewPosition();
    int total = 0;

    if (data.list != nullptr)
    {
        // For a height of 400, size 0.25 and 10 items at 2 per line, a line is 100 pixels and the
        // total 500, so 100 pixels can be scrolled. A fraction of a pixel per line is cut off.
        const auto extent = (int) (data.getItemSize() * (float) (data.isVertical() ? getHeight() : getWidth()));
        total = data.getNumLines() * extent;
    }

    if (data.isVertical())
        items.setBounds (0, 0, getWidth(), std::max (getHeight(), total));
    else
        items.setBounds (0, 0, std::max (getWidth(), total), getHeight());

    if (getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (viewport, getLocalBounds().toFloat());

    // Restored last, since the viewport limits the position to the content and view sizes set
    // above.
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition (position);
}
} // namespace Kelvra::GUI::ItemList
