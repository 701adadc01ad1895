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
}

void Pads::assign (PadsRing& ring, const Pads& source)
{
    ring.write ([&source] (Pads& slot) {
        slot.pads = source.pads;
        slot.playback = source.playback;
    });
}
} // namespace Kelvra::Audio::DrumSampler
