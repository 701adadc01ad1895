#pragma once

#include "foundation/Atomic.h"
#include "foundation/Broadcaster.h"
#include "foundation/Containers.h"
#include "foundation/FiveSlotRing.h"
#include "plugin/Parameter.h"
#include "sampler/AudioHelpers.h"
#include "sampler/PadParams.h"
#include "sampler/Samples.h"

#include <array>
#include <functional>

namespace Kelvra
{
class Reflector;
}

namespace Kelvra::Audio::DrumSampler
{
class PadVoice;

/** A pad's record on the audio thread, shared by every copy of the pad (the kit and its
    snapshots) and by the voices playing it. Made on the message thread; released there by the
    garbage collector. */
struct PadPlayback
{
    /** The number of voice entries reserved, so that listing the voices never allocates. */
    static constexpr int maxVoices = 128;

    PadPlayback();

    /** The pad's level before and after its output stage (the interface reads them). */
    LevelMeter inputLevel;
    LevelMeter outputLevel;
    /** Audio thread: set when a voice starts while none of the pad's voices sounds (the
        processor starts the pad's output stage from silence then and clears it). */
    bool restart = true;
    /** Audio thread: set by a pad voice that rendered in the block; cleared by the processor
        before the sampler renders. */
    bool sounded = false;
    /** Audio thread: the pad buffer's range of the current sub-block, into which the voices add. */
    juce::AudioBuffer<float> view;
    /** Audio thread: the note the pad answers in this block, set by whoever plays the kit from its
        note mapping (the processor); `padNote` until then: the pad's own "Note" parameter. */
    int answeredNote = padNote;
    static constexpr int padNote = -2;
    /** Audio thread: the gains the layer mix gives the pad's first two layers, with which their
        own "Volume" is multiplied (set by the processor from "LayerMix"). */
    std::array<float, 2> layerMixGains { 1.0f, 1.0f };
    /** The sum of the pad's voices over the block; sized by the processor before playing. */
    juce::AudioBuffer<float> renderBuffer;
    /** Whether `view` still refers to `renderBuffer`'s storage: cleared whenever that storage is
        made anew, so the view's mark of being clear never stands for memory it did not clear. */
    Atomic<bool> viewCurrent { false };
    /** Set by the interface, read by the processor's block. */
    Atomic<bool> mute { false };
    Atomic<bool> solo { false };
    /** Computed by the processor from mute and solo; a pad that is not audible starts no voice. */
    Atomic<bool> audible { true };
    /** Audio thread: the pad voices sounding on this pad. */
    Vector<PadVoice*> voices;
    /** Message thread: tells the views that the pad changed (loaded, given a new sample). */
    Events::Broadcaster broadcaster;

    /** "mute" and "solo". */
    void reflect (Reflector& r);

    JUCE_DECLARE_NON_COPYABLE (PadPlayback)
};

/** The kit's playback record, shared by every copy of the kit. */
struct PadsPlayback
{
    /** The index of the last pad a note matched (the interface shows it). */
    Atomic<int> lastTriggeredPad { 0 };
    /** The playback configuration published by the processor. */
    Atomic<double> sampleRate { 0.0 };
    Atomic<int> blockSize { 0 };
    Atomic<int> numChannels { 2 };
    /** Held by whoever sizes the pads' render buffers (the thread that prepares, the message
        thread), only while sizing them. */
    juce::CriticalSection renderBufferLock;
};

/** One sound of a pad: its sample and its parameters. Copies share the sample's source and
    buffer and the parameters. */
struct Layer
{
    /** Message thread: category "BD", silence (a None source with its buffer), new parameters. */
    Layer();

    /** The sample part: "Category" and "Sample". */
    void reflect (Reflector& r);

    /** The group key of the factory sample list the layer's sample comes from. */
    juce::String category { "BD" };
    Sample::Holder holder;
    RefCounted<LayerParams> params;
};

/** One pad of the kit: its parameters, its playback record, its layers and its name. Copies share
    the parameters and the playback record, so a kit snapshot reads the same values and writes
    the same records as the kit it was copied from. Made, copied and destroyed on the message
    thread (or while preparing). */
struct Pad
{
    /** A pad with new parameters, a new playback record and one default layer. */
    Pad();
    Pad (const Pad& other);
    Pad& operator= (const Pad& other);

