#include "processor/Processor.h"

#include "foundation/MidiBuffers.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace
{
    constexpr float halfPi = 1.5707964f;
    /** The distortion bus's gain before its curve. */
    constexpr float driveInputGain = 5.75f;

    bool isNoteOnOrOff (const juce::uint8* data, int size) noexcept
    {
        return size >= 3 && (data[0] & 0xf0) >= 0x80 && (data[0] & 0xf0) <= 0x90;
    }
} // namespace

const std::array<const char*, Processor::numPads> Processor::padOutputNames {
    "Kick", "Snare", "Rim", "Clap", "HH-Closed", "HH-Open", "Crash 1", "Ride",
    "Crash 2", "High Tom", "Mid Tom", "Low Tom", "Perc 1", "Perc 2", "FX 1", "FX 2"
};

bool Processor::isStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone
           || juce::JUCEApplicationBase::isStandaloneApp();
}

juce::AudioProcessor::BusesProperties Processor::makeBuses()
{
    auto buses = BusesProperties().withOutput ("Main", juce::AudioChannelSet::stereo(), true);

    if (isStandalone())
        return buses;

    const auto aax = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_AAX;
    const auto count = aax ? 14 : numPads;

    for (int i = 0; i < count; ++i)
        buses = buses.withOutput (padOutputNames[(size_t) i], juce::AudioChannelSet::stereo(), aax);

    return buses;
}

Processor::Processor()
    : Plugin::Processor<State> (makeBuses()),
      standalone (isStandalone()),
      globalSettings (Singleton::get<GlobalSettings>()),
      slots (state.sequencer.slots),
      seqListener (state.sequencer.broadcaster,
                   CallbackFunc { [this]
                                  {
                                      slotRing.publish (slots);
                                      updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}.withNonParameterStateChanged (true));
                                  } },
                   true)
{
    sampler.loadImpulseResponses();
    // The block plays the pads' buffers: the sum of every voice is not needed as well.
    sampler.setMixesIntoOutput (false);

    for (auto* buffer : { &sideBuffer, &inputMidi, &pieceMidi, &outputMidi, &spareMidi })
        Midi::reserve (*buffer);
    padOutputs.fill (-1);

    if (standalone)
    {
        transportKeys = std::make_unique<GUI::Keyboard::Map> (state.keys);
        transportController = std::make_unique<Sequencer::TransportController> (state.sequencer.transport, *transportKeys);
    }

    syncedPadNotes.fill (-1);
    padNoteSync = std::make_unique<Events::Listener> (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { syncPadNotes(); } }, true);

    // With no editor open nobody watches the message thread's listeners closely: the shared timer
    // may rest, playing or not.
    restGate = std::make_unique<Events::SharedTimer::RestGate> ([this] {
        using Pace = Events::SharedTimer::Pace;
        return getActiveEditor() != nullptr ? Pace::fast : Pace::rest;
    });

    // The state kept for host threads was taken while the bases were built: before the pads'
    // "Note" values followed the loaded kit's mapping, and without this class's sync before saving.
    // A host may ask for the state on its own thread as soon as construction returns.
    keepStateCurrent();
}

void Processor::syncPadNotes()
{
    auto& kit = state.kit.content;
    auto& mapping = kit.mapping;
    const auto numKitPads = juce::jmin ((int) kit.pads.pads.size(), numPads);

    for (int i = 0; i < numKitPads; ++i)
    {
        const auto source = (size_t) (Midi::NoteMapper::firstPadNote + i);

        if (source >= mapping.size())
            continue;

        auto& note = *kit.pads.pads[(size_t) i].params->note;
        auto& synced = syncedPadNotes[(size_t) i];
        const auto mapped = juce::jlimit (0, 127, mapping[source].number.get());

        if (mapped != synced)
        {
            if (note.get() != mapped)
                note = mapped;
        }
        else if (note.get() != synced && note.get() >= 0)
        {
            mapping[source].number.exchange (note.get());
        }

        synced = juce::jlimit (0, 127, mapping[source].number.get());
    }
}

Processor::~Processor()
{
    restGate.reset();
    transportKeys.reset();
}

