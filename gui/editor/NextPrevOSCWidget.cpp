/*
 * Builds a selector that steps a parameter by one with arrows, or opens its menu from the middle.
 * The arrow widgets know nothing of the parameter: a click runs the callback they were given,
 * which for the selector is prevArrow() or nextArrow(), and these write through the connector.
 * Stacking order decides which child gets a click, so the order of the addAndMakeVisible calls
 * matters throughout.
 */
#include "gui/editor/NextPrevOSCWidget.h"

#include "gui/kit/Fonts.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** The same image in every state of the value, one per pointer state. */
    Buttons::ToggleImages arrowImages (const juce::String& normal, const juce::String& hover, const juce::String& pressed)
    {
        // The names go in pairs, one pair per pointer state. Giving both halves the same image
        // keeps a change of the toggle's value from showing.
        return Buttons::ToggleImages::fromNames (normal, normal, hover, hover, pressed, pressed);
    }
} // namespace

//==============================================================================
PreviousArrowGeneric::PreviousArrowGeneric (const CallbackFunc& onClick)
    : toggle (onClick)
{
    display.setImages (arrowImages ("PreviousArrowOff.svg", "PreviousArrowHover.svg", "PreviousArrowClicked.svg"));

    // The toggle goes in last and so lies in front of the frame and the image, where it receives
    // the mouse.
    addAndMakeVisible (frame);
    addAndMakeVisible (display);
    addAndMakeVisible (toggle);
}

PreviousArrowGeneric::~PreviousArrowGeneric() = default;

void PreviousArrowGeneric::resized()
{
    Utils::placeByFractions (frame, { 0.0f, 0.0f, 1.0f, 1.0f });
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 1.0f, 1.0f });
    // The image takes about the middle third of the button, from 0.32 to 0.67 across, while the
    // hit area above covers all of it.
    Utils::placeByFractions (display, { 0.32f, 0.32f, 0.35f, 0.34f });
}

//==============================================================================
NextArrowGeneric::NextArrowGeneric (const CallbackFunc& onClick)
    : toggle (onClick)
{
    display.setImages (arrowImages ("NextArrowOff.svg", "NextArrowHover.svg", "NextArrow.svg"));

    addAndMakeVisible (frame);
    addAndMakeVisible (display);
    addAndMakeVisible (toggle);
}

NextArrowGeneric::~NextArrowGeneric() = default;

void NextArrowGeneric::resized()
{
    placeChild (toggle, "NextHitBox");
    Utils::placeByFractions (frame, { 0.0f, 0.0f, 1.0f, 1.0f });
    Utils::placeByFractions (display, { 0.33f, 0.32f, 0.35f, 0.35f });
}

//==============================================================================
NextPrevOSCWidget::NextPrevOSCWidget (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse)
{
    text.font = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf");
    text.heightFraction = 0.017f;
    text.colour = juce::Colour (0xffd7dbf6);
    text.setInterceptsMouseClicks (false, false);

    // The menu button spans the full width, so the arrows must be added after it; otherwise it
    // would lie over them and a press on an arrow would open the menu.
    addAndMakeVisible (background);
    addAndMakeVisible (menuButton);
    addAndMakeVisible (text);
    addAndMakeVisible (next);
    addAndMakeVisible (previous);
}

NextPrevOSCWidget::~NextPrevOSCWidget() = default;

void NextPrevOSCWidget::prevArrow()
{
    // The value is not clamped here, so at the lowest choice this writes a number below the range
    // and leaves the parameter to deal with it.
    connector.setInt (connector.getInt() - 1);
}

void NextPrevOSCWidget::nextArrow()
{
    connector.setInt (connector.getInt() + 1);
}

void NextPrevOSCWidget::resized()
{
    Utils::placeByFractions (next, { 0.85f, 0.0f, 0.15f, 1.0f });
    Utils::placeByFractions (previous, { 0.0f, 0.0f, 0.15f, 1.0f });
    Utils::placeByFractions (background, { 0.0f, 0.0f, 1.0f, 1.0f });
    Utils::placeByFractions (menuButton, { 0.0f, 0.0f, 1.0f, 1.0f });
    // The text fills what the arrows leave: 0.15 + 0.7 + 0.15 = 1. Change the three widths
    // together.
    Utils::placeByFractions (text, { 0.15f, 0.0f, 0.7f, 1.0f });
}

//==============================================================================
TrigMode::TrigMode()
{
    // The pressed pair repeats the normal pair, so only hovering and the value change the picture.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("TrigModeOn.svg", "TrigModeOff.svg", "TrigModeHoverOn.svg", "TrigModeHoverOff.svg", "TrigModeOn.svg", "TrigModeOff.svg"));
    addAndMakeVisible (toggle);
}

TrigMode::~TrigMode() = default;

void TrigMode::resized()
{
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 1.0f, 1.0f });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
