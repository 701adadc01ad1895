/*
 * Lets a test run the standalone program's holder without sound hardware and decide when each
 * audio block happens. The fixture gives the holder a device type that creates the fake device;
 * the device manager opens and starts it, and runBlock then calls the holder on the test's own
 * thread and returns what it wrote. The small processor records what reaches it at the far end.
 * The settings object outlives the holder, so a test can end one holder, write the file, reopen it
 * and build another to imitate a restart.
 */
#pragma once

#include "support/TestSupport.h"

#include "standalone/Dialogs.h"
#include "standalone/FilterApp.h"
#include "standalone/PluginHolder.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace Kelvra::Testing
{
/** An audio device that plays only when a test asks for a block. */
class FakeDevice : public juce::AudioIODevice
{
public:
    // The number of names is the number of channels: with 2 and 2 the device has "In 1", "In 2",
    // "Out 1" and "Out 2".
    FakeDevice (const juce::String& deviceName, int numInputs, int numOutputs)
        : juce::AudioIODevice (deviceName, "Fake")
    {
        for (int i = 0; i < numInputs; ++i)
            inputNames.add ("In " + juce::String (i + 1));

        for (int i = 0; i < numOutputs; ++i)
            outputNames.add ("Out " + juce::String (i + 1));
    }

    ~FakeDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    // AudioDeviceManager takes a requested size only if it is listed here and otherwise uses the
    // default, so the settings test needs 256 in this list.
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate, int bufferSizeSamples) override
    {
        // The caller may ask for more channels than exist. Clearing the bits from the channel
        // count upwards keeps the real ones: a request for channels 0 to 3 on a device with two
        // leaves 0 and 1. runBlock sizes its buffers by these bits.
        activeInputs = inputChannels;
        activeInputs.setRange (inputNames.size(), 256, false);
        activeOutputs = outputChannels;
        activeOutputs.setRange (outputNames.size(), 256, false);
        // Zero or a negative value means no preference, here and for the block size.
        rate = sampleRate > 0 ? sampleRate : 48000.0;
        blockSize = bufferSizeSamples > 0 ? bufferSizeSamples : 512;
        opened = true;
        // An empty string tells the caller that opening succeeded.
        return {};
    }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        // A second start is ignored while a callback is set, so each start is matched by one stop.
        if (newCallback == nullptr || callback != nullptr)
            return;

        // The callback prepares itself before it is stored. A runBlock made during this call
        // therefore finds no callback, and isPlaying is still false.
        newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
    }

    void stop() override
    {
        // The pointer is cleared before the callback is told, so stopping again, as close and the
        // destructor do, does not notify it twice.
        if (auto* old = std::exchange (callback, nullptr))
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs one block with every active input channel at `inputLevel`; returns the outputs. */
    std::vector<std::vector<float>> runBlock (float inputLevel = 0.0f, int numSamples = -1)
    {
        const auto n = numSamples > 0 ? numSamples : blockSize;
        const auto numIns = activeInputs.countNumberOfSetBits();
        const auto numOuts = activeOutputs.countNumberOfSetBits();

        std::vector<std::vector<float>> ins ((size_t) numIns, std::vector<float> ((size_t) n, inputLevel));
        // A value other than silence, so outputs that the callback failed to write show up as
        // 0.25.
        std::vector<std::vector<float>> outs ((size_t) numOuts, std::vector<float> ((size_t) n, 0.25f));
        std::vector<const float*> inPointers;
        std::vector<float*> outPointers;

        // The pointers stay valid because neither ins nor outs changes size after this.
        for (auto& c : ins)
            inPointers.push_back (c.data());

        for (auto& c : outs)
            outPointers.push_back (c.data());

        // On a stopped device the outputs come back still filled with 0.25, not silent.
        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inPointers.data(), numIns, outPointers.data(), numOuts, n, {});

        return outs;
    }

private:
    juce::StringArray inputNames, outputNames;
    juce::BigInteger activeInputs, activeOutputs;
    double rate = 48000.0;
    int blockSize = 512;
    bool opened = false;
    // Not owned; null while the device is stopped.
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** One fake device, "Fake Device", with the given channels. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType (int numInputsToOffer, int numOutputsToOffer)
        : juce::AudioIODeviceType ("Fake"), numInputs (numInputsToOffer), numOutputs (numOutputsToOffer) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Fake Device" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Any FakeDevice counts as the single entry at index 0; -1 means that the device is not of
    // this type.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return dynamic_cast<FakeDevice*> (device) != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        // One matching name is enough, so a set-up that uses only outputs, like the product's,
        // still gets a device. The caller owns the returned object.
        if (outputName != "Fake Device" && inputName != "Fake Device")
            return nullptr;

        return new FakeDevice ("Fake Device", numInputs, numOutputs);
    }

