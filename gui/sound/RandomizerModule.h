#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "gui/editor/ControlLabel.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/editor/KnobishSlider.h"
#include "gui/editor/NextPrevOSCWidget.h"
#include "gui/editor/PresetArrows.h"
#include "gui/editor/PresetButtons.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Shapes.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/NumPad.h"
#include "plugin/Connector.h"
#include "plugin/Undo.h"
#include "processor/RandomizerPreset.h"

#include <memory>
#include <vector>

// The randomizer module: the bottom panel while the randomize brush is chosen. Under a header with
// the randomizer preset's name and arrows it shows four areas side by side (drum selection, slice
// counts, step triggering, velocity range), each with an on/off switch in its title whose off state
// dims the area's body and blocks its controls. Every control reads and writes the randomizer
// preset's settings in place; none of them records an undo step. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
using RandomizeSettings = Kelvra::Sequencer::Modifiers::StepRandomize;

/** The on/off switch of the randomizer's area titles and of "Fill Empty": "ToggleOn.svg" while
    on, "ToggleOff.svg" while off, "ToggleHover.svg" while pressed. */
class ToggleOnOff : public Widget
{
public:
    explicit ToggleOnOff (const Parameters::Connector& connector);
    ~ToggleOnOff() override;

    /** The switch fills its area. */
    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (ToggleOnOff)
};

/** A small push button with a caption ("Clear", "All"): a dialog-button image under a caption
    1.5 % of the editor's height; a click runs the action once, after the release. */
class RandomizerButton : public Widget
{
public:
    RandomizerButton (const CallbackFunc& onClick, const juce::String& text);
    ~RandomizerButton() override;

    void resized() override;

    Buttons::ImageFuncToggle hitArea;
    HeaderLabel caption;

private:
    JUCE_DECLARE_NON_COPYABLE (RandomizerButton)
};

/** One slice-count key: lit while its count is in the settings' list; a click adds the count or
    removes every occurrence of it. */
class RandomizerNumPad : public NumPadBase
{
public:
    RandomizerNumPad (RandomizeSettings& settings, int count);
    ~RandomizerNumPad() override;

    Buttons::ImageToggle key;

private:
    JUCE_DECLARE_NON_COPYABLE (RandomizerNumPad)
};

/** Nine slice-count keys of one page in a 3 x 3 grid ("NumPad1" to "NumPad9"). A count beyond the
    largest a pulse can take leaves its place empty. */
class RandomizerSliceNumPadPage : public Widget
{
public:
    RandomizerSliceNumPadPage (RandomizeSettings& settings, int page);
    ~RandomizerSliceNumPadPage() override;

    void resized() override;

    std::vector<std::unique_ptr<RandomizerNumPad>> keys;

private:
    JUCE_DECLARE_NON_COPYABLE (RandomizerSliceNumPadPage)
};

/** "Beat Slicing": the switch of slicing, the slice-count keys nine to a page with page arrows,
    "Clear" (empties the list) and "All" (adds the shown page's counts). */
class SliceRandomizerArea : public Widget
{
public:
    /** Counts of page p: 9p + 1 to 9p + 9. */
    static constexpr int keysPerPage = 9;

    explicit SliceRandomizerArea (RandomizeSettings& settings);
    ~SliceRandomizerArea() override;

    void resized() override;

    /** The page shown: the settings' page brought into 0..lastPage. */
    int getShownPage() const;
    /** The page as it is shown now. */
    RandomizerSliceNumPadPage* getPage() const;

    void prevSlicePads();
    void nextSlicePads();
    void selectAllSlices();
    void clearSliceRandom();

    RandomizeSettings& settings;
    HeaderLabel title { "Beat Slicing" };
    ToggleOnOff toggle { Parameters::Connector (settings.slice) };
    RandomizerButton clear { [this] { clearSliceRandom(); }, "Clear" };
    RandomizerButton all { [this] { selectAllSlices(); }, "All" };
    OptionalComp pageHolder;
    Generic::SolidFillStroke back { "SliceRandomizerBack" };
    Generic::SolidFill titleBack { "DrumRandomizerTitleBack" };
    NextArrowGeneric next { [this] { nextSlicePads(); } };
    PreviousArrowGeneric previous { [this] { prevSlicePads(); } };

private:
    void showPage();
    void stepPage (int delta);

    Events::Listener pageListener;

    JUCE_DECLARE_NON_COPYABLE (SliceRandomizerArea)
};

/** "Step Triggering": the switch of step randomizing, the "Trigger Chance" knob (0 to 100 %), the
    "Spacing" slider (-100 to +100 %) with its value tooltip and the "Fill Empty" switch. */