    /** The most layers a pad holds: as many as one note of it can sound at once. Loading ignores
        stored layers beyond it. */
    static constexpr int maxLayers = 8;

    /** How the kit fills this pad in (samples and settings). */
    std::function<void (Pad&)> initPadFunc;
    /** The playback configuration, published by the processor. */
    CopyableAtomic<double> sampleRate { 0.0 };
    CopyableAtomic<int> numChannels { 2 };
    CopyableAtomic<int> blockSize { 64 };
    RefCounted<PadParams> params;
    RefCounted<PadPlayback> playback;
    Vector<Layer> layers;
    juce::String name;

    /** Message thread: saves or loads "Params", "Layers" (one "Layer" per layer: its sample part;
        loading resizes the list to the stored number), "name" and, for the plug-in state only
        (scope 1), "Playback" with "mute" and "solo". Loading then tells the pad's listeners. */
    void reflect (Reflector& r);

    /** Message thread: reads a user's sound file and makes it the pad's only layer (a new default
        layer playing it, converted to the pad's playback rate), then tells the pad's listeners.
        A file that is missing, cannot be read as audio, has no rate or is longer than
        Sample::FileBuffer::maxSeconds is refused with the reason, and the pad stays as it was. */
    juce::Result loadCustomSample (const juce::File& file);

    /** Off the audio thread: every layer whose buffer is not at the pad's rate (when that is
        known) is converted to it. */
    void updateLayerRates();
};

/** The selected pad: 0 to 16 (one more than the pads; readers never index the pads with 16). An
    integer written outside the range wraps to its other end. Edits are not undo steps. */
class SelectedParam : public Parameters::DefaultInt
{
public:
    static constexpr int maxValue = 16;

    juce::NormalisableRange<float> getRange() const override { return { 0.0f, (float) maxValue, 1.0f }; }
    bool isUndoable() const override { return false; }
};

struct Pads;

/** The five-slot hand-over of kit snapshots to the audio thread. */
using PadsRing = FiveSlotRing<Pads>;

/** A kit: its pads, its shared playback record, the selected pad and a switch that travels with
    them. A default record is empty (no pads, no playback record): that is what the snapshot ring
    starts with. */
struct Pads
{
    /** The number of pads in a kit. */
    static constexpr int kitSize = 16;

    Pads() = default;

    /** Message thread: `numPads` new pads named "Pad 0", "Pad 1", ... answering notes 48, 49, ...,
        and a new shared playback record (0 Hz, block size 0, 2 channels). */
    explicit Pads (int numPads);

    /** Message thread (or while preparing): writes a snapshot of `source` into the ring: the pads
        copied element by element (reusing the slot's storage) with their shared records, the
        shared playback record, the selected pad and the switch. The audio thread sees it at its
        next claim. */
    static void assign (PadsRing& ring, const Pads& source);

    /** Message thread: a child "Pads" holding one "Pad" per pad. Loading reads stored pad i into
        pad i; stored pads beyond the kit's pads are ignored and pads the document does not hold
        stay as they are, so the kit keeps its number of pads. */
    void reflect (Reflector& r);

    /** Off the audio thread, never on two threads at once (prepare-to-play, or the message
        thread): when the shared record holds a positive rate, block size and channel count, gives
        them to every pad, converts the layers not at that rate and sizes the pads' buffers; in
        every case then writes a snapshot of the kit into the ring. */
    void setPlaybackConfig (PadsRing& ring);

    /** The thread that prepares, while the audio thread is stopped (the message thread may be busy
        with the kit meanwhile): when the shared record holds a positive block size and channel
        count, sizes every pad's render buffer to them, so the audio thread can play at once. The
        layers' conversions are left to setPlaybackConfig. */
    void sizeRenderBuffers();

    /** Audio thread: the pad at `index`, or null when there is none. */
    const Pad* getPad (int index) const noexcept
    {
        return index >= 0 && index < (int) pads.size() ? &pads[(size_t) index] : nullptr;
    }

    Vector<Pad> pads;
    RefCounted<PadsPlayback> playback;
    SelectedParam selected;
    Parameters::Utility<Parameters::DefaultBool> option;
};
} // namespace Kelvra::Audio::DrumSampler
