#pragma once

#include "standalone/TickBoxLists.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Kelvra::GUI::Standalone::Settings
{
/** The set-up of one audio device type: output (and input) device, "Test" tone, active channels,
    sample rate and buffer size. (The device's own control panel is a Windows driver feature that
    ALSA and JACK devices do not have, so there are no buttons for it.) Every choice goes to the device manager at once; a device that fails to
    open is reported. It rebuilds its controls on every change of the device manager. Message
    thread. */
class Panel : public juce::Component,
              private juce::ChangeListener
{
public:
    Panel (juce::AudioIODeviceType& type, const AudioDeviceSetupDetails& details, bool hideAdvancedOptionsWithButton);
    ~Panel() override;

    /** Lays the controls out and sets the panel's height to fit them (needs an enclosing device
        selector for the item height). */
    void resized() override;

    /** Rebuilds every control from the device manager's state. */
    void updateAllControls();

    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateSampleRateComboBox (juce::AudioIODevice* device);
    void updateBufferSizeComboBox (juce::AudioIODevice* device);

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel, inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<LevelMeter> inputLevelMeter;
    std::unique_ptr<ChannelSelector> inputChanList, outputChanList;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updateConfig (bool updateOutputDevice, bool updateInputDevice, bool updateSampleRate, bool updateBufferSize);
    void showCorrectDeviceName (juce::ComboBox* box, bool isInput);
    void addNamesToDeviceBox (juce::ComboBox& combo, bool isInputs);
    int getItemHeight() const;

    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;
};
} // namespace Kelvra::GUI::Standalone::Settings
