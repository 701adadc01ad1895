#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/LnFController.h"
#include "gui/kit/OptionalComp.h"
#include "standalone/DeviceSelector.h"
#include "standalone/PluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace Kelvra::GUI::Standalone
{
/** The settings dialog's look: the program's blue-violet for list, button, label, combo box and
    menu backgrounds, and every text in Montserrat SemiBold at 14 pixels. One per process
    (Singleton::get). */
class SettingsLnF : public juce::LookAndFeel_V4
{
public:
    SettingsLnF();

    juce::Font getTextButtonFont (juce::TextButton&, int) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Montserrat SemiBold at 14 pixels. */
    static juce::Font getFont();
};

/** A toggle bound to an atomic flag: a click stores its new state, and it shows changes made
    elsewhere within one tick of the shared timer. Message thread. */
class AtomicFlagToggle : public juce::ToggleButton
{
public:
    AtomicFlagToggle (const juce::String& buttonText, std::atomic<bool>& flag);

    using juce::ToggleButton::clicked;
    void clicked() override;

private:
    std::atomic<bool>& flag;
    Events::Listener listener;
};

/** The row "Feedback Loop:" / "Mute audio input" shown when the processor could feed its input
    back to its output. Message thread. */
class MuteLoopDisplay : public juce::Component
{
public:
    explicit MuteLoopDisplay (::Kelvra::Standalone::MuteInputFlag& flag);

    /** The label in the left half, the toggle in the right half, both at full height. */
    void resized() override;

    juce::Label label { "Feedback Loop:", "Feedback Loop:" };
    AtomicFlagToggle toggle;
};

/** The content of the audio/MIDI settings dialog: the device selector and, when the processor
    could feed back, the mute row above it, all in the SettingsLnF look. Message thread. */
class SettingsComponent : public juce::Component
{
public:
    explicit SettingsComponent (::Kelvra::Standalone::PluginInterface& pluginInterface);
    ~SettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    AudioDeviceSelectorComponent* getDeviceSelector() const { return dynamic_cast<AudioDeviceSelectorComponent*> (deviceSelector.getComp()); }
    MuteLoopDisplay* getMuteLoopDisplay() const { return dynamic_cast<MuteLoopDisplay*> (feedbackRow.getComp()); }

    ::Kelvra::Standalone::PluginInterface& pluginInterface;
    OptionalComp deviceSelector;
    OptionalComp feedbackRow;
    std::unique_ptr<LnFController> lookAndFeel;
};

/** Builds the dialog's content for the holder, 500 by 600 pixels. */
std::unique_ptr<SettingsComponent> createSettingsComponent (::Kelvra::Standalone::PluginInterface& pluginInterface);

/** Opens the modal dialog "Audio/MIDI Settings" for the holder; returns at once. */
void showAudioSettings (::Kelvra::Standalone::PluginInterface& pluginInterface);
} // namespace Kelvra::GUI::Standalone
