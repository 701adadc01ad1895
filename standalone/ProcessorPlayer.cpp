/*
 * Runs the processor on the device thread and carries MIDI in both directions. Incoming messages
 * wait in a ring until the next block takes them with sample positions; what the processor leaves
 * in the MIDI buffer goes into a second ring, from which a sender thread delivers each message
 * when it is due. A spin lock guards the prepared state: starts, stops and output changes wait for
 * it, while the device callback only tries it and plays silence when it is taken.
 */
#include "standalone/ProcessorPlayer.h"

#include <thread>
#include <vector>

namespace Kelvra::Standalone
{
void SpinLock::enter() noexcept
{
    // The exchange returns the old value, so 0 means this caller took the lock. Acquire here pairs
    // with the release in exit, which makes the previous holder's changes visible.
    while (flag.exchange (1, std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

bool SpinLock::tryEnter() noexcept
{
    return flag.exchange (1, std::memory_order_acquire) == 0;
}

void SpinLock::exit() noexcept
{
    flag.store (0, std::memory_order_release);
}

//==============================================================================
bool MidiInputQueue::push (const juce::MidiMessage& message)
{
    const auto size = message.getRawDataSize();

    // A ring slot holds up to three bytes, enough for channel messages; longer ones such as system
    // exclusive are dropped.
    if (size <= 0 || size > 3)
        return false;

    // Time stamps are in seconds and the ring works in milliseconds. A message without a stamp
    // counts as arriving now.
    const auto stamp = message.getTimeStamp() * 1000.0;
    const auto arrival = stamp > 0.0 ? stamp : juce::Time::getMillisecondCounterHiRes();

    // The ring allows one writer and one reader at a time. Several MIDI inputs may push at once,
    // so writers take turns, while the reading device thread needs no mutex.
    const std::lock_guard<std::mutex> guard (writers);
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);

    // A full ring drops the new message and keeps those already waiting.
    if (size1 < 1)
        return false;

    auto& slot = ring[(size_t) start1];
    slot.arrivalMs = arrival;
    slot.size = (juce::uint8) size;
    std::memcpy (slot.bytes, message.getRawData(), (size_t) size);
    fifo.finishedWrite (1);
    return true;
}

// Spreads the messages that arrived since the previous block over this one, keeping their relative
// timing at the cost of about one block of delay. With the last block at 1000 ms, this one at 1010
// ms and 512 samples, a message from 1005 ms lands at sample 256.
void MidiInputQueue::takeBlock (juce::MidiBuffer& buffer, int numSamples, double nowMs) noexcept
{
    buffer.clear();

    const auto ready = fifo.getNumReady();
    const auto span = nowMs - lastBlockMs;

    if (ready > 0 && numSamples > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (ready, start1, size1, start2, size2);

        auto place = [&] (int start, int count)
        {
            for (int i = start; i < start + count; ++i)
            {
                const auto& m = ring[(size_t) i];
                auto position = 0;

                // Without elapsed time there is nothing to divide by, so the messages go to sample
                // 0.
                if (span > 0.0)
                    position = (int) ((m.arrivalMs - lastBlockMs) / span * numSamples);

                // A message can arrive after nowMs was read or carry a stamp older than the last
                // block; the limit keeps its position inside the block.
                buffer.addEvent (m.bytes, m.size, juce::jlimit (0, numSamples - 1, position));
            }
        };

        place (start1, size1);
        // The second range is non-empty only when the waiting messages wrap round the end of the
        // ring.
        place (start2, size2);
        fifo.finishedRead (size1 + size2);
    }

    lastBlockMs = nowMs;
}

// The mutex holds off writers only; the caller must also keep takeBlock from running, which
// ProcessorPlayer does with its own lock.
void MidiInputQueue::reset (double nowMs) noexcept
{
    const std::lock_guard<std::mutex> guard (writers);
    fifo.reset();
    lastBlockMs = nowMs;
}

//==============================================================================
MidiOutputSender::MidiOutputSender() : juce::Thread ("Taktiva MIDI output") {}

MidiOutputSender::~MidiOutputSender()
{
    setOutput (nullptr);
}

void MidiOutputSender::setOutput (juce::MidiOutput* output)
{
    if (output == current.load())
        return;

    if (output == nullptr)
    {
        // Cleared before the thread stops, so a pass that starts meanwhile discards messages
        // instead of sending them. The ring is reset only after the stop, when its reader has
        // gone; the caller keeps queueBlock out.
        current.store (nullptr);
        stopThread (2000);
        fifo.reset();
        return;
    }

    {
        // The sender holds this lock during a whole pass, so once it is taken here the old output
        // is no longer in use.
        const std::lock_guard<std::mutex> guard (outputLock);
        current.store (output);
    }

    if (! isThreadRunning())
        startThread();
}

void MidiOutputSender::queueBlock (const juce::MidiBuffer& buffer, double blockStartMs, double sampleRate) noexcept
{
    if (current.load() == nullptr || sampleRate <= 0.0)
        return;

    for (const auto metadata : buffer)
    {
        if (metadata.numBytes <= 0 || metadata.numBytes > 3)
            continue;

        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        // The ring is full, so the rest of this block's messages are dropped.
        if (size1 < 1)
            return;

        auto& slot = ring[(size_t) start1];
        // A message at sample 441 of a block that starts at 2000 ms is due at 2010 ms when the
        // rate is 44100.
        slot.dueMs = blockStartMs + metadata.samplePosition * 1000.0 / sampleRate;
        slot.size = (juce::uint8) metadata.numBytes;
        std::memcpy (slot.bytes, metadata.data, (size_t) metadata.numBytes);
        fifo.finishedWrite (1);
    }
}

void MidiOutputSender::run()
{
    while (! threadShouldExit())
    {
        {
            const std::lock_guard<std::mutex> guard (outputLock);
            auto* output = current.load();
            const auto now = juce::Time::getMillisecondCounterHiRes();

            while (fifo.getNumReady() > 0)
            {
                int start1, size1, start2, size2;
                fifo.prepareToRead (1, start1, size1, start2, size2);
                const auto& m = ring[(size_t) start1];

                // Messages leave in the order they were queued: one that is not due yet holds back
                // those behind it until a later pass. Without an output nothing waits and the ring
                // is simply emptied.
                if (output != nullptr && m.dueMs > now)
                    break;

                if (output != nullptr)
                    output->sendMessageNow (juce::MidiMessage (m.bytes, (int) m.size));

                fifo.finishedRead (1);
            }
        }

        // Sleeps about a millisecond between passes, which bounds how closely a due time is met;
        // stopping the thread wakes it early.
        wait (1);
    }
}

//==============================================================================
namespace
{
    int countChannels (const juce::AudioProcessor& processor, bool isInput)
    {
        return processor.getBusCount (isInput) > 0 ? juce::jmax (0, processor.getChannelCountOfBus (isInput, 0)) : 0;
    }

    bool acceptsLayout (juce::AudioProcessor& processor, int inputs, int outputs)
    {
        // The layout below describes one bus each way, so a processor with other bus counts is
        // turned down without being asked.
        if (processor.getBusCount (true) != 1 || processor.getBusCount (false) != 1)
            return false;

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
        return processor.checkBusesLayoutSupported (layout);
    }
} // namespace

ProcessorPlayer::ProcessorPlayer (juce::AudioProcessor& processorToPlay)
    : processor (processorToPlay)
{
    incoming.reset (juce::Time::getMillisecondCounterHiRes());
}

ProcessorPlayer::~ProcessorPlayer()
{
    midiOutput.setOutput (nullptr);
}

// Makes room for the larger of the device's and the processor's channel counts, at least one. Call
// it with the lock held, since the callback uses both buffers.
void ProcessorPlayer::resizeChannels()
{
    const auto count = juce::jmax (1, deviceInputs, deviceOutputs, juce::jmax (actualInputs, actualOutputs));
    channels.realloc ((size_t) count);
    numChannelSlots = count;
    scratch.setSize (count, juce::jmax (1, blockSize));
}

void ProcessorPlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                        float* const* outputs, int numOutputs, int numSamples,
                                                        const juce::AudioIODeviceCallbackContext&)
{
    auto silence = [&]
    {
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
    };

    // A start, a stop or a change of the MIDI output is under way: this block stays silent
    // and the MIDI that came in waits for the next one.
    if (! lock.tryEnter())
    {
        silence();
        return;
    }

    const auto inputsUsed = actualInputs;
    const auto outputsUsed = actualOutputs;
    const auto total = juce::jmax (inputsUsed, outputsUsed);

    // These checks keep the block within the buffers made at the last start. Waiting MIDI is not
    // taken, so it stays in the ring.
    if (! prepared || total > numChannelSlots || numSamples > scratch.getNumSamples() || processor.isSuspended())
    {
        lock.exit();
        silence();
        return;
    }

    const auto now = juce::Time::getMillisecondCounterHiRes();
    incoming.takeBlock (midi, numSamples, now);

    for (int c = 0; c < total; ++c)
    {
        // Processing is in place, straight in the device's output where there is one. Channels
        // that exist only as processor inputs, or lack a device buffer, use scratch memory.
        auto* destination = (c < outputsUsed && c < numOutputs && outputs[c] != nullptr) ? outputs[c] : scratch.getWritePointer (c);
        channels[c] = destination;

        // Inputs repeat when the device has fewer than the processor: with one microphone, channel
        // 1 reads input 1 % 1 = 0, so both sides of a stereo input hear it. Checking numInputs
        // first avoids a division by zero.
        if (c < inputsUsed && numInputs > 0 && inputs[c % numInputs] != nullptr)
            juce::FloatVectorOperations::copy (destination, inputs[c % numInputs], numSamples);
        else
            juce::FloatVectorOperations::clear (destination, numSamples);
    }

    juce::AudioBuffer<float> buffer (channels.get(), total, numSamples);
    processor.processBlock (buffer, midi);

    // The processor has replaced or kept the events in the same buffer; whatever is left goes out,
    // timed from the start of this block.
    midiOutput.queueBlock (midi, now, sampleRate);
    lock.exit();

    // Device outputs the processor does not fill.
    for (int c = outputsUsed; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

void ProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto newRate = device->getCurrentSampleRate();
    const auto newBlockSize = device->getCurrentBufferSizeSamples();
    const auto numIns = device->getActiveInputChannels().countNumberOfSetBits();
    const auto numOuts = device->getActiveOutputChannels().countNumberOfSetBits();

    // Waits for a block in progress to end; from here until exit, callbacks play silence.
    lock.enter();

    sampleRate = newRate;
    blockSize = newBlockSize;
    deviceInputs = numIns;
    deviceOutputs = numOuts;
    resizeChannels();
    incoming.reset (juce::Time::getMillisecondCounterHiRes());

    if (prepared)
        processor.releaseResources();

    // Stays false if the device reports no rate or block size, which keeps the callback silent.
    prepared = false;

    if (sampleRate > 0.0 && blockSize > 0)
    {
        defaultInputs = countChannels (processor, true);
        defaultOutputs = countChannels (processor, false);

        std::vector<std::pair<int, int>> candidates { { numIns, numOuts } };

        // A device with fewer than two inputs may not suit the processor as it is, so wider input
        // layouts are tried next. With 0 inputs and 2 outputs, a processor with a stereo input is
        // offered 0/2 and then 2/2, and the first one it accepts wins. If it accepts none, the
        // device's own counts stand.
        if (numIns < 2)
        {
            candidates.push_back ({ defaultInputs, numOuts });
            candidates.push_back ({ numOuts, numOuts });
        }

        auto chosen = candidates.front();

        for (const auto& candidate : candidates)
        {
            if (acceptsLayout (processor, candidate.first, candidate.second))
            {
                chosen = candidate;
                break;
            }
        }

        actualInputs = chosen.first;
        actualOutputs = chosen.second;

        if (processor.getTotalNumInputChannels() != actualInputs && processor.getBusCount (true) > 0)
            processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::canonicalChannelSet (actualInputs));

        if (processor.getTotalNumOutputChannels() != actualOutputs && processor.getBusCount (false) > 0)
            processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::canonicalChannelSet (actualOutputs));

        // The layout must be settled before prepareToPlay, because the processor sizes its work
        // from it.
        processor.disableNonMainBuses();
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.setProcessingPrecision (juce::AudioProcessor::singlePrecision);
        processor.prepareToPlay (sampleRate, blockSize);

        // Room for the block's MIDI, so the device thread never grows it.
        midi.ensureSize (8192);
        prepared = true;
    }

    // The chosen layout may have more channels than the first call allowed for, so the buffers are
    // sized again.
    resizeChannels();
    lock.exit();
}

void ProcessorPlayer::audioDeviceStopped()
{
    lock.enter();

    if (prepared)
        processor.releaseResources();

    sampleRate = 0.0;
    blockSize = 0;
    prepared = false;
    scratch.setSize (1, 1);
    // Matches the single scratch channel that is left; the next start makes room again.
    numChannelSlots = juce::jmin (numChannelSlots, 1);
    lock.exit();
}

void ProcessorPlayer::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    incoming.push (message);
}

void ProcessorPlayer::setMidiOutput (juce::MidiOutput* output)
{
    if (output == midiOutput.getOutput())
        return;

    // Keeps queueBlock from writing while the sender changes its output or resets its ring.
    lock.enter();
    midiOutput.setOutput (output);
    lock.exit();
}
} // namespace Kelvra::Standalone
