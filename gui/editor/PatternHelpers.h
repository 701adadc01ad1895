#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"
#include "processor/SequencerState.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The edits of the pattern list and the pattern menu, as the pattern pads of the right-side menu
// use them. Each edit is one named undo step of its own, run once the current mouse event has
// been handled (callers never wrap it in a step of theirs); an edit that would change nothing
// records nothing. The posted edit finds its pattern again by identity: a pattern deleted in the
// meantime makes it do nothing. The pattern that plays is never written here: it is requested
// from the audio thread (Patterns::selectSlot), which follows it to its new place in the list.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva::PatternHelpers
{
using Audio::Plugins::Taktiva::Patterns;

/** "Delete Pattern": removes pattern `index`; the same pattern stays current when an earlier one
    goes, the one before it when the current one goes. Nothing while one pattern is left. */
void deletePattern (Patterns& patterns, int index, Ref<juce::Component> anchor);

/** "Insert Pattern": a new pattern of three lanes right after pattern `index`, named by the first
    free letter; nothing at 27 patterns. */
void insert (Patterns& patterns, int index, Ref<juce::Component> anchor);

/** "Add Pattern": a new pattern at the end of the list; nothing at 27 patterns. */
void append (Patterns& patterns, Ref<juce::Component> anchor);

/** "Duplicate Pattern": a copy of pattern `index` (name, bars, lanes and steps) right after it;
    the current pattern stays current. Nothing at 27 patterns. */
void duplicate (Patterns& patterns, int index, Ref<juce::Component> anchor);

/** "Paste Pattern": pattern `index` takes the pattern clipboard's name and content, and the list
    tells its views. Nothing while the clipboard is empty. */
void paste (Patterns& patterns, int index, Ref<juce::Component> anchor);

/** Puts pattern `index` on the process-wide pattern clipboard (no undo step). */
void copy (Patterns& patterns, int index);

/** Asks the audio thread to play pattern `index` (a live-slot request; no undo step), or makes it
    current at once while no audio thread runs. Nothing for an index outside the list. */
void select (Patterns& patterns, int index);

/** Names pattern `index` `name` (leading and trailing spaces dropped); a name that is empty then
    keeps the old one. No undo step. The list tells its views once the current event has been
    handled, so the name box that commits the name may be rebuilt by it. Answers whether the name
    changed. */
bool rename (Patterns& patterns, int index, const juce::String& name);

/** The pattern menu: "Export MIDI" (disabled, "Shift + DRAG"), a separator, "Rename" (runs
    `rename`), "Copy" (C), "Paste" (V), "Insert", "Delete", "Duplicate". Its entries do nothing
    once the pattern list was destroyed. */
juce::PopupMenu getPopup (Patterns& patterns, int index, Ref<juce::Component> anchor, const CallbackFunc& rename);
} // namespace Kelvra::GUI::Plugins::Taktiva::PatternHelpers
