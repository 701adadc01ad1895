#pragma once

#include "gui/kit/Buttons.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "plugin/Undo.h"

// The toolbar's undo and redo buttons, over whatever undo interface the editor they sit in
// provides. Message thread only.

namespace Kelvra::GUI
{
/** Holds a T built over the undo interface of the nearest Undo::Holder above it, built anew
    whenever its place in the component tree changes and such a holder is found (without one it
    keeps what it has, or nothing). */
template <typename T>
class UndoComp : public juce::Component
{
public:
    UndoComp()
    {
        addAndMakeVisible (holder);
    }

    ~UndoComp() override = default;

    void parentHierarchyChanged() override
    {
        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        {
            if (auto* undoHolder = dynamic_cast<Undo::Holder*> (p))
            {
                holder.setComp (std::make_unique<T> (undoHolder->getUndoInterface()));
                return;
            }
        }
    }

    void resized() override
    {
        if (getWidth() > 0 && getHeight() > 0)
            holder.setBounds (getLocalBounds());
    }

    /** The widget shown now, or null. */
    T* getWidget() const { return dynamic_cast<T*> (holder.getComp()); }

    OptionalComp holder;

private:
    JUCE_DECLARE_NON_COPYABLE (UndoComp)
};
} // namespace Kelvra::GUI

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Shows whether the interface can undo ("UndoOn.svg") or not ("UndoOff.svg", "UndoOn.svg" under
    the pointer); a click undoes one step (a click with nothing to undo changes nothing). */
class UndoButton : public Widget
{
public:
    explicit UndoButton (Undo::Interface& undo);

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (UndoButton)
};

/** The same for redo ("RedoOn.svg", "RedoOff.svg", "RedoPressed.svg"). */
class RedoButton : public Widget
{
public:
    explicit RedoButton (Undo::Interface& undo);

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (RedoButton)
};

/** The undo button on "Undo" and the redo button on "Redo" (within "UndoRedoWidget"). They follow
    the history within one shared-timer tick. The interface must outlive the widget. */
class UndoRedoWidget : public Widget
{
public:
    explicit UndoRedoWidget (Undo::Interface& undo);
    ~UndoRedoWidget() override;

    void resized() override;

    Undo::Interface& undo;
    UndoButton undoButton;
    RedoButton redoButton;

private:
    JUCE_DECLARE_NON_COPYABLE (UndoRedoWidget)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
