#pragma once

#include "foundation/Broadcaster.h"
#include "plugin/Parameter.h"
#include "plugin/Presets.h"
#include "processor/HitQueue.h"
#include "processor/NoteMapper.h"
#include "sampler/Pads.h"
#include "sampler/SamplerParams.h"

// The kit: sixteen pads, the master parameters, the note mapping, the live switches and the pad
// hit queue. It is a preset kind of its own ("Kits") and the "Sampler" part of the product state.
// The interface edits it on the message thread; the audio thread reads the pads through the pad-set
// ring, the mapping and switches through atomics and the hit queue through its spin lock.

namespace Kelvra::Audio::DrumSampler
{
/** The kit's content. */
struct SamplerState
{
    /** The sixteen default pads (names, notes 36 to 51 and factory sounds), the default mapping,
        all live switches on, an empty hit queue; the pads are published into the ring. */
    SamplerState();

    /** Off the audio thread, never on two threads at once: gives the pads the playback
        configuration of their shared record and publishes them into the ring. */
    void setPlaybackConfig() { pads.setPlaybackConfig (padSetRing); }

    /** Message thread: pad `index` as a new kit has it: parameters at their defaults, its default
        name and its default sound. Its playback switches stay as they are. */
    void restoreDefaultPad (int index);

    SamplerParams params;
    Pads pads { Pads::kitSize };
    /** The pads as the audio thread plays them. */
    PadsRing padSetRing;
    Midi::NoteMapper::State mapping;
    RefCounted<LiveEnable> liveEnable;
    Audio::Plugins::Taktiva::HitQueue hitQueue;
    /** Fired once the kit is built and after each load. */
    Events::Broadcaster broadcaster;
    /** Republishes the pads when the broadcaster fires. */
    Events::Listener mapListener;

    JUCE_DECLARE_NON_COPYABLE (SamplerState)
};
} // namespace Kelvra::Audio::DrumSampler

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The kit as a preset ("Taktiva Kit"). */
class SamplerPreset : public Presets::Base
{
public:
    /** The documents folder's "Kits". */
    juce::File getUserFolder() const override;
    /** "Taktiva Kit". */
    juce::String getTypeName() const override;
    /** "FactoryKits.zip" in "BinaryData". */
    Binaries::ResourceRef getFactoryArchiveName() const override;
    /** The data folder's "Kits". */
    juce::File getFactoryFolder() const override;
    /** "Pads", "Params", "Mapping" and, in the plug-in state only, "LiveEnable". Loading first
        puts the pad notes' mapping back to its defaults and completes a document of fewer than
        sixteen pads with default pads, then tells the kit's listeners. */
    void reflectContent (Reflector& r) override;

    DrumSampler::SamplerState content;
};

/** The output note of one mapping entry as an integer parameter 0 to 127, shown as a note name
    with flats and the octave in which note 60 is C3. */
class PadMappingParam : public Parameters::WithOwnGesture<Parameters::IntLike>
{
public:
    explicit PadMappingParam (Midi::NoteMapper::Mapping& entryToEdit) : entry (entryToEdit) {}

    juce::NormalisableRange<float> getRange() const override { return { 0.0f, 127.0f, 1.0f }; }
    int readInt() const override { return entry.number.get(); }
    /** Any thread: stored with an atomic exchange. */
    void writeInt (int value) override { entry.number.exchange (wrapToRange (value)); }
    juce::String getText() const override { return noteName (readInt()); }
    juce::String getTextForValue (float normalised) const override;
    /** A typed note name ("C3", "Db4", "C#4"). */
    void setText (const juce::String& text) override;
    bool isUndoable() const override { return true; }

    /** "C3" for 60, "Db3" for 61, "C1" for 36, "G8" for 127. */
    static juce::String noteName (int note);

private:
    Midi::NoteMapper::Mapping& entry;
};
} // namespace Kelvra::Audio::Plugins::Taktiva
