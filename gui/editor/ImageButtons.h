#pragma once

#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

#include <string>

// The small image buttons: the action buttons of the bar and pattern lists and the bar headers
// (add, delete, duplicate), of the lanes (add lane, delete lane), and the bar/pattern list switch (load
// and one-shot are LoadButton.h and the sounds module's; solo, mute and mono are in PadSwitches.h).
// Each is drawn from its state images over an invisible hit area and runs its owner's
// action after a click (right as left) inside the hit area, once the mouse event has returned, so
// the action may delete the button. Action buttons are never on, so only their off images show:
// normal, under the mouse and pressed. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A button whose image box and hit area are separate children: the image box on `imageBox`, by
    default with its top-left corner at 30 % of the button (a box of 30 % by 30 %), the hit area
    on a rectangle of the scheme (the whole button where the scheme gives none). */
class HitBoxButton : public Widget
{
public:
    HitBoxButton (const CallbackFunc& onClick, const Buttons::ToggleImages& images, std::string hitRectangle);
    ~HitBoxButton() override;

    void resized() override;

    Buttons::TransparentToggle hitArea;
    Buttons::ImageToggleDisplay display { hitArea };
    const std::string hitRectangle;
    /** Fractions of the button. */
    juce::Rectangle<float> imageBox { 0.3f, 0.3f, 0.3f, 0.3f };

private:
    JUCE_DECLARE_NON_COPYABLE (HitBoxButton)
};

/** "DeleteButtonOff.svg", and "DeleteButtonHover.svg" under the mouse and pressed; hit area on
    "DeleteHitBox". */
class DeleteButton : public HitBoxButton
{
public:
    explicit DeleteButton (const CallbackFunc& onClick);
};

/** "DuplicateOff.svg", "DuplicateHover.svg" under the mouse, "DuplicatePressed.svg" pressed; hit
    area on "DuplicateHitBox". */
class DuplicateButton : public HitBoxButton
{
public:
    explicit DuplicateButton (const CallbackFunc& onClick);
};

/** "AddLaneNoBackOff.svg", "AddLaneNoBackHover.svg" under the mouse, "AddLaneNoBackOn.svg" pressed,
    centred with their proportions; the whole button takes clicks. */
class PlusButton : public Widget
{
public:
    explicit PlusButton (const CallbackFunc& onClick);
    ~PlusButton() override;

    void resized() override;

    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (PlusButton)
};

/** An action button whose one toggle fills it. */
class FilledActionButton : public Widget
{
public:
    void resized() override;

    Buttons::ImageFuncToggle button;

protected:
    FilledActionButton (const CallbackFunc& onClick, const Buttons::ToggleImages& images, bool centred);

private:
    JUCE_DECLARE_NON_COPYABLE (FilledActionButton)
};

/** A switch whose one toggle, bound to a parameter, fills it. */
class FilledSwitchButton : public Widget
{
public:
    void resized() override;

    Buttons::ImageToggle button;

protected:
    FilledSwitchButton (const Parameters::Connector& parameter, const Buttons::ToggleImages& images);

private:
    JUCE_DECLARE_NON_COPYABLE (FilledSwitchButton)
};

class AddLaneButton : public FilledActionButton
{
public:
    explicit AddLaneButton (const CallbackFunc& onClick);
};

class DeleteLane : public FilledActionButton
{
public:
    explicit DeleteLane (const CallbackFunc& onClick);
};

/** Switches the right-side menu between the bar list and the pattern list. */
class PatternButton : public FilledSwitchButton
{
public:
    explicit PatternButton (const Parameters::Connector& parameter);
};
} // namespace Kelvra::GUI::Plugins::Taktiva
