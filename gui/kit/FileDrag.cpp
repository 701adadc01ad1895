/*
 * Handles file drags in both directions. For incoming drags, FileDragger stores position and files
 * before it runs a callback, so callbacks can read them from its members. For outgoing drags,
 * ExternalFileDragger checks its path on disk at the moment of the drag, both when a component
 * starts one itself and when an internal drag leaves the window.
 */
#include "gui/kit/FileDrag.h"

namespace Kelvra::GUI
{
bool FileDragger::isInterestedInFileDrag (const juce::StringArray&)
{
    return acceptsFiles;
}

void FileDragger::fileDragEnter (const juce::StringArray& draggedFiles, int x, int y)
{
    dragPosition = { x, y };
    isDragging = true;
    files = draggedFiles;
    onEnter();
}

void FileDragger::fileDragMove (const juce::StringArray&, int x, int y)
{
    dragPosition = { x, y };
    onMove();
}

void FileDragger::fileDragExit (const juce::StringArray&)
{
    // The flag falls before onExit so that a repaint asked for there draws no veil, while files is
    // emptied afterwards so that onExit can still read the list.
    isDragging = false;
    onExit();
    files.clear();
}

void FileDragger::filesDropped (const juce::StringArray& droppedFiles, int x, int y)
{
    dragPosition = { x, y };
    files = droppedFiles;
    onDrop();
    // isDragging stays as it was during onDrop; this call clears it and empties the list.
    fileDragExit (droppedFiles);
}

void FileDragger::connectFileDrag (Ref<juce::Component> component, const CallbackFunc& onDropped)
{
    // The callbacks may outlive the component, so they hold a SafePointer and skip the repaint
    // once it is gone; onDropped still runs.
    juce::Component::SafePointer<juce::Component> target (component.get());
    const auto repaint = [target] {
        if (target != nullptr)
            target->repaint();
    };

    onEnter = repaint;
    onExit = repaint;
    onDrop = [onDropped, repaint] {
        onDropped();
        repaint();
    };
}

namespace FileDragHelpers
{
    bool initDefault (Ref<juce::Component> component, const CallbackFunc& onDropped)
    {
        auto* dragger = dynamic_cast<FileDragger*> (component.get());

        if (dragger == nullptr)
            return false;

        juce::Component::SafePointer<juce::Component> target (component.get());
        const auto repaint = [target] {
            if (target != nullptr)
                target->repaint();
        };

        dragger->onEnter = repaint;
        dragger->onExit = repaint;
        // Needs no repaint of its own: filesDropped ends through fileDragExit, whose onExit
        // repaints.
        dragger->onDrop = onDropped;
        return true;
    }

    void paintDragVeil (juce::Graphics& g, juce::Component& component)
    {
        if (auto* dragger = dynamic_cast<FileDragger*> (&component); dragger != nullptr && dragger->isDragging)
        {
            g.setColour (dragVeilColour);
            g.fillRect (component.getLocalBounds());
        }
    }
} // namespace FileDragHelpers

juce::String ExternalFileDragger::getExistingFile() const
{
    // juce::File expects an absolute path, so a relative one is turned away before a File is made
    // from it.
    if (filePath.isEmpty() || ! juce::File::isAbsolutePath (filePath))
        return {};

    const juce::File file (filePath);
    return file.existsAsFile() ? file.getFullPathName() : juce::String();
}

bool ExternalFileDragger::startFileDrag (juce::Component& source)
{
    const auto file = getExistingFile();

    // An empty performFileDrag counts as no drag, since calling an empty std::function would
    // throw.
    if (file.isEmpty() || ! performFileDrag)
        return false;

    return performFileDrag (juce::StringArray (file), true, &source);
}

bool ExternalFileDragger::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                                juce::StringArray& filesToDrag,
                                                                bool& canMoveFiles)
{
    if (const auto file = getExistingFile(); file.isNotEmpty())
    {
        filesToDrag.add (file);
        canMoveFiles = true;
    }

    // The answer is true even without a file; filesToDrag and canMoveFiles are then left
    // untouched.
    return true;
}
} // namespace Kelvra::GUI
