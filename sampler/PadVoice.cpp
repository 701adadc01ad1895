#include "sampler/PadVoice.h"

#include "foundation/MidiBuffers.h"
#include "sampler/EnvelopeGain.h"

#include <algorithm>

namespace Kelvra::Audio::DrumSampler
{
namespace
{
    /** The bytes of a channel message for the layer synthesiser: channels outside 1 to 16 are
        clamped (channel 0 gives channel 1). */
    int statusFor (int base, int channel) noexcept
    {
        return base | (juce::jlimit (1, 16, channel) - 1);
    }

    /** A 14-bit velocity as the 7-bit velocity of the layer synthesiser's note messages. At
        least 1, so that the layers always start: a note-on of velocity 0 would be a note-off,
        and the layers do not use the velocity. */
    int layerVelocityOf (const juce::MPEValue& velocity) noexcept
    {
        return juce::jlimit (1, 127, juce::roundToInt ((double) velocity.as14BitInt() / 129.0));
    }
} // namespace

PadVoice::PadVoice()
{
    midi.ensureSize (1504);
    driveMakeup.rampSeconds = 0.1;
    highPassFrequency.rampSeconds = 0.1;
    envelope.setSampleRate (44100.0);
    envelope.setParameters ({ 0.01f, 1.0f, 1.0f, 0.1f });
}

const Pad* PadVoice::findPad() const noexcept
{
    const auto* kit = padsSlot != nullptr ? *padsSlot : nullptr;
    const auto* pad = kit != nullptr ? kit->getPad (padIndex) : nullptr;
    return pad != nullptr && pad->params != nullptr && pad->playback != nullptr ? pad : nullptr;
}

void PadVoice::addLayerMessage (int status, int data2)
{
    Midi::add (midi, juce::MidiMessage (status, getNote().initialNote & 0x7f, data2), 0);
}

void PadVoice::unlistFrom (const Pad* pad) noexcept
{
    if (pad == nullptr)
        return;

    auto& voices = pad->playback->voices;
    const auto found = std::find (voices.rbegin(), voices.rend(), this);

    if (found != voices.rend())
        voices.erase (std::next (found).base());
}

void PadVoice::stopLayers() noexcept
{
    for (auto& layer : layers)
        if (layer.isActive())
            layer.noteStopped (false);
}

void PadVoice::free (const Pad* pad) noexcept
{
    unlistFrom (pad);
    stopLayers();

    // Nothing of this hit may reach the next one: pending messages go, and the layer
    // synthesiser forgets the hit's note (it never hears a note-off for a hit that ended by
    // itself, and its note table is finite).
    midi.clear();
    layers.releaseAllNotes();
    clearNote();
}

//==============================================================================
void PadVoice::noteStarted()
{
    const auto* pad = findPad();

    if (pad == nullptr)
    {
        free (nullptr);
        return;
    }

    const auto& params = *pad->params;
    auto& playback = *pad->playback;
    auto& voices = playback.voices;

    if (voices.empty())
    {
        playback.restart = true;
        voices.push_back (this);
    }
    else if (std::find (voices.begin(), voices.end(), this) == voices.end() && voices.size() < voices.capacity())
    {
        voices.push_back (this);
    }

    driveMakeup.jumpTo (1.0f - 0.6f * getNormalised (params.drive.gain));

    filter.setParameters (params.filter.cutoff->get(), params.filter.reso->get());
    filter.reset();

    highPassFrequency.jumpTo (juce::jmax (params.hipass->get(), 10.0f));

    velocityGain = 0.05f + 5.7986937e-5f * (float) getNote().noteOnVelocity.as14BitInt();

    layers.padsSlot = padsSlot;
    layers.padIndex = padIndex;
    addLayerMessage (statusFor (0x90, getNote().midiChannel), layerVelocityOf (getNote().noteOnVelocity));

    envelope.start ({ params.adsr.attack->get(), params.adsr.decay->get(), params.adsr.sustain->get(), params.adsr.release->get() });
}

void PadVoice::noteStopped (bool allowTailOff)
{
    const auto* pad = findPad();
    const auto oneShot = pad != nullptr && pad->params->oneShot->get();

    if (! oneShot && envelope.isActive())
        envelope.release();

    if (allowTailOff)
    {
        addLayerMessage (statusFor (0x80, getNote().midiChannel), layerVelocityOf (getNote().noteOnVelocity));
        return;
    }

    free (pad);
}

void PadVoice::notePitchbendChanged()
{
    const auto bend = getNote().pitchbend.as14BitInt();
    Midi::add (midi, juce::MidiMessage (statusFor (0xe0, getNote().midiChannel), bend & 0x7f, (bend >> 7) & 0x7f), 0);
}

bool PadVoice::setUpHighPass (const PadParams& params) noexcept
{
    if (! params.hipassEnable->get())
        return false;

    constexpr auto q = 0.5f;
    highPassFrequency.value.setTargetValue (juce::jmax (params.hipass->get(), 10.0f));

    if (highPassFrequency.isSmoothing())
        return false;

    highPass.setParameters (highPassFrequency.getCurrentValue(), q, 0.0f);
    highPass.updateCoefficients();
    return true;
}

void PadVoice::runHighPass (juce::AudioBuffer<float>& view, const PadParams& params) noexcept
{
    if (setUpHighPass (params))
    {
        highPass.process (view);
        return;
    }

    if (! params.hipassEnable->get())
        return;

    // Gliding: the coefficients follow the frequency sample by sample.
    constexpr auto q = 0.5f;
    auto* const* channels = view.getArrayOfWritePointers();

    for (int i = 0; i < view.getNumSamples(); ++i)
    {
        highPass.setParameters (highPassFrequency.getNextValue(), q, 0.0f);
        highPass.updateCoefficients();
        juce::AudioBuffer<float> frame (channels, view.getNumChannels(), i, 1);
        highPass.process (frame);
    }
}

bool PadVoice::renderLayers (juce::AudioBuffer<float>& view)
{
    const auto* pad = findPad();

    if (pad == nullptr)
    {
        view.clear();
        free (nullptr);
        return false;
    }

    layers.renderNextBlock (view, midi, 0, view.getNumSamples());
    midi.clear();
    return true;
}

PadVoice::RenderStep PadVoice::renderStages (juce::AudioBuffer<float>& view)
{
    const auto& params = *findPad()->params;

    if (params.driveEnable->get())
    {
        const auto amount = getNormalised (params.drive.gain);

        if (amount > 0.0f)
        {
            clipBuffer (view, 1.0f - 0.9f * amount);
            driveMakeup.applyTo (view, 1.0f - 0.6f * amount);
        }
    }

    if (params.crushEnable->get())
        crusher.process (view, params.bitCrush->get());

    if (! params.filter.enable->get())
        return RenderStep::finish;

    filter.setParameters (params.filter.cutoff->get(), params.filter.reso->get());
    return RenderStep::filter;
}

PadVoice::RenderStep PadVoice::startRender (juce::AudioBuffer<float>& view)
{
    if (! renderLayers (view))
        return RenderStep::ended;

    runHighPass (view, *findPad()->params);
    return renderStages (view);
}

void PadVoice::finishRender (juce::AudioBuffer<float>& view)
{
    const auto* pad = findPad();
    auto& playback = *pad->playback;

    playback.sounded = true;
    auto& padView = playback.view;

    if (! envelope.isActive())
    {
        // Silence, which leaves the pad's buffer as it is.
        envelope.applyTo (view);
    }
    else
    {
        shapeIntoPad (view, padView);
    }

    const auto layersSounding = std::any_of (layers.begin(), layers.end(), [] (const LayerVoice& v) { return v.isActive(); });

    if (! layersSounding)
    {
        free (pad);
        return;
    }

    if (! (envelope.isActive() && envelope.getLevel() > 0.0f))
        for (auto& layer : layers)
            if (layer.isActive())
                layer.noteStopped (true);
}

void PadVoice::shapeIntoPad (juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& padView) noexcept
{
    // Envelope and velocity, then the sum into the pad's buffer, in one pass per channel: each
    // sample (x times envelope) times velocity as the two multiplications give it (a velocity of 1
    // leaves it, 0 makes it 0), added to the pad's sample. A pad buffer still marked clear takes
    // its first channel as a copy, as adding a whole buffer to it does.
    const auto numChannels = view.getNumChannels();
    const auto numSamples = view.getNumSamples();
    const auto channels = juce::jmin (numChannels, padView.getNumChannels());
    const auto length = juce::jmin (numSamples, padView.getNumSamples());
    const auto copiesFirst = padView.hasBeenCleared();
    const auto gain = velocityGain;
    auto* const* x = view.getArrayOfWritePointers();
    auto* const* sums = length > 0 ? padView.getArrayOfWritePointers() : nullptr; // marks the pad's buffer as not clear

    constexpr int stretch = 256;
    alignas (32) float values[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto n = juce::jmin (stretch, numSamples - start);
        envelope.getNextValues (values, n);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = x[c] + start;

            applyEnvelopeAndGain (samples, values, n, gain);

            if (c >= channels || start >= length)
                continue;

            auto* sum = sums[c] + start;
            const auto m = juce::jmin (n, length - start);

            if (c == 0 && copiesFirst)
                std::copy (samples, samples + m, sum);
            else
                for (int i = 0; i < m; ++i)
                    sum[i] += samples[i];
        }
    }
}

