#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The standalone program's file choosers, message boxes and dialog windows go through these
// replaceable functions, so tests see what would be asked and answer it without a real dialog.
namespace Kelvra::Standalone::Dialogs
{
/** What a file chooser is opened with. */
struct FileRequest
{
    juce::String title;
    juce::File startLocation;
    /** Wildcards such as "*.state"; empty offers every file. */
    juce::String patterns;
    /** juce::FileBrowserComponent flags. */
    int flags = 0;
};

/** Message thread: opens a chooser; calls back with the chosen file only when one was chosen. */
using ChooseFile = std::function<void (const FileRequest&, std::function<void (const juce::File&)>)>;
/** Message thread: a warning with one button "OK"; returns at once. */
using ShowWarning = std::function<void (const juce::String& title, const juce::String& message)>;
/** Message thread: a question with "OK" and "Cancel"; calls back with true for "OK". */
using AskQuestion = std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)>)>;
/** Message thread: shows a component in its own modal dialog window titled `title`. */
using LaunchDialog = std::function<void (const juce::String& title, std::unique_ptr<juce::Component> content)>;

/** The functions in force (the operating system's and JUCE's own unless a test replaced them). */
ChooseFile& chooseFile();
ShowWarning& showWarning();
AskQuestion& askQuestion();
LaunchDialog& launchDialog();

/** Puts the original functions back. */
void restoreDefaults();
} // namespace Kelvra::Standalone::Dialogs
