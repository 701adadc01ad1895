#pragma once

#include "plugin/PluginEditor.h"
#include "standalone/PluginHolder.h"
#include "standalone/Window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Kelvra
{
/** A JUCE application whose start-up work lives in its own `initialise()`. */
class DefaultApp : public juce::JUCEApplication
{
public:
    void initialise (const juce::String& commandLine) override;
    virtual void initialise() = 0;
};
} // namespace Kelvra

namespace Kelvra::Standalone
{
/** The settings file's options: "Taktiva.settings" in the folder ".Taktiva" of the home folder,
    XML, saved 3 s after a change. */
juce::PropertiesFile::Options getSettingsOptions();

/** The lock of one settings file ("<settings file>.lock" beside it), held for as long as the
    object lives: a second copy of the program that uses the same settings file does not get it. */
class SingleCopyLock
{
public:
    explicit SingleCopyLock (const juce::File& settingsFile);
    ~SingleCopyLock();

    bool isFirstCopy() const noexcept { return descriptor >= 0; }

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (SingleCopyLock)
};

/** Builds the main window around the processor's editor, placed from the settings. */
std::unique_ptr<GUI::Standalone::Window> createMainWindow (PluginInterface& holder, Audio::Plugin::ContentView& content);

/** The standalone program. It builds the settings file and the plug-in holder when it is created
    and the main window in `initialise`; closing the window, a quit request of the system, SIGINT
    and SIGTERM store the processor's state before quitting. A second copy that runs beside the
    first says so and keeps its settings for its session only, so the first copy's settings are
    never overwritten. */
class FilterApp : public DefaultApp
{
public:
    FilterApp();
    ~FilterApp() override;

    const juce::String getApplicationName() override { return "Taktiva"; }
    const juce::String getApplicationVersion() override { return "1.2.16"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    using DefaultApp::initialise;
    void initialise() override;

private:
    /** Stores "filterstate" (when the window exists) and quits. */
    void saveAndQuit();

    SingleCopyLock copyLock;
    juce::ApplicationProperties properties;
    juce::PropertiesFile* settings = nullptr;
    std::unique_ptr<PluginHolder> holder;
    std::shared_ptr<Audio::Plugin::ContentView> content;
    std::unique_ptr<GUI::Standalone::Window> window;
    std::unique_ptr<juce::Timer> signalWatcher;
};

/** Called by JUCE's start-up: the application object. */
juce::JUCEApplicationBase* createApplication();
} // namespace Kelvra::Standalone
