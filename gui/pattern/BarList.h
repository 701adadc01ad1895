#pragma once

#include "foundation/ValueListeners.h"
#include "gui/editor/ImageButtons.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/ItemList.h"
#include "gui/kit/Widget.h"
#include "sequencer/Lanes.h"
#include "sequencer/TimeParameters.h"

// The bar list of the right-side menu: one pad a bar of the current pattern (its time signature as
// two numbers to drag, delete, duplicate and insert buttons, the bar gestures and menu), and an
// add pad last. Every edit goes to the pattern through the bar actions, each one undo step.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
using ::Kelvra::Sequencer::Modifiers::EventsContainer;

/** The images of the add pads of both lists: "MeasurePadOff.svg", "AddBarPadHover.svg" while
    pressed. */
Buttons::ToggleImages makePadImages();

/** Appends a bar after the last one ("Add Bar"). */
class AddBarPad : public Widget
{
public:
    explicit AddBarPad (EventsContainer& pattern);
    ~AddBarPad() override;

    /** The toggle on "AddBarPad". */
    void resized() override;

    EventsContainer& pattern;
    Buttons::ImageFuncToggle toggle;

private:
    void addBar();

    JUCE_DECLARE_NON_COPYABLE (AddBarPad)
};

/** One bar: numerator (1 to 32) and denominator (16, 8, 4, 2) to drag, delete, duplicate and
    insert buttons; a press anywhere on it, the numbers included, runs the bar gestures (right
    button: the bar menu; Shift: clear; C: copy; V: paste). */
class MeasurePad : public Widget
{
public:
    MeasurePad (EventsContainer& pattern, int index);
    ~MeasurePad() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

    EventsContainer& pattern;
    const int index;
    ::Kelvra::Sequencer::Modifiers::BarParams params;
    MeasureSlider numerator;
    Generic::SolidFill divider { "BarDevider" };
    MeasureSlider denominator;
    DeleteButton deleteButton;
    DuplicateButton duplicateButton;
    PlusButton plusButton;
    Generic::SolidFill background { "MeasurePad" };

private:
    JUCE_DECLARE_NON_COPYABLE (MeasurePad)
};

/** What both lists of the right-side menu answer alike: one column of items, five filling the
    height, the menu's scroll bars, a view position kept outside the list, a click selecting one
    item. */
class MenuListData : public ItemList::DataBase
{
public:
    /** The kept view position must outlive the data. */
    explicit MenuListData (juce::Point<int>& position);

    bool isVertical() override { return true; }
    int getItemsPerLine() override { return 1; }
    float getItemSize() override { return 0.2f; }
    juce::LookAndFeel* getLookAndFeel() override;
    void saveViewPosition (juce::Point<int> newPosition) override { position = newPosition; }
    juce::Point<int> loadViewPosition() override { return position; }
    void paintItem (juce::Graphics&, juce::Rectangle<int>, int) override {}
    bool toggleOnClick() override { return false; }

    juce::Point<int>& position;
};

/** The bars of one pattern as list items, rebuilt when the number of bars changes. */
class BarListData : public MenuListData
{
public:
    /** The pattern and the kept view position must outlive the data. */
    BarListData (EventsContainer& pattern, juce::Point<int>& position);

    /** The bars and the add pad. */
    int getNumItems() override;
    juce::Component* createItem (int index) override;
    Events::Broadcaster& getBroadcaster() override { return broadcaster; }

    EventsContainer& pattern;
    Events::Broadcaster broadcaster;

private:
    Events::SizeListener listener;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
