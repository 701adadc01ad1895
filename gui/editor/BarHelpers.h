#pragma once

#include "foundation/Ref.h"
#include "sequencer/Lanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The edits of whole bars of one pattern, the bar menu and the bar click gestures, as the bar
// headers of the pattern module and the bar pads of the right-side menu use them. Each edit is one
// named undo step of its own, run once the current mouse event has been handled (callers never
// wrap it in a step of theirs); an edit that would change nothing records nothing. The posted
// edit checks that the pattern still exists and the bar index is still inside it. The `anchor`
// only serves to find the undo holder and the update container above it. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva::BarHelpers
{
using Sequencer::Modifiers::EventsContainer;

/** "Add Bar": a bar after the last one, with its signature (4/4 without bars), and fresh pulses
    in every lane; nothing once the pattern has its 64 bars. */
void createBar (EventsContainer& pattern, Ref<juce::Component> anchor);

/** "Insert Bar": a bar right after bar `index` with its signature (4/4 at the front for -1), and
    fresh pulses at its place in every lane; nothing once the pattern has its 64 bars. */
void insertBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** "Duplicate Bar": bar `index` and every lane's pulses in it appear twice in a row; nothing
    once the pattern has its 64 bars. */
void duplicateBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** "Clear Bar": every pulse of the bar, in every lane, keeps one step, switched off. */
void clearBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** "Delete Bar": removes the bar and its pulses and fits every lane to the remaining bars;
    nothing while the pattern has fewer than two bars. */
void deleteBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** "Paste Bar": the bar takes the bar clipboard's signature and, lane by lane, its pulses; every
    lane of the bar, those beyond the clipboard's lanes too, ends up with one pulse per count of
    the pasted signature. Nothing while the clipboard was never written. */
void pasteBar (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** Puts bar `index` of every lane on the process-wide bar clipboard (no undo step). */
void copyBar (const EventsContainer& pattern, int index);

/** The bar menu: "Copy" (C), "Paste" (V), "Clear" (Shift), "Duplicate", "Delete", "Insert Here",
    "Append". Its entries do nothing once the pattern was destroyed. */
juce::PopupMenu getBarPopup (EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** A press on a bar: the right button shows the bar menu at the anchor; else Shift clears the
    bar; else a held C key copies it and a held V key pastes onto it, each only with none of
    Shift, Ctrl and Alt held; anything else does nothing. */
void barMouseDown (const juce::ModifierKeys& mods, EventsContainer& pattern, int index, Ref<juce::Component> anchor);

/** The same press handler, under the name the bar pads and headers call it by. */
void getBarPopup (const juce::ModifierKeys& mods, EventsContainer& pattern, int index, Ref<juce::Component> anchor);
} // namespace Kelvra::GUI::Plugins::Taktiva::BarHelpers
