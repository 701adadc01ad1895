#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/ValueListeners.h"
#include "gui/editor/ImageButtons.h"
#include "gui/editor/LaneOperateBackground.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/PaddedComp.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "sequencer/Lanes.h"
#include "sequencer/StepRandomize.h"
#include "sequencer/UIState.h"

#include <memory>
#include <vector>

// The column of lane boxes left of the pattern grid, one level with each lane's row. With the
// note, velocity, copy and paste brushes a box is a small panel (solo, mute, add a lane after this
// one, delete this lane); with a brush that works on whole lanes it is one large button applying
// that brush to every pulse of the lane. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The lane box's fill, outlined brighter while the pointer is over it. */
class LaneBoxBackground : public Widget
{
public:
    static constexpr juce::uint32 outlineColour = 0xff14142f;
    static constexpr juce::uint32 hoveredOutlineColour = 0xff6969ac;
    static constexpr float outlineThickness = 2.0f;

    LaneBoxBackground();
    ~LaneBoxBackground() override;

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isHovered() const noexcept { return hover.isHovered(); }

    Generic::SolidFill fill { "LaneBoxBackground" };

private:
    HoverPoll hover { *this };

    JUCE_DECLARE_NON_COPYABLE (LaneBoxBackground)
};

/** The panel of one lane: add and delete buttons, and solo and mute switches unless compact. */
class LaneContents : public Widget
{
public:
    /** Full: solo, mute, delete and add in a column; compact: delete and add side by side. */
    enum Mode
    {
        full = 0,
        compact = 1
    };

    LaneContents (Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit, int laneIndex);
    ~LaneContents() override;

    /** "Add Lane": a fresh lane right after this one. */
    void addLane();
    /** "Remove Lane": removes this lane, unless it is the only one. */
    void deleteLane();

    /** Takes the mode: full builds solo and mute switches on the lane's flags, compact removes
        them. The same mode again changes nothing. A panel has no mode (-1) until its box's first
        layout gives it one. */
    void setMode (int newMode);

    /** Each child at a size relative to the editor, about the panel's centre, as the mode asks. */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    const int index;
    AddLaneButton add { [this] { addLane(); } };
    DeleteLane remove { [this] { deleteLane(); } };
    OptionalComp solo;
    OptionalComp mute;
    int mode = -1;

private:
    JUCE_DECLARE_NON_COPYABLE (LaneContents)
};

/** The panel face of a lane box: its background under its contents. At most 12 % of the editor's
    height tall, the contents go compact. */
class LaneBox : public Widget
{
public:
    LaneBox (Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit, int laneIndex);
    ~LaneBox() override;

    void resized() override;

    LaneBoxBackground background;
    LaneContents contents;

private:
    JUCE_DECLARE_NON_COPYABLE (LaneBox)
};

/** One lane's box: the panel, or with the slice, rotate, mirror, randomize or fill-and-clear brush
    the arrow face that applies the brush to the whole lane. The face is built at construction and
    again whenever the column sees the brush in effect change (held keys included), with that
    brush's mouse cursor. */
class LaneBoxSwitch : public Widget
{
public:
    LaneBoxSwitch (Kelvra::Sequencer::UIState::State& uiStateToUse,
                   Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit,
                   Kelvra::Sequencer::Modifiers::StepRandomize& randomizerToUse,
                   int laneIndex);
    ~LaneBoxSwitch() override;

    /** Whether `brush` works on whole lanes (the arrow face). */
    static bool isLaneBrush (int brush);

    /** The click on the arrow face: the brush in effect applied to every pulse of the lane, as
        one undo step ("Split Lane", "Shift Lane", "Reverse Lane", "Randomize Lane", "Clear Lane");
        any other brush does nothing. */
    void update();

    /** Builds the face of the brush in effect, in place of the one shown. */
    void buildFace();

    void resized() override;

    Kelvra::Sequencer::UIState::State& uiState;
    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    Kelvra::Sequencer::Modifiers::StepRandomize& randomizer;
    const int index;
    OptionalComp face;

private:
    JUCE_DECLARE_NON_COPYABLE (LaneBoxSwitch)
};

/** The lane boxes stacked top to bottom, one per lane, built again whenever lanes come or go. The
    wheel over any of them (it rises from the box to the column) zooms and scrolls the grid. One
    listener on the brush in effect rebuilds every box's face (the brush depends on held keys,
    which cost a question to the display server each time they are read). */
class LaneButtons : public Widget
{
public:
    LaneButtons (Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit,
                 Kelvra::Sequencer::UIState::State& uiStateToUse,
                 Kelvra::Sequencer::Modifiers::StepRandomize& randomizerToUse);
    ~LaneButtons() override;

    /** Deletes every box and builds one per lane. */
    void rebuildBoxes();

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    /** Box i of n takes (0, i × H / n, W, H / n). */
    void resized() override;

    Kelvra::Sequencer::Modifiers::EventsContainer& pattern;
    Kelvra::Sequencer::UIState::State& uiState;
    Kelvra::Sequencer::Modifiers::StepRandomize& randomizer;
    std::vector<std::unique_ptr<PaddedComp<LaneBoxSwitch>>> boxes;
    Parameters::Connector brush;

private:
    void followLanes();

    Parameters::Listener randomizeBrushListener;

    /** The lanes the boxes were built for: a box holds its lane's flags, so the boxes are built
        again at once when the pattern announces other lanes. */
    std::vector<const Kelvra::Sequencer::Modifiers::TimedSteps*> seenLanes;
    Events::Listener patternListener;
    Events::SizeListener sizeListener;

    JUCE_DECLARE_NON_COPYABLE (LaneButtons)
};

/** The lane column following the grid's vertical zoom and scroll only, with the grid's bottom
    margin ("BottomMarginOffset"). */
class ScrollingLanes : public Scrolling::Object<PaddedComp<LaneButtons>>
{
public:
    ScrollingLanes (Scrolling::State& scrolling,
                    Kelvra::Sequencer::Modifiers::EventsContainer& patternToEdit,
                    Kelvra::Sequencer::UIState::State& uiStateToUse,
                    Kelvra::Sequencer::Modifiers::StepRandomize& randomizerToUse);
    ~ScrollingLanes() override;

    void resized() override;

    AssetScheme::Scheme scheme { *this };

private:
    JUCE_DECLARE_NON_COPYABLE (ScrollingLanes)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
