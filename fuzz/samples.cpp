// Sound data as a dropped file, a file named by a preset, an embedded sound or a sample stored
// inside a state brings it: whatever is taken keeps to the sample limits, reads back as finite
// samples no louder than a sample can be, and nothing near a header's claims is allocated for
// what is refused.
//
// The first byte chooses the file name's extension (formats are tried by it) and whether the
// rest also goes in as a stored sample.

#include "FuzzSupport.h"

#include "sampler/AudioHelpers.h"
#include "sampler/Samples.h"

#include <cmath>

using namespace Kelvra;
using namespace Kelvra::Audio;

namespace
{
void checkTaken (const Sampler::ReaderHandle& handle, juce::int64 numBytes)
{
    auto* reader = handle.reader.get();

    if (reader == nullptr)
        return;

    Fuzzing::require (handle.error.isEmpty(), "a taken sound has no error");
    Fuzzing::require (Sampler::SoundLimits::check (*reader, numBytes).isEmpty(), "a taken sound keeps to the limits");

    const auto audio = Sampler::readAll (handle);

    // A stream that says another format part-way through is read as nothing.
    if (audio.getNumChannels() == 0)
        return;

    Fuzzing::require (audio.getNumChannels() == (int) reader->numChannels, "all channels are read");
    Fuzzing::require (audio.getNumSamples() == (int) reader->lengthInSamples, "the whole length is read");
    Fuzzing::require (Fuzzing::isFinite (audio), "the samples read are finite");
    Fuzzing::require (audio.getMagnitude (0, audio.getNumSamples()) <= Sampler::SoundLimits::maxMagnitude, "the samples read are within the loudest a sample can be");
}

void checkStored (const juce::String& base64)
{
    DrumSampler::Sample::FileBuffer stored;

    if (! stored.fromBase64Wav (base64))
        return;

    Fuzzing::require (stored.buffer.getNumChannels() >= 1 && stored.buffer.getNumChannels() <= Sampler::SoundLimits::maxChannels,
                      "a stored sample has 1 to 8 channels");
    Fuzzing::require (Fuzzing::isFinite (stored.buffer), "a stored sample's samples are finite");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    Fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto choice = data[0];
    const auto* bytes = data + 1;
    const auto numBytes = size - 1;

    checkTaken (Sampler::openMemoryReader (bytes, numBytes), (juce::int64) numBytes);

    const auto file = Fuzzing::writeTemporary (bytes, numBytes, extensions[choice % 4]);
    const auto fromFile = Sampler::openFileReader (file);
    checkTaken (fromFile, (juce::int64) numBytes);
    Fuzzing::require (fromFile.reader == nullptr || fromFile.error.isEmpty(), "a refusal always says why");

    if ((choice & 4) != 0)
        checkStored (juce::Base64::toBase64 (bytes, numBytes));

    return 0;
}
