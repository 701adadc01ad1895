#pragma once

#include "foundation/Links.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The update prompt: the newest version, "Download Update" (opens the links provider's download
    link) and "Close" (dismisses that version for good). Message thread. */
class OutOfDate : public Widget
{
public:
    explicit OutOfDate (Links::Manager& links);
    ~OutOfDate() override;

    void resized() override;

    /** The editor's version listener: shows a new prompt in `holder` when the update service
        offers a version the user has not dismissed, and empties it otherwise. */
    static void refresh (OptionalComp& holder);

private:
    JUCE_DECLARE_NON_COPYABLE (OutOfDate)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
