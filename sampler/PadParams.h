#pragma once

#include "plugin/ParamHolder.h"

#include <array>
#include <optional>

// The parameter groups of pads and layers. Built, saved and loaded on the message thread; the
// voices read the values on the audio thread straight from the parameters' atomic values.
namespace Kelvra::Audio::DrumSampler
{
/** Any thread: the normalised value (0 to 1) of a held parameter. */
inline float getNormalised (const ParamHolderBase& holder) noexcept
{
    return holder.ParamHolderBase::get()->getValue();
}

/** The tone filter: "Cutoff", "Reso", "Enable". */
struct FilterParams : ParamList
{
    FilterParams();

    ParamHolder<FreqParameter> cutoff { "Cutoff", "Cutoff", 10.0f, 20000.0f, 2000.0f, 20000.0f };
    /** The filter's resonance (it uses 1 / value as its damping). */
    ParamHolder<juce::AudioParameterFloat> reso { "Reso", "Reso", 0.1f, 2.5f, 0.8f };
    ParamHolder<juce::AudioParameterBool> enable { "Enable", "Enable", true };
};

/** The drive: "Gain" (its normalised position is the drive amount), "Enable". */
struct DriveParams : ParamList
{
    DriveParams();

    ParamHolder<VolumeParameter> gain { "Gain", "Gain", 0.0f, 24.0f, 12.0f, 0.0f };
    ParamHolder<juce::AudioParameterBool> enable { "Enable", "Enable", false };
};

/** An envelope in seconds and levels: "Attack", "Decay", "Sustain", "Release". */
struct ADSRParams : ParamList
{
    ADSRParams();

    ParamHolder<juce::AudioParameterFloat> attack { "Attack", "Attack", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> decay { "Decay", "Decay", 0.0f, 1.0f, 1.0f };
    ParamHolder<juce::AudioParameterFloat> sustain { "Sustain", "Sustain", 0.0f, 1.0f, 1.0f };
    ParamHolder<juce::AudioParameterFloat> release { "Release", "Release", 0.0f, 1.0f, 0.03f };
};

/** Tuning: "Tune" (whole semitones), "Fine" (cents; the voices use its normalised value v as
    2v - 1 semitones), "AllowPitch", "Root". */
struct PitchParams : ParamList
{
    PitchParams();

    ParamHolder<juce::AudioParameterBool> allowPitch { "AllowPitch", "Allow Pitch", false };
    ParamHolder<juce::AudioParameterInt> root { "Root", "Root", 0, 127, 36 };
    ParamHolder<juce::AudioParameterInt> tune { "Tune", "Tune", -12, 12, 0 };
    ParamHolder<juce::AudioParameterFloat> fine { "Fine", "Fine", -100.0f, 100.0f, 0.0f };
};

/** The four aux sends "Aux1" .. "Aux4" ("Aux 1" .. "Aux 4"), each a gain from silence (the
    default) to 0 dB shown in percent. */
struct AuxParams : ParamList
{
    static constexpr int numSends = 4;

    AuxParams();

    std::array<std::optional<ParamHolder<PercentVolumeParam>>, numSends> sends;
};

/** The pad's stage switches, registered by the pad set. */
struct EnableParams : ParamList
{
};

/** One pad's parameters: the groups, then the pad's own parameters. Switches count as on from
    0.5. The drive and crush stages obey "DriveEnable" and "CrushEnable"; the drive group's own
    "Enable" is kept and saved but the pad voice does not consult it. */
struct PadParams : ParamList
{
    PadParams();

    FilterParams filter;
    DriveParams drive;
    ADSRParams adsr;
    PitchParams pitch;
    AuxParams aux;
    EnableParams enable;

    ParamHolder<juce::AudioParameterBool> hipassEnable { "HipassEnable", "Hipass Enable", true };
    ParamHolder<juce::AudioParameterBool> driveEnable { "DriveEnable", "Drive Enable", true };
    ParamHolder<juce::AudioParameterBool> crushEnable { "CrushEnable", "Crush Enable", true };
    /** The balance of the first two layers, applied by the processor. */
    ParamHolder<juce::AudioParameterFloat> layerMix { "LayerMix", "LayerMix", 0.0f, 1.0f, 0.5f };
    /** How short the layers' one-shot decay is: 0 the longest layer's length, 1 a hundredth of a
        second. */
    ParamHolder<juce::AudioParameterFloat> length { "Length", "Length", 0.0f, 1.0f, 0.0f };
    /** The high-pass frequency; the voices use at least 10 Hz. */
    ParamHolder<FreqParameter> hipass { "Hipass", "Hipass", 1.0f, 3000.0f, 400.0f, 1.0f };
    ParamHolder<juce::AudioParameterFloat> bitCrush { "BitCrush", "BitCrush", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> compressor { "Compressor", "Compressor", 0.0f, 1.0f, 0.0f };
    ParamHolder<juce::AudioParameterFloat> pan { "Pan", "Pan", 0.0f, 1.0f, 0.5f };
    ParamHolder<VolumeParameter> volume { "Volume", "Volume", -100.0f, 6.0f, -12.0f, 0.0f };
    /** The MIDI note the pad answers; -1 (no note) until the kit assigns one. */
    ParamHolder<NoteParameter> note { "Note", "Note" };
    /** Note-offs are ignored: a hit plays to the end of its samples or envelopes. */
    ParamHolder<juce::AudioParameterBool> oneShot { "OneShot", "One Shot", true };
    /** A new hit stops the pad's sounding voices at once. */
    ParamHolder<juce::AudioParameterBool> mono { "Mono", "Mono", false };
};

/** How a layer plays: "Type" ("Synth" or "Sample", default "Sample"), "OneShot". */
struct SamplePlaybackParams : ParamList
{
    SamplePlaybackParams();

    ParamHolder<juce::AudioParameterChoice> type { "Type", "Type", juce::StringArray { "Synth", "Sample" }, 1 };
    ParamHolder<juce::AudioParameterBool> oneShot { "OneShot", "One Shot", true };
};

/** The layer's oscillator choice: "OSC" ("Sine" or "Square"). */
struct SynthParams : ParamList
{
    SynthParams();

    ParamHolder<juce::AudioParameterChoice> osc { "OSC", "OSC", juce::StringArray { "Sine", "Square" }, 0 };
};

/** One layer's parameters: its "Volume" (a linear gain, -100 to +6 dB), then the groups
    "Sample", "Synth", "Pitch", "Filter", "Aux", "Drive" and "ADSR". The layer voice reads the
    volume, the pitch group's "Tune" and "Fine" and the envelope's "Attack", "Decay" and
    "Sustain". */
struct LayerParams : ParamList
{
    LayerParams();

    SynthParams synth;
    SamplePlaybackParams sample;
    PitchParams pitch;
    ADSRParams adsr;
    AuxParams aux;
    FilterParams filter;
    DriveParams drive;

    ParamHolder<VolumeParameter> volume { "Volume", "Volume", -100.0f, 6.0f, 0.0f, 0.0f };
};
} // namespace Kelvra::Audio::DrumSampler
