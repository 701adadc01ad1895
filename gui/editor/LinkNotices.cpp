/*
 * Routes failed links to the user through one process-wide handler and a list of open editors.
 * Each editor is appended as it registers, so the last live entry is the newest, and entries whose
 * editor is gone are dropped whenever the newest is looked up.
 */
#include "gui/editor/LinkNotices.h"

#include "foundation/Links.h"
#include "gui/kit/Notice.h"

#include <algorithm>
#include <vector>

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Safe pointers turn null when their component is deleted, so an editor need not sign off.
    std::vector<juce::Component::SafePointer<juce::Component>>& openEditors()
    {
        static std::vector<juce::Component::SafePointer<juce::Component>> editors;
        return editors;
    }

    juce::Component* newestEditor()
    {
        auto& editors = openEditors();
        editors.erase (std::remove_if (editors.begin(), editors.end(), [] (auto& e) { return e == nullptr; }), editors.end());
        return editors.empty() ? nullptr : editors.back().getComponent();
    }

    void tellUser (const juce::String& address)
    {
        auto* editor = newestEditor();

        if (editor == nullptr)
        {
            juce::Logger::writeToLog (juce::String (linkFailureTitle) + ": " + address);
            return;
        }

        // For a mail link only the part between the scheme and the "?" is kept, so a prefilled
        // subject or body reaches neither the notice nor the clipboard.
        const auto shown = address.startsWithIgnoreCase ("mailto:") ? address.fromFirstOccurrenceOf ("mailto:", false, true)
                                                                        .upToFirstOccurrenceOf ("?", false, false)
                                                                  : address;
        juce::SystemClipboard::copyTextToClipboard (shown);
        Notice::show (editor,
                      linkFailureTitle,
                      "No program on this computer took it. The address is on the clipboard; paste it where you need it:\n"
                          + shown);
    }
} // namespace

void showLinkFailuresIn (juce::Component& editor)
{
    // The static initialiser runs once, so later editors only join the list.
    static const bool installed = [] {
        Links::setFailureHandler (tellUser);
        return true;
    }();
    juce::ignoreUnused (installed);

    newestEditor(); // drops the editors already gone
    openEditors().emplace_back (&editor);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
