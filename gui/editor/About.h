#pragma once

#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The About panel: the product and maker logos, the about text, the version, the maker's links.
    A click on the panel outside its buttons turns `showAbout` off. Message thread. */
class About : public Widget
{
public:
    explicit About (const Parameters::Connector& showAbout);
    ~About() override;

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (About)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
