/*
 * Sets a look-and-feel on construction and clears it in release, which both the destructor and the
 * component's deletion call; the first call nulls the pointer, so a second one does nothing.
 */
#include "gui/kit/LnFController.h"

namespace Kelvra::GUI
{
LnFController::LnFController (juce::Component& componentToStyle, juce::LookAndFeel* lookAndFeel)
    : component (&componentToStyle)
{
    component->addComponentListener (this);
    component->setLookAndFeel (lookAndFeel);
}

LnFController::~LnFController()
{
    release();
}

void LnFController::componentBeingDeleted (juce::Component&)
{
    release();
}

void LnFController::release()
{
    if (component == nullptr)
        return;

    // Setting none when none is set changes nothing.
    component->setLookAndFeel (nullptr);
    component->removeComponentListener (this);
    component = nullptr;
}
} // namespace Kelvra::GUI
