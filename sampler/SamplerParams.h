#pragma once

#include "foundation/Atomic.h"
#include "sampler/PadParams.h"

// The kit-wide parameters of the drum sampler (its master section) and the live switches that
// bypass parts of it. Built, saved and loaded on the message thread; the audio thread reads the
// parameters' atomic values and the switches.
namespace Kelvra::Audio::DrumSampler
{
/** The master section: the aux returns, the distortion bus, the master filter, crusher,
    compressor and volume, and the per-pad outputs switch. "DistHighCut" is kept here but neither
    saved nor offered to the host. */
struct SamplerParams : ParamList
{
    /** The master filter as "Filter", then "Reverb", "Delay", "Room", "Master", "MasterCrush",
        "MasterComp", "MultiOut" and "DistDrive". */
    SamplerParams();

    /** Each pad to its own output where the host provides one. */
    ParamHolder<juce::AudioParameterBool> multiOut { "MultiOut", "MultiOut", false };
    /** The return levels of the plate reverb, the distortion bus and the room reverb. */
    ParamHolder<PercentVolumeParam> reverb { "Reverb", "Reverb", -100.0f, 6.0f, -18.0f, 6.0f };
    ParamHolder<PercentVolumeParam> delay { "Delay", "Delay", -100.0f, 6.0f, -12.0f, 0.0f };
    ParamHolder<PercentVolumeParam> room { "Room", "Room", -100.0f, 6.0f, -12.0f, 6.0f };
    ParamHolder<juce::AudioParameterFloat> distDrive { "DistDrive", "DistDrive", 0.0f, 1.0f, 0.5f };
    ParamHolder<juce::AudioParameterFloat> distHighCut { "DistHighCut", "DistHighCut", 0.0f, 1.0f, 0.0f };
    ParamHolder<VolumeParameter> master { "Master", "Master", -100.0f, 6.0f, -12.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> masterCrush { "MasterCrush", "MasterCrush", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> masterComp { "MasterComp", "MasterComp", 0.0f, 1.0f, 0.0f };
    FilterParams filter;
};

/** Switches the audio thread reads every block: "sampler" (the built-in sampler renders), "aux"
    (the aux effects run) and "master" (the master dynamics run). The plug-in state saves them;
    kit files do not. */
struct LiveEnable
{
    Atomic<bool> sampler { true };
    Atomic<bool> aux { true };
    Atomic<bool> master { true };

    /** Message thread: "sampler", "aux" and "master"; loading stores each atomically. */
    void reflect (Reflector& r);
};
} // namespace Kelvra::Audio::DrumSampler
