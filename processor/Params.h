#pragma once

#include "foundation/Atomic.h"
#include "plugin/ParamHolder.h"
#include "plugin/Parameter.h"

#include <array>

namespace Kelvra::Sequencer
{
class TransportControl;
}

namespace Kelvra::Audio::DrumSampler
{
struct Pads;
}

namespace Kelvra::Audio::Plugins::Taktiva
{
/** The product's own parameters: the host parameters (forwarders to the transport's, the kit's and
    the pads' parameters, under fixed identifiers), six interface switches and the output MIDI
    channel. Nothing of it is saved through the list itself: the host parameters' values are saved
    where their targets live, the channel by the state. */
class Params : public ParamList
{
public:
    Params() = default;

    /** Message thread, once, after the kit's pads exist and are named: publishes, in the host's
        order, "Swing" and "SwingRef", the kit's master parameters as "Master-" + identifier (its
        filter as "Master-Filter-" + identifier), then per pad its parameters as the pad's name +
        "-" + group and name, then every pad's "Mono", then every pad's stage switches. The
        identifiers keep the names the pads have now, whatever they are renamed to later. */
    void addHostParameters (Sequencer::TransportControl& transport, ParamList& kitParams, const DrumSampler::Pads& pads);

    /** The interface switches: not saved, not seen by the host, edits are no undo steps. */
    static constexpr int numSwitches = 6;
    std::array<Parameters::Utility<Parameters::DefaultBool>, numSwitches> switches;
    /** The About panel is shown while on. */
    Parameters::Utility<Parameters::DefaultBool>& showAbout = switches[0];
    /** On while the slice pop-up of the brushes area is open; a new slice number turns it off. */
    Parameters::Utility<Parameters::DefaultBool>& showSlice = switches[1];
    /** Turned off whenever the slice pop-up opens. */
    Parameters::Utility<Parameters::DefaultBool>& closedBySlice = switches[2];
    /** The right-side menu shows the bar list while on, the pattern list while off. */
    Parameters::Utility<Parameters::DefaultBool>& showBars = switches[5];

    /** The output MIDI channel: 0 leaves every message on its own channel, 1 to 16 move channel
        messages to that channel. Written on the message thread, read once per block on the audio
        thread. */
    Atomic<int> channel { 1 };

    JUCE_DECLARE_NON_COPYABLE (Params)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