void PadVoice::render (juce::AudioBuffer<float>& view)
{
    const auto step = startRender (view);

    if (step == RenderStep::ended)
        return;

    if (step == RenderStep::filter)
        filter.process (view);

    finishRender (view);
}

void PadVoice::prepareToPlay (int numChannels, double sampleRate, int blockSize)
{
    layers.prepareToPlay (numChannels, sampleRate, blockSize);

    if (sampleRate > 0.0)
        envelope.setSampleRate (sampleRate);

    filter.reset();
    filter.prepare (sampleRate);
    driveMakeup.prepare (sampleRate);
    crusher.prepare (numChannels);

    if (sampleRate > 0.0)
        highPass.setSampleRate (sampleRate);

    highPassFrequency.prepare (sampleRate);
}

//==============================================================================
PadsSynth::PadsSynth()
    : MPESynth<PadVoice> (numVoices)
{
}

namespace
{
    /** Whether the pad answers the note: its "Note" rounded to the nearest integer, when it is a
        note at all (-1 means none). */
    bool answers (const Pad& pad, int note) noexcept
    {
        if (pad.params == nullptr)
            return false;

        const auto mapped = pad.playback != nullptr ? pad.playback->answeredNote : PadPlayback::padNote;
        const auto padNote = mapped != PadPlayback::padNote ? mapped : pad.params->note->get();
        return padNote >= 0 && padNote <= 127 && padNote == note;
    }
} // namespace