//==============================================================================
void Processor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    maximumBlockSize = juce::jmax (1, maximumBlockSize);
    const auto numChannels = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;

    playPosition.prepare (sampleRate, maximumBlockSize);
    midiMetaSlot.prepare (sampleRate, maximumBlockSize);
    // Offline, the reverbs convert and build at once rather than in the background.
    sampler.setNonRealtime (isNonRealtime());
    sampler.prepareToPlay (numChannels, sampleRate, maximumBlockSize);

    // The pads' render buffers are sized here, so the audio thread can play as soon as this
    // returns. The layers are also edited by the message thread (loads, samples), so their
    // conversions to the new rate are left to it, without waiting for it: it may itself be waiting
    // for this thread. Until they are done the pads play what they played before.
    auto& kit = state.kit.content;
    kit.pads.playback->sampleRate = sampleRate;
    kit.pads.playback->blockSize = maximumBlockSize;
    kit.pads.playback->numChannels = numChannels;
    kit.pads.sizeRenderBuffers();
    callWithState ([this] { state.kit.content.setPlaybackConfig(); });

    preparedBlockSize = maximumBlockSize;
    padOutputsChannels.store (-1, std::memory_order_release);
    clearedPads = nullptr;
    voicesMaySound = true;
    restedLast = false;
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty())
        return false;

    const auto numOutputs = layouts.outputBuses.size();

    if (isStandalone())
        return numOutputs >= 1 && layouts.outputBuses.getReference (0).size() == 2;

    if (numOutputs < 1 || numOutputs > 1 + numPads)
        return false;

    if (layouts.outputBuses.getReference (0) != juce::AudioChannelSet::stereo())
        return false;

    // A pad output the host leaves switched off sends its pad to the main output.
    for (int i = 1; i < numOutputs; ++i)
    {
        const auto& set = layouts.outputBuses.getReference (i);

        if (set != juce::AudioChannelSet::stereo() && ! set.isDisabled())
            return false;
    }

    return true;
}

//==============================================================================
void Processor::processorLayoutsChanged()
{
    padOutputsChannels.store (-1, std::memory_order_release);
}

void Processor::findPadOutputs (int numChannels) noexcept
{
    padOutputsChannels.store (numChannels, std::memory_order_relaxed);

    for (int i = 0; i < numPads; ++i)
    {
        auto& first = padOutputs[(size_t) i];
        first = -1;

        const auto* bus = getBus (false, i + 1);

        if (bus == nullptr || ! bus->isEnabled() || bus->getNumberOfChannels() != 2)
            continue;

        const auto channel = getChannelIndexInProcessBlockBuffer (false, i + 1, 0);

        // Only when both channels are in the buffer the host hands over.
        if (channel >= 2 && channel + 1 < numChannels)
            first = channel;
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    buffer.clear();

    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples <= 0 || preparedBlockSize <= 0)
        return;

    if (padOutputsChannels.load (std::memory_order_acquire) != buffer.getNumChannels())
        findPadOutputs (buffer.getNumChannels());

    sampler.setNonRealtime (isNonRealtime());

    // The block works on buffers of its own, reserved once, and hands the result back, so what it
    // reserved never leaves with the host's buffer. The pads' buffers and the transport hold one
    // prepared block: longer host blocks are played in pieces.
    // Every MIDI buffer of the block has a fixed room: what does not fit is dropped and counted,
    // never allocated for.
    inputMidi.clear();
    Midi::addAll (inputMidi, midi);
    outputMidi.clear();

    // The standalone application's own transport always runs; a plug-in follows its host's
    // play head while that reports a position (TransportControl::process).
    auto* const host = standalone ? nullptr : getPlayHead();
    pieceHead.host = host;
    pieceHead.sampleRate = playPosition.sampleRate;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        const auto last = start + length >= numSamples;

        pieceMidi.clear();

        for (const auto event : inputMidi)
        {
            const auto t = juce::jmax (0, event.samplePosition);

            if (t >= start && (t < start + length || last))
                Midi::add (pieceMidi, event.data, event.numBytes, juce::jmin (t, numSamples - 1) - start);
        }

        pieceHead.offset = start;
        processRange (buffer, start, length, pieceMidi, host == nullptr ? nullptr : start == 0 ? host : &pieceHead);

        Midi::addAll (outputMidi, pieceMidi, start);
    }

    // The output goes into the host's buffer, within the room that buffer has. The first time it
    // has too little, the host's buffer takes the block's own storage instead and the block takes
    // its spare one, so a host that keeps its buffer has the room from then on; after that, what
    // does not fit is dropped and counted.
    if (Midi::getRoom (midi) < outputMidi.data.size() && spareUnused)
    {
        midi.swapWith (outputMidi);
        outputMidi.swapWith (spareMidi);
        spareUnused = false;
        return;
    }

    midi.clear();
    Midi::addAll (midi, outputMidi);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Processor::PieceHead::getPosition() const
{
    auto position = host->getPosition();

    if (position.hasValue() && offset != 0)
    {
        if (const auto time = position->getTimeInSamples())
            position->setTimeInSamples (*time + offset);

        if (const auto seconds = position->getTimeInSeconds())
            position->setTimeInSeconds (*seconds + offset / sampleRate);

        if (const auto ppq = position->getPpqPosition())
            position->setPpqPosition (*ppq + offset / sampleRate * position->getBpm().orFallback (100.0) / 60.0);
    }

    return position;
}

