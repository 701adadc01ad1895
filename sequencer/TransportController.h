#pragma once

#include "gui/kit/Keyboard.h"
#include "sequencer/Transport.h"

namespace Kelvra::Sequencer
{
/** The standalone application's transport keys: Return plays or pauses; Space goes back to the
    start and then stops a running transport or starts a stopped one. Message thread. The key map
    keeps the bindings, so it must not outlive this controller. */
class TransportController
{
public:
    static constexpr int returnKey = 13;
    static constexpr int spaceKey = 32;

    TransportController (TransportControl& transportToUse, GUI::Keyboard::Map& keys);

    /** Play when stopped, stop when playing. */
    void pressReturn();
    /** Back to the start: a running transport stops there, a stopped one starts from there. */
    void pressSpace();

private:
    TransportControl& transport;

    JUCE_DECLARE_NON_COPYABLE (TransportController)
};
} // namespace Kelvra::Sequencer
