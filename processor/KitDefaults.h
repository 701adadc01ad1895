#pragma once

#include "sampler/Pads.h"

#include <functional>

// What a new kit holds: sixteen pads with fixed roles, each filled by its initialiser with the
// factory sound chosen by group and position in the factory sample list (position 0 of every group
// is silence, position 1 its first sound). Message thread, while a kit is built or completed.

namespace Kelvra::Audio::Plugins::Taktiva
{
/** Fills a pad with its default sound. */
using PadInit = std::function<void (DrumSampler::Pad&)>;

/** An initialiser giving the pad one layer (its layer 0 kept when it has one) of `category` playing
    the sample at `position` of that group; nothing is assigned when the group has no such
    position. */
PadInit getPadInit (const juce::String& category, int position);

/** The kick: a body layer playing the factory kick sampleNamedSub, and a beater layer ("BD-Hit",
    position 1). */
void initKickPad (DrumSampler::Pad& pad);

/** The snare: a body layer ("Snare-Body", position 1) and a hit layer ("Snare-Hit", position 1). */
void initSnarePad (DrumSampler::Pad& pad);

/** The embedded factory sample the default kick's body plays. */
inline const juce::String kickBodySample { "SRC-Atelier_INST-BD_TYPE-Body_NAME-Atelier Sub.flac" };

/** Pad `index`'s default name ("Kick", "Snare", ... "FX 2"); empty outside 0..15. */
juce::String getDefaultPadName (int index);

/** Pad `index`'s initialiser; one that does nothing outside 0..15. */
PadInit getDefaultPadInit (int index);
} // namespace Kelvra::Audio::Plugins::Taktiva
