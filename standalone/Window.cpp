/*
 * Runs the standalone program's main window: its frame, its options menu, the loading and saving
 * of state files, and the window's place on the screen. Menu items, dialog answers and the
 * registered settings function are callbacks that hold the plugin interface by reference, so that
 * interface must outlive them. A loaded file passes through `findStateProblem` before the
 * processor sees it, while a save takes the processor's bytes first and then decides whether to
 * ask about replacing a file. The settings file is the shared memory between runs: the window's
 * destructor stores its corner there for `placeWindow`, and both file dialogs start from the path
 * the last one stored.
 */
#include "standalone/Window.h"

#include "foundation/Files.h"
#include "foundation/Singleton.h"
#include "plugin/PluginState.h"
#include "plugin/ProcessorBase.h"
#include "plugin/StateBlob.h"
#include "standalone/Dialogs.h"
#include "standalone/SettingsDialog.h"

#include <cmath>

namespace Kelvra::Standalone
{
juce::File getLastStateFile (juce::PropertiesFile& settings)
{
    const auto stored = settings.getValue (Keys::lastStateFile);

    // A relative path is treated like a missing one, because `juce::File` expects an absolute
    // path. Whether the file still exists is not checked here.
    if (stored.isEmpty() || ! juce::File::isAbsolutePath (stored))
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    return juce::File (stored);
}

void setLastStateFile (juce::PropertiesFile& settings, const juce::File& file)
{
    settings.setValue (Keys::lastStateFile, file.getFullPathName());
}

void saveWindowPosition (juce::PropertiesFile& settings, juce::Point<int> position)
{
    settings.setValue (Keys::windowX, position.x);
    settings.setValue (Keys::windowY, position.y);
}

// The checks run from cheap to specific and the first one that fails decides the message. An empty
// result lets the caller go on to load the data.
juce::String findStateProblem (juce::AudioProcessor& processor, const juce::MemoryBlock& data)
{
    auto* base = dynamic_cast<Audio::ProcessorBase*> (&processor);

    // Without a `ProcessorBase` or its state object there is nothing to validate against, so here
    // an empty result means "not checked" rather than "valid".
    if (base == nullptr || base->getState() == nullptr)
        return {};

    const auto notAState = juce::String ("The file is not a saved Taktiva state.");

    // The reader takes the size as an int, so the limit has to be tested before the cast below:
    // 2147483647 bytes still pass, while one byte more would turn into a negative size.
    if (data.getSize() > (size_t) std::numeric_limits<int>::max())
        return notAState;

    const auto document = Audio::Plugin::StateBlob::read (data.getData(), (int) data.getSize());

    if (! document.is_object())
        return notAState;

    const auto error = base->getState()->getValidationError (document);

    // The two specific messages depend on the exact text of the validation error. If that text
    // changes, the case falls through to the general message below and the file is still refused.
    if (error == "Invalid Product")
        return "The file holds the state of another program.";

    if (error == "Invalid Version")
        return "The file was saved in a format this version of Taktiva no longer reads.";

    if (error.isNotEmpty())
        return notAState;

    // "FlatParams" is optional: a document without it is accepted at this point.
    if (const auto flat = document.find ("FlatParams"); flat != document.end())
    {
        // One bad value refuses the whole file. Booleans are tested separately because the JSON
        // library does not count them as numbers: {"a": true, "b": 0.5} passes, whereas {"a":
        // "0.5"}, a null, a nested object or a NaN fails. An empty object passes, since `all_of`
        // is true for an empty range.
        const auto valid = flat->is_object()
                           && std::all_of (flat->begin(), flat->end(), [] (const nlohmann::json& value)
                                           { return value.is_boolean() || (value.is_number() && std::isfinite (value.get<double>())); });

        if (! valid)
            return "The file's parameter values are damaged.";
    }

    return {};
}
} // namespace Kelvra::Standalone

