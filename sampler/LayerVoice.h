#pragma once

#include "sampler/Envelope.h"
#include "sampler/MPESynth.h"
#include "sampler/Pads.h"

namespace Kelvra::Audio::DrumSampler
{
/** One layer of a sounding pad hit: plays the layer's converted sample from start to end at a
    pitch ratio, with linear interpolation, through its own envelope and volume. Audio thread
    only, apart from construction and preparing. */
class LayerVoice : public MPESynthVoice
{
public:
    LayerVoice();

    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void render (juce::AudioBuffer<float>& view) override;
    void prepareToPlay (int numChannels, double sampleRate, int blockSize) override;

    /** Audio thread: render, except that the channels from the returned count on are left as
        they are: they would repeat the first one (a mono sample read once). */
    int renderOwnChannels (juce::AudioBuffer<float>& view);

    /** Where the voice finds the current kit (the pad synthesiser's slot of it). */
    Pads* const* padsSlot = nullptr;
    int padIndex = 0;
    int layerIndex = 0;

    /** The layer's "Volume", ramped over 0.1 s. */
    SmoothedGain volume;
    Envelope envelope;
    /** The voice's own references to the layer's source and converted sample. */
    Sample::Holder sample { Sample::Holder::Empty {} };
    /** Playback speed: 2 to the power of the pitch in semitones / 12. */
    double ratio = 1.0;
    /** The position's increase per output sample. */
    double step = 0.0;
    double sampleRate = 44100.0;
    /** The length of the layer's source in seconds (0 when it is not valid). */
    double duration = 1.0;
    /** The normalised playback position: 0 the first sample, 1 the end. */
    double position = 0.0;
    /** The positions of the samples of the current stretch of the block (blocks are rendered in
        stretches of at most `maxStretch` samples); sized while preparing. */
    Vector<double> positions;
    static constexpr int maxStretch = 256;

    /** The length of a layer's source in seconds, 0 when its buffer has no valid source. */
    static double getDuration (const Layer& layer) noexcept;
    /** The layer's own "Volume" times the gain the pad's layer mix gives it. */
    float getVolume (const Pad& pad, const Layer& layer) const noexcept;

private:
    const Pad* findPad() const noexcept;
    const Layer* findLayer() const noexcept;
    void updateStep() noexcept;

    Sampler::SharedAudio audio; // the converted audio being played
};

/** Plays every layer of one pad: a note starts one layer voice per layer. Owned by a pad voice. */
class PadSynth : public MPESynth<LayerVoice>
{
public:
    static constexpr int numVoices = 8;

    PadSynth();

    /** Audio thread: starts a voice for every layer of the pad, in layer order; with more layers
        than voices the later layers steal the voices of the earlier ones. */
    void noteAdded (juce::MPENote note) override;

    /** Copied from the owning pad voice at every note start. */
    Pads* const* padsSlot = nullptr;
    int padIndex = 0;

protected:
    using MPESynth<LayerVoice>::renderNextSubBlock;

    /** Audio thread: the synthesiser template's render, a mono sample's one channel added to
        every channel of the output. */
    void renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
};
} // namespace Kelvra::Audio::DrumSampler
