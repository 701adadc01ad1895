#pragma once

#include "foundation/Ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Message thread: opens `address` (a web page in the default browser, a "mailto:" address in the
    mail program). When nothing takes it, a notice in the editor above `near` gives the address to
    copy. Answers whether it was opened. */
bool openLink (Ref<juce::Component> near, const juce::String& address);
} // namespace Kelvra::GUI::Plugins::Taktiva
