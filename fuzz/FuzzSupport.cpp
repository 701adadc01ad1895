/*
 * Gives fuzz harnesses a running JUCE, one long-lived processor, input decoding and checks that
 * abort on failure. Harnesses initialise JUCE before making the processor, and dispatch pending
 * messages after each input so that work posted by one does not pile up into the next.
 */
#include "FuzzSupport.h"

#include "processor/Processor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace juce
{
// JUCE's own dispatch step on Linux (what MessageManager::runDispatchLoopUntil calls).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Kelvra::Fuzzing
{
Audio::Plugins::Taktiva::Processor& getProcessor (double sampleRate, int blockSize)
{
    // Never destroyed: libFuzzer ends the process at any point.
    static auto* processor = [&] {
        auto* p = new Audio::Plugins::Taktiva::Processor();
        // Set before preparing, so that code run by prepareToPlay can already query the rate and
        // block size.
        p->setRateAndBufferSizeDetails (sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        return p;
    }();
    return *processor;
}

void initialise()
{
    // Never destroyed: libFuzzer ends the process at any point.
    static auto* juceRunning = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRunning);
}

void dispatchPending()
{
    // Passing true makes the call return false on an empty queue instead of waiting, which ends
    // the loop.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void keepEverythingAtExit()
{
    // The static registers the handler once, however many inputs call this.
    static const bool registered = [] {
        return std::atexit ([] {
            // _Exit skips static destructors and need not flush stdio, so buffered output is
            // flushed first.
            std::fflush (nullptr);
            std::_Exit (EXIT_SUCCESS);
        }) == 0;
    }();
    juce::ignoreUnused (registered);
}

void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "\n*** Broken by this input: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

float Input::anyFloat() noexcept
{
    uint32_t bits = 0;

    for (int i = 0; i < 4; ++i)
        bits |= (uint32_t) byte() << (8 * i);

    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

std::string Input::rest()
{
    // The min keeps the unsigned subtraction from wrapping; at the end of the input the text is
    // empty.
    std::string text (reinterpret_cast<const char*> (data + position), size - std::min (position, size));
    position = size;
    return text;
}

juce::File writeTemporary (const void* bytes, size_t size, const juce::String& extension)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz-input" + extension);
    // The name depends on the extension alone, so a later call with the same one replaces the
    // earlier contents.
    file.replaceWithData (bytes, size);
    return file;
}

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return false;
    }

    return true;
}
} // namespace Kelvra::Fuzzing
