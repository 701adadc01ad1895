#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/LnFController.h"
#include "gui/kit/OptionalComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A scrollable column (or row) of item components that a data object supplies, with selection by
// the mouse and the up and down keys, and a view position the data object keeps. The items are
// rebuilt, all of them, whenever the data's broadcaster fires. Message thread only.

namespace Kelvra::GUI::ItemList
{
class List;

/** The data source a concrete list implements. */
class DataBase
{
public:
    virtual ~DataBase() = default;

    /** True: items run downwards and the list scrolls vertically; false: to the right. */
    virtual bool isVertical() = 0;
    /** Items side by side in one line; a value below 1 counts as 1. */
    virtual int getItemsPerLine() = 0;
    virtual int getNumItems() = 0;
    /** Extent of one line in the scrolling direction, as a fraction of the list's extent. */
    virtual float getItemSize() = 0;
    /** Styles the list (its scroll bars); may be null. */
    virtual juce::LookAndFeel* getLookAndFeel() = 0;
    virtual void saveViewPosition (juce::Point<int> position) = 0;
    virtual juce::Point<int> loadViewPosition() = 0;
    /** A new component for item `index`; the list owns it. */
    virtual juce::Component* createItem (int index) = 0;
    /** Paints the selected state of an item (local bounds): opaque light blue over all of it. */
    virtual void paintSelection (juce::Graphics& g, juce::Rectangle<int> itemBounds);
    /** Paints behind an item's component; nothing by default. */
    virtual void paintItem (juce::Graphics& g, juce::Rectangle<int> itemBounds, int index);
    /** Fires whenever the items change (message thread only). */
    virtual Events::Broadcaster& getBroadcaster() = 0;
    /** True: a click toggles the clicked item; false: a click selects only the clicked item. */
    virtual bool toggleOnClick() = 0;
    /** Told after every change of the selection, with the selected indices in ascending order. */
    virtual void selectionChanged (const std::vector<int>& selectedIndices);
    /** Keys other than plain up and down; returns whether the key was handled (false here). */
    virtual bool keyPressed (const std::vector<int>& selectedIndices, const juce::KeyPress& key);
    /** Whether mouse events inside an item's component reach the list's selection; false lets the
        item components handle their own clicks. */
    virtual bool wantsNestedMouseEvents() { return false; }
    /** Whether the selection is painted over the item's component (true) or under it. */
    virtual bool paintSelectionOverChildren() { return true; }

    /** The list showing this data: set by the list, cleared when that list is destroyed. */
    List* list = nullptr;

    /** What an item list counts as the number of items on one line (at least 1). */
    int getSafeItemsPerLine();
    /** The number of lines the items fill. */
    int getNumLines();
};

/** A viewport that tells its owner whenever its visible area changes. */
class NotifyingPort : public juce::Viewport
{
public:
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    CallbackFunc onVisibleAreaChanged;
};

/** One item: the item's component (in `holder`) over the item's own painting and its selection. */
class ItemComp : public juce::Component
{
public:
    ItemComp (DataBase& dataToShow, int itemIndex);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    DataBase& data;
    const int index;
    bool selected = false;
    OptionalComp holder;
};

/** The viewed component of a list: the item components, laid out in lines, and the selection. */
class Items : public juce::Component
{
public:
    explicit Items (DataBase& dataToShow);
    ~Items() override;

    /** Selects exactly the item at `index`, brought into the range of items, and reports it; does
        nothing without items. Never moves the view. */
    void selectIndex (int index);
    /** The first selected index; -1 when none. */
    int getFirstSelectedIndex() const;
    /** Every selected index, ascending. */
    std::vector<int> getSelectedIndices() const;
    int getNumItemComps() const noexcept { return (int) itemComps.size(); }
    ItemComp* getItemComp (int index) const;

    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void rebuild();

    DataBase& data;
    std::vector<std::unique_ptr<ItemComp>> itemComps;
    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (Items)
};

/** The list component: a viewport over the items, placed and scrolled as the data says. */
class List : public juce::Component
{
public:
    /** The data must outlive the list. */
    explicit List (DataBase& dataToShow);
    ~List() override;

    /** Sizes the items, fills the list with the viewport and restores the stored view position. */
    void resized() override;

    DataBase& data;
    NotifyingPort viewport;
    Items items;

private:
    Events::Listener listener;
    LnFController lnfController;

    JUCE_DECLARE_NON_COPYABLE (List)
};

/** A concrete data type and the list that shows it, as one component. */
template <typename T>
class Specialized : public juce::Component
{
public:
    template <typename... Args>
    explicit Specialized (Args&&... args) : data (std::forward<Args> (args)...), list (data)
    {
        addAndMakeVisible (list);
    }

    void resized() override { list.setBounds (0, 0, getWidth(), getHeight()); }

    T data;
    List list; // destroyed before the data
};
} // namespace Kelvra::GUI::ItemList
