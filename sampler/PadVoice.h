#pragma once

#include "sampler/Envelope.h"
#include "sampler/LayerVoice.h"
#include "sampler/filters/Biquad.h"
#include "sampler/filters/Decimator.h"
#include "sampler/filters/StateVariableFilter.h"

namespace Kelvra::Audio::DrumSampler
{
/** One sounding hit of one pad: drives its own layer synthesiser, which plays every layer of the
    pad, then runs the pad's stages (high-pass, drive, bit crush, filter, envelope, velocity) over
    the result and adds it into the pad's buffer. Audio thread only, apart from construction and
    preparing. */
class PadVoice : public MPESynthVoice
{
public:
    PadVoice();

    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePitchbendChanged() override;
    void render (juce::AudioBuffer<float>& view) override;
    void prepareToPlay (int numChannels, double sampleRate, int blockSize) override;

    /** What follows a render's start. */
    enum class RenderStep
    {
        ended,  // the voice found no pad and is free
        filter, // the filter stage, then finishRender
        finish  // finishRender (the filter is off)
    };

    /** Audio thread: the first part of render, the layers and the stages before the filter (whose
        parameters it takes): renderLayers, runHighPass, then renderStages. */
    RenderStep startRender (juce::AudioBuffer<float>& view);
    /** Audio thread: the layers into `view`; false when the voice found no pad and is free (the
        view cleared). */
    bool renderLayers (juce::AudioBuffer<float>& view);
    /** Audio thread, after renderLayers: the high-pass stage when it is on. */
    void runHighPass (juce::AudioBuffer<float>& view, const PadParams& params) noexcept;
    /** Audio thread: moves the high-pass's frequency towards the pad's; when the stage is on and
        its frequency stands still, sets the filter to it and returns true (the caller then runs
        `highPass` over the block), otherwise returns false. */
    bool setUpHighPass (const PadParams& params) noexcept;
    /** Audio thread, after the high-pass: drive and crush, then the filter's parameters. */
    RenderStep renderStages (juce::AudioBuffer<float>& view);
    /** Audio thread: the rest of render after the filter: envelope, velocity, the pad's buffer and
        the end test. */
    void finishRender (juce::AudioBuffer<float>& view);
    /** The voice's pad in the current kit, or null. */
    const Pad* findPad() const noexcept;

    /** Where the voice finds the current kit (the pad synthesiser's slot of it). */
    Pads* const* padsSlot = nullptr;
    int padIndex = 0;
    /** Messages for the layer synthesiser, consumed at the next render. */
    juce::MidiBuffer midi;
    PadSynth layers;
    /** The drive stage's output gain. */
    SmoothedGain driveMakeup;
    Filters::Decimator crusher;
    /** The tone filter: three low-pass stages. */
    Filters::StateVariableFilter filter { 3, Filters::StateVariableFilter::lowPass };
    Filters::Biquad highPass { Filters::Biquad::highPass };
    /** The high-pass frequency's glide. */
    SmoothedGain highPassFrequency;
    /** The gain of the note-on velocity: 0.05 at velocity 0 to 1 at full velocity. */
    float velocityGain = 0.0f;
    Envelope envelope;

private:
    /** Envelope and velocity over `view`, added into the pad's buffer (the envelope running). */
    void shapeIntoPad (juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& padView) noexcept;
    void addLayerMessage (int status, int data2);
    void unlistFrom (const Pad* pad) noexcept;
    void stopLayers() noexcept;
    void free (const Pad* pad) noexcept;
};

/** The kit's synthesiser: a note starts one pad voice for every audible pad whose "Note" is that
    note. */
class PadsSynth : public MPESynth<PadVoice>
{
public:
    static constexpr int numVoices = 24;

    PadsSynth();

    /** Before playing, never while rendering: also sizes the second scratch buffer. */
    void prepareToPlay (int numChannels, double rate, int blockSize) override;

    /** Audio thread: stores every pad the note matches as the last triggered one, then starts a
        voice on each of them that is audible (a mono pad first stops its sounding voices). */
    void noteAdded (juce::MPENote note) override;

    /** The current kit, installed before every block. */
    Pads* pads = nullptr;

    /** While not rendering: whether two voices in a row run their filters together (on unless a
        test compares with every voice rendered alone). */
    void setPairsFilters (bool shouldPair) noexcept { pairsFilters = shouldPair; }

    /** While not rendering: whether the voices are also summed into the output the synthesiser
        renders (on; an owner that only plays the pads' buffers turns it off, and the output is
        left cleared). */
    void setMixesIntoOutput (bool shouldMix) noexcept { mixesIntoOutput = shouldMix; }

protected:
    using MPESynth<PadVoice>::renderNextSubBlock;

    /** Audio thread: the synthesiser template's render, with the high-pass and tone filters of
        two voices in a row run together. */
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

private:
    /** The second voice's scratch buffer of a pair. */
    juce::AudioBuffer<float> pairBuffer;
    bool pairsFilters = true;
    bool mixesIntoOutput = true;
};
} // namespace Kelvra::Audio::DrumSampler