void Processor::processRange (juce::AudioBuffer<float>& output, int start, int n, juce::MidiBuffer& midi, juce::AudioPlayHead* head)
{
    // Views of more channels than JUCE keeps room for would allocate: only the main pair is one.
    juce::AudioBuffer<float> main (output.getArrayOfWritePointers(), 2, start, n);
    auto& kit = state.kit.content;
    auto& sequencer = state.sequencer;

    // Transport.
    sequencer.transport.process (head, playPosition, n);

    // The newest copy of the kit's pads: the only way this thread sees the pads.
    auto& pads = kit.padSetRing.acquire();
    const auto numKitPads = juce::jmin ((int) pads.pads.size(), numPads);

    // Every pad answers the note its sequencer note is mapped to (read here, never written into
    // the pad's "Note": the message thread keeps that in step with the mapping).
    const auto& mapping = kit.mapping;

    // Only host notes and voices read it: a block without either leaves it.
    bool notesAnswered = false;
    const auto answerNotes = [&] {
        for (int i = 0; i < numKitPads; ++i)
        {
            const auto source = Midi::NoteMapper::firstPadNote + i;

            if (source < (int) mapping.size())
                pads.pads[(size_t) i].playback->answeredNote = juce::jlimit (0, 127, mapping[(size_t) source].number.get());
        }

        notesAnswered = true;
    };

    if (! midi.isEmpty())
        answerNotes();

    // Host notes that no pad answers may select live slots.
    sideBuffer.clear();

    for (const auto event : midi)
    {
        if (! isNoteOnOrOff (event.data, event.numBytes))
            continue;

        const auto note = (int) event.data[1];
        bool matched = false;

        for (int i = 0; i < numKitPads && ! matched; ++i)
            matched = pads.pads[(size_t) i].playback->answeredNote == note;

        if (! matched)
            Midi::add (sideBuffer, event.data, event.numBytes, event.samplePosition);
    }

    // The sequencer's notes, with the live-slot switches inside the block, mapped to the pads'
    // notes.
    auto& snapshot = slotRing.acquireLatest();
    const Sequencer::RenderContext context { { playPosition.jumped, playPosition, 0, n }, midiMetaSlot, snapshot };
    Sequencer::renderSequencerBlock (context, sideBuffer);
    Midi::NoteMapper::process (tracker, midiMetaSlot.out, mapping);

    for (const auto event : midiMetaSlot.out)
        if (event.samplePosition >= 0 && event.samplePosition < n)
            Midi::add (midi, event.data, event.numBytes, event.samplePosition);

    // Pad hits of the interface and the computer keyboard.
    switch (globalSettings.trigger.getMode())
    {
        case Trigger::on:
            kit.hitQueue.drainInto (midi, 0);
            break;
        case Trigger::off:
            kit.hitQueue.clear();
            break;
        case Trigger::stop:
        default:
            if (playPosition.isPlaying())
                kit.hitQueue.clear();
            else
                kit.hitQueue.drainInto (midi, 0);
            break;
    }

    auto rested = false;

    if (kit.liveEnable->sampler.get())
    {
        cleanNotes (midi);

        sampler.setKit (&pads, &kit.params);

        // Mute and solo.
        bool anySolo = false;

        for (int i = 0; i < numKitPads; ++i)
            anySolo = anySolo || pads.pads[(size_t) i].playback->solo.get();

        for (int i = 0; i < numKitPads; ++i)
        {
            auto& playback = *pads.pads[(size_t) i].playback;
            // Written only when it changes: a store to the record costs more than a look.
            if (const auto audible = anySolo ? playback.solo.get() : ! playback.mute.get(); audible != playback.audible.get())
                playback.audible.exchange (audible);
        }

        // The aux returns: room, plate, distortion; the fourth bus returns as it is.
        sampler.auxBuses[0].gain = kit.params.room->get();
        sampler.auxBuses[1].gain = kit.params.reverb->get();
        sampler.auxBuses[2].gain = kit.params.delay->get();

        rested = restSilently (pads, midi, n);

        if (! rested)
        {
            // No note and no voice: the pads' views are only cleared, and stay so.
            const auto quiet = midi.isEmpty() && ! voicesMaySound;

            for (auto& pad : pads.pads)
                pad.playback->sounded = false;

            if (! notesAnswered)
                answerNotes();

            // The layer mix: an equal-power crossfade between the first two layers, at the
            // positions of the layers' volume range. The voices multiply the layers' own volumes
            // with it, so only a block that renders needs it. Worked out again only when the mix
            // or the number of layers changed, or the pad's record does not hold the gains worked
            // out last (a new record).
            for (int i = 0; i < numKitPads; ++i)
            {
                auto& pad = pads.pads[(size_t) i];
                auto& gains = pad.playback->layerMixGains;
                auto& last = layerMixes[(size_t) i];
                const LayerMix mix { pad.params->layerMix->get(), pad.layers.size(), {} };

                if (mix.value == last.value && mix.layers == last.layers && gains == last.gains)
                    continue;

                const auto gainAt = [&pad] (float position) { return pad.layers[0].params->volume->convertFrom0to1 (position); };

                if (pad.layers.size() >= 2)
                {
                    const auto angle = mix.value * halfPi;
                    gains[0] = gainAt (std::sin (angle));
                    gains[1] = gainAt (std::cos (angle));
                }
                else if (pad.layers.size() == 1)
                {
                    gains[0] = gainAt (1.0f);
                }

                last = { mix.value, mix.layers, gains };
            }

            sampler.renderNextBlock (main, midi, 0, n);
            main.clear();

            runPadStages (pads, output, start, main);
            runBusesAndMaster (main);

            clearedPads = quiet ? &pads : nullptr;
            clearedLength = n;
            // Only a block's MIDI starts a voice: until the next full block none sounds.
            voicesMaySound = std::any_of (sampler.begin(), sampler.end(), [] (const auto& voice) { return voice.isActive(); });
        }
    }

    if (! rested)
        restedLast = false;

    if (rested)
    {
        // The meter of a silent block.
        for (auto* level : { &outputMeter.left, &outputMeter.right })
            if (level->get() != 0.0f)
                level->exchange (0.0f);
    }
    else
    {
        measureRMS (outputMeter, main);
    }

    channelRemap.applyMidiChannel (midi, state.params.channel.get());
}

