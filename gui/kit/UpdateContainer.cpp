/*
 * Looks the container up at the time of the request, then posts a message that holds it only
 * through a SafePointer, so its existence is checked when the message runs.
 */
#include "gui/kit/UpdateContainer.h"

namespace Kelvra::GUI::Utils
{
namespace
{
    void triggerIfAlive (const juce::Component::SafePointer<juce::Component>& container)
    {
        // The pointer is kept as a Component, hence the cast back; a destroyed container gives
        // null and is skipped.
        if (auto* alive = dynamic_cast<UpdateContainer*> (container.getComponent()))
            alive->triggerUpdate();
    }
} // namespace

juce::Component* findUpdateContainer (Ref<juce::Component> component)
{
    for (auto* c = component ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<UpdateContainer*> (c) != nullptr)
            return c;

    return nullptr;
}

void triggerUpdateAsync (Ref<juce::Component> component)
{
    auto* container = findUpdateContainer (component);

    if (container == nullptr)
        return;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (container)] { triggerIfAlive (safe); });
}

void triggerUpdateAsync (Ref<juce::Component> component, const CallbackFunc& callback)
{
    auto* container = findUpdateContainer (component);
    const bool hadContainer = container != nullptr;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (container), hadContainer, callback] {
        // Runs first, so the update sees what it changed. It may also destroy the container, which
        // is why the pointer is checked only afterwards.
        callback();

        if (hadContainer)
            triggerIfAlive (safe);
    });
}
} // namespace Kelvra::GUI::Utils
