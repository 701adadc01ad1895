/*
 * Builds a drum kit's pads and layers, loads and saves them, and keeps their samples at the
 * playback rate. A changed layer list reaches the audio thread through a snapshot that
 * Pads::assign writes into the ring; Pad::reflect and loadCustomSample write none themselves, so a
 * snapshot must follow them. Pads::setPlaybackConfig hands the shared rate, block size and channel
 * count to the pads, converts their layers, sizes their render buffers and then writes the
 * snapshot. Parameters and playback records are shared with the snapshots, so a change of mute or
 * solo needs no new one.
 */
#include "sampler/Pads.h"

#include "foundation/GarbageCollector.h"
#include "foundation/Reflector.h"

namespace Kelvra::Audio::DrumSampler
{
PadPlayback::PadPlayback()
{
    voices.reserve ((size_t) maxVoices);
}

void PadPlayback::reflect (Reflector& r)
{
    r.value ("mute", mute);
    r.value ("solo", solo);
}

//==============================================================================
Layer::Layer()
    : params (Events::makeCollected<LayerParams>())
{
    holder.createBuffer();
}

void Layer::reflect (Reflector& r)
{
    Sample::reflectSamplePart (r, category, holder);
}

//==============================================================================
Pad::Pad()
    : initPadFunc ([] (Pad&) {}),
      params (Events::makeCollected<PadParams>()),
      playback (Events::makeCollected<PadPlayback>())
{
    layers.resize (1);
}

Pad::Pad (const Pad& other) = default;

void Pad::reflect (Reflector& r)
{
    r.addChild ("Params", *params);
    r.addChild ("Layers", ChildContainerSerializer { "Layer", layers }.atMost (maxLayers));
    r.value ("name", name);

    // Outside the whole-state scope the record is skipped, so loading there leaves the pad's
    // current mute and solo as they are.
    if (r.context.scope == Reflector::Context::wholeState)
        r.addChild ("Playback", *playback);

    if (r.isLoading())
    {
        // Layers the document added are converted now rather than at the next configuration.
        updateLayerRates();
        // Sent after the conversion was asked for, so listeners find the new layers already marked
        // with the pad's rate.
        playback->broadcaster.broadcast();
    }
}

juce::Result Pad::loadCustomSample (const juce::File& file)
{
    std::shared_ptr<Sample::FileBuffer> sample;
    const auto result = Sample::FileBuffer::loadFile (file, sample);

    if (result.failed())
        return result;

    // Reached only once the file has loaded, so a refused file costs no layer. Clearing first
    // matters: resizing alone would keep the old first layer with its category and parameters.
    layers.clear();
    layers.resize (1);

    auto& holder = layers.front().holder;
    const auto rate = sampleRate.get();
    // An unknown rate is stored as 0; updateLayerRates then returns at once, and the layer waits
    // for setPlaybackConfig to bring a positive rate.
    holder.sampleRate = rate > 0.0 ? rate : 0.0;
    holder.setSource (sample);

    updateLayerRates();
    playback->broadcaster.broadcast();
    return result;
}

void Pad::updateLayerRates()
{
    const auto rate = sampleRate.get();

    if (rate <= 0.0)
        return;

    for (auto& layer : layers)
    {
        // The rate stored in the holder marks what its buffer was made for: at a pad rate of 48000
        // a layer marked 44100 is rebuilt once, and a second call leaves it alone.
        if (layer.holder.sampleRate != rate)
        {
            layer.holder.sampleRate = rate;
            layer.holder.createBuffer();
        }
    }
}

Pad& Pad::operator= (const Pad& other)
{
    if (this == &other)
        return *this;

    auto func = other.initPadFunc;
    initPadFunc = std::move (func);
    sampleRate = other.sampleRate;
    numChannels = other.numChannels;
    blockSize = other.blockSize;
    params = other.params;
    playback = other.playback;
    layers = other.layers;
    name = other.name;
    return *this;
}

//==============================================================================
Pads::Pads (int numPads)
    : pads ((size_t) juce::jmax (0, numPads)),
      playback (Events::makeCollected<PadsPlayback>())
{
    for (int i = 0; i < (int) pads.size(); ++i)
    {
        auto& pad = pads[(size_t) i];

        if (pad.params->note->get() != 48 + i)
            *pad.params->note = 48 + i;

        pad.name = "Pad " + juce::String (i);
    }
}

void Pads::assign (PadsRing& ring, const Pads& source)
{
    ring.write ([&source] (Pads& slot) {
        slot.pads = source.pads;
        slot.playback = source.playback;
        slot.selected = source.selected;
        slot.option = source.option;
    });
}

namespace
{
    /** The kit's pads as a list of fixed length: a document never adds or removes pads. */
    struct FixedPadList
    {
        using value_type = Pad;

        size_t size() const noexcept { return pads.size(); }
        Pad& operator[] (size_t index) { return pads[index]; }

        Vector<Pad>& pads;
    };
} // namespace

void Pads::reflect (Reflector& r)
{
    FixedPadList list { pads };
    r.addChild ("Pads", ChildContainerSerializer { "Pad", list });
}

void Pads::setPlaybackConfig (PadsRing& ring)
{
    if (playback != nullptr)
    {
        // Read once, so the check and all the pads use the same values even if new ones are
        // published during the loops.
        const auto rate = playback->sampleRate.get();
        const auto blockSize = playback->blockSize.get();
        const auto numChannels = playback->numChannels.get();

        if (rate > 0.0 && blockSize > 0 && numChannels > 0)
        {
            // The silences the layers play until their conversions to this rate are ready read one
            // block of zeros: made once, as long as the longest, rather than grown layer by layer.
            auto longest = 0;

            // Must run before updateLayerRates, which marks the layers with the new rate and would
            // leave none to measure here. With silences of 1000, 48000 and 96000 samples, one
            // block of 96000 serves all three; with none to convert, 0 reserves nothing.
            for (auto& pad : pads)
                for (auto& layer : pad.layers)
                    if (layer.holder.buffer != nullptr && layer.holder.sampleRate != rate)
                        longest = juce::jmax (longest, layer.holder.buffer->getSilenceLength (rate));

            Audio::Sampler::reserveSilence (longest);

            for (auto& pad : pads)
            {
                pad.numChannels = numChannels;
                // Set before updateLayerRates, which reads the rate from the pad.
                pad.sampleRate = rate;
                pad.blockSize = blockSize;
                pad.updateLayerRates();
            }

            sizeRenderBuffers();
        }
    }

    // Outside the checks, so a kit without a usable configuration still reaches the ring.
    assign (ring, *this);
}

void Pads::sizeRenderBuffers()
{
    if (playback == nullptr)
        return;

    // Taken before the configuration is read, so a thread that had to wait sizes to the values
    // current at its turn.
    const juce::ScopedLock sl (playback->renderBufferLock);
    const auto blockSize = playback->blockSize.get();
    const auto numChannels = playback->numChannels.get();

    if (blockSize <= 0 || numChannels <= 0)
        return;

    // Only changes anything when the configuration did (while preparing).
    for (auto& pad : pads)
    {
        if (pad.playback == nullptr)
            continue;

        auto& buffer = pad.playback->renderBuffer;

        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != blockSize)
        {
            buffer.setSize (numChannels, blockSize);
            pad.playback->viewCurrent = false;
        }
    }
}
} // namespace Kelvra::Audio::DrumSampler
