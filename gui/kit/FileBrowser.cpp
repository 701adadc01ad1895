/*
 * Routes requests to open a file browser through one replaceable function. launchFileBrowser packs
 * its arguments into a request and hands it to the function held by currentBrowser, which starts
 * as showFileChooser and is swapped by setFileBrowser.
 */
#include "gui/kit/FileBrowser.h"

#include <memory>
#include <utility>

namespace Kelvra::GUI::Helpers
{
namespace
{
    void showFileChooser (const FileBrowserRequest& request)
    {
        // The dialog outlives this call, so the launch callback holds a shared pointer that keeps
        // the chooser alive until it finishes.
        auto chooser = std::make_shared<juce::FileChooser> (request.title,
                                                            request.initialLocation,
                                                            request.patterns,
                                                            request.useNativeDialog);
        const auto onChosen = request.onChosen;

        chooser->launchAsync (request.flags, [chooser, onChosen] (const juce::FileChooser& finished) {
            // The chooser is released after this call has returned, not inside it.
            juce::MessageManager::callAsync ([chooser] {});

            const auto results = finished.getResults();

            // A cancelled dialog gives an empty result list, and a request may come without a
            // callback.
            if (! results.isEmpty() && onChosen)
                onChosen (results.getReference (0));
        });
    }

    FileBrowser& currentBrowser()
    {
        // Returned by reference, so an exchange here changes what later launches use.
        static FileBrowser browser = showFileChooser;
        return browser;
    }
} // namespace

void launchFileBrowser (std::function<void (const juce::File&)> callback,
                        int flags,
                        const juce::String& title,
                        const juce::File& initialLocation,
                        const juce::String& patterns,
                        bool useNativeDialog)
{
    FileBrowserRequest request;
    request.flags = flags;
    request.title = title;
    request.initialLocation = initialLocation;
    request.patterns = patterns;
    request.useNativeDialog = useNativeDialog;
    request.onChosen = std::move (callback);

    // With an empty browser installed the request is dropped and its callback never runs.
    if (const auto& browser = currentBrowser())
        browser (request);
}

FileBrowser setFileBrowser (FileBrowser browser)
{
    return std::exchange (currentBrowser(), std::move (browser));
}
} // namespace Kelvra::GUI::Helpers
