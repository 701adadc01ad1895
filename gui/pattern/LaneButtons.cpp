/*
 * Builds the column of lane boxes beside the grid and applies lane-wide edits from it. Each box
 * shows either the lane's add, delete, solo and mute buttons or, while a lane-wide brush is
 * selected, one button that runs that brush on the lane. A brush change swaps only the faces
 * inside the boxes, whereas a change in the list of lanes rebuilds the boxes themselves. Boxes
 * refer to lanes by index and look them up at the time of use, so every lookup has to allow for a
 * lane that is gone.
 */
#include "gui/pattern/LaneButtons.h"

#include "gui/editor/LaneHelpers.h"
#include "gui/editor/PadSwitches.h"
#include "gui/kit/Forwarding.h"
#include "gui/kit/RelativeLayout.h"
#include "gui/pattern/Grid.h"
#include "gui/pattern/StepHelpers.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    using Kelvra::Sequencer::Modifiers::EventsContainer;
    using Kelvra::Sequencer::Modifiers::StepRandomize;
    using Kelvra::Sequencer::Modifiers::TimedSteps;
    using Kelvra::Sequencer::UIState::Brush;

    // Layouts are skipped below one pixel in either direction, where proportional placing has
    // nothing to divide.
    bool hasArea (const juce::Component& c) { return c.getWidth() >= 1 && c.getHeight() >= 1; }

    // Gives null both for an index out of range and for an empty slot, so callers need a single
    // check before they use the lane.
    TimedSteps* laneAt (EventsContainer& pattern, int index)
    {
        return index >= 0 && index < (int) pattern.lanes.size() ? pattern.lanes[(size_t) index].get() : nullptr;
    }

    /** A box leaves the top 5 % of its row empty. */
    const juce::Rectangle<float> boxInner { 0.0f, 0.05f, 1.0f, 0.95f };
} // namespace

//==============================================================================
LaneBoxBackground::LaneBoxBackground()
{
    addAndMakeVisible (fill);
}

LaneBoxBackground::~LaneBoxBackground() = default;

// Drawn after the children because the fill covers the whole box and would hide an outline drawn
// in paint.
void LaneBoxBackground::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (isHovered() ? hoveredOutlineColour : outlineColour));
    g.drawRect (getLocalBounds().toFloat(), outlineThickness);
}

void LaneBoxBackground::resized()
{
    if (hasArea (*this))
        Utils::setBounds (fill, getLocalBounds().toFloat());
}

//==============================================================================
LaneContents::LaneContents (EventsContainer& patternToEdit, int laneIndex) : pattern (patternToEdit), index (laneIndex)
{
    setInterceptsMouseClicks (true, true);

    add.setComponentID ("AddLaneButton");
    remove.setComponentID ("DeleteLaneButton");
    solo.setComponentID ("SoloLane");
    mute.setComponentID ("MuteLane");

    addAndMakeVisible (add);
    // Solo and mute start hidden: they are empty holders until setMode puts buttons into them.
    addChildComponent (solo);
    addChildComponent (mute);
    addAndMakeVisible (remove);
}

LaneContents::~LaneContents() = default;

void LaneContents::addLane()
{
    LaneHelpers::addLane (pattern, index, this);
}

void LaneContents::deleteLane()
{
    LaneHelpers::removeLane (pattern, index, this);
}

// Creates the solo and mute buttons for the full layout and drops them for the compact one. An
// unchanged mode returns early, so resizing a box does not replace its buttons each time. If the
// lane is gone, both holders stay empty and hidden even in full mode. It does no layout itself;
// the caller runs resized afterwards.
void LaneContents::setMode (int newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;
    auto* lane = laneAt (pattern, index);

    if (mode == full && lane != nullptr)
    {
        solo.setComp (std::make_unique<SoloButton> (Parameters::Connector (lane->solo)));
        mute.setComp (std::make_unique<MuteButton> (Parameters::Connector (lane->mute)));
    }
    else
    {
        solo.setComp (nullptr);
        mute.setComp (nullptr);
    }

    // Empty holders are not laid out: they are hidden rather than left where they last were.
    solo.setVisible (solo.getComp() != nullptr);
    mute.setVisible (mute.getComp() != nullptr);
}

