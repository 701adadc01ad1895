#pragma once

#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Views whose shapes overlap their rectangles (the slices of a circle) let one owner take the mouse
// and forward each event to the descendant that really lies under the pointer. Message thread only.

namespace Kelvra::GUI::Forwarding
{
/** A component that decides itself which points belong to its shape. */
class Controller
{
public:
    virtual ~Controller() = default;

    /** Whether the point (in the component's own coordinates) lies on its shape. */
    virtual bool acceptsPoint (juce::Point<int> point) = 0;
};

/** The first component of the root's subtree (depth first, the root before its children, children
    in child order) that takes the event: a Controller accepting the point, or a plain component
    that contains the point and is not covered there by another one. A Controller that declines
    does not hide its children. Null when none takes it. */
juce::Component* findTarget (juce::Component& root, const juce::MouseEvent& event);

/** Forwards mouse-downs and hover from an owner to the targets findTarget finds, sending the
    hovered target its enter, move and exit events. It listens to the one target it is forwarding
    to, so a deleted target is never called. */
class Manager : private juce::ComponentListener
{
public:
    Manager() = default;
    ~Manager() override;

    /** Sends the mouse-down to the target under the event, which becomes current; false (and
        nothing sent) when the root holds no target. */
    bool tryMouseDown (Ref<juce::Component> root, const juce::MouseEvent& event);

    /** Moves the hover to the target under the event; false (hover unchanged) when there is none. */
    bool tryMove (Ref<juce::Component> root, const juce::MouseEvent& event);

    /** Moves the hover to `target` (null: nothing hovered): the previous one gets an exit, a new
        one an enter, the hovered one a move. */
    void setHovered (juce::Component* target, const juce::MouseEvent& event);

    /** Stops forwarding to the current component without sending it anything. */
    void forget() { makeCurrent (nullptr); }

    /** The component receiving forwarded events, or null. */
    juce::Component* getCurrent() const noexcept { return current; }

private:
    void makeCurrent (juce::Component* component);
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Manager)
};
} // namespace Kelvra::GUI::Forwarding

namespace Kelvra::GUI::Utils
{
/** Message thread: where the pointer is on the screen. Asked of the system at most once every few
    milliseconds, however many views poll it within one tick of the shared timer (each question
    is a round trip to the display server). */
juce::Point<float> getPointerOnScreen();

/** Message thread: gives the cursor to the component and to every descendant. */
void setMouseCursorRecursively (juce::Component& component, const juce::MouseCursor& cursor);
} // namespace Kelvra::GUI::Utils
