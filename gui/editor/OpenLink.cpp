/*
 * Tries to open an address and, if that fails, shows the user a notice with the text to copy.
 */
#include "gui/editor/OpenLink.h"

#include "foundation/Links.h"
#include "gui/kit/Notice.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
bool openLink (Ref<juce::Component> near, const juce::String& address)
{
    if (Links::open (address))
        return true;

    const auto isMail = address.startsWithIgnoreCase ("mailto:");
    // A mail address is shown without its scheme and query, so "mailto:name?subject=x" reads
    // "name"; one without a query is kept whole.
    Notice::show (near,
                  "Error whilst opening",
                  juce::String (isMail ? "No mail program took the address. " : "No web browser took the link. ")
                      + "Copy it from here: " + (isMail ? address.fromFirstOccurrenceOf ("mailto:", false, true).upToFirstOccurrenceOf ("?", false, false) : address));
    return false;
}
} // namespace Kelvra::GUI::Plugins::Taktiva