void LaneContents::resized()
{
    if (! hasArea (*this))
        return;

    // Each key names a rectangle looked up through getDimension, so the positions come from there
    // and not from this code.
    const auto place = [this] (juce::Component& child, const char* key) { Utils::setBoundsFromReference (child, getDimension (key)); };

    if (mode == full)
    {
        place (solo, "SoloLane");
        place (mute, "MuteLane");
        place (add, "AddLaneButton");
        place (remove, "DeleteLaneButton");
    }
    else
    {
        // The compact layout has its own pair of rectangles. Solo and mute are not placed here, as
        // setMode has hidden them.
        place (add, "HorizontalAddLane");
        place (remove, "HorizontalDeleteLane");
    }
}

//==============================================================================
LaneBox::LaneBox (EventsContainer& patternToEdit, int laneIndex) : contents (patternToEdit, laneIndex)
{
    addAndMakeVisible (background);
    addAndMakeVisible (contents);
}

LaneBox::~LaneBox() = default;

void LaneBox::resized()
{
    if (! hasArea (*this))
        return;

    const auto area = getLocalBounds().toFloat();
    Utils::setBounds (background, area);
    // The contents must have their new height before the comparison below reads it.
    Utils::setBounds (contents, area);

    // The limit is 12 % of the reference height: with a reference of 1000, contents 120 high are
    // compact and contents 121 high are full.
    const auto compact = 0.12f * Utils::getReferenceSize (*this).y >= (float) contents.getHeight();
    contents.setMode (compact ? LaneContents::compact : LaneContents::full);
    // Called by hand because setting the bounds laid the children out for the previous mode, or
    // not at all if the size stayed the same.
    contents.resized();
}

//==============================================================================
LaneBoxSwitch::LaneBoxSwitch (Kelvra::Sequencer::UIState::State& uiStateToUse,
                              EventsContainer& patternToEdit,
                              StepRandomize& randomizerToUse,
                              int laneIndex)
    : uiState (uiStateToUse),
      pattern (patternToEdit),
      randomizer (randomizerToUse),
      index (laneIndex)
{
    addAndMakeVisible (face);
    buildFace();
}

LaneBoxSwitch::~LaneBoxSwitch() = default;

// The range test relies on the order of the Brush enum: a brush inserted between rotateRight and
// fillAndClear counts as a lane brush and needs its own case in update, or its button does
// nothing.
bool LaneBoxSwitch::isLaneBrush (int b)
{
    return b == (int) Brush::slice || (b >= (int) Brush::rotateRight && b <= (int) Brush::fillAndClear);
}

// Chooses the face from the brush selected now, so it has to run again after each brush change;
// LaneButtons does that through its brush listener.
void LaneBoxSwitch::buildFace()
{
    if (isLaneBrush (Kelvra::Sequencer::UIState::getCurrentBrush (uiState)))
        face.setComp (std::make_unique<LaneOperateBackground> ([this] { update(); }));
    else
        face.setComp (std::make_unique<LaneBox> (pattern, index));

    // Comes after the face is set, so that the cursor also reaches the new face's children.
    Utils::setMouseCursorRecursively (*this, GUI::Sequencer::Helpers::getBrushCursor (uiState));
}

// Runs the selected brush on the whole lane. The brush and the lane are read at the click and not
// remembered from when the face was built. The two rotations share one helper and differ only in
// the sign of the shift.
void LaneBoxSwitch::update()
{
    auto* lane = laneAt (pattern, index);

    if (lane == nullptr)
        return;

    switch ((Brush) Kelvra::Sequencer::UIState::getCurrentBrush (uiState))
    {
        case Brush::slice: LaneHelpers::splitLane (*lane, this, uiState.sliceNumber); break;
        case Brush::rotateRight: LaneHelpers::shiftLane (*lane, this, 1); break;
        case Brush::rotateLeft: LaneHelpers::shiftLane (*lane, this, -1); break;
        case Brush::mirror: LaneHelpers::reverseLane (*lane, this); break;
        case Brush::randomize: LaneHelpers::randomizeLane (randomizer, *lane, this); break;
        case Brush::fillAndClear: LaneHelpers::clearLane (*lane, this); break;
        // These brushes have no lane-wide action, and buildFace gives them the ordinary box
        // instead of the operating button.
        case Brush::note:
        case Brush::velocity:
        case Brush::copy:
        case Brush::paste:
        default: break;
    }
}

void LaneBoxSwitch::resized()
{
    if (hasArea (*this))
        Utils::setBounds (face, getLocalBounds().toFloat());
}

