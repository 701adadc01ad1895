/*
 * Ties the processor to the audio and MIDI devices and to the settings file. The constructor makes
 * the processor and its player, then init registers the callbacks, restores the settings and opens
 * the device. While it runs, each device block passes through here, where the input may be swapped
 * for silence, and on to the player. The destructor stores everything but the processor's state
 * and then detaches the callbacks before the player goes.
 */
#include "standalone/PluginHolder.h"

#include "foundation/TreeReflector.h"

// createPluginFilter (the product processor with its editor) is declared by JUCE.

namespace Kelvra::Standalone
{
namespace
{
    int mainChannels (const juce::AudioProcessor& processor, bool isInput)
    {
        return processor.getBusCount (isInput) > 0 ? juce::jmax (0, processor.getChannelCountOfBus (isInput, 0)) : 0;
    }
} // namespace

std::unique_ptr<juce::AudioProcessor> createProductProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

PluginHolder::PluginHolder (juce::PropertiesFile& settingsToUse, Options options)
    : settings (settingsToUse),
      midiDevices (deviceManager)
{
    // The device manager adds the system's types only while its list is empty, so replacements
    // must be in place before init opens a device.
    if (options.addDeviceTypes)
        options.addDeviceTypes (deviceManager);

    // The wrapper type is a global, so it is set just around the creation: code that asks for it
    // while the processor is being built sees Standalone.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    processor = options.createProcessor ? options.createProcessor() : createProductProcessor();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    processor->disableNonMainBuses();
    // Provisional values; the player sets the device's real rate and block size when it starts.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    player = std::make_unique<ProcessorPlayer> (*processor);

    const auto inputs = mainChannels (*processor, true);
    // A stereo effect with 2 inputs and 2 outputs can loop back; a synthesiser with 0 inputs
    // cannot.
    muteInput.potentialFeedbackLoop = inputs > 0 && mainChannels (*processor, false) > 0;

    init (inputs > 0, {});
}

PluginHolder::~PluginHolder()
{
    // No XML comes back when no explicit device set-up was made; the empty value then overwrites
    // an older stored set-up.
    if (auto state = deviceManager.createStateXml())
        settings.setValue (Keys::audioSetup, state.get());
    else
        settings.setValue (Keys::audioSetup, juce::String());

    Serializing::TreeSaver saver ({}, "Tree");
    midiDevices.reflect (saver);

    if (auto xml = saver.getTree().createXml())
        settings.setValue (Keys::midiDevices, xml.get());

    settings.setValue (Keys::shouldMuteInput, muteInput.muteInput.load());

    deviceManager.removeMidiInputDeviceCallback ({}, player.get());
    // Removing the callback makes a running device call audioDeviceStopped on this object, which
    // uses the player, so the player is destroyed only afterwards.
    deviceManager.removeAudioCallback (this);

    midiDevices.timer.stopTimer();
    player.reset();
    deviceManager.closeAudioDevice();
}

std::pair<int, int> PluginHolder::getChannelConfiguration()
{
    return { mainChannels (*processor, true), mainChannels (*processor, false) };
}

void PluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // Registered before the device opens, so that opening it reaches audioDeviceAboutToStart and
    // prepares the player.
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, player.get());

    if (auto stored = settings.getXmlValue (Keys::midiDevices))
    {
        const auto tree = juce::ValueTree::fromXml (*stored);

        if (tree.isValid())
        {
            Serializing::TreeLoader loader ({}, tree);
            midiDevices.reflect (loader);
        }
    }

    muteInput.muteInput.store (settings.getBoolValue (Keys::shouldMuteInput, true));

    const auto storedSetup = settings.getXmlValue (Keys::audioSetup);
    // This pointer looks into storedSetup, which must stay alive until initialise returns. XML
    // with another tag counts as no stored set-up.
    const auto* setup = storedSetup != nullptr && storedSetup->hasTagName ("DEVICESETUP") ? storedSetup.get() : nullptr;
    const auto [inputs, outputs] = getChannelConfiguration();

    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, setup, true, preferredDefaultDeviceName, nullptr);

    // Taken before the stored state is applied; otherwise reloadPluginState would bring back the
    // last session instead of the start-up state.
    processor->getStateInformation (defaultState);

    juce::MemoryBlock stored;
    stored.fromBase64Encoding (settings.getValue (Keys::filterState));

    if (stored.getSize() > 0)
        setProcessorState (stored);
}

void PluginHolder::savePluginState()
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    settings.setValue (Keys::filterState, block.toBase64Encoding());
}

void PluginHolder::reloadPluginState()
{
    setProcessorState (defaultState);
}

void PluginHolder::setProcessorState (juce::MemoryBlock& block)
{
    processor->setStateInformation (block.getData(), (int) block.getSize());
}

void PluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext& context)
{
    // Relaxed order is enough because no other data depends on the flag; a change takes effect at
    // a following block.
    if (muteInput.muteInput.load (std::memory_order_relaxed) && numInputs > 0)
    {
        // Sized at device start; a block longer than that gets no input at all.
        if (silentInput.getNumChannels() >= numInputs && silentInput.getNumSamples() >= numSamples)
        {
            if (! silentInput.hasBeenCleared())
                silentInput.clear();

            inputs = silentInput.getArrayOfReadPointers();
        }
        else
        {
            // With no inputs the player clears the processor's input channels itself, so the
            // result is silence here too.
            numInputs = 0;
        }
    }

    player->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
}

void PluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Allocated here so that the device callback need not: 2 active inputs and blocks of 512
    // samples give a 2 by 512 buffer.
    silentInput.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getCurrentBufferSizeSamples());
    silentInput.clear();

    player->audioDeviceAboutToStart (device);
    player->setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void PluginHolder::audioDeviceStopped()
{
    // Detaching the output first ends the sender thread's use of it before the player is stopped.
    player->setMidiOutput (nullptr);
    player->audioDeviceStopped();
    silentInput.setSize (0, 0);
}
} // namespace Kelvra::Standalone
