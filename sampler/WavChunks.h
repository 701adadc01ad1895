#pragma once

#include <juce_core/juce_core.h>

namespace Kelvra::Audio::Sampler
{
/** Any thread but the audio thread. For data that may be a WAV file (a RIFF or RF64 header), why
    its chunks cannot be read safely, or empty: JUCE's WAV reader allocates what a metadata chunk
    claims before reading it, so a chunk other than the audio claiming more bytes than the data
    holds (a few bytes claiming gigabytes) is refused before that reader sees it. Reads the chunk
    headers only and leaves the stream where it was. */
juce::String checkWavChunks (juce::InputStream& stream);
} // namespace Kelvra::Audio::Sampler