//==============================================================================
LaneButtons::LaneButtons (EventsContainer& patternToEdit, Kelvra::Sequencer::UIState::State& uiStateToUse, StepRandomize& randomizerToUse)
    : pattern (patternToEdit),
      uiState (uiStateToUse),
      randomizer (randomizerToUse),
      brush (std::make_unique<Kelvra::Sequencer::UIState::BrushParam> (uiStateToUse)),
      randomizeBrushListener (brush,
                              CallbackFunc { [this] {
                                  // Only the faces are replaced; the boxes keep their place, so no
                                  // layout of the column is needed.
                                  for (auto& box : boxes)
                                      box->content.buildFace();
                              } },
                              false),
      patternListener (patternToEdit, CallbackFunc { [this] { followLanes(); } }, false),
      sizeListener (patternToEdit.lanes, [this] { followLanes(); }, false)
{
    setInterceptsMouseClicks (true, true);
    rebuildBoxes();
}

LaneButtons::~LaneButtons() = default;

// Compares the lanes' addresses, in order, with those the boxes were built for. An edit inside a
// lane leaves the addresses alone and the boxes stay, while adding, removing or swapping lanes
// rebuilds them: A, B turning into B, A counts as a change. Both listeners call this, and once the
// first call has rebuilt the boxes, a second one for the same change finds equal lists. The stored
// pointers are only compared, never followed.
void LaneButtons::followLanes()
{
    std::vector<const TimedSteps*> lanes;
    lanes.reserve (pattern.lanes.size());

    for (const auto& lane : pattern.lanes)
        lanes.push_back (lane.get());

    if (lanes != seenLanes)
        rebuildBoxes();
}

void LaneButtons::rebuildBoxes()
{
    boxes.clear();
    seenLanes.clear();

    for (int i = 0; i < (int) pattern.lanes.size(); ++i)
    {
        // Must record just what followLanes collects, empty slots included, or every notification
        // would look like a change.
        seenLanes.push_back (pattern.lanes[(size_t) i].get());

        // The box gets the slot's index, and an empty slot gets a box too, so box i stands for
        // lane i throughout.
        auto box = std::make_unique<PaddedComp<LaneBoxSwitch>> (uiState, pattern, randomizer, i);
        addAndMakeVisible (*box);
        // The same inset as the grid's rows, so that a box and its row line up.
        box->setInner (boxInner);
        boxes.push_back (std::move (box));
    }

    resized();
}

void LaneButtons::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Shares the grid's wheel handling and scrolling state, so turning the wheel over the column
    // moves both.
    GUI::Sequencer::applyWheel (uiState.scrolling, event.mods, wheel);
}

void LaneButtons::resized()
{
    // The check for no boxes also prevents a division by zero. Three boxes in a height of 300 are
    // 100 high each and start at 0, 100 and 200, the same split the grid uses for its rows.
    if (! hasArea (*this) || boxes.empty())
        return;

    const auto w = (float) getWidth();
    const auto rowHeight = (float) getHeight() / (float) boxes.size();

    for (size_t i = 0; i < boxes.size(); ++i)
        Utils::setBounds (*boxes[i], { 0.0f, (float) i * rowHeight, w, rowHeight });
}

//==============================================================================
ScrollingLanes::ScrollingLanes (Scrolling::State& scrolling,
                                EventsContainer& patternToEdit,
                                Kelvra::Sequencer::UIState::State& uiStateToUse,
                                StepRandomize& randomizerToUse)
    : Scrolling::Object<PaddedComp<LaneButtons>> (scrolling, patternToEdit, uiStateToUse, randomizerToUse)
{
    // The column belongs beside the grid, so it is set not to follow horizontal scrolling.
    comp.followsHorizontal = false;
}

ScrollingLanes::~ScrollingLanes() = default;

void ScrollingLanes::resized()
{
    // The base class lays out the scrolled content first; the margin then only changes the share
    // of it that the boxes fill.
    Scrolling::Object<PaddedComp<LaneButtons>>::resized();

    const auto margin = (float) scheme.get().getConstant ("BottomMarginOffset");

    // Reads the same constant name as the grid's padder, so with equal values the boxes end level
    // with the rows: 0.9 leaves the lowest tenth empty. A value of 0 or less keeps the current
    // inner area.
    if (margin > 0.0f)
        content.setInner ({ 0.0f, 0.0f, 1.0f, margin });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
