#pragma once

#include "sampler/Compressor.h"
#include "sampler/PadVoice.h"
#include "sampler/convolution/StereoConvolver.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace Kelvra::Audio::DrumSampler
{
/** The kit-wide parameters the processor's block reads (defined with the kit). */
struct SamplerParams;

/** The drum sampler engine: the pad synthesiser, which renders every sounding pad into the pad's
    own buffer, and the members the processor's block runs over the pads afterwards: a channel
    strip per pad, four aux buses, the master section and the note cleaner's state.

    Built and prepared while the audio thread does not use it; everything else runs on the audio
    thread. Nothing allocates once prepared. */
class Sampler : public PadsSynth
{
public:
    static constexpr int numPads = 16;
    static constexpr int numAuxBuses = 4;

    /** An aux send bus: its level, the ramp that follows it and its buffer. */
    struct AuxBus
    {
        AuxBus();

        float gain = 1.0f;
        SmoothedGain gainRamp;
        juce::AudioBuffer<float> buffer;
    };

    /** One pad's channel strip. */
    struct PadStrip
    {
        PadStrip();

        /** One send gain per aux bus. */
        std::vector<SmoothedGain> sends;
        /** The pan position (0 left, 0.5 centre, 1 right), ramped over 0.05 s. */
        SmoothedGain pan;
        SmoothedGain volume;
        Compressor compressor;
    };

    Sampler();

    /** Before playing and whenever the device set-up changes, never while rendering: stops every
        voice and prepares every member for the channel count, rate and block size. */
    void prepareToPlay (int numChannels, double sampleRate, int blockSize) override;

    /** Off the audio thread: loads the embedded impulse responses of the plate and room reverbs
        and of the drive stage's colouring. */
    void loadImpulseResponses();

    /** Audio thread, before each block (or while not processing): whether the host renders
        offline; offline, the reverbs compute their long tails on the audio thread at once. */
    void setNonRealtime (bool isNonRealtime) noexcept;

    /** Any thread: true when no reverb or drive response is being converted or built in the
        background (after preparing at a new rate). */
    bool areImpulseResponsesReady() const noexcept;

    /** While the audio thread does not use it: whether the pad strips, aux buses and master
        section skip their work on long silence (on unless a test compares with every stage
        always at work; the reverbs always skip). */
    void setSkipsSilence (bool shouldSkip) noexcept;
    bool getSkipsSilence() const noexcept { return skipsSilence; }

    /** Audio thread, before each block: the kit snapshot to play and the kit-wide parameters. */
    void setKit (Pads* newKit, const SamplerParams* newParams) noexcept;

    const SamplerParams* params = nullptr;
    /** The current kit snapshot (also the pad synthesiser's `pads`). */
    Pads* kit = nullptr;
    /** The note cleaner's output. */
    juce::MidiBuffer cleanMidi;
    /** Per channel and note: a note-on is sounding (the note cleaner's state). */
    std::array<std::array<bool, 128>, 16> noteState {};
    std::array<AuxBus, numAuxBuses> auxBuses;
    /** The processor's work buffer for mixing a pad. */
    juce::AudioBuffer<float> mixBuffer;
    std::array<PadStrip, numPads> strips;
    float plateGain = 1.9952623f;
    Filters::StereoConvolver plateReverb;
    float roomGain = 1.4125376f;
    Filters::StereoConvolver roomReverb;
    Filters::Biquad driveHighPass { Filters::Biquad::highPass };
    Filters::Biquad driveTone { Filters::Biquad::lowPass };
    SmoothedGain drivePreGain;
    juce::dsp::Bias<float> driveBias;
    Filters::Biquad driveDcBlock { Filters::Biquad::highPass };
    Filters::StereoConvolver driveCabinet;
    SmoothedGain masterVolume;
    Filters::StateVariableFilter masterFilter { 2, Filters::StateVariableFilter::lowPass };
    Filters::Decimator masterCrusher;
    Compressor masterCompressor;

protected:
    using PadsSynth::renderNextSubBlock;

    /** Audio thread: points every pad's view at its buffer's range of the sub-block (cleared,
        meters reset), then renders the pad voices. A range longer than the prepared block is
        rendered in pieces of the block size; a pad buffer that is shorter than the range only
        takes what fits. */
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

private:
    bool skipsSilence = true;

    void pointPadViews (int startSample, int numSamples) noexcept;
};
} // namespace Kelvra::Audio::DrumSampler
