#pragma once

#include "gui/kit/Widget.h"
#include "processor/State.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The right-side menu: the bar list or the pattern list of the current pattern. Message thread. */
class RightSideMenu : public Widget
{
public:
    explicit RightSideMenu (Audio::Plugins::Taktiva::State& state);
    ~RightSideMenu() override;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (RightSideMenu)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
