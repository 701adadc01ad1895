/*
 * Exposes parameters owned by the transport, the kit and the pads to the host, by adding one
 * forwarder for each to this list. The order of the publish calls is the order of the list, so new
 * parameters belong at the end if existing positions are to stay. The pads are walked three times
 * for that reason: main parameters, then mono, then stage switches.
 */
#include "processor/Params.h"

#include "sampler/Pads.h"
#include "sequencer/Transport.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
namespace
{
    // The first entry with the name wins; the result is null when none matches, so callers must
    // check it.
    ParamList* findNamed (ParamList& list, const juce::String& name)
    {
        for (const auto& entry : list.getNamed())
            if (entry.name == name)
                return entry.child;

        return nullptr;
    }
} // namespace

void Params::addHostParameters (Sequencer::TransportControl& transport, ParamList& kitParams, const DrumSampler::Pads& pads)
{
    // Takes a pointer so that a failed lookup can be passed straight in. A null target asserts in
    // debug builds; in release it is skipped, and later parameters move up one place.
    const auto publish = [this] (ParamHolderBase* target, const juce::String& id)
    {
        jassert (target != nullptr);

        if (target != nullptr)
            addForwardingParameter (*this, *target, id);
    };

    publish (&transport.swing, "Swing");
    publish (&transport.swingRef, "SwingRef");

    for (const auto* id : { "Reverb", "Delay", "Room", "Master", "MasterCrush", "MasterComp", "MultiOut", "DistDrive" })
        publish (kitParams.findHosted (id), juce::String ("Master-") + id);

    auto* kitFilter = findNamed (kitParams, "Filter");
    jassert (kitFilter != nullptr);

    for (const auto* id : { "Cutoff", "Reso", "Enable" })
        publish (kitFilter != nullptr ? kitFilter->findHosted (id) : nullptr, juce::String ("Master-Filter-") + id);

    for (const auto& pad : pads.pads)
    {
        auto& p = *pad.params;
        // A pad named "Kick" gives "Kick-Volume" and "Kick-ADSR-Attack", so two pads with the same
        // name would produce the same identifiers.
        const auto prefix = pad.name + "-";

        publish (&p.volume, prefix + "Volume");
        publish (&p.note, prefix + "Note");
        publish (&p.oneShot, prefix + "OneShot");
        publish (&p.bitCrush, prefix + "BitCrush");
        publish (&p.compressor, prefix + "Compressor");
        publish (&p.layerMix, prefix + "LayerMix");
        publish (&p.length, prefix + "Length");
        publish (&p.pan, prefix + "Pan");
        publish (&p.hipass, prefix + "Hipass");
        publish (&p.adsr.attack, prefix + "ADSR-Attack");
        publish (&p.adsr.decay, prefix + "ADSR-Decay");
        publish (&p.adsr.sustain, prefix + "ADSR-Sustain");
        publish (&p.adsr.release, prefix + "ADSR-Release");
        publish (&p.pitch.tune, prefix + "Pitch-Tune");
        publish (&p.pitch.fine, prefix + "Pitch-Fine");
        publish (&p.pitch.allowPitch, prefix + "Pitch-AllowPitch");
        publish (&p.pitch.root, prefix + "Pitch-Root");
        publish (&p.drive.gain, prefix + "Drive-Gain");
        publish (&p.drive.enable, prefix + "Drive-Enable");
        publish (&p.filter.cutoff, prefix + "Filter-Cutoff");
        publish (&p.filter.reso, prefix + "Filter-Reso");
        publish (&p.filter.enable, prefix + "Filter-Enable");

        for (int n = 0; n < DrumSampler::AuxParams::numSends; ++n)
        {
            auto& send = p.aux.sends[(size_t) n];
            // Identifiers count from 1 while the array counts from 0: sends[0] becomes "Aux-Aux1"
            // after the prefix. An empty send goes in as null.
            publish (send.has_value() ? &*send : nullptr, prefix + "Aux-Aux" + juce::String (n + 1));
        }
    }

    // Moving this into the loop above would shift every parameter after the first pad's.
    for (const auto& pad : pads.pads)
        publish (&pad.params->mono, pad.name + "-Mono");

    // The drive stage's switch: "Drive-Enable" is the drive group's own switch above, and host
    // identifiers must be unique.
    for (const auto& pad : pads.pads)
    {
        publish (&pad.params->hipassEnable, pad.name + "-HPF-Enable");
        publish (&pad.params->driveEnable, pad.name + "-Drive-Stage-Enable");
        publish (&pad.params->crushEnable, pad.name + "-Crush-Enable");
    }
}
} // namespace Kelvra::Audio::Plugins::Taktiva