void PadsSynth::prepareToPlay (int numChannels, double rate, int blockSize)
{
    pairBuffer.setSize (juce::jmax (0, numChannels), juce::jmax (0, blockSize), false, false, false);
    MPESynth<PadVoice>::prepareToPlay (numChannels, rate, blockSize);
}

void PadsSynth::renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    output.clear (startSample, numSamples);

    const auto scratchLength = juce::jmin (renderBuffer.getNumSamples(), pairBuffer.getNumSamples());

    if (scratchLength <= 0 || numSamples <= 0)
        return;

    // As the synthesiser template renders, voice after voice into the scratch buffer and added to
    // the output in voice order, except that two voices in a row render side by side: each one's
    // layers, then both high-pass filters together when both run at a fixed frequency, each one's
    // drive and crush, both tone filters together when both run, then each one's finish in order.
    // The same arithmetic for each voice, its filters in half the time.
    for (int offset = 0; offset < numSamples; offset += scratchLength)
    {
        const auto length = juce::jmin (scratchLength, numSamples - offset);
        const auto at = startSample + offset;
        const auto channels = juce::jmin (renderBuffer.getNumChannels(), output.getNumChannels());

        const auto viewOf = [length] (juce::AudioBuffer<float>& buffer) {
            // Marks the scratch buffer as not clear, as a voice's render does.
            return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, length);
        };

        const auto addToOutput = [&] (PadVoice& voice, const juce::AudioBuffer<float>& buffer) {
            voice.active.store (voice.isActive(), std::memory_order_release);

            if (mixesIntoOutput)
                for (int c = 0; c < channels; ++c)
                    output.addFrom (c, at, buffer, c, 0, length);
        };

        // The rest of a render after the layers, the voice alone.
        const auto renderRest = [&] (PadVoice& voice, juce::AudioBuffer<float>& scratch) {
            auto view = viewOf (scratch);
            voice.runHighPass (view, *voice.findPad()->params);

            if (voice.renderStages (view) == PadVoice::RenderStep::filter)
                voice.filter.process (view);

            voice.finishRender (view);
            addToOutput (voice, scratch);
        };

        PadVoice* waiting = nullptr; // its layers rendered into renderBuffer, the rest to come

        for (auto& voice : *this)
        {
            if (! voice.isActive())
                continue;

            // The layers' render replaces the whole view (cleared, then summed into), so the
            // scratch buffer needs no clearing first.
            auto& scratch = waiting == nullptr ? renderBuffer : pairBuffer;
            auto view = viewOf (scratch);

            if (! voice.renderLayers (view))
            {
                if (waiting != nullptr)
                {
                    renderRest (*waiting, renderBuffer);
                    waiting = nullptr;
                }

                addToOutput (voice, scratch);
                continue;
            }

            if (waiting == nullptr)
            {
                if (pairsFilters)
                {
                    waiting = &voice;
                    continue;
                }

                renderRest (voice, scratch);
                continue;
            }

            auto& first = *waiting;
            waiting = nullptr;
            auto firstView = viewOf (renderBuffer);
            const auto& firstParams = *first.findPad()->params;
            const auto& params = *voice.findPad()->params;

            if (first.setUpHighPass (firstParams) && voice.setUpHighPass (params))
            {
                Filters::Biquad::processPair (first.highPass, firstView, voice.highPass, view);
            }
            else
            {
                first.runHighPass (firstView, firstParams);
                voice.runHighPass (view, params);
            }

            const auto firstStep = first.renderStages (firstView);
            const auto step = voice.renderStages (view);

            if (firstStep == PadVoice::RenderStep::filter && step == PadVoice::RenderStep::filter)
            {
                Filters::StateVariableFilter::processPair (first.filter, firstView, voice.filter, view);
            }
            else
            {
                if (firstStep == PadVoice::RenderStep::filter)
                    first.filter.process (firstView);

                if (step == PadVoice::RenderStep::filter)
                    voice.filter.process (view);
            }

            first.finishRender (firstView);
            addToOutput (first, renderBuffer);
            voice.finishRender (view);
            addToOutput (voice, pairBuffer);
        }

        if (waiting != nullptr)
            renderRest (*waiting, renderBuffer);
    }
}

void PadsSynth::noteAdded (juce::MPENote note)
{
    auto* kit = pads;

    if (kit == nullptr)
        return;

    const auto numPads = (int) kit->pads.size();

    for (int i = 0; i < numPads; ++i)
        if (answers (kit->pads[(size_t) i], note.initialNote) && kit->playback != nullptr)
            kit->playback->lastTriggeredPad = i;

    for (int i = 0; i < numPads; ++i)
    {
        const auto& pad = kit->pads[(size_t) i];

        if (! answers (pad, note.initialNote) || pad.playback == nullptr || ! pad.playback->audible.get())
            continue;

        if (pad.params->mono->get())
            for (auto& voice : *this)
                if (voice.isActive() && voice.padIndex == i)
                    voice.noteStopped (false);

        auto* voice = chooseVoice (note);

        if (voice == nullptr)
            continue;

        voice->padsSlot = &pads;
        voice->padIndex = i;
        startVoice (*voice, note);
    }
}
} // namespace Kelvra::Audio::DrumSampler
