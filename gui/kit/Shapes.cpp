/*
 * Paints plain shapes in named scheme colours and dims a section while its switch is off. The
 * shapes look their colour up by name at each paint. The section cover is created and dropped by
 * update(), which the switch's listener calls, and a holder component keeps it filling the area.
 */
#include "gui/kit/Shapes.h"

#include "plugin/Layout.h"

#include <memory>

namespace Kelvra::GUI::Shapes
{
FilledRect::FilledRect (const std::string& colourNameToUse) : colourName (colourNameToUse) {}

void FilledRect::paint (juce::Graphics& g)
{
    g.setColour (getColour (colourName));
    g.fillRect (getLocalBounds().toFloat());
}

FilledCircle::FilledCircle (const std::string& colourNameToUse) : colourName (colourNameToUse) {}

void FilledCircle::setColourName (const std::string& newColourName)
{
    if (newColourName == colourName)
        return;

    colourName = newColourName;
    repaint();
}

void FilledCircle::paint (juce::Graphics& g)
{
    g.setColour (getColour (colourName));
    g.fillEllipse (getLocalBounds().toFloat());
}

//==============================================================================
BypassModuleOverlay::BypassModuleOverlay()
{
    // The cover must take clicks itself, otherwise they would reach the controls beneath.
    setInterceptsMouseClicks (true, true);
}

void BypassModuleOverlay::paint (juce::Graphics& g)
{
    // The cast selects the 0 to 255 overload of withAlpha: 0x80 is 128 of 255, about half. The
    // other overload takes a float from 0 to 1.
    g.setColour (juce::Colour (0xFF000000).withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRect (getLocalBounds().toFloat());
}

//==============================================================================
BypassModuleComponent::BypassModuleComponent (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse),
      listener (connectorToUse, CallbackFunc { [this] { update(); } }, true)
{
    // The holder stays in place while it is empty, so it must not take clicks itself; only a cover
    // inside it does.
    overlayHolder.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (overlayHolder);
}

BypassModuleOverlay* BypassModuleComponent::getOverlay() const
{
    return dynamic_cast<BypassModuleOverlay*> (overlayHolder.getComp());
}

void BypassModuleComponent::update()
{
    if (connector.getBool())
    {
        if (overlayHolder.getComp() != nullptr)
            overlayHolder.setComp (nullptr);

        return;
    }

    overlayHolder.setComp (std::make_unique<BypassModuleOverlay>());
}

void BypassModuleComponent::resized()
{
    if (getWidth() >= 1 && getHeight() >= 1)
        Utils::setBounds (overlayHolder, getLocalBounds().toFloat());
}
} // namespace Kelvra::GUI::Shapes
