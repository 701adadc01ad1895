/*
 * Turns mouse presses on a component into hits for a pad, and sound files dropped on a component
 * into the pad's sample. A press that queues a note-on sets a flag, and only a release that finds
 * this flag queues a note-off. For files, initFileDrag() installs a drop callback that passes the
 * first file to loadUserSample(), which loads it, records the undo step and then asks for an
 * update, in that order.
 */
#include "gui/editor/DrumMousePlayer.h"

#include "gui/kit/FileDrag.h"
#include "gui/kit/Notice.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "processor/HitQueue.h"
#include "sampler/Pads.h"
#include "sequencer/UIState.h"

#include <utility>

namespace Kelvra::GUI::Plugins::Taktiva
{
DrumMousePlayer::DrumMousePlayer (Audio::DrumSampler::Pads& padsToPlay,
                                  int padToPlay,
                                  Audio::Plugins::Taktiva::HitQueue& queue,
                                  juce::Component& targetToListenTo,
                                  Sequencer::UIState::State& interfaceState)
    : pads (padsToPlay), padIndex (padToPlay), hitQueue (queue), target (targetToListenTo), uiState (interfaceState)
{
    target.addMouseListener (this, false);
}

DrumMousePlayer::~DrumMousePlayer()
{
    // The target must still exist here. DrumPad ensures this by declaring its player after the
    // toggle it listens to.
    target.removeMouseListener (this);
}

int DrumMousePlayer::getNote() const
{
    const auto* pad = pads.getPad (padIndex);
    return pad != nullptr ? pad->params->note->get() : -1;
}

float DrumMousePlayer::getVelocity() const
{
    // For example, a brush value of 127 gives 1.0 and 64 gives about 0.504.
    return (float) uiState.velocityParam.getInt() / 127.0f;
}

void DrumMousePlayer::mouseDown (const juce::MouseEvent& event)
{
    const auto note = getNote();

    if (note < 0 || event.mods.isShiftDown())
        return;

    pressed = true;
    hitQueue.addNoteOn (note, getVelocity());
    pads.selected.writeInt (padIndex);
}

void DrumMousePlayer::mouseUp (const juce::MouseEvent&)
{
    // Reads and clears the flag in one step, so a release whose press was ignored queues nothing.
    if (! std::exchange (pressed, false))
        return;

    const auto note = getNote();

    if (note >= 0)
        hitQueue.addNoteOff (note);
}

namespace Helpers
{
    bool initFileDrag (Ref<juce::Component> component, Audio::DrumSampler::Pad& pad)
    {
        auto* target = component.get();
        auto* dragger = dynamic_cast<FileDragger*> (target);

        if (dragger == nullptr)
            return false;

        return FileDragHelpers::initDefault (target, CallbackFunc { [target, dragger, &pad] {
                                                 const auto path = dragger->files.isEmpty() ? juce::String() : dragger->files[0];
                                                 // An empty drop or a relative path becomes an empty
                                                 // juce::File, since juce::File expects absolute
                                                 // paths; loadCustomSample() then decides the
                                                 // outcome.
                                                 const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
                                                 // The parents are looked up at the drop and not at
                                                 // setup, because DrumPad calls initFileDrag() in its
                                                 // constructor, before it has a parent.
                                                 auto* holder = dynamic_cast<juce::Component*> (target->findParentComponentOfClass<Undo::Holder>());
                                                 loadUserSample (pad, file, holder, Utils::findUpdateContainer (target), target);
                                             } });
    }

    bool loadUserSample (Audio::DrumSampler::Pad& pad, const juce::File& file, juce::Component* undoHolder, juce::Component* container, juce::Component* near)
    {
        const auto result = pad.loadCustomSample (file);

        // Leaves before the undo and update steps, so a refused file adds no step.
        if (result.failed())
        {
            Notice::show (near, "Sample not loaded", result.getErrorMessage());
            return false;
        }

        auto* holder = dynamic_cast<Undo::Holder*> (undoHolder);
        auto& undo = holder != nullptr ? holder->getUndoInterface() : Undo::findInterface (nullptr);
        // The sample is already loaded, so the transaction encloses nothing but markChanged(),
        // which reports the change to the undo interface.
        undo.beginTransaction();
        undo.markChanged();
        undo.endTransaction ("Load Custom Sample");

        if (auto* updates = dynamic_cast<UpdateContainer*> (container))
            updates->triggerUpdate();

        return true;
    }
} // namespace Helpers
} // namespace Kelvra::GUI::Plugins::Taktiva
