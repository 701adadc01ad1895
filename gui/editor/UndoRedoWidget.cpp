/*
 * Shows undo and redo as two image toggles, each bound to a parameter that the undo interface
 * offers. The toggle has nothing but that connector, so its lit or dim look and its click both go
 * through the parameter. The widget places the two buttons, and each then stretches its toggle
 * over itself.
 */
#include "gui/editor/UndoRedoWidget.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** The interface's parameter, or one that never can when the interface offers none. */
    Parameters::Connector connectorOf (Parameters::Parameter* parameter)
    {
        // A null parameter gives an unbound connector, so the button can still be built and laid
        // out.
        return parameter != nullptr ? Parameters::Connector (*parameter) : Parameters::Connector();
    }

    // An empty parent is skipped, and the child keeps the bounds it had.
    void fill (juce::Component& child, juce::Component& parent)
    {
        if (parent.getWidth() > 0 && parent.getHeight() > 0)
            Utils::setBounds (child, parent.getLocalBounds().toFloat());
    }
} // namespace

UndoButton::UndoButton (Undo::Interface& undo) : toggle (connectorOf (undo.getUndoParam()))
{
    // On: there is something to undo. The pointer and pressed looks the toggle fills in.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("UndoOn.svg", "UndoOff.svg", {}, {}, "UndoPressed.svg"));
    addAndMakeVisible (toggle);
}

void UndoButton::resized() { fill (toggle, *this); }

RedoButton::RedoButton (Undo::Interface& undo) : toggle (connectorOf (undo.getRedoParam()))
{
    // The slots are the same as for undo: on, off, two empty pointer slots, then on pressed. Off
    // pressed is left to its default.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("RedoOn.svg", "RedoOff.svg", {}, {}, "RedoPressed.svg"));
    addAndMakeVisible (toggle);
}

void RedoButton::resized() { fill (toggle, *this); }

//==============================================================================
UndoRedoWidget::UndoRedoWidget (Undo::Interface& undoToUse)
    : undo (undoToUse),
      undoButton (undoToUse),
      redoButton (undoToUse)
{
    // Both buttons are members and are only referenced here, so the widget keeps owning them.
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);
}

UndoRedoWidget::~UndoRedoWidget() = default;

void UndoRedoWidget::resized()
{
    placeChild (undoButton, "Undo");
    placeChild (redoButton, "Redo");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
