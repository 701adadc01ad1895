// What a host does to a playing instance, in any order: sets any parameter to any float (NaN and
// the infinities included), sends any MIDI (bytes as they come, in any block position), and asks
// for blocks of any size. No parameter ever holds a non-number and the audio stays finite.
//
// The input is a program of steps; each step's first byte says what it does.

#include "FuzzSupport.h"

#include "processor/Processor.h"

#include <cmath>

using namespace Kelvra;

namespace
{
using Processor = Audio::Plugins::Taktiva::Processor;

constexpr int maxBlock = 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    Fuzzing::getProcessor (44100.0, maxBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Fuzzing::keepEverythingAtExit();
    auto& processor = Fuzzing::getProcessor (44100.0, maxBlock);
    const auto& parameters = processor.getParameters();
    static const auto defaults = [&] {
        std::vector<float> values;

        for (auto* parameter : parameters)
            values.push_back (parameter->getValue());

        return values;
    }();

    // Every input starts from the same values.
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue (defaults[(size_t) i]);

    Fuzzing::Input input (data, size);
    juce::AudioBuffer<float> audio (2, maxBlock);
    juce::MidiBuffer midi;
    int steps = 0;

    while (! input.isEmpty() && ++steps < 256)
    {
        switch (input.byte() % 3)
        {
            case 0: // a host value
            {
                auto* parameter = parameters[input.word() % parameters.size()];
                parameter->setValue (input.anyFloat());
                Fuzzing::require (std::isfinite (parameter->getValue()), "a parameter holds a number");
                break;
            }

            case 1: // a MIDI message of one to three bytes as they come, at a position of the next block
            {
                uint8_t bytes[3] = { input.byte(), input.byte(), input.byte() };
                const auto length = 1 + (bytes[0] % 3);
                midi.addEvent (bytes, length, input.word() % maxBlock);
                break;
            }

            default: // a block
            {
                const auto length = 1 + input.word() % maxBlock;
                audio.setSize (2, length, false, false, true);
                processor.processBlock (audio, midi);
                midi.clear();
                Fuzzing::require (Fuzzing::isFinite (audio), "the audio is finite");
                break;
            }
        }
    }

    Fuzzing::dispatchPending();
    return 0;
}