class StepRandomizerArea : public Widget
{
public:
    explicit StepRandomizerArea (RandomizeSettings& settings);
    ~StepRandomizerArea() override;

    void resized() override;

    RandomizeSettings& settings;
    HeaderLabel title { "Step Triggering" };
    ControlLabel fillEmptyCaption { "Fill Empty" };
    ToggleOnOff fillEmpty { Parameters::Connector (settings.onlyFillEmpty) };
    HeaderLabel chanceCaption { "Trigger Chance" };
    ToggleOnOff toggle { Parameters::Connector (settings.noteOnOff) };
    Generic::SolidFillStroke back { "StepRandomizerBack" };
    Generic::SolidFill titleBack { "DrumRandomizerTitleBack" };
    KnobishSlider chance;
    HeaderLabel spacingCaption { "Spacing" };
    HorizontalSliderWithBackground spacing;
    ToolTips::Label spacingTip;

private:
    JUCE_DECLARE_NON_COPYABLE (StepRandomizerArea)
};

/** "Drum Selection": the switch of drum randomizing, "Clear" and "All" over the list of pads; the
    kit's drum pads pick single pads while the randomize brush is chosen. */
class DrumRandomizerArea : public Widget
{
public:
    explicit DrumRandomizerArea (RandomizeSettings& settings);
    ~DrumRandomizerArea() override;

    void resized() override;

    /** Leaves exactly the pads 0 to 15, in this order. */
    void selectAllDrums();
    void clearDrumsRandom();

    RandomizeSettings& settings;
    HeaderLabel title { "Drum Selection" };
    ToggleOnOff toggle { Parameters::Connector (settings.noteNumbers) };
    Generic::SolidFillStroke back { "StepRandomizerBack" };
    Generic::SolidFill titleBack { "DrumRandomizerTitleBack" };
    RandomizerButton clear { [this] { clearDrumsRandom(); }, "Clear" };
    RandomizerButton all { [this] { selectAllDrums(); }, "All" };

private:
    JUCE_DECLARE_NON_COPYABLE (DrumRandomizerArea)
};

/** "Velocity Range": the switch of velocity randomizing and the "Min" and "Max" knobs (0 to 127),
    which push each other so that the minimum never exceeds the maximum. */
class VelocityRandomizerArea : public Widget
{
public:
    explicit VelocityRandomizerArea (RandomizeSettings& settings);
    ~VelocityRandomizerArea() override;

    void resized() override;

    RandomizeSettings& settings;
    HeaderLabel title { "Velocity Range" };
    HeaderLabel minCaption { "Min" };
    HeaderLabel maxCaption { "Max" };
    ToggleOnOff toggle { Parameters::Connector (settings.velocity) };
    Generic::SolidFillStroke back { "VelocityRandomizerBack" };
    Generic::SolidFill titleBack { "DrumRandomizerTitleBack" };
    KnobishSlider min;
    KnobishSlider max;

private:
    JUCE_DECLARE_NON_COPYABLE (VelocityRandomizerArea)
};

/** The randomizer preset's name: its menu's loads are undo steps of the editor ("Load Preset"),
    although the module around it records nothing. */
class RandomizerPresetButton : public PresetButton
{
public:
    RandomizerPresetButton (Presets::Base& preset, juce::Component& module);

    juce::PopupMenu createPopup() override;

private:
    juce::Component& module;
};

/** The whole module over the randomizer preset (which must outlive it). */
class RandomizerModule : public Widget, public Undo::DummyHolder
{
public:
    explicit RandomizerModule (Audio::Plugins::Taktiva::Randomizer::Preset& preset);
    ~RandomizerModule() override;

    void resized() override;

    Audio::Plugins::Taktiva::Randomizer::Preset& preset;
    RandomizeSettings& settings;
    Generic::SolidFill backFill { "SoundsModule" };
    SVGImage gradient { "GradientLayer.svg", "BinaryData" };
    Generic::SolidFill headerFill { "SoundsHeader" };
    RandomizerPresetButton presetButton { preset, *this };
    NextPrevKit arrows { preset };
    SliceRandomizerArea slice { settings };
    StepRandomizerArea step { settings };
    DrumRandomizerArea drum { settings };
    VelocityRandomizerArea velocity { settings };
    Shapes::BypassModuleComponent drumOverlay { Parameters::Connector (settings.noteNumbers) };
    Shapes::BypassModuleComponent sliceOverlay { Parameters::Connector (settings.slice) };
    Shapes::BypassModuleComponent stepOverlay { Parameters::Connector (settings.noteOnOff) };
    Shapes::BypassModuleComponent velocityOverlay { Parameters::Connector (settings.velocity) };

private:
    JUCE_DECLARE_NON_COPYABLE (RandomizerModule)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