bool Processor::restSilently (DrumSampler::Pads& pads, const juce::MidiBuffer& midi, int n)
{
    // What the block would do is read once, for the test and the work alike.
    auto& kit = state.kit.content;
    const auto& params = kit.params;

    if (! restsWhenIdle || ! midi.isEmpty() || voicesMaySound || &pads != clearedPads || n > clearedLength)
        return false;

    const auto numBusChannels = sampler.auxBuses[0].buffer.getNumChannels();
    RestSettings settings { params.master->get(),
                            { sampler.auxBuses[0].gain, sampler.auxBuses[1].gain, sampler.auxBuses[2].gain, sampler.auxBuses[3].gain },
                            params.masterComp->get(),
                            params.masterCrush->get(),
                            params.filter.cutoff->get(),
                            numBusChannels,
                            kit.liveEnable->aux.get(),
                            kit.liveEnable->master.get(),
                            params.filter.enable->get(),
                            sampler.getSkipsSilence(),
                            false };
    const auto aux = settings.aux;
    const auto master = settings.master;

    // The last block rested with the same settings: since then only resting moved what the
    // stages' checks read (the stages stay asleep on silence), so only what other threads hand
    // over is looked at again: a response that arrived for a reverb.
    if (restedLast && settings == restedWith)
    {
        settings.filterRuns = restedWith.filterRuns;

        if (aux)
            for (const auto* reverb : { &sampler.roomReverb, &sampler.plateReverb, &sampler.driveCabinet })
                if (! reverb->restsOnSilence (numBusChannels))
                    return false;
    }
    else
    {
        // Every pad stage has faded out (a pad without a voice fades to 0).
        const auto numKitPads = juce::jmin ((int) pads.pads.size(), numPads);

        for (int i = 0; i < numKitPads; ++i)
            if (const auto& volume = sampler.strips[(size_t) i].volume; volume.isSmoothing() || volume.getTargetValue() != 0.0f)
                return false;

        const auto stands = [] (const SmoothedGain& gain, float target) { return ! gain.isSmoothing() && gain.getTargetValue() == target; }; // NOLINT: no ramp to start

        if (! stands (sampler.masterVolume, settings.masterVolume))
            return false;

        if (aux)
        {
            for (const auto& bus : sampler.auxBuses)
                if (! stands (bus.gainRamp, bus.gain))
                    return false;

            // The distortion bus's input gain stands at its value; its filters and every response
            // sleep, so silence through them stays silence.
            if (! stands (sampler.drivePreGain, driveInputGain)
                || ! sampler.driveHighPass.restsOnSilence() || ! sampler.driveDcBlock.restsOnSilence() || ! sampler.driveTone.restsOnSilence())
                return false;

            for (const auto* reverb : { &sampler.roomReverb, &sampler.plateReverb, &sampler.driveCabinet })
                if (! reverb->restsOnSilence (numBusChannels))
                    return false;
        }

        settings.filterRuns = masterFilterRuns();

        if (master
            && (! sampler.masterCompressor.restsOnSilence (settings.compression) || ! sampler.masterCrusher.restsOnSilence (settings.crush, 2)
                || (settings.filterRuns && ! sampler.masterFilter.restsOnSilence (2))))
            return false;
    }

    // At rest: only what working on silence would change.
    if (aux)
    {
        for (auto* reverb : { &sampler.roomReverb, &sampler.plateReverb, &sampler.driveCabinet })
            reverb->skipSilence (n, numBusChannels);

        for (auto* biquad : { &sampler.driveHighPass, &sampler.driveDcBlock, &sampler.driveTone })
            biquad->skipSilence (n);
    }

    if (master)
    {
        sampler.masterCompressor.skipSilence (n);
        sampler.masterCrusher.skipSilence (n, settings.crush, 2);

        if (settings.filterRuns)
            sampler.masterFilter.skipSilence (n);
    }

    restedLast = true;
    restedWith = settings;
    ++blocksRested;
    return true;
}

