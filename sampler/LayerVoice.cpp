#include "sampler/LayerVoice.h"

#include "sampler/EnvelopeGain.h"
#include "sampler/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Audio::DrumSampler
{
namespace
{
    /** The pitch in semitones of a "Tune" and "Fine" pair: whole semitones plus plus or minus one
        from "Fine"'s normalised position. */
    double semitonesOf (const PitchParams& pitch) noexcept
    {
        return (double) pitch.tune->get() + (2.0 * (double) getNormalised (pitch.fine) - 1.0);
    }

    /** The most channels read together at the same positions. */
    constexpr int maxChannelsRead = 8;
} // namespace

LayerVoice::LayerVoice()
{
    volume.rampSeconds = 0.1;
}

const Pad* LayerVoice::findPad() const noexcept
{
    const auto* kit = padsSlot != nullptr ? *padsSlot : nullptr;
    return kit != nullptr ? kit->getPad (padIndex) : nullptr;
}

const Layer* LayerVoice::findLayer() const noexcept
{
    const auto* pad = findPad();

    if (pad == nullptr || layerIndex < 0 || layerIndex >= (int) pad->layers.size())
        return nullptr;

    const auto& layer = pad->layers[(size_t) layerIndex];
    return layer.params != nullptr ? &layer : nullptr;
}

float LayerVoice::getVolume (const Pad& pad, const Layer& layer) const noexcept
{
    const auto own = layer.params->volume->get();

    if (pad.playback == nullptr || layerIndex < 0 || layerIndex >= (int) pad.playback->layerMixGains.size())
        return own;

    return own * pad.playback->layerMixGains[(size_t) layerIndex];
}

double LayerVoice::getDuration (const Layer& layer) noexcept
{
    const auto* buffer = layer.holder.buffer.get();

    if (buffer == nullptr || ! buffer->hasValidReader())
        return 0.0;

    const auto rate = buffer->reader->getSampleRate();
    return rate > 0.0 ? (double) buffer->reader->getLength() / rate : 0.0;
}

void LayerVoice::updateStep() noexcept
{
    // A source of no length (or a voice without a rate) plays its first sample only: the
    // position reaches the end after one sample, as an infinite step would.
    const auto span = duration * sampleRate;
    step = span > 0.0 && std::isfinite (span) ? ratio / span : 1.0;
}

//==============================================================================
void LayerVoice::noteStarted()
{
    const auto* pad = findPad();
    const auto* layer = findLayer();

    if (pad == nullptr || layer == nullptr || pad->params == nullptr)
    {
        clearNote();
        return;
    }

    sample = layer->holder;
    position = 0.0;
    duration = getDuration (*layer);
    updateStep();

    volume.jumpTo (getVolume (*pad, *layer));

    juce::ADSR::Parameters parameters { layer->params->adsr.attack->get(),
                                        layer->params->adsr.decay->get(),
                                        layer->params->adsr.sustain->get(),
                                        0.1f };

    if (pad->params->oneShot->get())
    {
        auto longest = 0.0;

        for (const auto& each : pad->layers)
            longest = juce::jmax (longest, getDuration (each));

        parameters.sustain = 0.0f;
        parameters.decay = (float) ((1.0 - (double) pad->params->length->get()) * (longest - 0.01) + 0.01);
    }

    envelope.start (parameters);
}

void LayerVoice::noteStopped (bool allowTailOff)
{
    if (! allowTailOff)
    {
        clearNote();
        return;
    }

    const auto* pad = findPad();
    const auto oneShot = pad != nullptr && pad->params != nullptr && pad->params->oneShot->get();

    // A release already running goes on: stopping a voice again does not stretch its tail.
    if (! oneShot && envelope.isActive() && ! envelope.isReleased())
        envelope.release();
}

void LayerVoice::render (juce::AudioBuffer<float>& view)
{
    const auto own = renderOwnChannels (view);
    auto* const* channels = view.getArrayOfWritePointers();

    for (int c = own; c < view.getNumChannels(); ++c)
        std::copy (channels[0], channels[0] + view.getNumSamples(), channels[c]);
}

int LayerVoice::renderOwnChannels (juce::AudioBuffer<float>& view)
{
    const auto* pad = findPad();
    const auto* layer = findLayer();

    if (pad == nullptr || layer == nullptr || pad->params == nullptr || positions.empty())
    {
        view.clear();
        clearNote();
        return view.getNumChannels();
    }

    ratio = std::pow (2.0, (semitonesOf (layer->params->pitch) + semitonesOf (pad->params->pitch)) / 12.0);
    updateStep();

    audio = sample.buffer != nullptr ? sample.buffer->acquireLatest() : nullptr;
    const auto sourceChannels = audio != nullptr && audio->getNumSamples() > 0 ? audio->getNumChannels() : 0;
    const auto sourceLength = audio != nullptr ? audio->getNumSamples() : 0;
    const auto numSamples = view.getNumSamples();
    const auto numChannels = view.getNumChannels();
    const auto capacity = (int) positions.size();

    // A mono sample feeds every channel the very same samples: only the first channel is read
    // and shaped, then copied into the others.
    const auto ownChannels = sourceChannels > 1 ? numChannels : juce::jmin (1, numChannels);
    auto* const* channels = view.getArrayOfWritePointers();

    // Without a sample the playhead moves on and the voice's one channel is silence.
    if (sourceChannels == 0 && ownChannels > 0)
        std::fill (channels[0], channels[0] + numSamples, 0.0f);

    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const auto n = juce::jmin (capacity, numSamples - offset);
        const auto* first = sourceChannels > 0 ? audio->getReadPointer (0) : nullptr;

        if (ownChannels == 1)
        {
            Sampler::readInterpolatedAdvancing (first, sourceLength, position, step, positions.data(), channels[0] + offset, n);
            continue;
        }

        // Several channels: the positions first, then every channel read at them, a few channels
        // at a time sharing each sample's index and fraction.
        Sampler::readInterpolatedAdvancing (nullptr, 0, position, step, positions.data(), nullptr, n);

        for (int c = 0; c < ownChannels; c += maxChannelsRead)
        {
            const auto count = juce::jmin (maxChannelsRead, ownChannels - c);
            const float* sources[maxChannelsRead] {};
            float* destinations[maxChannelsRead] {};

            for (int k = 0; k < count; ++k)
            {
                sources[k] = audio->getReadPointer (c + k < sourceChannels ? c + k : 0);
                destinations[k] = channels[c + k] + offset;
            }

            Sampler::readInterpolated (sources, count, sourceLength, positions.data(), destinations, n);
        }
    }

    juce::AudioBuffer<float> own (channels, ownChannels, numSamples);
    const auto target = getVolume (*pad, *layer);
    volume.value.setTargetValue (target); // jumps at once when the ramp has no length

    if (envelope.isActive() && ! volume.isSmoothing())
    {
        // Envelope and a standing volume in one pass per channel: (x times envelope) times volume,
        // as the two multiplications give it (a volume of 1 leaves it, 0 makes it 0).
        const auto gain = volume.getTargetValue();
        constexpr int stretch = 256;
        alignas (32) float values[stretch];

        for (int start = 0; start < numSamples; start += stretch)
        {
            const auto n = juce::jmin (stretch, numSamples - start);
            envelope.getNextValues (values, n);

            for (int c = 0; c < ownChannels; ++c)
            {
                applyEnvelopeAndGain (channels[c] + start, values, n, gain);
            }
        }
    }
    else
    {
        envelope.applyTo (own);
        volume.applyTo (own, target);
    }

    if (! (envelope.isActive() && envelope.getLevel() > 0.0f && position < 1.0))
        clearNote();

    return ownChannels;
}

