#pragma once

#include "standalone/DevicePanel.h"
#include "standalone/TickBoxLists.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Kelvra::GUI::Standalone
{
/** The body of the audio/MIDI settings: the audio device type, the settings panel of that type,
    the MIDI inputs with a tick box each and the MIDI output. It follows every change of the device
    manager, so it always shows the manager's real state. Its height fits its content. Message
    thread. */
class AudioDeviceSelectorComponent : public juce::Component,
                                     private juce::ChangeListener
{
public:
    AudioDeviceSelectorComponent (juce::AudioDeviceManager& deviceManager,
                                  int minInputChannels, int maxInputChannels,
                                  int minOutputChannels, int maxOutputChannels,
                                  bool showMidiInputOptions, bool showMidiOutputSelector,
                                  bool showChannelsAsStereoPairs, bool hideAdvancedOptionsWithButton);
    ~AudioDeviceSelectorComponent() override;

    void resized() override;

    /** Rebuilds the controls from the device manager's state. */
    void updateAllControls();

    /** 24 pixels: the height of one row of controls. */
    int getItemHeight() const noexcept { return itemHeight; }

    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<Settings::Panel> audioDeviceSettingsComp;
    std::unique_ptr<Settings::MidiSelector> midiInputsList;
    std::unique_ptr<juce::ComboBox> midiOutputSelector;
    std::unique_ptr<juce::Label> midiInputsLabel, midiOutputLabel;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateDeviceType();
    void updateMidiOutput();

    juce::String audioDeviceSettingsCompType;
    const int itemHeight = 24;
    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool showChannelsAsStereoPairs;
    const bool hideAdvancedOptionsWithButton;
    juce::Array<juce::MidiDeviceInfo> currentMidiOutputs;
};
} // namespace Kelvra::GUI::Standalone