namespace Kelvra::GUI::Standalone
{
namespace Dialogs = ::Kelvra::Standalone::Dialogs;

// Both references are kept, not copied. The destructor still uses them, so the content and the
// interface must live longer than the window.
WindowBase::WindowBase (const juce::String& title, juce::Colour background, int buttons,
                        juce::Component& contentToShow, PluginInterface& interfaceToUse)
    : juce::DocumentWindow (title, background, buttons),
      content (contentToShow),
      pluginInterface (interfaceToUse)
{
}

// The corner is stored however the window comes to be destroyed, not just after its close button
// was pressed.
WindowBase::~WindowBase()
{
    ::Kelvra::Standalone::saveWindowPosition (pluginInterface.getSettings(), getBounds().getPosition());
    clearContentComponent();
}

void WindowBase::closeButtonPressed()
{
    // The state is stored before quitting is requested, while the processor is certainly still
    // there. The window's position follows later, in the destructor.
    pluginInterface.savePluginState();
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
Window::Window (juce::Component& contentToShow, PluginInterface& interfaceToUse)
    : WindowBase ("Taktiva", juce::Colour (0xff282858), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                  contentToShow, interfaceToUse)
{
    // The program draws its own title bar: a native one has no room for the "Options" button.
    setUsingNativeTitleBar (false);
    // The final `false` keeps these buttons on the right, which leaves the left end of the title
    // bar free for "Options".
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // `true` sizes the window to fit the content. The title bar is set up first because its height
    // is part of that calculation.
    setContentNonOwned (&content, true);

    auto& settingsFunction = Singleton::get<AppFunctions::Manager>().getFunction (showAudioSettingsFunction);
    // The callback binds to the interface itself and not to this window's member, so calling it
    // never goes through the window.
    settingsFunction = CallbackFunc { [&pi = pluginInterface] { showAudioSettings (pi); } };

    addAndMakeVisible (optionsButton);
    optionsButton.setComponentID ("Options");
    // The menu opens on the press, as menus in a menu bar do, without waiting for the release.
    optionsButton.setTriggeredOnMouseDown (true);
    // Return and Space belong to the editor (the transport), never to this button.
    optionsButton.setWantsKeyboardFocus (false);
    optionsButton.onClick = [&pi = pluginInterface] { Helpers::showOptionsMenu (pi); };
}

Window::~Window()
{
    // The manager is a singleton with a lifetime of its own, so it is touched only while it
    // exists. Its entry is replaced by an empty callback, not removed.
    if (Singleton::exists<AppFunctions::Manager>())
        Singleton::get<AppFunctions::Manager>().getFunction (showAudioSettingsFunction) = CallbackFunc {};
}

void Window::resized()
{
    juce::DocumentWindow::resized();
    // A title bar 26 pixels high gives a button 18 pixels high. With a bar lower than 8 pixels the
    // height stops at 0 instead of going negative.
    optionsButton.setBounds (8, 6, 60, juce::jmax (0, getTitleBarHeight() - 8));
}

void Window::focusGained (FocusChangeType cause)
{
    // The editor takes the keys. A grab of a component that does not want the focus itself (the
    // editor's shell) goes on to the first component inside it that does, and does nothing while
    // the focus lies inside it already. At once when the window itself was given the focus, so
    // that a key pressed right after reaches the editor; posted after a press on the title bar,
    // which is handled first.
    auto giveToEditor = [safe = juce::Component::SafePointer<juce::Component> (&content)] {
        // The call may run after the content has been deleted, since it can be posted; the safe
        // pointer is then null and nothing happens.
        if (auto* c = safe.getComponent())
            for (auto* child : c->getChildren())
                if (child->isShowing())
                {
                    child->grabKeyboardFocus();
                    return;
                }
    };

    if (cause == focusChangedByMouseClick)
        juce::MessageManager::callAsync (giveToEditor);
    else
        giveToEditor();
}

//==============================================================================
namespace Helpers
{
    juce::PopupMenu createOptionsMenu (PluginInterface& pluginInterface)
    {
        juce::PopupMenu menu;
        menu.addItem ("Audio/MIDI Settings...", [&pluginInterface] { showAudioSettings (pluginInterface); });
        menu.addSeparator();
        menu.addItem ("Save current state...", [&pluginInterface] { askUserToSaveState (pluginInterface, {}); });
        menu.addItem ("Load a saved state...", [&pluginInterface] { askUserToLoadState (pluginInterface, {}); });
        menu.addSeparator();
        menu.addItem ("Reset to default state", [&pluginInterface] { pluginInterface.reloadPluginState(); });
        return menu;
    }

    void showOptionsMenu (PluginInterface& pluginInterface)
    {
        // The menu may be a temporary: showing it asynchronously works on copies of its items.
        createOptionsMenu (pluginInterface).showMenuAsync (juce::PopupMenu::Options());
    }

    juce::String getFilePatterns (const juce::String& fileSuffix)
    {
        if (fileSuffix.isEmpty())
            return {};

        return fileSuffix.startsWithChar ('.') ? "*" + fileSuffix : "*." + fileSuffix;
    }

    void askUserToLoadState (PluginInterface& pluginInterface, const juce::String& fileSuffix)
    {
        auto& settings = pluginInterface.getSettings();
        Dialogs::FileRequest request { "Load a saved state",
                                       ::Kelvra::Standalone::getLastStateFile (settings),
                                       getFilePatterns (fileSuffix),
                                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };

        Dialogs::chooseFile() (request, [&pluginInterface] (const juce::File& file)
                               {
                                   ::Kelvra::Standalone::setLastStateFile (pluginInterface.getSettings(), file);

                                   juce::MemoryBlock data;

                                   if (! file.loadFileAsData (data))
                                   {
                                       Dialogs::showWarning() ("Error whilst loading", "Couldn't read from the specified file!");
                                       return;
                                   }

                                   // The data is checked before it is handed over, so a refused
                                   // file leaves the running state untouched.
                                   if (const auto problem = ::Kelvra::Standalone::findStateProblem (pluginInterface.getProcessor(), data); problem.isNotEmpty())
                                   {
                                       Dialogs::showWarning() ("Error whilst loading", problem + "\nNothing was changed.");
                                       return;
                                   }

                                   pluginInterface.setProcessorState (data);
                               });
    }

    void askUserToSaveState (PluginInterface& pluginInterface, const juce::String& fileSuffix)
    {
        auto& settings = pluginInterface.getSettings();
        Dialogs::FileRequest request { "Save Current State",
                                       ::Kelvra::Standalone::getLastStateFile (settings),
                                       getFilePatterns (fileSuffix),
                                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles };

        Dialogs::chooseFile() (request, [&pluginInterface] (const juce::File& file)
                               {
                                   ::Kelvra::Standalone::setLastStateFile (pluginInterface.getSettings(), file);

                                   // The bytes are taken now and shared with the `write` callback,
                                   // which may run long after this function has returned. Changes
                                   // made while the replace question is open are therefore not in
                                   // the saved file.
                                   auto data = std::make_shared<juce::MemoryBlock>();
                                   pluginInterface.getProcessor().getStateInformation (*data);

                                   // This comes before the question and before any writing, so an
                                   // empty state can't cost the user an existing file.
                                   if (data->getSize() == 0)
                                   {
                                       Dialogs::showWarning() ("Error whilst saving", "There is no state to save: " + file.getFileName().quoted() + " was left as it was.");
                                       return;
                                   }

                                   auto write = [data, file]
                                   {
                                       const auto result = Files::writeFile (file, [&data] (juce::OutputStream& out)
                                                                             { return out.write (data->getData(), data->getSize()); });

                                       if (result.failed())
                                           Dialogs::showWarning() ("Error whilst saving", "Couldn't write to the specified file!\n" + result.getErrorMessage());
                                   };

                                   if (! file.existsAsFile())
                                   {
                                       write();
                                       return;
                                   }

                                   Dialogs::askQuestion() ("Replace the file?",
                                                           file.getFileName().quoted() + " exists already. Replace it with the current state?",
                                                           [write] (bool replace)
                                                           {
                                                               if (replace)
                                                                   write();
                                                           });
                               });
    }

    void placeWindow (juce::ResizableWindow& window, juce::PropertiesFile& settings)
    {
        const auto x = settings.getIntValue (::Kelvra::Standalone::Keys::windowX, -100);
        const auto y = settings.getIntValue (::Kelvra::Standalone::Keys::windowY, -100);

        auto centre = [&window]
        {
            // The user area leaves out task bars and docks. With no display reported, the window
            // falls back to JUCE's own centring.
            const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

            if (main == nullptr)
                window.centreWithSize (window.getWidth(), window.getHeight());
            else
                window.setBounds (juce::Rectangle<int> (window.getWidth(), window.getHeight()).withCentre (main->userArea.getCentre()));
        };

        // A missing y reads as -100 and centres the window. An x of exactly -100 goes on to the
        // check below: with y at 50, a window 960 wide still shows 860 pixels of its title bar on
        // a screen starting at 0, so it is restored.
        if (x < -100 || y == -100)
        {
            centre();
            return;
        }

        // A position stored on a screen that is gone, or so far off that the title bar can't be
        // grabbed: the title bar must show at least 60 by 10 pixels on some screen.
        const juce::Rectangle<int> wanted (x, y, window.getWidth(), window.getHeight());
        // A window 540 high is judged by its top 26 pixels. The lower bound of 10 matters for a
        // very flat window, which could otherwise never show the 10 pixels required.
        const auto titleBar = wanted.withHeight (juce::jmax (10, juce::jmin (wanted.getHeight(), 26)));
        const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
        // Each screen is judged alone, and parts on two screens are not added up. On a single
        // screen 1920 wide, x = 1850 leaves 70 pixels and is kept, while x = 1880 leaves 40 and
        // the window is centred.
        const auto reachable = std::any_of (displays.begin(), displays.end(), [&titleBar] (const juce::Displays::Display& d)
                                            {
                                                const auto visible = d.userArea.getIntersection (titleBar);
                                                return visible.getWidth() >= 60 && visible.getHeight() >= 10;
                                            });

        // This goes through the window's bounds constrainer if it has one, so the final bounds can
        // differ from the stored corner.
        if (reachable)
            window.setBoundsConstrained (wanted);
        else
            centre();
    }
} // namespace Helpers
} // namespace Kelvra::GUI::Standalone
