#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The file browser the interface opens for saving and loading files. It can be replaced: tests
// answer with a file of their own (or cancel) and never open a real dialog. Message thread only.

namespace Kelvra::GUI::Helpers
{
/** What a file browser is asked to show. */
struct FileBrowserRequest
{
    /** juce::FileBrowserComponent flags (save mode, files, tree view, overwrite warning...). */
    int flags = 0;
    juce::String title;
    /** The folder (or file) it starts at. */
    juce::File initialLocation;
    /** Wildcards such as "*.json". */
    juce::String patterns;
    bool useNativeDialog = true;
    /** Called with the first file chosen; not called when the user cancels. */
    std::function<void (const juce::File&)> onChosen;
};

/** Shows a file browser for a request, asynchronously. */
using FileBrowser = std::function<void (const FileBrowserRequest&)>;

/** Opens the file browser in use: by default a juce::FileChooser with the title, initial location,
    patterns and native flag, launched asynchronously with the flags and kept alive until it
    returns; the callback gets the first file chosen, and is not called when the user cancels. */
void launchFileBrowser (std::function<void (const juce::File&)> callback,
                        int flags,
                        const juce::String& title,
                        const juce::File& initialLocation,
                        const juce::String& patterns,
                        bool useNativeDialog);

/** Replaces the file browser and returns the one it replaced. */
FileBrowser setFileBrowser (FileBrowser browser);
} // namespace Kelvra::GUI::Helpers
