#pragma once

#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

#include <string>

// Scheme-coloured shapes and the cover of a switched-off section. Message thread only.

namespace Kelvra::GUI::Shapes
{
/** Fills its bounds with the scheme colour named `colourName` (transparent black, so nothing,
    for a name the scheme lacks). Takes no clicks itself. */
class FilledRect : public Widget
{
public:
    explicit FilledRect (const std::string& colourNameToUse);

    void paint (juce::Graphics& g) override;

    std::string colourName;
};

/** Fills the ellipse inscribed in its bounds with the scheme colour named `colourName`; the name
    can change while it is shown (the selected pad's colour). Takes no clicks itself. */
class FilledCircle : public Widget
{
public:
    explicit FilledCircle (const std::string& colourNameToUse);

    /** Takes a new colour name and repaints; the same name changes nothing. */
    void setColourName (const std::string& newColourName);

    void paint (juce::Graphics& g) override;

    std::string colourName;
};

/** A half-transparent black cover (0x80000000) that catches every click falling on it, so the
    controls beneath cannot be used. */
class BypassModuleOverlay : public Widget
{
public:
    BypassModuleOverlay();

    void paint (juce::Graphics& g) override;
};

/** Covers its area with a BypassModuleOverlay exactly while a switch parameter is off, following
    the switch within one shared-timer tick. Takes no clicks itself: while the switch is on the
    controls beneath are usable. */
class BypassModuleComponent : public Widget
{
public:
    explicit BypassModuleComponent (const Parameters::Connector& connectorToUse);

    /** The cover shown now, or null while the switch is on. */
    BypassModuleOverlay* getOverlay() const;

    void resized() override;

    Parameters::Connector connector;
    OptionalComp overlayHolder;

private:
    void update();

    Parameters::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (BypassModuleComponent)
};
} // namespace Kelvra::GUI::Shapes
