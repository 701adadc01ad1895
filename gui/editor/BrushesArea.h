#pragma once

#include "foundation/Broadcaster.h"
#include "gui/editor/SliceNumPad.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Popup.h"
#include "gui/kit/Shapes.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/NumPad.h"
#include "processor/State.h"

#include <memory>

// The brushes of the top toolbar: four brush buttons (note, velocity, slice, randomize) lit by the
// brush in effect, held keys included; the velocity the velocity brush writes; and the slice count
// the slice brush uses, with a pop-up pad of number keys to choose it. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A brush button: lit exactly while its brush is in effect (whether chosen or given by a held
    key); a click on it while unlit chooses its brush; a click on it while lit changes nothing.
    Choosing a brush is no undo step. */
class BrushButton : public Widget
{
public:
    BrushButton (Sequencer::UIState::State& uiState, int brush,
                 const juce::String& onImage, const juce::String& offImage, const juce::String& hoverImage);
    ~BrushButton() override;

    void resized() override;

    const int brush;
    Buttons::FixedValueImage image;

private:
    JUCE_DECLARE_NON_COPYABLE (BrushButton)
};

/** The note brush: its button carries a disc in the colour of the selected pad. */
class OnOffBrush : public BrushButton
{
public:
    explicit OnOffBrush (Sequencer::UIState::State& uiState);
    ~OnOffBrush() override;

    /** The image fills the button; the disc lies on "BrushDrumColor". */
    void resized() override;

    Sequencer::UIState::State& uiState;
    Shapes::FilledCircle circle { {} };

private:
    Events::Listener timer;

    JUCE_DECLARE_NON_COPYABLE (OnOffBrush)
};

class VelocityBrush : public BrushButton
{
public:
    explicit VelocityBrush (Sequencer::UIState::State& uiState);
};

class SlicerBrush : public BrushButton
{
public:
    explicit SlicerBrush (Sequencer::UIState::State& uiState);
};

class RandomizeBrush : public BrushButton
{
public:
    explicit RandomizeBrush (Sequencer::UIState::State& uiState);
};

/** The velocity the velocity brush writes, as a number dragged vertically (15 to 127) or typed
    after a double click (at most three digits; a typed number outside the range is brought to its
    nearer end). Every change asks the editor to update. */
class VelocityBrushSlider : public Sliders::BpmSlider
{
public:
    explicit VelocityBrushSlider (const Parameters::Connector& connector);
    ~VelocityBrushSlider() override;

    /** The slider and the number fill it; the number in SemiBold, 1.7 % of the editor's height. */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (VelocityBrushSlider)
};

/** The four brush buttons, the velocity number, the slice count's drop-down and the slice pop-up,
    all placed on the toolbar's rectangles (the pop-up on "SlicePopUp" of the whole editor). The
    pop-up is open exactly while the slice pop-up switch is on: a new slice number, a click beside
    the pad or anything else that turns the switch off closes it. */
class BrushesArea : public Widget
{
public:
    /** Turns a slice pop-up switch left on by an earlier editor off, as no pop-up is shown. */
    explicit BrushesArea (Audio::Plugins::Taktiva::State& state);
    ~BrushesArea() override;

    void resized() override;

    Audio::Plugins::Taktiva::State& state;
    Sequencer::UIState::State& uiState;
    Audio::Plugins::Taktiva::Params& params;

    OnOffBrush noteBrush { uiState };
    VelocityBrush velocityBrush { uiState };
    VelocityBrushSlider velocitySlider;
    SlicerBrush slicerBrush { uiState };
    RandomizeBrush randomizeBrush { uiState };
    NumDropDown sliceDropDown;
    Popup<SliceNumPad> popup { *this };

private:
    /** Opens or closes the pop-up as the switch says. */
    void followSwitch();

    std::unique_ptr<Parameters::Listener> sliceListener;

    JUCE_DECLARE_NON_COPYABLE (BrushesArea)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
