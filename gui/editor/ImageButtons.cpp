#include "gui/editor/ImageButtons.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
HitBoxButton::HitBoxButton (const CallbackFunc& onClick, const Buttons::ToggleImages& images, std::string rectangle)
    : hitArea (onClick),
      hitRectangle (std::move (rectangle))
{
    display.setImages (images);
    addAndMakeVisible (display);
    addAndMakeVisible (hitArea);
}

HitBoxButton::~HitBoxButton() = default;

void HitBoxButton::resized()
{
    Utils::placeByFractions (display, { 0.3f, 0.3f, 0.3f, 0.3f });
    placeChild (hitArea, hitRectangle);
}

DeleteButton::DeleteButton (const CallbackFunc& onClick)
    : HitBoxButton (onClick,
                    Buttons::ToggleImages::fromNames ("DeleteButtonOff.svg", "DeleteButtonOff.svg", "DeleteButtonHover.svg",
                                                      "DeleteButtonHover.svg", "DeleteButtonHover.svg", "DeleteButtonHover.svg"),
                    "DeleteHitBox")
{
}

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
} // namespace Kelvra::GUI::Plugins::Taktiva
