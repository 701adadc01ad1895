/*
 * Configures the drum engine's stages and renders the pads in pieces no longer than the prepared
 * block. prepareToPlay hands the rate and sizes to the synthesiser, strips, buses and master
 * stages. During rendering, each piece first has the pads' views pointed at its stretch of their
 * buffers, then goes to PadsSynth. The views come from the kit given to setKit; without one, no
 * view is touched.
 */
#include "sampler/Sampler.h"

#include "foundation/MidiBuffers.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"

namespace Kelvra::Audio::DrumSampler
{
Sampler::AuxBus::AuxBus()
{
    gainRamp.rampSeconds = 0.1;
    // Starting the ramp at the bus's own level avoids a fade towards it when the first block
    // plays.
    gainRamp.jumpTo (gain);
}

Sampler::PadStrip::PadStrip()
    : sends (createRampedValues())
{
    pan.rampSeconds = 0.05;
    pan.jumpTo (0.5f);
    volume.rampSeconds = 0.1;
    // The strip starts at zero volume, so its first level is reached by a ramp rather than a jump.
    volume.jumpTo (0.0f);
}

Sampler::Sampler()
{
    // The worker pool that converts the samples and builds the reverbs starts its threads now,
    // with the instrument, rather than in the middle of its first prepare.
    Singleton::get<Threads::WorkerPool>();
    Midi::reserve (cleanMidi);
    drivePreGain.rampSeconds = 0.1;
    masterVolume.rampSeconds = 0.1;
}

void Sampler::loadImpulseResponses()
{
    plateReverb.loadFromResource ("PlateIRLong.wav");
    roomReverb.loadFromResource ("New Room 2.wav");
    driveCabinet.loadFromResource ("TK_DRIVE_SSLIR.wav");
}

void Sampler::setNonRealtime (bool isNonRealtime) noexcept
{
    plateReverb.setNonRealtime (isNonRealtime);
    roomReverb.setNonRealtime (isNonRealtime);
    driveCabinet.setNonRealtime (isNonRealtime);
}

bool Sampler::areImpulseResponsesReady() const noexcept
{
    return plateReverb.isReady() && roomReverb.isReady() && driveCabinet.isReady();
}

void Sampler::setSkipsSilence (bool shouldSkip) noexcept
{
    skipsSilence = shouldSkip;

    for (auto& strip : strips)
        strip.compressor.setSkipsSilence (shouldSkip);

    for (auto* biquad : { &driveHighPass, &driveTone, &driveDcBlock })
        biquad->setSkipsSilence (shouldSkip);

    masterFilter.setSkipsSilence (shouldSkip);
    masterCrusher.setSkipsSilence (shouldSkip);
    masterCompressor.setSkipsSilence (shouldSkip);
}

// Both pointers must change together: the synthesiser plays from `pads`, while pointPadViews walks
// `kit`. With different snapshots, the views cleared would not belong to the pads being played.
void Sampler::setKit (Pads* newKit, const SamplerParams* newParams) noexcept
{
    kit = newKit;
    pads = newKit;
    params = newParams;
}

void Sampler::prepareToPlay (int numChannels, double rate, int blockSize)
{
    // Negative sizes become 0 before the casts below; -1 cast to an unsigned 32-bit number would
    // be 4294967295.
    numChannels = juce::jmax (0, numChannels);
    blockSize = juce::jmax (0, blockSize);
    const auto hasRate = rate > 0.0;
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    PadsSynth::prepareToPlay (numChannels, rate, blockSize);

    for (auto& bus : auxBuses)
    {
        bus.gainRamp.prepare (rate);
        bus.buffer.setSize (numChannels, blockSize);
    }

    plateReverb.prepare (spec);
    roomReverb.prepare (spec);

    masterVolume.prepare (rate);

    // With a rate of 0 or less, the drive filters and bias keep their earlier settings, while the
    // other stages still receive the rate.
    if (hasRate)
    {
        driveHighPass.setSampleRate (rate);
        driveTone.setSampleRate (rate);
    }

    driveCabinet.prepare (spec);
    drivePreGain.prepare (rate);

    if (hasRate)
    {
        driveDcBlock.setSampleRate (rate);
        driveBias.prepare (spec);
        driveBias.setBias (0.3f);
    }

    for (auto& strip : strips)
    {
        strip.compressor.prepare (numChannels, rate, blockSize);

        for (auto& send : strip.sends)
            send.prepare (rate);

        strip.pan.prepare (rate);
        strip.volume.prepare (rate);
    }

    mixBuffer.setSize (numChannels, blockSize);

    // The master stages are prepared for two channels whatever `numChannels` is, unlike the strips
    // and buses.
    masterCrusher.prepare (2);
    masterCompressor.prepare (2, rate, blockSize);
    masterFilter.prepare (rate);
}

void Sampler::pointPadViews (int startSample, int numSamples) noexcept
{
    if (kit == nullptr)
        return;

    for (auto& pad : kit->pads)
    {
        if (pad.playback == nullptr)
            continue;

        auto& playback = *pad.playback;

        for (auto* meter : { &playback.inputLevel, &playback.outputLevel })
        {
            meter->left.set (0.0f);
            meter->right.set (0.0f);
        }

        auto& buffer = playback.renderBuffer;
        auto& view = playback.view;
        // With a 512-sample buffer, start 480 and 64 samples asked for, 32 fit. From start 600,
        // the inner jmax turns -88 into 0, so none fit and the view is empty.
        const auto fits = juce::jlimit (0, juce::jmax (0, buffer.getNumSamples() - startSample), numSamples);
        const auto from = fits > 0 ? startSample : 0;

        // The stretch the view already refers to keeps the view's mark of being clear: a pad no
        // voice wrote to since (a voice's write takes the mark off) is not cleared again.
        auto same = playback.viewCurrent.get() && view.getNumChannels() == buffer.getNumChannels() && view.getNumSamples() == fits;

        // Comparing channel addresses catches both a moved start and a buffer whose memory was
        // reallocated, which matching sizes alone would miss.
        for (int c = 0; same && c < buffer.getNumChannels(); ++c)
            same = view.getArrayOfReadPointers()[c] == buffer.getArrayOfReadPointers()[c] + from;

        if (! same)
        {
            view.setDataToReferTo (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), from, fits);
            playback.viewCurrent = true;
        }

        // Pointing a view at new data drops its clear mark, so this zeroes the samples; a view
        // still marked clear returns at once.
        view.clear();
    }
}

void Sampler::renderNextSubBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const auto blockSize = renderBuffer.getNumSamples();

    // Without a block size the loop below would never advance, so the whole range goes to the
    // synthesiser with empty pad views.
    if (blockSize <= 0 || numSamples <= 0)
    {
        pointPadViews (startSample, 0);
        PadsSynth::renderNextSubBlock (output, startSample, numSamples);
        return;
    }

    // A block size of 512 splits 1200 samples into pieces of 512, 512 and 176.
    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - offset);
        // This must come before the piece is rendered, because it clears the stretch that the
        // voices are about to fill.
        pointPadViews (startSample + offset, length);
        PadsSynth::renderNextSubBlock (output, startSample + offset, length);
    }
}
} // namespace Kelvra::Audio::DrumSampler
