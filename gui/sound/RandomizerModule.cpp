/*
 * Builds the randomizer module from four areas that share one settings object, held by the preset
 * and passed down by reference. Switches, knobs and keys reach it through parameter connectors,
 * while the "Clear" and "All" buttons change its lists directly. Slice counts are shown in pages:
 * an arrow stores the new page in the settings and broadcasts, and the listener answers by
 * building a fresh page of keys. Positions come from named layout rectangles, looked up in each
 * resized.
 */
#include "gui/sound/RandomizerModule.h"

#include "gui/kit/DropDownMenu.h"
#include "gui/kit/PresetControls.h"

#include <algorithm>
#include <initializer_list>

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace Randomizer = Audio::Plugins::Taktiva::Randomizer;

namespace
{
    // The list order is the drawing order: JUCE puts a child added later in front of the earlier
    // ones. Callers therefore name their backgrounds first.
    void addAll (juce::Component& owner, std::initializer_list<juce::Component*> children)
    {
        for (auto* child : children)
            owner.addAndMakeVisible (child);
    }

    /** Captions of the areas: titles 1.6 %, the others 1.5 % of the editor's height. */
    constexpr float titleHeight = 0.016f;
    constexpr float captionHeight = 0.015f;

    // Makes a parameter for the knob over the trigger chance; the value itself stays in the
    // settings.
    Parameters::Connector chanceParam (RandomizeSettings& settings)
    {
        return Parameters::Connector (new Parameters::PercentParam (settings.triggerChance, { 0.0f, 100.0f, 1.0f, 1.0f }, 0.5f));
    }
} // namespace

//==============================================================================
ToggleOnOff::ToggleOnOff (const Parameters::Connector& connector) : toggle (connector)
{
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("ToggleOn.svg", "ToggleOff.svg", {}, {}, "ToggleHover.svg", "ToggleHover.svg"));
    addAndMakeVisible (toggle);
}

ToggleOnOff::~ToggleOnOff() = default;

void ToggleOnOff::resized() { toggle.setBounds (getLocalBounds()); }

//==============================================================================
RandomizerButton::RandomizerButton (const CallbackFunc& onClick, const juce::String& text)
    : hitArea (onClick),
      caption (text)
{
    // Each image is given twice, for on and for off, so the button looks the same whichever state
    // its toggle is in.
    hitArea.display.setImages (
        Buttons::ToggleImages::fromNames ("DialogButtonOff.svg", "DialogButtonOff.svg", "DialogButtonHover.svg", "DialogButtonHover.svg",
                                          "DialogButtonPressed.svg", "DialogButtonPressed.svg"));
    caption.heightFraction = captionHeight;
    // The image goes in before the caption, as both fill the same bounds and the text has to be
    // drawn on top.
    addAndMakeVisible (hitArea);
    addAndMakeVisible (caption);
}

RandomizerButton::~RandomizerButton() = default;

void RandomizerButton::resized()
{
    hitArea.setBounds (getLocalBounds());
    caption.setBounds (getLocalBounds());
}

//==============================================================================
RandomizerNumPad::RandomizerNumPad (RandomizeSettings& settings, int count)
    : NumPadBase (count),
      key (Parameters::Connector (new Randomizer::SliceParam (settings, count)))
{
    key.display.setImages (makeNumPadImages());
    addAndMakeVisible (key);
    addAndMakeVisible (label); // the number above the key
}

RandomizerNumPad::~RandomizerNumPad() = default;

//==============================================================================
RandomizerSliceNumPadPage::RandomizerSliceNumPadPage (RandomizeSettings& settings, int page)
{
    for (int i = 0; i < SliceRandomizerArea::keysPerPage; ++i)
    {
        // Pages count from 0 and slice counts from 1: the first key of page 1 is 1 * 9 + 0 + 1 =
        // 10.
        const int count = page * SliceRandomizerArea::keysPerPage + i + 1;

        if (count < Randomizer::minSlices || count > Randomizer::maxSlices)
        {
            // The null entry keeps the index of each later key equal to its place in the grid,
            // which resized relies on. Code that walks `keys` has to test for null.
            keys.push_back (nullptr);
            continue;
        }

        keys.push_back (std::make_unique<RandomizerNumPad> (settings, count));
        addAndMakeVisible (*keys.back());
    }
}

RandomizerSliceNumPadPage::~RandomizerSliceNumPadPage() = default;

void RandomizerSliceNumPadPage::resized()
{
    // Rectangle names start at 1, so key 0 goes on "NumPad1".
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != nullptr)
            placeChild (*keys[i], "NumPad" + std::to_string (i + 1));
}

//==============================================================================
SliceRandomizerArea::SliceRandomizerArea (RandomizeSettings& settingsToUse)
    : settings (settingsToUse),
      pageListener (settingsToUse, [this] { showPage(); }, true)
{
    title.heightFraction = titleHeight;
    addAll (*this, { &titleBack, &back, &title, &toggle, &pageHolder, &clear, &all, &next, &previous });
}

