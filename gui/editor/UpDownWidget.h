#pragma once

#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"
#include "plugin/Parameter.h"

// A pair of arrow buttons, up above down. Each arrow is a switch over a value of its own that
// nothing else reads, so a click changes only that value and leaves no undo step. Message thread
// only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** One arrow: "UpArrow.svg" or "DownArrow.svg" in every state, stretched to the arrow. */
class UpDownArrow : public Widget
{
public:
    explicit UpDownArrow (const juce::String& imageName);
    ~UpDownArrow() override;

    void resized() override;

    Parameters::Utility<Parameters::Default> value;
    Buttons::ImageToggle button { Parameters::Connector (value) };

private:
    JUCE_DECLARE_NON_COPYABLE (UpDownArrow)
};

class UpArrow : public UpDownArrow
{
public:
    UpArrow() : UpDownArrow ("UpArrow.svg") {}
};

class DownArrow : public UpDownArrow
{
public:
    DownArrow() : UpDownArrow ("DownArrow.svg") {}
};

/** The two arrows on "UpArrow" and "DownArrow". */
class UpDownWidget : public Widget
{
public:
    UpDownWidget();
    ~UpDownWidget() override;

    void resized() override;

    UpArrow up;
    DownArrow down;

private:
    JUCE_DECLARE_NON_COPYABLE (UpDownWidget)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
