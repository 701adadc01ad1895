// The state blob a host hands in: refused whole, or loaded so that it saves and loads back to the
// same blob, and the processor plays finite audio afterwards.
//
// The first byte chooses the form: odd, the rest is the blob as the host gives it; even, the rest
// is the document, wrapped in a well-formed header (so the fuzzer works on the document rather
// than on a length word it rarely keeps right).

#include "FuzzSupport.h"

#include "foundation/JsonReflector.h"
#include "plugin/StateBlob.h"
#include "processor/Processor.h"

using namespace Kelvra;

namespace
{
using Processor = Audio::Plugins::Taktiva::Processor;


juce::MemoryBlock save (Processor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void load (Processor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

void playAndCheck (Processor& p)
{
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;

    for (int note = 36; note < 52; note += 3)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note);

    for (int block = 0; block < 4; ++block)
    {
        p.processBlock (audio, midi);
        midi.clear();
        Fuzzing::require (Fuzzing::isFinite (audio), "the audio after a loaded state is finite");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    Fuzzing::getProcessor (48000.0, 256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Fuzzing::keepEverythingAtExit();
    auto& processor = Fuzzing::getProcessor (48000.0, 256);
    static const auto initial = save (processor);

    // What the state saves as before this input. Restoring the initial state (a whole load and
    // save, the most of what an input costs) is needed only after an input that changed it.
    static juce::MemoryBlock before;
    static bool changed = true;

    Fuzzing::Input input (data, size);
    const auto raw = (input.byte() & 1) != 0;
    auto rest = input.rest();

    juce::MemoryBlock blob;

    if (raw)
        blob.append (rest.data(), rest.size());
    else
        Audio::Plugin::StateBlob::write (Json::parse (rest.c_str()), blob);

    if (changed)
    {
        load (processor, initial);
        before = save (processor);
    }

    load (processor, blob);
    const auto after = save (processor);

    // A blob that is no document of this state's version changes nothing at all.
    const auto document = Audio::Plugin::StateBlob::read (blob.getData(), (int) blob.getSize());

    if (! document.is_object() || ! processor.state.acceptsVersionOf (document))
        Fuzzing::require (after == before, "a refused blob leaves the state as it was");

    changed = after != before;

    if (changed)
    {
        // Loaded: what it saves now loads back to itself.
        load (processor, after);
        Fuzzing::require (save (processor) == after, "a loaded state saves and loads back to the same blob");
        playAndCheck (processor);
    }

    Fuzzing::dispatchPending();
    return 0;
}