private:
    int numInputs, numOutputs;
};

/** A small processor with a stereo input and output that passes its input through, records the
    MIDI of every block and has a state of one byte. */
class PassThroughProcessor : public juce::AudioProcessor
{
public:
    PassThroughProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Pass"; }
    void prepareToPlay (double, int) override
    {
        // Counted before the hook runs, so the hook already sees the new number.
        ++prepared;

        if (onPrepare)
            onPrepare();
    }
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    // Input and output share the buffer's channels, so leaving the buffer alone passes the input
    // through. Messages are recorded before the count goes up, which gives those of the first
    // block the index 0.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
            received.push_back ({ blocks, metadata.samplePosition, metadata.getMessage() });

        ++blocks;
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& block) override
    {
        // A negative byte stands for a processor that has nothing to store, and the block is
        // emptied.
        if (stateByte >= 0)
            block.replaceAll (&stateByte, 1);
        else
            block.reset();
    }
    void setStateInformation (const void* data, int size) override
    {
        // Data of any other length is ignored and the current byte stays.
        if (size == 1)
            stateByte = *static_cast<const char*> (data);
    }

    struct Received
    {
        int block;
        // Sample offset within the block.
        int position;
        juce::MidiMessage message;
    };

    /** The state's one byte; -1 answers an empty state. */
    char stateByte = 1;
    int prepared = 0;
    int blocks = 0;
    std::vector<Received> received;
    // Optional; called on whichever thread prepares the processor, while the device is being
    // started.
    std::function<void()> onPrepare;
};

/** A fixture with the settings file in the test's HOME, a holder on one fake device (2 inputs, 2
    outputs) and stubbed dialogs. */
class HolderTest : public Test
{
protected:
    HolderTest() : settings (std::make_unique<juce::PropertiesFile> (Standalone::getSettingsOptions())) {}

    ~HolderTest() override
    {
        // The holder was built on *settings, so it goes first. The dialogs are restored only
        // afterwards, so that its shutdown still meets the ones the test used.
        ownedHolder.reset();
        Standalone::Dialogs::restoreDefaults();
    }

    /** Makes the holder; with `passThrough` a PassThroughProcessor, otherwise the product's. */
    Standalone::PluginHolder& makeHolder (bool passThrough)
    {
        Standalone::PluginHolder::Options options;
        options.addDeviceTypes = [] (juce::AudioDeviceManager& manager) { manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (2, 2)); };

        // Left unset, the holder creates the product's processor itself.
        if (passThrough)
            options.createProcessor = [] { return std::make_unique<PassThroughProcessor>(); };

        // A previous holder is destroyed only after the new one is complete. End it with quit or
        // reopenSettings first if the two must not overlap; references to it are invalid
        // afterwards.
        ownedHolder = std::make_unique<Standalone::PluginHolder> (*settings, options);
        return *ownedHolder;
    }

    // Needs an open device. Closing the device in the manager destroys it, so fetch it again after
    // a restart instead of keeping the reference.
    FakeDevice& getDevice() { return *dynamic_cast<FakeDevice*> (ownedHolder->getDeviceManager().getCurrentAudioDevice()); }
    // Throws std::bad_cast if the holder was made with the product's processor.
    PassThroughProcessor& getPassThrough() { return dynamic_cast<PassThroughProcessor&> (ownedHolder->getProcessor()); }

    /** Ends the ownedHolder and writes the settings file, as the program does when it quits. */
    void quit()
    {
        // Ended before saving, so that values it sets while closing still reach the file.
        ownedHolder.reset();
        settings->saveIfNeeded();
    }

    /** A fresh settings object over the same file, as the next start reads it. */
    void reopenSettings()
    {
        ownedHolder.reset();
        // The new object reads the file before the old one is released, so changes must already be
        // saved, as quit does, to be seen here.
        settings = std::make_unique<juce::PropertiesFile> (Standalone::getSettingsOptions());
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    // Declared after the settings, so it is also destroyed before them.
    std::unique_ptr<Standalone::PluginHolder> ownedHolder;
};
} // namespace Kelvra::Testing
