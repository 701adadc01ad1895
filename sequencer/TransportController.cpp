/*
 * Turns two key presses into atomic changes of the transport's play flag, plus a rewind for Space.
 */
#include "sequencer/TransportController.h"

namespace Kelvra::Sequencer
{
TransportController::TransportController (TransportControl& transportToUse, GUI::Keyboard::Map& keys)
    : transport (transportToUse)
{
    keys.add (returnKey, [this] { pressReturn(); }, {});
    keys.add (spaceKey, [this] { pressSpace(); }, {});
}

void TransportController::pressReturn()
{
    auto& flag = transport.playing.value;
    auto wasPlaying = flag.load();

    // The audio thread may write the flag too; a failed exchange reloads wasPlaying, so the flip
    // uses the latest value.
    while (! flag.compare_exchange_weak (wasPlaying, ! wasPlaying))
    {
    }
}

void TransportController::pressSpace()
{
    const auto wasPlaying = transport.playing.exchange (false);
    transport.rewind();

    if (! wasPlaying)
        transport.playing.set (true);
}
} // namespace Kelvra::Sequencer
