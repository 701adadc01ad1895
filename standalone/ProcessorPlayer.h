#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>

namespace Kelvra::Standalone
{
/** A busy-waiting lock held by the message thread while it prepares or releases the processor.
    The device thread only ever tries it once and never waits. */
class SpinLock
{
public:
    /** Message thread: takes the lock, spinning (and yielding) while the device thread holds it. */
    void enter() noexcept;
    /** Any thread: takes the lock when it is free; false at once otherwise. */
    bool tryEnter() noexcept;
    void exit() noexcept;

private:
    std::atomic<int> flag { 0 };
};

/** MIDI messages that arrived from the MIDI inputs since the last block, handed to the device
    thread without a lock: the input threads write a fixed ring (they take a lock among
    themselves only), the device thread reads it and spreads the messages over the next block by
    their arrival times. Messages longer than three bytes (system exclusive) are not taken. */
class MidiInputQueue
{
public:
    /** Any MIDI input thread. False when the ring is full or the message is too long. */
    bool push (const juce::MidiMessage& message);

    /** Device thread: moves every queued message into `buffer` (cleared first) at positions
        0 to numSamples - 1 by arrival time since the previous call. */
    void takeBlock (juce::MidiBuffer& buffer, int numSamples, double nowMs) noexcept;

    /** Message thread, while no block runs: forgets the queue and starts timing afresh. */
    void reset (double nowMs) noexcept;

    static constexpr int capacity = 1024;

private:
    struct Message
    {
        double arrivalMs = 0.0;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
    };

    juce::AbstractFifo fifo { capacity };
    std::array<Message, capacity> ring;
    std::mutex writers;
    double lastBlockMs = 0.0;
};

/** Sends the processor's MIDI output to a MIDI output device from a thread of its own, so the
    device thread never writes to a device: the block's messages go into a fixed ring with the
    time each is due, and the sending thread plays them at that time. Messages the ring cannot
    take are dropped. */
class MidiOutputSender : private juce::Thread
{
public:
    MidiOutputSender();
    ~MidiOutputSender() override;

    /** Message thread: sends to `output` from now on (none: stops sending and forgets the queue). */
    void setOutput (juce::MidiOutput* output);
    juce::MidiOutput* getOutput() const noexcept { return current.load(); }

    /** Device thread: queues the messages of `buffer`, each due at blockStartMs + its position
        at the sample rate. Does nothing while no output is set. */
    void queueBlock (const juce::MidiBuffer& buffer, double blockStartMs, double sampleRate) noexcept;

    static constexpr int capacity = 2048;

private:
    struct Message
    {
        double dueMs = 0.0;
        juce::uint8 bytes[3] {};
        juce::uint8 size = 0;
    };

    void run() override;

    juce::AbstractFifo fifo { capacity };
    std::array<Message, capacity> ring;
    std::atomic<juce::MidiOutput*> current { nullptr };
    std::mutex outputLock;
};

/** Plays the processor from the audio device: collects the MIDI that came in since the last
    block, maps the device's channels onto the processor's, runs the processor's block and hands
    its MIDI output on. Prepares and releases the processor when the device starts and stops,
    choosing the channel layout it runs with.

    Threads: the device callbacks come on the device thread, start and stop on the message thread,
    MIDI input on the MIDI input threads. A block meets a start, a stop or a change of the MIDI
    output only through the spin lock, which the device thread never waits for: a block that
    finds it taken is silent. */
class ProcessorPlayer : public juce::AudioIODeviceCallback,
                        public juce::MidiInputCallback
{
public:
    explicit ProcessorPlayer (juce::AudioProcessor& processorToPlay);
    ~ProcessorPlayer() override;

    /** Device thread: one block (see the class comment). */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** Message thread: prepares the processor for the device. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** Message thread: releases the processor. */
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

    /** MIDI input threads. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    /** Message thread: the device that gets the processor's MIDI output (none: nothing is sent). */
    void setMidiOutput (juce::MidiOutput* output);
    juce::MidiOutput* getMidiOutput() const noexcept { return midiOutput.getOutput(); }

    /** The input and output channel counts the processor runs with. */
    int getProcessorInputs() const noexcept { return actualInputs; }
    int getProcessorOutputs() const noexcept { return actualOutputs; }
    bool isPrepared() const noexcept { return prepared; }

    juce::AudioProcessor& processor;

private:
    /** Message thread, under the lock: the channel pointer list and the scratch buffer for C
        channels of the block size. */
    void resizeChannels();

    SpinLock lock;
    double sampleRate = 0.0;
    int blockSize = 0;
    bool prepared = false;
    int deviceInputs = 0, deviceOutputs = 0;
    int defaultInputs = 0, defaultOutputs = 0;
    int actualInputs = 0, actualOutputs = 0;
    juce::HeapBlock<float*> channels;
    int numChannelSlots = 0;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    MidiInputQueue incoming;
    MidiOutputSender midiOutput;

    JUCE_DECLARE_NON_COPYABLE (ProcessorPlayer)
};
} // namespace Kelvra::Standalone
