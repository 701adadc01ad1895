/*
 * Runs the standalone program from start to quit. Construction takes the settings lock, opens the
 * settings and builds the holder; initialise then adds the editor, the window and the signal
 * watcher. System quit requests and signals meet in saveAndQuit, which puts the processor's state
 * into the settings before quit leads to shutdown, where pending changes are written. The
 * destructor takes the parts down from the window inwards, since the outer ones refer to the inner
 * ones.
 */
#include "standalone/FilterApp.h"

#include "standalone/Dialogs.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Kelvra
{
void DefaultApp::initialise (const juce::String&)
{
    initialise();
}
} // namespace Kelvra

namespace Kelvra::Standalone
{
namespace
{
    // Set by the SIGINT and SIGTERM handler; a timer on the message thread acts on it.
    volatile std::sig_atomic_t quitSignalled = 0;

    extern "C" void onQuitSignal (int)
    {
        // A signal can interrupt code that is allocating or holding a lock, so the handler only
        // sets a flag and leaves the saving to the message thread.
        quitSignalled = 1;
    }

    void installQuitSignalHandlers()
    {
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        // Lets many interrupted system calls resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction (SIGINT, &action, nullptr);
        sigaction (SIGTERM, &action, nullptr);
    }

    class SignalWatcher : public juce::Timer
    {
    public:
        explicit SignalWatcher (std::function<void()> onSignal) : callback (std::move (onSignal)) { startTimer (50); }

        void timerCallback() override
        {
            if (quitSignalled != 0)
            {
                // Resetting the flag and stopping the timer first keeps the callback from running
                // a second time.
                quitSignalled = 0;
                stopTimer();
                callback();
            }
        }

    private:
        std::function<void()> callback;
    };
} // namespace

juce::PropertiesFile::Options getSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Taktiva";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support/Quenloft/Taktiva";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

SingleCopyLock::SingleCopyLock (const juce::File& settingsFile)
{
    // For "Taktiva.settings" the extension without its dot is "settings", which gives
    // "Taktiva.settings.lock".
    const auto lockFile = settingsFile.withFileExtension (settingsFile.getFileExtension().substring (1) + ".lock");
    lockFile.getParentDirectory().createDirectory();

    // O_CLOEXEC keeps child programs from inheriting the descriptor and holding the lock after
    // this process has ended.
    descriptor = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

    // LOCK_NB fails at once instead of waiting for the other copy. The kernel drops the lock when
    // the process ends, even by a crash, so a leftover file blocks nobody. A failed open also
    // counts as not being the first copy.
    if (descriptor >= 0 && ::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

SingleCopyLock::~SingleCopyLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

std::unique_ptr<GUI::Standalone::Window> createMainWindow (PluginInterface& holder, Audio::Plugin::ContentView& content)
{
    auto& processor = holder.getProcessor();
    content.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded()));

    auto window = std::make_unique<GUI::Standalone::Window> (content, holder);
    GUI::Standalone::Helpers::placeWindow (*window, holder.getSettings());

    if (auto* editor = processor.getActiveEditor())
        window->setResizable (editor->isResizable(), false);

    return window;
}

FilterApp::FilterApp()
    : copyLock (getSettingsOptions().getDefaultFile())
{
    auto options = getSettingsOptions();

    // A second copy reads the settings but never writes them.
    if (! copyLock.isFirstCopy())
        options.doNotSave = true;

    properties.setStorageParameters (options);
    settings = properties.getUserSettings();
    holder = std::make_unique<PluginHolder> (*settings);
}

FilterApp::~FilterApp()
{
    // The editor inside the content must go before its processor. The holder's destructor still
    // writes settings, so it has to run while properties is alive.
    window.reset();
    content.reset();
    holder.reset();
    settings = nullptr;
}

void FilterApp::initialise()
{
    content = std::make_shared<Audio::Plugin::ContentView> (holder->getProcessor());
    window = createMainWindow (*holder, *content);
    window->setVisible (true);

    if (auto* editor = content->getEditor())
        editor->grabKeyboardFocus();

    installQuitSignalHandlers();
    signalWatcher = std::make_unique<SignalWatcher> ([this] { saveAndQuit(); });

    if (! copyLock.isFirstCopy())
        Dialogs::showWarning() ("Taktiva is running already",
                                "Another copy of Taktiva is running. This copy does not save its settings (devices, "
                                "window and the state it restores next time); use \"Save current state...\" to keep its state.");
}

void FilterApp::shutdown()
{
    signalWatcher.reset();
    properties.saveIfNeeded();
}

void FilterApp::saveAndQuit()
{
    // Without a window start-up has not finished, so the stored state is left as it was.
    if (window != nullptr)
        holder->savePluginState();

    quit();
}

void FilterApp::systemRequestedQuit()
{
    saveAndQuit();
}

juce::JUCEApplicationBase* createApplication()
{
    return new FilterApp();
}
} // namespace Kelvra::Standalone
