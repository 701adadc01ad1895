#pragma once

#include "standalone/MidiDevices.h"
#include "standalone/ProcessorPlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Kelvra::Standalone
{
/** The input-muting record: whether the processor could feed its input back to its output (it
    has audio inputs and outputs), and whether it gets silence instead of the device input. */
struct MuteInputFlag
{
    bool potentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
};

/** What the main window, its menu and the settings dialog know of the plug-in holder. */
class PluginInterface
{
public:
    virtual ~PluginInterface() = default;

    /** The user settings file. */
    virtual juce::PropertiesFile& getSettings() = 0;
    /** The channel counts of the processor's main input and main output bus (0 when absent). */
    virtual std::pair<int, int> getChannelConfiguration() = 0;
    virtual juce::AudioDeviceManager& getDeviceManager() = 0;
    virtual juce::AudioProcessor& getProcessor() = 0;
    virtual MuteInputFlag& getMuteInputFlag() = 0;
    /** Message thread: stores the processor's state under "filterstate". */
    virtual void savePluginState() = 0;
    /** Message thread: gives the processor the state it had at start-up. */
    virtual void reloadPluginState() = 0;
    /** Message thread: hands the block to the processor's setStateInformation. */
    virtual void setProcessorState (juce::MemoryBlock& block) = 0;
};

/** Owns the processor, the audio device manager, the player that the device drives and the MIDI
    input list; restores the device set-up, the input muting, the MIDI devices and the processor's
    state from the settings file at start and stores them again when it goes (the processor's
    state only through savePluginState). Message thread, but for the device callbacks (device
    thread). */
class PluginHolder : public PluginInterface,
                     public juce::AudioIODeviceCallback
{
public:
    /** What the holder is built with; the defaults make the product's processor and use the
        system's device types. Tests give a processor of their own or a fake device type. */
    struct Options
    {
        /** Makes the processor (called while JUCE's wrapper type is Standalone). */
        std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor;
        /** Adds the device types to use in place of the system's (ALSA and JACK). */
        std::function<void (juce::AudioDeviceManager&)> addDeviceTypes;
    };

    explicit PluginHolder (juce::PropertiesFile& settings, Options options = {});
    ~PluginHolder() override;

    juce::PropertiesFile& getSettings() override { return settings; }
    std::pair<int, int> getChannelConfiguration() override;
    juce::AudioDeviceManager& getDeviceManager() override { return deviceManager; }
    juce::AudioProcessor& getProcessor() override { return *processor; }
    MuteInputFlag& getMuteInputFlag() override { return muteInput; }
    void savePluginState() override;
    void reloadPluginState() override;
    void setProcessorState (juce::MemoryBlock& block) override;

    /** Device thread. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** Message thread. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** Message thread. */
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

    ProcessorPlayer& getPlayer() noexcept { return *player; }
    Audio::MidiDevices::Manager& getMidiDevices() noexcept { return midiDevices; }
    const juce::MemoryBlock& getDefaultState() const noexcept { return defaultState; }

private:
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);

    juce::PropertiesFile& settings;
    juce::MemoryBlock defaultState;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<ProcessorPlayer> player;
    juce::AudioBuffer<float> silentInput;
    MuteInputFlag muteInput;
    Audio::MidiDevices::Manager midiDevices;

    JUCE_DECLARE_NON_COPYABLE (PluginHolder)
};

/** The settings keys. */
namespace Keys
{
    inline const juce::String audioSetup { "audioSetup" };
    inline const juce::String midiDevices { "midiDevices" };
    inline const juce::String shouldMuteInput { "shouldMuteInput" };
    inline const juce::String filterState { "filterstate" };
    inline const juce::String windowX { "windowX" };
    inline const juce::String windowY { "windowY" };
    inline const juce::String lastStateFile { "lastStateFile" };
} // namespace Keys

/** The product's processor as the standalone program makes it (with its editor). */
std::unique_ptr<juce::AudioProcessor> createProductProcessor();
} // namespace Kelvra::Standalone
