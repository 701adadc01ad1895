#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI
{
/** A component (the product editor) that counts changes of the model and refreshes its views.
    Components find the nearest one by walking up their parents. Message thread. */
class UpdateContainer
{
public:
    virtual ~UpdateContainer() = default;

    /** Counts one change and announces it. */
    virtual void triggerUpdate() = 0;
};

namespace Utils
{
    /** Message thread: the nearest UpdateContainer among the component's parents (the component
        itself is not looked at), as a component; nullptr when there is none. */
    juce::Component* findUpdateContainer (Ref<juce::Component> component);

    /** Message thread: posts a call of the nearest container's triggerUpdate to the message
        queue; posts nothing when there is no container. A container destroyed before the call
        runs is not called. */
    void triggerUpdateAsync (Ref<juce::Component> component);

    /** Message thread: posts one call that runs `callback` and then the nearest container's
        triggerUpdate (when there was a container and it still exists). The callback runs even
        without a container. */
    void triggerUpdateAsync (Ref<juce::Component> component, const CallbackFunc& callback);
} // namespace Utils
} // namespace Kelvra::GUI