bool Processor::masterFilterRuns() const
{
    const auto& params = state.kit.content.params;
    return params.filter.enable->get() && DrumSampler::getNormalised (params.filter.cutoff) < 0.9999f;
}

void Processor::setRestsWhenIdle (bool shouldRest) noexcept
{
    restsWhenIdle = shouldRest;
    restedLast = false;
    midiMetaSlot.skipsRepeatedBlocks = shouldRest;
}

void Processor::cleanNotes (juce::MidiBuffer& midi)
{
    auto& cleaned = sampler.cleanMidi;
    auto& on = sampler.noteState;
    cleaned.clear();

    for (const auto event : midi)
    {
        const auto* data = event.data;

        if (! isNoteOnOrOff (data, event.numBytes))
        {
            Midi::add (cleaned, data, event.numBytes, event.samplePosition);
            continue;
        }

        const auto channel = (size_t) (data[0] & 0x0f);
        const auto note = (size_t) (data[1] & 0x7f);
        const auto noteOn = (data[0] & 0xf0) == 0x90 && data[2] > 0;

        if (noteOn)
        {
            if (on[channel][note])
            {
                const juce::uint8 off[] { (juce::uint8) (0x80 | channel), data[1], data[2] };
                Midi::add (cleaned, off, 3, event.samplePosition);
            }

            on[channel][note] = true;
            Midi::add (cleaned, data, event.numBytes, event.samplePosition);
        }
        else if (on[channel][note])
        {
            on[channel][note] = false;
            Midi::add (cleaned, data, event.numBytes, event.samplePosition);
        }
    }

    cleaned.swapWith (midi);
}

