#pragma once

#include "foundation/Callbacks.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/DropDownMenu.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// The choice selector: a previous and a next arrow that step an integer parameter, and between
// them the chosen item's text, a press on which opens the parameter's menu of choices. Also the
// trigger-mode switch of the pattern list. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The "previous" arrow: a framed arrow image over a hit area whose click runs `onClick` (after the
    release, over the arrow). */
class PreviousArrowGeneric : public Widget
{
public:
    explicit PreviousArrowGeneric (const CallbackFunc& onClick);
    ~PreviousArrowGeneric() override;

    void resized() override;

    Buttons::TransparentToggle toggle;
    Generic::SolidFillStroke frame { "PrevArrowFrame" };
    Buttons::ImageToggleDisplay display { toggle };

private:
    JUCE_DECLARE_NON_COPYABLE (PreviousArrowGeneric)
};

/** The "next" arrow. Its hit area lies on "NextHitBox", which reaches beyond the arrow; only the
    part inside the arrow takes clicks. */
class NextArrowGeneric : public Widget
{
public:
    explicit NextArrowGeneric (const CallbackFunc& onClick);
    ~NextArrowGeneric() override;

    void resized() override;

    Buttons::TransparentToggle toggle;
    Generic::SolidFillStroke frame { "NextArrowFrame" };
    Buttons::ImageToggleDisplay display { toggle };

private:
    JUCE_DECLARE_NON_COPYABLE (NextArrowGeneric)
};

/** Steps an integer parameter with two arrows (the parameter decides whether it wraps) and shows
    its menu of choices on a press between them, where the chosen item's text stands. */
class NextPrevOSCWidget : public Widget
{
public:
    explicit NextPrevOSCWidget (const Parameters::Connector& connector);
    ~NextPrevOSCWidget() override;

    void resized() override;

    /** Writes the parameter's integer minus one. */
    void prevArrow();
    /** Writes the parameter's integer plus one. */
    void nextArrow();

    Parameters::Connector connector;
    PreviousArrowGeneric previous { CallbackFunc { [this] { prevArrow(); } } };
    NextArrowGeneric next { CallbackFunc { [this] { nextArrow(); } } };
    Generic::SolidFillStroke background { "SampleSelectorBackground" };
    DropDownMenu::Button menuButton { connector };
    /** The chosen item's text, between the arrows; clicks go through it to the menu button. */
    Labels::ParamValue text { connector };

private:
    JUCE_DECLARE_NON_COPYABLE (NextPrevOSCWidget)
};

/** The trigger-mode switch beside the pattern list: an image switch over a value of its own.
    Nothing else reads the value, so its clicks leave no undo steps. */
class TrigMode : public Widget
{
public:
    TrigMode();
    ~TrigMode() override;

    void resized() override;

    Parameters::Utility<Parameters::Default> value;
    Buttons::ImageToggle toggle { Parameters::Connector (value) };

private:
    JUCE_DECLARE_NON_COPYABLE (TrigMode)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
