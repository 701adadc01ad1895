/*
 * Edits the steps of one pulse on behalf of its view and supplies the step menu and the brush
 * cursors. Split, paste, fill and clear change the steps at once and then store an undo action;
 * shift, reverse and randomize go through `postForPulse` and run later, so they look the pulse up
 * again before touching it. Copy and paste share one singleton clipboard. The anchor is the
 * component from which the update container and the undo functions are reached.
 */
#include "gui/pattern/StepHelpers.h"

#include "foundation/Singleton.h"
#include "gui/editor/DrumPointer.h"
#include "gui/editor/EditStep.h"
#include "gui/kit/DropDownMenu.h"
#include "gui/kit/Images.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"

#include <algorithm>

namespace Kelvra::GUI::Sequencer::Helpers
{
namespace
{
    using Plugins::Taktiva::Watched;

    /** Posts `edit` of the pulse as the step `name`; it is recorded whenever the pulse still
        exists when it runs. */
    void postForPulse (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const juce::String& name,
                       std::function<void (StepPulseSequencer&)> edit)
    {
        // The pulse may be deleted between the posting and the run; returning false then reports
        // that nothing was edited.
        Plugins::Taktiva::performEdit (anchor, name, [watched = Watched<StepPulseSequencer> (pulse), edit = std::move (edit)] {
            auto* alive = watched.get();

            if (alive == nullptr)
                return false;

            edit (*alive);
            return true;
        });
    }

    /** A menu action on the pulse that does nothing once the pulse is gone. */
    CallbackFunc onPulse (StepPulseSequencer& pulse, std::function<void (StepPulseSequencer&)> action)
    {
        return [watched = Watched<StepPulseSequencer> (pulse), action = std::move (action)] {
            if (auto* alive = watched.get())
                action (*alive);
        };
    }
} // namespace

void announce (Ref<juce::Component> anchor)
{
    if (auto* container = dynamic_cast<UpdateContainer*> (Utils::findUpdateContainer (anchor)))
        container->triggerUpdate();
}

StepClipboard& getStepClipboard()
{
    return Singleton::get<StepClipboard>();
}

// Guarantees at least one step, so a paste before any copy turns the pulse into a single step with
// time { 0.0, 1.0 } instead of emptying it.
StepClipboard& getSeededClipboard()
{
    auto& clipboard = getStepClipboard();

    if (clipboard.empty())
    {
        TimedEvent<NoteEvent> step;
        step.time = { 0.0, 1.0 };
        clipboard.push_back (step);
    }

    return clipboard;
}

// Maps the parameter's 0 to 127 onto 0 to 1: 127 gives 1.0, 64 gives about 0.504, and a value of
// 200 would be held at 1.0.
float getBrushVelocity (const UIStateType& uiState)
{
    return juce::jlimit (0.0f, 1.0f, (float) uiState.velocityParam.getInt() / 127.0f);
}

void splitSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int count)
{
    // Counts outside 1 to `maxSteps`, or equal to the present one, return before an update is
    // asked for or an action stored: choosing 4pc on a pulse of four steps adds no undo action.
    if (count < 1 || count > StepPulseSequencer::maxSteps || (int) pulse.steps.size() == count)
        return;

    Utils::triggerUpdateAsync (anchor);
    pulse.setNumSteps (count);
    Undo::storeAction (anchor, "Split");
}

void copySteps (const StepPulseSequencer& pulse)
{
    auto& clipboard = getSeededClipboard();
    clipboard.assign (pulse.steps.begin(), pulse.steps.end());
}

void pasteSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor)
{
    const auto& clipboard = getSeededClipboard();
    // The step count is replaced along with the contents: a pulse of eight steps given a clipboard
    // of three ends with three.
    pulse.steps.assign (clipboard.begin(), clipboard.end());
    pulse.broadcaster.broadcast();
    announce (anchor);
    Undo::storeAction (anchor, "Paste Circle");
}

bool fillSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState)
{
    const auto note = uiState.getNoteNum() + 36;
    const auto velocity = getBrushVelocity (uiState);
    bool changed = false;

    for (auto& step : pulse.steps)
    {
        // The comparison must come before the writes, which would make each step look unchanged.
        // Velocities are compared exactly, so a second fill with the same brush settings finds no
        // change and stores no second action.
        changed = changed || ! step.enabled || step.event.velocity != velocity || step.event.noteNum != note;
        step.enabled = true;
        step.event.velocity = velocity;
        step.event.noteNum = note;
    }

    if (changed)
    {
        // The pulse is not notified: its view (the anchor) shows the new steps at once.
        anchor->repaint();
        announce (anchor);
        Undo::storeAction (anchor, "Fill Circle");
    }

    return changed;
}

// Steps lose just the enabled flag and keep their velocity and note. When no step is enabled the
// function returns false and stores no undo action.
bool clearSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor)
{
    bool changed = false;

    for (auto& step : pulse.steps)
    {
        changed = changed || step.enabled;
        step.enabled = false;
    }

    if (changed)
    {
        anchor->repaint();
        announce (anchor);
        Undo::storeAction (anchor, "Turn Off Notes");
    }

    return changed;
}

bool clearOrFillSteps (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState)
{
    return uiState.fill ? fillSteps (pulse, anchor, uiState) : clearSteps (pulse, anchor);
}

void shiftStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int places)
{
    postForPulse (pulse, anchor, "Shift Beat", [places] (StepPulseSequencer& target) {
        auto& steps = target.steps;

        // The layout and the broadcast follow just when `rotateSteps` returns true. The menu's
        // Shift Right passes 1 for `places`, Shift Left -1.
        if (Kelvra::Sequencer::Modifiers::rotateSteps (steps.data(), steps.data() + steps.size(), places))
        {
            target.layoutSteps();
            target.broadcaster.broadcast();
        }
    });
}

void reverseStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor)
{
    postForPulse (pulse, anchor, "Reverse Beat", [] (StepPulseSequencer& target) {
        std::reverse (target.steps.begin(), target.steps.end());
        // Reversing moves whole steps, their times included, so the steps are laid out anew in the
        // new order before listeners are told.
        target.layoutSteps();
        target.broadcaster.broadcast();
    });
}

void randomizeStep (StepPulseSequencer& pulse, Ref<juce::Component> anchor, StepRandomize& settings)
{
    // `settings` is captured by reference and used when the posted edit runs, so it must live
    // until then.
    postForPulse (pulse, anchor, "Randomize Pizza", [&settings] (StepPulseSequencer& target) { settings.randomize (target); });
}

juce::PopupMenu addSliceMenu (StepPulseSequencer& pulse, Ref<juce::Component> anchor, int first, int last)
{
    juce::PopupMenu menu;
    juce::Component::SafePointer<juce::Component> owner (anchor.get());

    // `last` is exclusive: 1 and 10 give 1pc to 9pc, 30 and 43 give 30pc to 42pc. An entry above
    // `maxSteps` does nothing when chosen, as `splitSteps` turns it down.
    for (int i = first; i < last; ++i)
        DropDownMenu::addItem (menu,
                               juce::String (i) + "pc",
                               onPulse (pulse, [owner, i] (StepPulseSequencer& target) { splitSteps (target, owner.getComponent(), i); }),
                               i < 10 ? juce::String (i) : juce::String());

    return menu;
}

juce::PopupMenu getStepMenu (StepPulseSequencer& pulse, Ref<juce::Component> anchor, const UIStateType& uiState)
{
    juce::PopupMenu menu;
    // The actions run after this function has returned, so they reach the view through a
    // SafePointer. Fill holds `uiState` by reference, which must therefore outlive the menu.
    juce::Component::SafePointer<juce::Component> owner (anchor.get());

    DropDownMenu::addItem (menu, "Copy", onPulse (pulse, [] (StepPulseSequencer& target) { copySteps (target); }), "C");
    DropDownMenu::addItem (menu, "Paste", onPulse (pulse, [owner] (StepPulseSequencer& target) { pasteSteps (target, owner.getComponent()); }), "V");
    DropDownMenu::addItem (menu, "Clear", onPulse (pulse, [owner] (StepPulseSequencer& target) { clearSteps (target, owner.getComponent()); }), "Shift");
    DropDownMenu::addItem (menu, "Fill", onPulse (pulse, [owner, &uiState] (StepPulseSequencer& target) { fillSteps (target, owner.getComponent(), uiState); }), "Shift");
    DropDownMenu::addItem (menu, "Reverse", onPulse (pulse, [owner] (StepPulseSequencer& target) { reverseStep (target, owner.getComponent()); }), "Down Arrow");
    DropDownMenu::addItem (menu, "Shift Right", onPulse (pulse, [owner] (StepPulseSequencer& target) { shiftStep (target, owner.getComponent(), 1); }), "Right Arrow");
    DropDownMenu::addItem (menu, "Shift Left", onPulse (pulse, [owner] (StepPulseSequencer& target) { shiftStep (target, owner.getComponent(), -1); }), "Left Arrow");
    menu.addSubMenu ("Slice 1-9", addSliceMenu (pulse, anchor, 1, 10));
    menu.addSubMenu ("Slice 10-19", addSliceMenu (pulse, anchor, 10, 20));
    menu.addSubMenu ("Slice 20-29", addSliceMenu (pulse, anchor, 20, 30));
    menu.addSubMenu ("Slice 30-42", addSliceMenu (pulse, anchor, 30, 43));
    return menu;
}

juce::String getBrushCursorName (int brush, int pad)
{
    // `SeqDisplay` casts the same brush number to `Brush`, so these cases must stay in step with
    // that enumeration. `pad` matters for case 0 alone.
    switch (brush)
    {
        case 0: return Plugins::Taktiva::getDrumPointerName (pad);
        case 1: return "VelocityBrush.png";
        case 2: return "SlicePointer.png";
        case 3: return "CopyPointer.png";
        case 4: return "PastePointer.png";
        case 5: return "RotateRight.png";
        case 6: return "RotateLeft.png";
        case 7: return "MirrorPointer.png";
        case 8: return "RandomizePointer.png";
        case 9: return "ShiftPointer.png";
        default: return {};
    }
}

juce::MouseCursor getBrushCursor (const UIStateType& uiState)
{
    const auto name = getBrushCursorName (Kelvra::Sequencer::UIState::getCurrentBrush (uiState), uiState.getNoteNum());

    // A brush without a picture name, or a name without a picture, falls back to the
    // default-constructed cursor, the standard arrow.
    if (name.isEmpty())
        return {};

    const auto image = Singleton::get<ImageMap::Map>().get (name);

    if (image.isNull())
        return {};

    // A scale of 4 means four image pixels per point: a picture 128 pixels wide is shown 32 points
    // wide.
    return juce::MouseCursor (juce::ScaledImage (image, 4.0), juce::Point<int> (2, 2));
}
} // namespace Kelvra::GUI::Sequencer::Helpers