void Processor::runPadStages (DrumSampler::Pads& pads, juce::AudioBuffer<float>& output, int start, juce::AudioBuffer<float>& main)
{
    const auto n = main.getNumSamples();
    const auto multiOut = state.kit.content.params.multiOut->get();
    auto& mix = sampler.mixBuffer;
    juce::AudioBuffer<float> scratch (mix.getArrayOfWritePointers(), mix.getNumChannels(), 0, juce::jmin (n, mix.getNumSamples()));
    const auto numScratchChannels = scratch.getNumChannels();
    const auto length = scratch.getNumSamples();

    std::array<juce::AudioBuffer<float>, DrumSampler::Sampler::numAuxBuses> buses;

    for (size_t k = 0; k < buses.size(); ++k)
    {
        auto& bus = sampler.auxBuses[k].buffer;
        buses[k].setDataToReferTo (bus.getArrayOfWritePointers(), bus.getNumChannels(), 0, juce::jmin (length, bus.getNumSamples()));
        buses[k].clear();
    }

    const auto numKitPads = juce::jmin ((int) pads.pads.size(), numPads);

    for (int i = 0; i < numKitPads; ++i)
    {
        auto& pad = pads.pads[(size_t) i];
        auto& stage = sampler.strips[(size_t) i];
        auto& params = *pad.params;
        // Held until the pad is done, whatever the message thread does meanwhile.
        const auto playback = pad.playback;

        const auto volume = playback->sounded ? 0.3f * params.volume->get() : 0.0f;
        stage.volume.value.setTargetValue (volume);

        // A pad that has faded out costs nothing until it sounds again.
        if (volume <= 0.0f && ! stage.volume.isSmoothing())
            continue;

        scratch.clear();

        const auto& rendered = playback->renderBuffer;
        const auto copyChannels = juce::jmin (numScratchChannels, rendered.getNumChannels());
        const auto copyLength = juce::jmin (length, rendered.getNumSamples());

        for (int c = 0; c < copyChannels; ++c)
            scratch.copyFrom (c, 0, rendered, c, 0, copyLength);

        const auto pan = params.pan->get();
        const auto compression = params.compressor->get();

        // A pad starting from silence starts from its current settings, without ramps.
        if (playback->restart)
        {
            stage.volume.jumpTo (volume);
            stage.pan.jumpTo (pan);
            stage.compressor.amount.setCurrentAndTargetValue (compression);
            stage.compressor.makeup.jumpTo (Compressor::getMakeup (compression));
            stage.compressor.dynamics.reset();

            for (size_t k = 0; k < stage.sends.size(); ++k)
                stage.sends[k].jumpTo (params.aux.sends[k].has_value() ? (*params.aux.sends[k])->get() : 0.0f);

            playback->restart = false;
        }

        // Pan.
        stage.pan.value.setTargetValue (pan);

        if (stage.pan.isSmoothing())
            forEachSample (scratch, [] (juce::AudioBuffer<float>& frame, float position) { panBuffer (frame, position); }, stage.pan);
        else
            panBuffer (scratch, pan);

        stage.compressor.process (scratch, compression);
        stage.volume.applyTo (scratch, volume);

        measureRMS (playback->outputLevel, scratch);
        const juce::AudioBuffer<float> input (const_cast<float* const*> (rendered.getArrayOfReadPointers()), rendered.getNumChannels(), 0, copyLength);
        measureRMS (playback->inputLevel, input);

        // The four aux sends.
        for (size_t k = 0; k < stage.sends.size() && k < buses.size(); ++k)
        {
            auto& send = stage.sends[k];
            auto& bus = buses[k];
            const auto target = params.aux.sends[k].has_value() ? (*params.aux.sends[k])->get() : 0.0f;
            const auto channels = juce::jmin (numScratchChannels, bus.getNumChannels());
            const auto samples = juce::jmin (length, bus.getNumSamples());

            send.value.setTargetValue (target);

            if (send.isSmoothing())
            {
                auto* const* destination = bus.getArrayOfWritePointers();

                for (int s = 0; s < samples; ++s)
                {
                    const auto g = send.getNextValue();

                    if (g > 0.0f)
                        for (int c = 0; c < channels; ++c)
                            destination[c][s] += scratch.getSample (c, s) * g;
                }
            }
            else if (target > 0.0f)
            {
                for (int c = 0; c < channels; ++c)
                    bus.addFrom (c, 0, scratch, c, 0, samples, target);
            }
        }

        // Into the pad's own output, or the main one.
        const auto first = padOutputs[(size_t) i];

        if (multiOut && first >= 0)
        {
            for (int c = 0; c < juce::jmin (2, numScratchChannels); ++c)
                output.copyFrom (first + c, start, scratch, c, 0, length);
        }
        else
        {
            for (int c = 0; c < juce::jmin (main.getNumChannels(), numScratchChannels); ++c)
                main.addFrom (c, 0, scratch, c, 0, length);
        }
    }
}

