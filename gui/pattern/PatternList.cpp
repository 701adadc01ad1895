/*
 * Shows the patterns as pads that pass clicks, buttons and menu entries on to shared helpers with
 * their own index, followed by a pad that appends. The list data creates the pads; each then
 * checks the current and next slot on a shared timer and swaps its frame when the answer changes.
 * A pad's index is fixed, so pads must be created again when patterns move. Export spans two mouse
 * events: the press writes the file, and the first drag event after it hands the file over.
 */
#include "gui/pattern/PatternList.h"

#include "foundation/Singleton.h"
#include "gui/editor/PatternHelpers.h"
#include "gui/editor/SelectionRects.h"
#include "gui/kit/DropDownMenu.h"
#include "gui/kit/Keyboard.h"
#include "gui/kit/UpdateContainer.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
juce::String getFlatNoteName (int note)
{
    static const char* const names[] { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    // Integer division truncates toward zero, so negative notes are shifted by 11 first to round
    // down: note -1 gives -12 / 12 = -1, less 2 is -3, and its name index is -1 + 12 = 11, so
    // "B-3". Note 60 gives 5 - 2 = 3, "C3".
    const auto octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 2;
    return juce::String (names[((note % 12) + 12) % 12]) + juce::String (octave);
}

//==============================================================================
AddPatternPad::AddPatternPad (Patterns& patternsToUse)
    : patterns (patternsToUse),
      toggle (CallbackFunc { [this] { PatternHelpers::append (patterns, this); } })
{
    toggle.display.setImages (makePadImages());
    addAndMakeVisible (toggle);
}

AddPatternPad::~AddPatternPad() = default;

void AddPatternPad::resized()
{
    placeChild (toggle, "AddPatternPad");
}

//==============================================================================
PatternPad::PatternPad (Patterns& patternsToUse, int patternIndex)
    : index (patternIndex),
      patterns (patternsToUse),
      deleteButton (CallbackFunc { [this] { PatternHelpers::deletePattern (patterns, index, this); } }),
      nameBox (patterns.patterns[(size_t) patternIndex]->name),
      duplicateButton (CallbackFunc { [this] { PatternHelpers::duplicate (patterns, index, this); } }),
      plusButton (CallbackFunc { [this] { PatternHelpers::insert (patterns, index, this); } }),
      noteLabel (getFlatNoteName (::Kelvra::Sequencer::firstSlotNote + patternIndex)),
      frameListener (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { updateFrame(); } }, false)
{
    noteLabel.heightFraction = 0.014f;
    noteLabel.repaint();

    // Clicks anywhere but on the buttons and the name editor reach the pad itself.
    setInterceptsMouseClicks (true, true);
    frameHolder.setInterceptsMouseClicks (false, false);
    background.setInterceptsMouseClicks (false, false);
    nameBox.setInterceptsMouseClicks (false, true);

    // The order is back to front: the frame lies behind the background, with buttons, name and
    // note number above both.
    for (auto* child : std::initializer_list<juce::Component*> { &frameHolder, &background, &deleteButton, &duplicateButton,
                                                                  &plusButton, &nameBox, &noteLabel })
        addAndMakeVisible (child);

    updateFrame();
}

PatternPad::~PatternPad() = default;

void PatternPad::updateFrame()
{
    const auto shown = patterns.getCurrentSlot() == index          ? Frame::selected
                       : patterns.live->nextSlot.get() == index ? Frame::armed
                                                                   : Frame::hover;

    // The frame member starts as hover before anything is built, so comparing it alone would leave
    // a new hover pad without a frame. Later timer calls stop here unless the state changed, which
    // avoids building a component on each tick.
    if (frameShown && shown == frame)
        return;

    frame = shown;
    frameShown = true;

    if (frame == Frame::selected)
        frameHolder.setComp (std::make_unique<SelectedRect>());
    else if (frame == Frame::armed)
        frameHolder.setComp (std::make_unique<ArmedRect>());
    else
        frameHolder.setComp (std::make_unique<HoverRect>());
}

juce::PopupMenu PatternPad::createMenu()
{
    return PatternHelpers::getPopup (patterns, index, this, CallbackFunc { [this] { nameBox.startEditing(); } });
}

void PatternPad::mouseDown (const juce::MouseEvent& event)
{
    // A file exported by an earlier press may still be read by the program it was dragged to:
    // it is left to the next export to delete; this press only forgets it.
    filePath.clear();
    exportError.clear();
    dragStarted = false;

    if (event.mods.isPopupMenu())
    {
        DropDownMenu::show (this, createMenu(), {});
        return;
    }

    // With Ctrl or Alt held, C and V do not count as copy and paste, and the press selects the
    // pattern instead.
    const auto noOtherModifier = ! (event.mods.isShiftDown() || event.mods.isCtrlDown() || event.mods.isAltDown());

    if (event.mods.isShiftDown())
    {
        // The file is written at the press because the drag handler only looks for a finished
        // path. On failure the path stays empty, so dragging does nothing.
        const auto exported = patterns.exportMidi (index, patterns.patterns[(size_t) index]->name);

        if (exported.wasOk())
            filePath = exported.file.getFullPathName();
        else
            exportError = exported.result.getErrorMessage();
    }
    else if (noOtherModifier && Keyboard::isKeyCurrentlyDown ('c'))
    {
        PatternHelpers::copy (patterns, index);
    }
    else if (noOtherModifier && Keyboard::isKeyCurrentlyDown ('v'))
    {
        PatternHelpers::paste (patterns, index, this);
    }
    else
    {
        PatternHelpers::select (patterns, index);
        Utils::triggerUpdateAsync (this);
    }
}

void PatternPad::mouseDrag (const juce::MouseEvent&)
{
    if (dragStarted || filePath.isEmpty())
        return;

    // Set before the drag starts, so further drag events, even ones arriving during the call,
    // return early. The next press resets it.
    dragStarted = true;
    startFileDrag (*this);
}

void PatternPad::mouseUp (const juce::MouseEvent&)
{
}

void PatternPad::resized()
{
    placeChild (deleteButton, "DeleteBar");
    placeChild (duplicateButton, "DuplicateBar");
    placeChild (plusButton, "AddBar");
    placeChild (nameBox, "PatternPad");
    placeChild (noteLabel, "MidiNotePattern");
    placeChild (frameHolder, "PatternPad");
    placeChild (background, "PatternPadBack");
}

//==============================================================================
PatternListData::PatternListData (Patterns& patternsToUse, juce::Point<int>& positionToKeep)
    : MenuListData (positionToKeep),
      patterns (patternsToUse)
{
}

juce::Component* PatternListData::createItem (int index)
{
    // With three patterns, indices 0 to 2 give pattern pads and 3 gives the add pad. Nothing here
    // keeps the new component, so the caller has to own it.
    if (index >= patterns.getNumPatterns())
        return new AddPatternPad (patterns);

    return new PatternPad (patterns, index);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
