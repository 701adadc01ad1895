/*
 * Shows or removes the update prompt according to what the version server says. refresh() decides
 * whether a prompt exists, and the prompt's close button only tells the server, whose listeners
 * then lead back to refresh(). The prompt therefore never removes itself directly.
 */
#include "gui/editor/OutOfDate.h"

#include "foundation/UpdateCheck.h"
#include "gui/editor/LinksManager.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** Remembers the offered version as dismissed; every open editor's listener then removes its
        prompt, this one included, so nothing of the prompt is touched afterwards. */
    void dismissOfferedVersion()
    {
        auto& server = Singleton::get<Versions::Server>();

        // A failed save is only logged, since the dismissal still works for the running program.
        if (! server.dismiss())
            juce::Logger::writeToLog ("Update check: the dismissed version could not be saved in "
                                      + Versions::getSettingsFile().getFullPathName()
                                      + "; it holds until the program ends");
    }
} // namespace

// The version text is read once, here, so a later version shows only in a newly built prompt. The
// close callback captures nothing because the prompt is destroyed while it runs.
OutOfDate::OutOfDate (Links::Manager& linksToUse)
    : links (linksToUse),
      versionLine ("The Latest Version is " + Singleton::get<Versions::Server>().latestVersion.toString()),
      download ([this] { Links::open (links.getDownloadLink()); }, "Download Update"),
      close ([] { dismissOfferedVersion(); }, "Close")
{
    frame.setInterceptsMouseClicks (false, false);
    logo.setInterceptsMouseClicks (false, false);

    for (auto* child : std::initializer_list<juce::Component*> { &frame, &versionLine, &download, &logo, &title, &close })
        addAndMakeVisible (child);
}

OutOfDate::~OutOfDate() = default;

void OutOfDate::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        Utils::setBounds (frame, getLocalBounds().toFloat());

    placeChild (versionLine, "UpdateVersion");
    placeChild (download, "DownloadUpdate");
    placeChild (title, "UpdateAvailable");
    placeChild (close, "CloseUpdate");
    placeChild (logo, "UpdatePromptLogo");
}

void OutOfDate::refresh (OptionalComp& holder)
{
    // An offer replaces a prompt that is already there, which brings its version text up to date.
    // Without an offer, an empty holder is left alone.
    if (Singleton::get<Versions::Server>().shouldOfferUpdate())
        holder.setComp (std::make_unique<OutOfDate> (Singleton::get<LinksManager>()));
    else if (holder.getComp() != nullptr)
        holder.setComp (nullptr);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
