#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Files dropped from the desktop onto a component, and a file dragged from a component out to the
// desktop or another program. Message thread only.

namespace Kelvra::GUI
{
/** The drop-target part of a component that accepts files: it records the dragged files and the
    drag position and turns the platform's drag events into four callbacks. Whether a dropped file
    is usable is for the drop callback to decide. */
class FileDragger : public juce::FileDragAndDropTarget
{
public:
    ~FileDragger() override = default;

    /** `acceptsFiles`, whatever the files. */
    bool isInterestedInFileDrag (const juce::StringArray& draggedFiles) override;
    /** Records position and files, sets `isDragging`, then onEnter. */
    void fileDragEnter (const juce::StringArray& draggedFiles, int x, int y) override;
    /** Records the position, then onMove. */
    void fileDragMove (const juce::StringArray& draggedFiles, int x, int y) override;
    /** Clears `isDragging`, runs onExit, then empties `files`. */
    void fileDragExit (const juce::StringArray& draggedFiles) override;
    /** Records position and files, runs onDrop (which reads `files`), then ends the drag as
        fileDragExit does, so every drop is followed by one onExit. */
    void filesDropped (const juce::StringArray& droppedFiles, int x, int y) override;

    /** Sets onEnter and onExit to repaint `component`, and onDrop to `onDropped` followed by a
        repaint. */
    void connectFileDrag (Ref<juce::Component> component, const CallbackFunc& onDropped);

    /** The last drag position, in the component's coordinates. */
    juce::Point<int> dragPosition;
    /** Full paths of the dragged files, in the platform's order: filled on enter and on drop,
        emptied when the drag ends. */
    juce::StringArray files;
    CallbackFunc onDrop, onEnter, onExit, onMove;
    /** True between a drag's enter and its end. */
    bool isDragging = false;
    /** Whether the component takes part in file drags at all. */
    bool acceptsFiles = true;
};

namespace FileDragHelpers
{
    /** The veil drawn over a component while files are dragged over it: white at alpha 0x80. */
    inline const juce::Colour dragVeilColour { 0x80ffffff };

    /** Makes a component that is a FileDragger repaint when a drag enters or leaves and run
        `onDropped` on a drop. False (nothing set) when the component is not a FileDragger. */
    bool initDefault (Ref<juce::Component> component, const CallbackFunc& onDropped);

    /** For paintOverChildren: fills the component with the drag veil while files hover over it
        (a component that is not a FileDragger is left as it is). */
    void paintDragVeil (juce::Graphics& g, juce::Component& component);
} // namespace FileDragHelpers

/** The base of a component from which a file can be dragged out to the desktop or another
    program. The component keeps `filePath` up to date and calls startFileDrag from its mouseDrag. */
class ExternalFileDragger : public juce::DragAndDropContainer
{
public:
    /** Starts the platform drag of `filePath` (moving allowed) from `source` when the path names an
        existing file that is not a folder; false otherwise, and the drag is the component's own. */
    bool startFileDrag (juce::Component& source);

    /** Full path of the file a drag-out carries; empty means none. */
    juce::String filePath;

    /** Starts a platform file drag (files, may the receiver move them, source component); JUCE's
        external drag by default, replaced by tests. */
    std::function<bool (const juce::StringArray&, bool, juce::Component*)> performFileDrag =
        [] (const juce::StringArray& dragged, bool canMove, juce::Component* source) {
            return juce::DragAndDropContainer::performExternalDragDropOfFiles (dragged, canMove, source);
        };

protected:
    /** An internal drag leaving the window carries the file out, when there is one. */
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                               juce::StringArray& filesToDrag,
                                               bool& canMoveFiles) override;
    bool shouldDropTextWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&, juce::String&) override
    {
        return false;
    }
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override {}
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override {}

private:
    /** `filePath` when it names an existing file, else empty. */
    juce::String getExistingFile() const;
};
} // namespace Kelvra::GUI
