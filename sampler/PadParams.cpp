/*
 * Fills each parameter group in its constructor: single parameters go in through addHosted, whole
 * groups through add under a name. Member groups are constructed before their owner's body runs,
 * so a pad or layer nests groups that already hold their parameters.
 */
#include "sampler/PadParams.h"

namespace Kelvra::Audio::DrumSampler
{
FilterParams::FilterParams()
{
    addHosted (cutoff);
    addHosted (reso);
    addHosted (enable);
}

DriveParams::DriveParams()
{
    addHosted (gain);
    addHosted (enable);
}

ADSRParams::ADSRParams()
{
    addHosted (attack);
    addHosted (decay);
    addHosted (sustain);
    addHosted (release);
}

PitchParams::PitchParams()
{
    addHosted (tune);
    addHosted (fine);
    addHosted (allowPitch);
    addHosted (root);
}

AuxParams::AuxParams()
{
    for (int n = 1; n <= numSends; ++n)
    {
        auto& send = sends[(size_t) n - 1];
        // The holder must be built in its optional before it is dereferenced below; n = 1 fills
        // sends[0] as "Aux1".
        send.emplace ("Aux" + juce::String (n), "Aux " + juce::String (n), -100.0f, 0.0f, -12.0f, -100.0f);
        addHosted (*send);
    }
}

PadParams::PadParams()
{
    // These switches are members of the pad but are registered in its "Enable" group, which has no
    // constructor of its own to fill it.
    enable.addHosted (hipassEnable);
    enable.addHosted (driveEnable);
    enable.addHosted (crushEnable);

    addHosted (volume);
    addHosted (note);
    addHosted (oneShot);
    addHosted (bitCrush);
    addHosted (compressor);
    addHosted (layerMix);
    addHosted (length);
    addHosted (pan);
    addHosted (hipass);
    addHosted (mono);

    add (adsr, "ADSR");
    add (pitch, "Pitch");
    add (drive, "Drive");
    add (filter, "Filter");
    add (aux, "Aux");
    add (enable, "Enable");
}

SamplePlaybackParams::SamplePlaybackParams()
{
    addHosted (type);
    // Separate from the pad's "OneShot", which is the one PadVoice::noteStopped reads.
    addHosted (oneShot);
}

SynthParams::SynthParams()
{
    addHosted (osc);
}

LayerParams::LayerParams()
{
    addHosted (volume);
    add (sample, "Sample");
    add (synth, "Synth");
    add (pitch, "Pitch");
    add (filter, "Filter");
    add (aux, "Aux");
    add (drive, "Drive");
    add (adsr, "ADSR");
}
} // namespace Kelvra::Audio::DrumSampler
