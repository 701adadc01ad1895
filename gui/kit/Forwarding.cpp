/*
 * Picks the component that takes a mouse event in a tree and remembers the one that receives
 * forwarded events. A mouse-down and a move both get their target from findTarget; the first makes
 * it current at once, the second goes through setHovered, which sends exit, enter and move in that
 * order. Setting a new current component goes through makeCurrent, which moves the listener
 * registration along with the pointer, so a deletion can clear it.
 */
#include "gui/kit/Forwarding.h"

namespace Kelvra::GUI::Forwarding
{
namespace
{
    /** Whether the component is what its top-level ancestor finds at the point, children left out:
        juce::Component::reallyContains, but also for a tree that is not on the desktop. */
    bool isTopmostAt (juce::Component& component, juce::Point<int> point)
    {
        auto* top = component.getTopLevelComponent();
        return top->getComponentAt (top->getLocalPoint (&component, point)) == &component;
    }
} // namespace

juce::Component* findTarget (juce::Component& root, const juce::MouseEvent& event)
{
    const auto point = event.getEventRelativeTo (&root).getPosition();

    // A Controller's own answer decides: its rectangle is not tested, nor whether another
    // component covers it.
    if (auto* controller = dynamic_cast<Controller*> (&root))
    {
        if (controller->acceptsPoint (point))
            return &root;
    }
    else if (root.getLocalBounds().contains (point) && isTopmostAt (root, point))
    {
        return &root;
    }

    // Children are searched even when the point misses this component's rectangle, so a Controller
    // reaching outside its parent is still found.
    for (auto* child : root.getChildren())
        if (auto* target = findTarget (*child, event))
            return target;

    return nullptr;
}

Manager::~Manager()
{
    if (current != nullptr)
        current->removeComponentListener (this);
}

bool Manager::tryMouseDown (Ref<juce::Component> root, const juce::MouseEvent& event)
{
    auto* target = findTarget (*root, event);

    if (target == nullptr)
        return false;

    // Current is set before the handler runs, so if the handler deletes the target,
    // componentBeingDeleted clears the pointer.
    makeCurrent (target);
    target->mouseDown (event.getEventRelativeTo (target));
    return true;
}

bool Manager::tryMove (Ref<juce::Component> root, const juce::MouseEvent& event)
{
    auto* target = findTarget (*root, event);

    if (target == nullptr)
        return false;

    setHovered (target, event);
    return true;
}

void Manager::setHovered (juce::Component* target, const juce::MouseEvent& event)
{
    const bool isNew = target != current;

    if (isNew && current != nullptr)
    {
        // The exit may delete the component, which then clears `current` itself.
        juce::Component::SafePointer<juce::Component> leaving (current);
        leaving->mouseExit (event.getEventRelativeTo (leaving));
        makeCurrent (nullptr);
    }

    if (target == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> entering (target);

    if (isNew)
        entering->mouseEnter (event.getEventRelativeTo (entering));

    if (entering != nullptr)
        entering->mouseMove (event.getEventRelativeTo (entering));

    // A new target becomes current only after surviving its enter and move handlers.
    if (entering != nullptr)
        makeCurrent (entering);
}

void Manager::makeCurrent (juce::Component* component)
{
    if (component == current)
        return;

    if (current != nullptr)
        current->removeComponentListener (this);

    current = component;

    if (current != nullptr)
        current->addComponentListener (this);
}

void Manager::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);

    if (&component == current)
        current = nullptr;
}
} // namespace Kelvra::GUI::Forwarding

namespace Kelvra::GUI::Utils
{
juce::Point<float> getPointerOnScreen()
{
    static juce::Point<float> position;
    static juce::uint32 askedAt = 0;
    static bool asked = false;
    const auto now = juce::Time::getMillisecondCounter();

    // The flag forces the first question even when the counter is still below 5. The unsigned
    // subtraction survives the counter's wrap: asked at 0xfffffffe, a call at 3 gives a difference
    // of 5 and asks again.
    if (! asked || now - askedAt >= 5)
    {
        position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        askedAt = now;
        asked = true;
    }

    return position;
}

void setMouseCursorRecursively (juce::Component& component, const juce::MouseCursor& cursor)
{
    component.setMouseCursor (cursor);

    for (auto* child : component.getChildren())
        setMouseCursorRecursively (*child, cursor);
}
} // namespace Kelvra::GUI::Utils