SliceRandomizerArea::~SliceRandomizerArea()
{
    // Drops the lambda that holds `this` before the members are destroyed, so that a broadcast
    // during teardown cannot start showPage.
    pageListener.callback = {};
}

int SliceRandomizerArea::getShownPage() const { return std::clamp<int> (settings.currentPage, 0, Randomizer::lastPage); }

// Null when the holder has no component, or one of another type.
RandomizerSliceNumPadPage* SliceRandomizerArea::getPage() const
{
    return dynamic_cast<RandomizerSliceNumPadPage*> (pageHolder.getComp());
}

// Builds new keys instead of renumbering the old ones, so a pointer from getPage must not be kept
// across a page change.
void SliceRandomizerArea::showPage()
{
    pageHolder.setComp (std::make_unique<RandomizerSliceNumPadPage> (settings, getShownPage()));
}

void SliceRandomizerArea::stepPage (int delta)
{
    // A stored page outside the range counts as its nearest end.
    const int page = std::clamp (getShownPage() + delta, 0, Randomizer::lastPage);

    // Compared with the stored page, not the shown one. With -3 stored, page 0 is shown; a step
    // back gives 0 again, which differs from -3, so the stored value is put right. With 0 stored,
    // the same step ends here without a broadcast.
    if (page == settings.currentPage)
        return;

    // Stored before the broadcast, because showPage reads the page back from the settings.
    settings.currentPage = page;
    settings.broadcaster.broadcast();
}

void SliceRandomizerArea::prevSlicePads() { stepPage (-1); }

void SliceRandomizerArea::nextSlicePads() { stepPage (1); }

// Works on the shown page only: page 1 offers the counts 10 to 18, as far as they do not exceed
// maxSlices. Counts chosen on other pages stay in the list.
void SliceRandomizerArea::selectAllSlices()
{
    auto& list = settings.possibleSlices;

    for (int i = 0; i < keysPerPage; ++i)
    {
        const int count = getShownPage() * keysPerPage + i + 1;

        // Skipping counts already in the list means a second press adds no duplicates.
        if (count <= Randomizer::maxSlices && std::find (list.begin(), list.end(), count) == list.end())
            list.push_back (count);
    }
}

// Empties the list for all pages, not just for the one shown.
void SliceRandomizerArea::clearSliceRandom() { settings.possibleSlices.clear(); }

void SliceRandomizerArea::resized()
{
    placeChild (back, "SliceRandomizerBack");
    placeChild (titleBack, "SliceRandomizerTitleBack");
    placeChild (title, "RandomizeSliceText");
    placeChild (pageHolder, "RandomizerSlicePads");
    placeChild (toggle, "RandomizeSliceToggle");
    placeChild (clear, "ClearSlicesToggle");
    placeChild (all, "SelectAllSlices");
    placeChild (next, "NextSlicePads");
    placeChild (previous, "PrevSlicePads");
}

//==============================================================================
StepRandomizerArea::StepRandomizerArea (RandomizeSettings& settingsToUse)
    : settings (settingsToUse),
      chance (chanceParam (settingsToUse)),
      spacing (RandomizeSettings::createContinuityParam (settingsToUse), { "MiniSliderBackHoriz.svg", "BinaryData" },
               { "MiniSliderHandle.svg", "BinaryData" }),
      spacingTip (spacing, RandomizeSettings::createContinuityParam (settingsToUse))
{
    // The slider and its tooltip each got a connector from their own createContinuityParam call,
    // both over the same settings.
    addAll (*this, { &titleBack, &back, &title, &chanceCaption, &fillEmptyCaption, &fillEmpty, &toggle, &chance, &spacingCaption, &spacing });
    title.heightFraction = titleHeight;

    for (auto* label : std::initializer_list<CustomLabel*> { &chanceCaption, &fillEmptyCaption, &spacingCaption })
        label->heightFraction = captionHeight;
}

StepRandomizerArea::~StepRandomizerArea() = default;

void StepRandomizerArea::resized()
{
    placeChild (back, "StepRandomizerBack");
    placeChild (titleBack, "StepRandomizerTitleBack");
    placeChild (title, "RandomizeStepText");
    placeChild (fillEmptyCaption, "FillEmptyText");
    placeChild (fillEmpty, "FillEmptyToggle");
    placeChild (toggle, "RandomizeStepToggle");
    placeChild (spacing, "StepContinuitySlider");
    placeChild (spacingCaption, "StepContinuityText");
    placeChild (chance, "StepChanceSlider");
    placeChild (chanceCaption, "TriggerChanceText");

    // The value label of the spacing lies in the editor while shown, on the module's rectangle.
    const auto r = Utils::fractionOf (getLocalBounds().toFloat(), getDimension ("StepContinuityTooltip"));

    // The rectangle is worked out in this area's coordinates, while the popup is placed relative
    // to the slider, hence the conversion. If the rectangle has no width or height, as when the
    // area itself has no size yet, the popup stays where it was.
    if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
        spacingTip.popup.placeInOwner (spacing.getLocalArea (this, r));
}

