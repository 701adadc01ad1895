#pragma once

#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::Audio::DrumSampler
{
struct Pad;
struct Pads;
} // namespace Kelvra::Audio::DrumSampler

namespace Kelvra::Audio::Plugins::Taktiva
{
class HitQueue;
}

namespace Kelvra::Sequencer::UIState
{
struct State;
}

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Lets the user hear a pad by pressing on a component (a drum pad, the sounds module's drum): a
    press queues a note-on of the pad's current note into the hit queue at the velocity brush's
    velocity and selects the pad; the release of that press queues the note-off. Whether the hits
    reach the sound is the pad-trigger mode's decision, taken on the audio thread. A press with
    Shift held, or while the pad has no note, does nothing (nor does its release). It listens to
    the target's own mouse events (not its children's) and never consumes them. The pads, the
    queue, the target and the interface state must outlive it. Message thread. */
class DrumMousePlayer : public juce::MouseListener
{
public:
    DrumMousePlayer (Audio::DrumSampler::Pads& pads,
                     int padIndex,
                     Audio::Plugins::Taktiva::HitQueue& hitQueue,
                     juce::Component& target,
                     Sequencer::UIState::State& uiState);
    ~DrumMousePlayer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The pad's current MIDI note; -1 when it has none (or there is no such pad). */
    int getNote() const;
    /** The velocity of a press: the velocity brush's value (15 to 127) over 127. */
    float getVelocity() const;

    Audio::DrumSampler::Pads& pads;
    const int padIndex;
    Audio::Plugins::Taktiva::HitQueue& hitQueue;
    juce::Component& target;
    Sequencer::UIState::State& uiState;
    /** From a press that queued a note-on until its release. */
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE (DrumMousePlayer)
};

namespace Helpers
{
    /** Makes `component`, which must be a FileDragger, a drop target for a user's sound file:
        dragging files over it repaints it (for its veil), and the first file of a drop becomes the
        pad's only layer, recorded as the undo step "Load Custom Sample", after which the nearest
        update container hands the kit to the audio thread. A file that cannot be read as audio
        changes nothing and records nothing. False (nothing set) for a component that is not a
        FileDragger. The pad must outlive the component. A refused file is named, with the
        reason, in a notice of the editor. Message thread. */
    bool initFileDrag (Ref<juce::Component> component, Audio::DrumSampler::Pad& pad);

    /** Message thread: makes a user's sound file the pad's only layer, as one undo step "Load
        Custom Sample" in the interface of `undoHolder` (a component that is an Undo::Holder; the
        fallback interface when null), then asks `container` (an UpdateContainer, may be null) to
        update. A file that cannot be used changes nothing and records nothing; a notice near
        `near` (the log without one) names the file and the reason. True when it was loaded. */
    bool loadUserSample (Audio::DrumSampler::Pad& pad,
                         const juce::File& file,
                         juce::Component* undoHolder,
                         juce::Component* container,
                         juce::Component* near);
} // namespace Helpers
} // namespace Kelvra::GUI::Plugins::Taktiva