void LayerVoice::prepareToPlay (int, double newSampleRate, int blockSize)
{
    if (newSampleRate > 0.0)
    {
        envelope.setSampleRate (newSampleRate);
        sampleRate = newSampleRate;
    }

    // Sized by the stretch, not the block: preparing for long blocks stays cheap.
    positions.resize ((size_t) juce::jlimit (0, maxStretch, blockSize), 0.0);
    updateStep();
    volume.prepare (newSampleRate);
}

//==============================================================================
PadSynth::PadSynth()
    : MPESynth<LayerVoice> (numVoices)
{
}

void PadSynth::renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    output.clear (startSample, numSamples);

    const auto scratchLength = renderBuffer.getNumSamples();

    if (scratchLength <= 0 || numSamples <= 0)
        return;

    // As the synthesiser template renders, voice after voice into the scratch buffer and added to
    // the output in voice order; a voice that wrote only its first channel (a mono sample) has it
    // added to every channel, rather than copied into the others first. Every voice writes every
    // sample of the channels it renders, so the scratch buffer needs no clearing.
    for (int offset = 0; offset < numSamples; offset += scratchLength)
    {
        const auto length = juce::jmin (scratchLength, numSamples - offset);
        const auto channels = juce::jmin (renderBuffer.getNumChannels(), output.getNumChannels());

        for (auto& voice : *this)
        {
            if (! voice.isActive())
                continue;

            // Marks the scratch buffer as not clear, as a voice's render does.
            juce::AudioBuffer<float> view (renderBuffer.getArrayOfWritePointers(), renderBuffer.getNumChannels(), 0, length);
            const auto own = voice.renderOwnChannels (view);
            voice.active.store (voice.isActive(), std::memory_order_release);

            for (int c = 0; c < channels; ++c)
                output.addFrom (c, startSample + offset, renderBuffer, c < own ? c : 0, 0, length);
        }
    }
}

void PadSynth::noteAdded (juce::MPENote note)
{
    const auto* kit = padsSlot != nullptr ? *padsSlot : nullptr;
    const auto* pad = kit != nullptr ? kit->getPad (padIndex) : nullptr;

    if (pad == nullptr)
        return;

    for (int i = 0; i < (int) pad->layers.size(); ++i)
    {
        auto* voice = chooseVoice (note);

        if (voice == nullptr)
            continue;

        voice->padsSlot = padsSlot;
        voice->padIndex = padIndex;
        voice->layerIndex = i;
        startVoice (*voice, note);
    }
}
} // namespace Kelvra::Audio::DrumSampler