void Processor::runBusesAndMaster (juce::AudioBuffer<float>& main)
{
    auto& kit = state.kit.content;
    const auto& params = kit.params;
    const auto n = main.getNumSamples();
    const auto skipsSilence = sampler.getSkipsSilence();

    const auto busView = [n] (juce::AudioBuffer<float>& bus) {
        return juce::AudioBuffer<float> (bus.getArrayOfWritePointers(), bus.getNumChannels(), 0, juce::jmin (n, bus.getNumSamples()));
    };

    if (kit.liveEnable->aux.get())
    {
        auto room = busView (sampler.auxBuses[0].buffer);
        sampler.roomReverb.process (room);
        applyConstantGain (room, sampler.roomGain);

        auto plate = busView (sampler.auxBuses[1].buffer);
        sampler.plateReverb.process (plate);
        applyConstantGain (plate, sampler.plateGain);

        // The distortion bus.
        auto drive = busView (sampler.auxBuses[2].buffer);
        sampler.driveHighPass.setParameters (380.0f, 0.5f, 1.0f);
        sampler.driveHighPass.updateCoefficients();
        sampler.driveHighPass.process (drive);
        sampler.drivePreGain.applyTo (drive, driveInputGain);

        // The bias makes the curve asymmetric; what it gives on its own, a constant, is taken off
        // at once, so a silent bus stays exactly silent (the DC blocker would only approach it)
        // and silence can skip the curve.
        if (! (skipsSilence && isSilent (drive)))
        {
            juce::dsp::AudioBlock<float> block (drive);
            sampler.driveBias.process (juce::dsp::ProcessContextReplacing<float> (block));

            constexpr float inputGain = 0.80110615f, outputGain = 0.63661975f;
            const auto offset = arctan (inputGain * sampler.driveBias.getBias()) * outputGain;

            for (int c = 0; c < drive.getNumChannels(); ++c)
                applyArctanCurve (drive.getWritePointer (c), drive.getNumSamples(), inputGain, outputGain, offset);
        }

        sampler.driveDcBlock.setParameters (8.0f, 1.0f, 0.0f);
        sampler.driveDcBlock.updateCoefficients();
        sampler.driveDcBlock.process (drive);

        const auto amount = DrumSampler::getNormalised (params.distDrive);
        clipBuffer (drive, -60.0f * amount > -100.0f ? std::exp2 (-9.965784f * amount) : 0.0f);

        sampler.driveTone.setParameters (6000.0f - 3000.0f * DrumSampler::getNormalised (params.distHighCut), 0.3f, 1.0f);
        sampler.driveTone.updateCoefficients();
        sampler.driveTone.process (drive);
        sampler.driveCabinet.process (drive);

        // The returns; a silent bus whose level stands still adds nothing.
        for (auto& bus : sampler.auxBuses)
        {
            auto view = busView (bus.buffer);
            bus.gainRamp.value.setTargetValue (bus.gain);

            if (skipsSilence && ! bus.gainRamp.isSmoothing() && isSilent (view))
                continue;

            bus.gainRamp.applyTo (view, bus.gain);

            for (int c = 0; c < juce::jmin (main.getNumChannels(), view.getNumChannels()); ++c)
                main.addFrom (c, 0, view, c, 0, view.getNumSamples());
        }
    }

    if (kit.liveEnable->master.get())
    {
        sampler.masterCompressor.process (main, params.masterComp->get());
        sampler.masterCrusher.process (main, params.masterCrush->get());

        // A fully open cutoff skips the filter.
        if (masterFilterRuns())
        {
            sampler.masterFilter.setParameters (params.filter.cutoff->get(), params.filter.reso->get());
            sampler.masterFilter.process (main);
        }
    }

    sampler.masterVolume.applyTo (main, params.master->get());
}
} // namespace Kelvra::Audio::Plugins::Taktiva
