#pragma once

#include "gui/editor/ImageButtons.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/editor/TextEntryBox.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/FileDrag.h"
#include "gui/kit/ItemList.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "gui/pattern/BarList.h"
#include "processor/SequencerState.h"

// The pattern list of the right-side menu: one pad a pattern (its name, the MIDI note that calls
// it up, a frame telling whether it plays, waits to play or neither) and an add pad last. A click
// selects the pattern as a live-slot note would; buttons, key gestures and a menu insert,
// duplicate, delete, copy, paste and rename; Shift + press writes the pattern as a MIDI file that
// a drag in the same gesture carries to another program. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
using Audio::Plugins::Taktiva::Patterns;

/** The name of MIDI note `note` with flats, middle C (60) in octave 3: "C3", "Db3", "B-2". */
juce::String getFlatNoteName (int note);

/** Appends a pattern at the end of the list ("Add Pattern"). */
class AddPatternPad : public Widget
{
public:
    explicit AddPatternPad (Patterns& patterns);
    ~AddPatternPad() override;

    /** The toggle on "AddPatternPad". */
    void resized() override;

    Patterns& patterns;
    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (AddPatternPad)
};

/** One pattern of the list. */
class PatternPad : public Widget, public ExternalFileDragger
{
public:
    /** What the frame shows. */
    enum class Frame
    {
        hover,
        armed,
        selected
    };

    PatternPad (Patterns& patterns, int index);
    ~PatternPad() override;

    /** Right button: the pattern menu. Else Shift: exports the pattern for a drag; C: copies it;
        V: pastes onto it; otherwise selects it. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Carries the file of a Shift + press to other programs, once a gesture. */
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override;

    /** The pattern menu of this pad (for showing and for tests). */
    juce::PopupMenu createMenu();

    /** Reads which pattern plays and which waits, and shows the frame for this pattern: selected
        before armed. */
    void updateFrame();
    Frame getFrame() const noexcept { return frame; }

    const int index;
    Patterns& patterns;
    DeleteButton deleteButton;
    TextEntryBox nameBox;
    DuplicateButton duplicateButton;
    PlusButton plusButton;
    OptionalComp frameHolder;
    Generic::SolidFill background { "PatternPad" };
    HeaderLabel noteLabel;
    /** Why the last Shift + press gave no file; empty when it did. */
    juce::String exportError;

private:
    Frame frame = Frame::hover;
    bool frameShown = false;
    bool dragStarted = false;
    Events::Listener frameListener;

    JUCE_DECLARE_NON_COPYABLE (PatternPad)
};

/** The patterns as list items, rebuilt on every change the pattern list announces. */
class PatternListData : public MenuListData
{
public:
    /** The list and the kept view position must outlive the data. */
    PatternListData (Patterns& patterns, juce::Point<int>& position);

    /** The patterns and the add pad. */
    int getNumItems() override { return patterns.getNumPatterns() + 1; }
    juce::Component* createItem (int index) override;
    Events::Broadcaster& getBroadcaster() override { return patterns.broadcaster; }

    Patterns& patterns;
};
} // namespace Kelvra::GUI::Plugins::Taktiva
