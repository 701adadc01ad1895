#pragma once

#include "foundation/Singleton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI
{
/** Gives one component a look-and-feel and takes it away again when the controller goes or the
    component is being deleted, so no component is left holding a look-and-feel whose owner is
    gone. Message thread. */
class LnFController : private juce::ComponentListener
{
public:
    /** The component must outlive the controller or tell it of its deletion (it does). */
    LnFController (juce::Component& componentToStyle, juce::LookAndFeel* lookAndFeel);
    ~LnFController() override;

    /** The styled component, or null once it was deleted. */
    juce::Component* getComponent() const noexcept { return component; }

private:
    void componentBeingDeleted (juce::Component& deleted) override;
    void release();

    juce::Component* component;

    JUCE_DECLARE_NON_COPYABLE (LnFController)
};

/** A controller that styles its component with the process-wide T, made on first use. */
template <typename T>
class LnFHolder : public LnFController
{
public:
    explicit LnFHolder (juce::Component& componentToStyle)
        : LnFController (componentToStyle, &Singleton::get<T>())
    {
    }
};
} // namespace Kelvra::GUI
