/*
 * Turns the bars of a pattern into list items and sends presses on them to the bar actions.
 * BarListData reads the count from the pattern at each call, and the item index picks a bar's pad
 * or the add pad. Each pad keeps a reference to the pattern, and its buttons and gestures pass
 * that reference on to BarHelpers, with the bar's index where there is one. When the number of
 * bars changes, the size listener broadcasts, so that the list can ask again.
 */
#include "gui/pattern/BarList.h"

#include "foundation/Singleton.h"
#include "gui/editor/BarHelpers.h"
#include "gui/pattern/RightSideMenu.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
Buttons::ToggleImages makePadImages()
{
    return Buttons::ToggleImages::fromNames ("MeasurePadOff.svg", "MeasurePadOff.svg", {}, {}, "AddBarPadHover.svg", "AddBarPadHover.svg");
}

//==============================================================================
AddBarPad::AddBarPad (EventsContainer& patternToUse)
    : pattern (patternToUse),
      toggle (CallbackFunc { [this] { addBar(); } })
{
    toggle.display.setImages (makePadImages());
    addAndMakeVisible (toggle);
}

AddBarPad::~AddBarPad() = default;

void AddBarPad::addBar()
{
    BarHelpers::createBar (pattern, this);
}

void AddBarPad::resized()
{
    placeChild (toggle, "AddBarPad");
}

//==============================================================================
MeasurePad::MeasurePad (EventsContainer& patternToUse, int barIndex)
    : pattern (patternToUse),
      index (barIndex),
      params (pattern.time, pattern.time.bars[(size_t) barIndex]),
      numerator (Parameters::Connector (*params.num)),
      denominator (Parameters::Connector (*params.denum)),
      deleteButton (CallbackFunc { [this] { BarHelpers::deleteBar (pattern, index, this); } }),
      duplicateButton (CallbackFunc { [this] { BarHelpers::duplicateBar (pattern, index, this); } }),
      plusButton (CallbackFunc { [this] { BarHelpers::insertBar (pattern, index, this); } })
{
    setInterceptsMouseClicks (true, true);

    // A press on a number runs the bar gestures too; dragging it still changes the number.
    numerator.addMouseListener (this, true);
    denominator.addMouseListener (this, true);

    // Listed back to front: JUCE draws later children over earlier ones, so the background has to
    // come first or it would cover the numbers and buttons.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &numerator, &divider, &denominator, &deleteButton,
                                                                  &duplicateButton, &plusButton })
        addAndMakeVisible (child);
}

// The listeners come off while both numbers still exist, since members are destroyed only after
// this body has run.
MeasurePad::~MeasurePad()
{
    numerator.removeMouseListener (this);
    denominator.removeMouseListener (this);
}

void MeasurePad::mouseDown (const juce::MouseEvent& event)
{
    BarHelpers::getBarPopup (event.mods, pattern, index, this);
}

void MeasurePad::resized()
{
    placeChild (numerator, "MeasureBeats");
    placeChild (denominator, "MeasureNoteValue");
    placeChild (deleteButton, "DeleteBar");
    placeChild (background, "MeasurePad");
    placeChild (duplicateButton, "DuplicateBar");
    placeChild (plusButton, "AddBar");
    placeChild (divider, "BarDevider");
}

//==============================================================================
MenuListData::MenuListData (juce::Point<int>& positionToKeep) : position (positionToKeep)
{
}

juce::LookAndFeel* MenuListData::getLookAndFeel()
{
    return &Singleton::get<BarListLnF>();
}

//==============================================================================
BarListData::BarListData (EventsContainer& patternToUse, juce::Point<int>& positionToKeep)
    : MenuListData (positionToKeep),
      pattern (patternToUse),
      listener (pattern.time.bars, [this] { broadcaster.broadcast(); }, true)
{
}

// The extra item is the add pad, so a pattern without bars still yields one item.
int BarListData::getNumItems()
{
    return (int) pattern.time.bars.size() + 1;
}

// With 4 bars, indices 0 to 3 give measure pads and 4 gives the add pad. The bound is tested first
// because the MeasurePad constructor indexes the bars without a check.
juce::Component* BarListData::createItem (int index)
{
    if (index >= (int) pattern.time.bars.size())
        return new AddBarPad (pattern);

    return new MeasurePad (pattern, index);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
