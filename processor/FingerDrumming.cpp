/*
 * Lets computer keys play the kit's pads. Construction registers a press and a release callback
 * per key; a press queues a note-on at the interface's velocity and selects the pad, and a release
 * queues a note-off.
 */
#include "processor/FingerDrumming.h"

#include "processor/HitQueue.h"
#include "sampler/Pads.h"
#include "sequencer/UIState.h"

namespace Kelvra::Audio::Plugins::Taktiva
{
FingerDrumming::FingerDrumming (HitQueue& queue, Sequencer::UIState::State& interfaceState, DrumSampler::Pads& kitPads, GUI::Keyboard::KeyTable& keys)
    : hitQueue (queue), uiState (interfaceState), pads (kitPads), map (keys)
{
    // The key list ends at a zero character, and a key's position in it is its pad index.
    for (int pad = 0; padKeys[pad] != 0; ++pad)
        create (padKeys[pad], pad);
}

int FingerDrumming::getPadNote (int pad) const
{
    const auto* p = pads.getPad (pad);
    // The -1 stands for a missing pad, and both callbacks ignore it.
    return p != nullptr ? p->params->note->get() : -1;
}

void FingerDrumming::create (char key, int pad)
{
    map.add (
        key,
        [this, pad]
        {
            const auto note = getPadNote (pad);

            if (note < 0)
                return;

            hitQueue.addNoteOn (note, uiState.velocityParam.getValue());
            pads.selected.writeInt (pad);
        },
        [this, pad]
        {
            const auto note = getPadNote (pad);

            if (note >= 0)
                hitQueue.addNoteOff (note);
        });
}
} // namespace Kelvra::Audio::Plugins::Taktiva
