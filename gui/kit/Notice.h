#pragma once

#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI
{
/** Tells the user that something failed, above the whole interface: a box with a title and a text
    in the middle of the nearest PopupContainer (the product editor), over a dimmed layer that
    catches the mouse. A press anywhere on it closes it. It belongs to no one: it deletes itself
    once closed, or when its container is deleted. Message thread. */
class Notice : public juce::Component,
               private juce::ComponentListener
{
public:
    /** Shows a notice in the nearest PopupContainer from `near` up (`near` itself included) and
        returns it; without a container (or without `near`) the title and text go to the log and
        null is returned. */
    static Notice* show (Ref<juce::Component> near, const juce::String& title, const juce::String& text);

    /** The notices shown in `container` now, in the order they were shown. */
    static juce::Array<Notice*> findIn (juce::Component& container);

    ~Notice() override;

    /** Closes the notice: it disappears at once and is deleted after the current event. */
    void close();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The box in the notice's own coordinates. */
    juce::Rectangle<float> getBoxArea() const;

    const juce::String title;
    const juce::String text;

private:
    Notice (juce::Component& containerToCover, const juce::String& titleToShow, const juce::String& textToShow);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> container;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE (Notice)
};
} // namespace Kelvra::GUI
