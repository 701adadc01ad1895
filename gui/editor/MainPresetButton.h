#pragma once

#include "foundation/Atomic.h"
#include "gui/editor/PresetButtons.h"
#include "processor/State.h"

// The whole-state preset's name in the toolbar, whose menu is the product's main menu: the preset
// commands, then the MIDI output channel and the switches of the four sections. Message thread
// only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Appends an entry `text`, ticked while `value` holds `number`; choosing it stores `number`. */
void addChannelItem (juce::PopupMenu& menu, Atomic<int>& value, int number, const juce::String& text);

/** Appends an entry `text`, ticked while `flag` is on; choosing it flips the flag as it is then. */
void addTickItem (juce::PopupMenu& menu, const juce::String& text, Atomic<bool>& flag);

/** The preset button of the whole state. Its menu: the kind's preset menu; "MIDI Channel" ("Any"
    for 0, then "1" to "16"); "Enable" ("Sequencer", "Sampler", "AUX", "Master"). The channel and
    the switches are shared with the audio thread, which takes a change at its next block;
    choosing them records no undo step and does not mark the preset as changed. The menu is built
    anew at every click, so its ticks show the values of that moment. */
class MainPresetButton : public PresetButton
{
public:
    explicit MainPresetButton (Audio::Plugins::Taktiva::State& state);
    ~MainPresetButton() override;

    juce::PopupMenu createPopup() override;

    Audio::Plugins::Taktiva::State& state;

private:
    JUCE_DECLARE_NON_COPYABLE (MainPresetButton)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
