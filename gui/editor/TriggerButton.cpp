/*
 * Runs a loop through one process-wide value. A click on the mode button only advances the stored
 * mode; the listener on that value then calls rebuild(), which puts a button with the new mode's
 * images into the holder. No button changes its own look, so a change made in another editor takes
 * the same path as a click here.
 */
#include "gui/editor/TriggerButton.h"

#include "foundation/Singleton.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    Audio::Plugins::Taktiva::Trigger::State& getTrigger()
    {
        return Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().trigger;
    }
} // namespace

void cycleTriggerMode()
{
    auto& trigger = getTrigger();
    // Steps from the mode as it plays, not from the raw number: mode 2 gives (2 + 1) % 3 = 0, and
    // a stored 7, which counts as 0, gives 1.
    trigger.type.exchange ((trigger.getMode() + 1) % 3);
}

//==============================================================================
PadTriggerModeButton::PadTriggerModeButton (const juce::String& mainImage, const juce::String& hoverImage)
{
    // The toggle is never on: it shows its off images, filled from these two: the main image
    // normally and while pressed, the hover image under the mouse.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ({}, mainImage, hoverImage));
    addAndMakeVisible (toggle);
}

void PadTriggerModeButton::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        toggle.setBounds (getLocalBounds());
}

//==============================================================================
TriggerButton::TriggerButton()
    : listener (getTrigger().type, [this] { rebuild(); }, true)
{
    // `listener` is declared after `holder`, so its callback finds the holder already constructed.
    addAndMakeVisible (holder);
}

TriggerButton::~TriggerButton() = default;

void TriggerButton::rebuild()
{
    std::unique_ptr<PadTriggerModeButton> button;

    // Each mode needs its own case here; without one the pointer stays null and the holder is left
    // empty.
    switch (getTrigger().getMode())
    {
        case Audio::Plugins::Taktiva::Trigger::stop: button = std::make_unique<TriggerStopButton>(); break;
        case Audio::Plugins::Taktiva::Trigger::on: button = std::make_unique<TriggerOnButton>(); break;
        case Audio::Plugins::Taktiva::Trigger::off: button = std::make_unique<TriggerOffButton>(); break;
    }

    holder.setComp (std::move (button));
}

void TriggerButton::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        holder.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
