#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Message thread: from now until `editor` is deleted, an address that no browser or mail program
    took is shown in a notice over the newest such editor still open, with the address to copy (it
    is also put on the clipboard). With no editor open the address goes to the log. */
void showLinkFailuresIn (juce::Component& editor);

/** The title of that notice. */
inline const char* const linkFailureTitle = "The link could not be opened";
} // namespace Kelvra::GUI::Plugins::Taktiva
