#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace Kelvra::Testing
{
/** A host transport: playing from 0 at a fixed tempo in 4/4, moved on by the caller. */
struct HostClock : juce::AudioPlayHead
{
    double rate = 48000.0;
    double bpm = 120.0;
    int64_t sample = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / rate);
        info.setPpqPosition ((double) sample / rate * bpm / 60.0);
        return info;
    }
};
} // namespace Kelvra::Testing
