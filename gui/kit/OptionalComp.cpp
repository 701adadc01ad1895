/*
 * Keeps one owned child: setComp swaps it, compChanged shows it and resized stretches it over the
 * holder.
 */
#include "gui/kit/OptionalComp.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI
{
OptionalComp::OptionalComp()
{
    setInterceptsMouseClicks (false, true);
}

OptionalComp::~OptionalComp()
{
    comp.reset();
}

void OptionalComp::compChanged()
{
    if (comp != nullptr)
    {
        comp->setVisible (true);
        addAndMakeVisible (*comp);
    }

    // The holder's own size has not changed, so nothing else would lay out the new child.
    resized();
}

void OptionalComp::setComp (std::unique_ptr<juce::Component> newComp)
{
    comp.reset();
    comp = std::move (newComp);
    compChanged();
}

void OptionalComp::resized()
{
    if (comp != nullptr && getWidth() >= 1 && getHeight() >= 1)
        Utils::setBounds (*comp, getLocalBounds().toFloat());
}
} // namespace Kelvra::GUI
