/*
 * Builds the master title strip with one of two controls at its end. The constructor asks once
 * whether the program runs standalone and fills the control slot to match; after that, the type of
 * the slot's content tells which control is there, and resized() relies on this for its layout
 * entry.
 */
#include "gui/editor/MasterHeader.h"

#include "foundation/Singleton.h"
#include "processor/Processor.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
SettingsButton::SettingsButton()
{
    const auto images = Buttons::ToggleImages::fromNames ("SettingsButtonOff.svg", "SettingsButtonOff.svg", {}, {}, "SettingsButtonOn.svg", "SettingsButtonOn.svg");
    toggle.display.setImages (images);
    addAndMakeVisible (toggle);
}

SettingsButton::~SettingsButton() = default;

void SettingsButton::callSettingsFunction()
{
    // The function is looked up at each click, so one registered after this button was built is
    // still found.
    Singleton::get<AppFunctions::Manager>().getFunction (functionName)();
}

void SettingsButton::resized()
{
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
StereoMultiToggle::StereoMultiToggle (const Parameters::Connector& multiOut)
    : toggle (multiOut)
{
    // The same pair is repeated for the other states, so the picture shows only on or off.
    const juce::String on ("StereoMultiToggleOn.svg"), off ("StereoMultiToggleOff.svg");
    toggle.display.setImages (Buttons::ToggleImages::fromNames (on, off, on, off, on, off));
    addAndMakeVisible (toggle);
}

StereoMultiToggle::~StereoMultiToggle() = default;

void StereoMultiToggle::resized()
{
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
MasterHeader::MasterHeader (const Parameters::Connector& multiOut)
{
    if (Audio::Plugins::Taktiva::Processor::isStandalone())
        control.setComp (std::make_unique<SettingsButton>());
    else
        control.setComp (std::make_unique<StereoMultiToggle> (multiOut));

    // Added first so that the band, which fills the header, stays behind the title and the
    // control.
    addAndMakeVisible (band);
    addAndMakeVisible (title);
    addAndMakeVisible (control);
}

MasterHeader::~MasterHeader() = default;

void MasterHeader::resized()
{
    Utils::placeByFractions (band, { 0.0f, 0.0f, 1.0f, 1.0f });
    placeChild (title, "MasterLabel");
    placeChild (control, getSettingsButton() != nullptr ? "SettingsButton" : "StereoMultiToggle");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
