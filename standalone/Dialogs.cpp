/*
 * Gives the application one place to open file choosers, warnings, questions and dialog windows.
 * Each accessor returns a reference to a stored function, which callers can either call or
 * replace, and restoreDefaults() puts the JUCE versions back. Those return at once and deliver any
 * answer later through the callback.
 */
#include "standalone/Dialogs.h"

namespace Kelvra::Standalone::Dialogs
{
namespace
{
    constexpr juce::uint32 backgroundColour = 0xff282858;

    void chooseWithSystemDialog (const FileRequest& request, std::function<void (const juce::File&)> callback)
    {
        // The callback holds a copy of the shared pointer, which keeps the chooser alive until the
        // dialog has finished; a plain local would be destroyed on return and take the dialog with
        // it.
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.startLocation, request.patterns, true);
        chooser->launchAsync (request.flags,
                              [chooser, callback = std::move (callback)] (const juce::FileChooser& finished)
                              {
                                  const auto results = finished.getResults();

                                  // Cancelling gives no results, and the callback is then not
                                  // called at all. Of several chosen files only the first is
                                  // passed on.
                                  if (! results.isEmpty() && callback)
                                      callback (results.getFirst());
                              });
    }

    void warnInMessageBox (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
    }

    void askInMessageBox (const juce::String& title, const juce::String& message, std::function<void (bool)> callback)
    {
        // Unlike the file chooser, this also reports a refusal: Cancel gives result 0 and so
        // false.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, "OK", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([callback = std::move (callback)] (int result)
                                                                                 {
                                                                                     if (callback)
                                                                                         callback (result != 0);
                                                                                 }));
    }

    void launchDialogWindow (const juce::String& title, std::unique_ptr<juce::Component> content)
    {
        juce::DialogWindow::LaunchOptions options;
        // Ownership passes to the dialog window, which deletes the content with itself.
        options.content.setOwned (content.release());
        options.dialogTitle = title;
        options.dialogBackgroundColour = juce::Colour (backgroundColour);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = true;
        options.useBottomRightCornerResizer = false;
        options.launchAsync();
    }

    struct Functions
    {
        ChooseFile chooseFile { chooseWithSystemDialog };
        ShowWarning showWarning { warnInMessageBox };
        AskQuestion askQuestion { askInMessageBox };
        LaunchDialog launchDialog { launchDialogWindow };
    };

    Functions& functions()
    {
        // Built on first use, so the accessors work even during the start-up of other static
        // objects.
        static Functions f;
        return f;
    }
} // namespace

ChooseFile& chooseFile() { return functions().chooseFile; }
ShowWarning& showWarning() { return functions().showWarning; }
AskQuestion& askQuestion() { return functions().askQuestion; }
LaunchDialog& launchDialog() { return functions().launchDialog; }

void restoreDefaults()
{
    // Assigns into the same object, so references obtained earlier stay valid and now reach the
    // defaults.
    functions() = Functions {};
}
} // namespace Kelvra::Standalone::Dialogs