//==============================================================================
DrumRandomizerArea::DrumRandomizerArea (RandomizeSettings& settingsToUse) : settings (settingsToUse)
{
    title.heightFraction = titleHeight;
    addAll (*this, { &titleBack, &back, &title, &toggle, &clear, &all });
}

DrumRandomizerArea::~DrumRandomizerArea() = default;

void DrumRandomizerArea::selectAllDrums()
{
    // Emptied first, or a pad picked singly before would be listed twice and out of order.
    settings.possibleNotes.clear();

    for (int pad = 0; pad < RandomizeSettings::numPads; ++pad)
        settings.possibleNotes.push_back (pad);
}

void DrumRandomizerArea::clearDrumsRandom() { settings.possibleNotes.clear(); }

void DrumRandomizerArea::resized()
{
    placeChild (back, "DrumRandomizerArea");
    placeChild (title, "RandomizeDrumText");
    placeChild (toggle, "RandomizeDrumToggle");
    placeChild (clear, "ClearAllDrums");
    placeChild (all, "SelectAllDrums");
    placeChild (titleBack, "DrumRandomizerTitleBack");
}

//==============================================================================
VelocityRandomizerArea::VelocityRandomizerArea (RandomizeSettings& settingsToUse)
    : settings (settingsToUse),
      min (Parameters::Connector (new Randomizer::VelocityMinParam (settingsToUse))),
      max (Parameters::Connector (new Randomizer::VelocityMaxParam (settingsToUse)))
{
    // Both knobs' parameters are built on the whole settings object, not on a single number, which
    // lets either one move the other's bound along with its own.
    addAll (*this, { &titleBack, &back, &title, &toggle, &min, &max, &minCaption, &maxCaption });
    title.heightFraction = titleHeight;
    minCaption.heightFraction = captionHeight;
    maxCaption.heightFraction = captionHeight;
}

VelocityRandomizerArea::~VelocityRandomizerArea() = default;

void VelocityRandomizerArea::resized()
{
    placeChild (back, "VelocityRandomizerBack");
    placeChild (titleBack, "VelocityRandomizerTitleBack");
    placeChild (title, "RandomizeVelocityText");
    placeChild (toggle, "RandomizeVelocityToggle");
    placeChild (min, "MinVelocity");
    placeChild (max, "MaxVelocity");
    placeChild (minCaption, "Min");
    placeChild (maxCaption, "Max");
}

//==============================================================================
RandomizerPresetButton::RandomizerPresetButton (Presets::Base& presetToShow, juce::Component& moduleToUse)
    : PresetButton (presetToShow),
      module (moduleToUse)
{
}

// Hands over the module instead of this button: looking upwards from the button, the module's own
// DummyHolder would be met first, and it records nothing.
juce::PopupMenu RandomizerPresetButton::createPopup()
{
    // Steps are recorded by the holder above the module, and failures told there too.
    return PresetControls::createPresetPopup (preset, &module);
}

//==============================================================================
RandomizerModule::RandomizerModule (Randomizer::Preset& presetToEdit)
    : preset (presetToEdit),
      settings (presetToEdit.settings)
{
    // The overlays come last so that they lie in front of the areas; behind them they could
    // neither dim the controls nor keep clicks away. The members built on `preset` and `settings`
    // depend on those two references being declared ahead of them in the class.
    addAll (*this, { &backFill, &gradient, &slice, &step, &drum, &velocity, &headerFill, &arrows, &presetButton, &drumOverlay, &sliceOverlay,
                     &stepOverlay, &velocityOverlay });
}

RandomizerModule::~RandomizerModule() = default;

void RandomizerModule::resized()
{
    placeChild (backFill, "SoundsModuleBack");
    placeChild (gradient, "SoundsGradient");
    placeChild (headerFill, "SoundsHeader");
    placeChild (arrows, "RandomizerPresetNav");
    placeChild (presetButton, "RandomizerLabel");
    placeChild (slice, "SliceRandomizerArea");
    // An overlay has a rectangle of its own, apart from its area's, since the switch in the title
    // must stay within reach to turn the area on again.
    placeChild (sliceOverlay, "SliceOverlay");
    placeChild (drumOverlay, "DrumOverlay");
    placeChild (stepOverlay, "StepOverlay");
    placeChild (velocityOverlay, "VelocityOverlay");
    placeChild (step, "StepRandomizerArea");
    placeChild (drum, "DrumRandomizerArea");
    placeChild (velocity, "VelocityRandomizerArea");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
