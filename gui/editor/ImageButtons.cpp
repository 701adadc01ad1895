/*
 * Builds small image buttons in two forms. One keeps the picture and the clickable area as
 * separate children, so that each can have its own rectangle; the other lets a single toggle cover
 * the whole button. The concrete classes add only their image names and, where needed, a rectangle
 * key, while the shared bases do the layout. Clicks reach the owner through the callback or the
 * parameter given at construction.
 */
#include "gui/editor/ImageButtons.h"

#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    using Buttons::ToggleImages;

    bool hasArea (const juce::Component& c) { return c.getWidth() >= 1 && c.getHeight() >= 1; }

    // An owner smaller than 1 by 1 leaves the child's bounds as they were, so a layout pass before
    // the first real size does nothing.
    void fill (juce::Component& child, const juce::Component& owner)
    {
        if (hasArea (owner))
            Utils::setBounds (child, owner.getLocalBounds().toFloat());
    }
} // namespace

// The display is bound to hitArea by its member initializer and follows that toggle's state, so
// hitArea has to stay declared before it.
HitBoxButton::HitBoxButton (const CallbackFunc& onClick, const Buttons::ToggleImages& images, std::string rectangle)
    : hitArea (onClick),
      hitRectangle (std::move (rectangle))
{
    display.setImages (images);
    addAndMakeVisible (display);
    // Added last, so it lies over the image and receives the mouse.
    addAndMakeVisible (hitArea);
}

HitBoxButton::~HitBoxButton() = default;

void HitBoxButton::resized()
{
    // With the default box a button 100 pixels wide shows its image from 30 to 60. The box is read
    // only here, so an owner that changes it later has to lay the button out again.
    Utils::placeByFractions (display, imageBox);
    placeChild (hitArea, hitRectangle);
}

// Image names come in pairs, on before off, for the normal, hover and pressed states. An action
// button is never on, so both names of a pair are the same.
DeleteButton::DeleteButton (const CallbackFunc& onClick)
    : HitBoxButton (onClick,
                    Buttons::ToggleImages::fromNames ("DeleteButtonOff.svg", "DeleteButtonOff.svg", "DeleteButtonHover.svg",
                                                      "DeleteButtonHover.svg", "DeleteButtonHover.svg", "DeleteButtonHover.svg"),
                    "DeleteHitBox")
{
}

// Idle shows the second name, under the mouse the fourth and pressed the sixth: here DuplicateOff,
// DuplicateHover and DuplicatePressed.
DuplicateButton::DuplicateButton (const CallbackFunc& onClick)
    : HitBoxButton (onClick,
                    Buttons::ToggleImages::fromNames ("DuplicateOff.svg", "DuplicateOff.svg", "DuplicateHover.svg", "DuplicateHover.svg",
                                                      "DuplicatePressed.svg", "DuplicatePressed.svg"),
                    "DuplicateHitBox")
{
}

PlusButton::PlusButton (const CallbackFunc& onClick) : toggle (onClick)
{
    toggle.display.centreImages();
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("AddLaneNoBackOff.svg", "AddLaneNoBackOff.svg", "AddLaneNoBackHover.svg",
                                                                "AddLaneNoBackHover.svg", "AddLaneNoBackOn.svg", "AddLaneNoBackOn.svg"));
    addAndMakeVisible (toggle);
}

PlusButton::~PlusButton() = default;

void PlusButton::resized()
{
    Utils::placeByFractions (toggle, { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
FilledActionButton::FilledActionButton (const CallbackFunc& onClick, const ToggleImages& images, bool centred)
    : button (onClick)
{
    // Centring is chosen per button: AddLaneButton asks for it and DeleteLane does not, which
    // leaves its images to the display's default placement.
    if (centred)
        button.display.centreImages();

    button.display.setImages (images);
    addAndMakeVisible (button);
}

void FilledActionButton::resized() { fill (button, *this); }

//==============================================================================
FilledSwitchButton::FilledSwitchButton (const Parameters::Connector& parameter, const ToggleImages& images)
    : button (parameter)
{
    button.display.setImages (images);
    addAndMakeVisible (button);
}

void FilledSwitchButton::resized() { fill (button, *this); }

AddLaneButton::AddLaneButton (const CallbackFunc& onClick)
    : FilledActionButton (onClick,
                          ToggleImages::fromNames ("LaneAddLaneOff.svg", "LaneAddLaneOff.svg", "LaneAddLaneHover.svg",
                                                   "LaneAddLaneHover.svg", "LaneAddLanePressedOn.svg", "LaneAddLanePressedOn.svg"),
                          true)
{
}

DeleteLane::DeleteLane (const CallbackFunc& onClick)
    : FilledActionButton (onClick,
                          ToggleImages::fromNames ("LaneDeleteOff.svg", "LaneDeleteOff.svg", "LaneDeleteHover.svg",
                                                   "LaneDeleteHover.svg", "LaneDeletePressedOn.svg", "LaneDeletePressedOn.svg"),
                          false)
{
}

// As a switch it can be on, so the two names of each pair differ. It passes four names and leaves
// the pressed pair to the defaults of fromNames.
PatternButton::PatternButton (const Parameters::Connector& parameter)
    : FilledSwitchButton (parameter,
                          ToggleImages::fromNames ("BarPatternSwitchOn.svg", "BarPatternSwitchOff.svg", "BarPatternSwitchHoverOn.svg",
                                                   "BarPatternSwitchHoverOff.svg"))
{
}

} // namespace Kelvra::GUI::Plugins::Taktiva
