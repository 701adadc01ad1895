#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <string>

// What every harness shares: JUCE's message thread is the fuzzing thread, whose pending messages
// (timers, posted calls, the garbage collector) are dispatched between inputs.

namespace Kelvra::Audio::Plugins::Taktiva
{
class Processor;
}

namespace Kelvra::Fuzzing
{
/** Once per process: starts JUCE on this thread. */
void initialise();

/** Dispatches the messages that are due (the shared timer, the garbage collector's sweep). */
void dispatchPending();

/** Called by each input of a harness that runs JUCE's threads: from the first input on, the
    process ends at exit without destroying anything, since JUCE's timer thread and the
    processor's own threads still run and would see the statics destroyed under them. libFuzzer
    reports a finding before it ends, and exits through exit() only when it is done. */
void keepEverythingAtExit();

/** A property every input must keep: when it does not, the harness reports it and stops, which
    libFuzzer records as a finding with the input that caused it. */
void require (bool condition, const char* what);

/** Reads the input front to back; past its end every read gives 0. */
class Input
{
public:
    Input (const uint8_t* dataToRead, size_t sizeToRead) : data (dataToRead), size (sizeToRead) {}

    bool isEmpty() const noexcept { return position >= size; }
    uint8_t byte() noexcept { return position < size ? data[position++] : 0; }
    uint16_t word() noexcept { return (uint16_t) (byte() | (byte() << 8)); }
    /** Four bytes as the bits of a float: any float, NaN and the infinities included. */
    float anyFloat() noexcept;
    /** The rest of the input. */
    std::string rest();

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

/** A temporary file under HOME holding `bytes`, named with `extension`. */
juce::File writeTemporary (const void* bytes, size_t size, const juce::String& extension);

/** The process's one processor, made and prepared at `sampleRate` and `blockSize` by the first
    call (the later calls' arguments are ignored); it lives until the process ends. */
Audio::Plugins::Taktiva::Processor& getProcessor (double sampleRate, int blockSize);

/** True when every sample of every channel is finite. */
bool isFinite (const juce::AudioBuffer<float>& buffer);
} // namespace Kelvra::Fuzzing
