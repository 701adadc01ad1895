#pragma once

#include "gui/kit/Keyboard.h"

namespace Kelvra::Sequencer::UIState
{
struct State;
}

namespace Kelvra::Audio::DrumSampler
{
struct Pads;
}

namespace Kelvra::Audio::Plugins::Taktiva
{
class HitQueue;

/** Plays the sixteen pads from two rows of the computer keyboard: a, s, d, f, g, h, j, k for pads
    0 to 7 and q, w, e, r, t, y, u, i for pads 8 to 15. Pressing a key queues a note-on of its pad's
    note at the velocity brush's velocity and selects the pad; releasing it queues the note-off.
    The keys work while the editor has keyboard focus. Message thread only. */
class FingerDrumming
{
public:
    /** Binds the sixteen keys in `keys`. Everything given must outlive this object. */
    FingerDrumming (HitQueue& queue, Sequencer::UIState::State& interfaceState, DrumSampler::Pads& kitPads, GUI::Keyboard::KeyTable& keys);

    /** The keys of pads 0 to 15, in order. */
    static constexpr const char* padKeys = "asdfghjkqwertyui";

    HitQueue& hitQueue;
    Sequencer::UIState::State& uiState;
    DrumSampler::Pads& pads;
    GUI::Keyboard::Map map;

private:
    void create (char key, int pad);
    /** The note pad `pad` answers to now; -1 when there is no such pad. */
    int getPadNote (int pad) const;

    JUCE_DECLARE_NON_COPYABLE (FingerDrumming)
};
} // namespace Kelvra::Audio::Plugins::Taktiva
