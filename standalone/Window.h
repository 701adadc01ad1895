#pragma once

#include "standalone/PluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Kelvra::Standalone
{
/** The file the state dialogs start in: "lastStateFile", or the documents folder when unset. */
juce::File getLastStateFile (juce::PropertiesFile& settings);
/** Stores the file's full path as "lastStateFile". */
void setLastStateFile (juce::PropertiesFile& settings, const juce::File& file);
/** Stores the window's top-left corner as "windowX" and "windowY". */
void saveWindowPosition (juce::PropertiesFile& settings, juce::Point<int> position);

/** Why the processor would refuse this state file, for the user; empty when it is a state the
    processor takes (or a processor that checks its states itself). */
juce::String findStateProblem (juce::AudioProcessor& processor, const juce::MemoryBlock& data);
} // namespace Kelvra::Standalone

namespace Kelvra::GUI::Standalone
{
using PluginInterface = ::Kelvra::Standalone::PluginInterface;

/** The main window's frame: holds the content (not owned) and the holder's interface. Its close
    button stores the processor's state and quits. Message thread. */
class WindowBase : public juce::DocumentWindow
{
public:
    WindowBase (const juce::String& title, juce::Colour background, int buttons,
                juce::Component& content, PluginInterface& pluginInterface);
    /** Stores the window's position and takes the content out without deleting it. */
    ~WindowBase() override;

    /** Stores "filterstate", then asks the application to quit. */
    void closeButtonPressed() override;

    juce::Component& content;
    PluginInterface& pluginInterface;
};

/** The main window: title "Taktiva", the program's blue-violet background, minimise and close
    buttons, a title bar drawn by the program with the "Options" button at its left (so the menu
    is in reach whatever the window manager), and the content sized by the editor. It registers
    the application function "Show Plugin Audio Settings" while it exists. Message thread. */
class Window : public WindowBase
{
public:
    Window (juce::Component& content, PluginInterface& pluginInterface);
    ~Window() override;

    /** Lays the document window out, then puts "Options" at (8, 6, 60, title-bar height - 8). */
    void resized() override;

    /** Hands the keyboard focus on to the editor, so its keys (the transport's Return and Space
        among them) work as soon as the window is focused. */
    void focusGained (FocusChangeType cause) override;

    juce::TextButton optionsButton { "Options" };
};

/** The name of the application function that opens the audio/MIDI settings. */
inline const juce::String showAudioSettingsFunction { "Show Plugin Audio Settings" };

namespace Helpers
{
    /** The options menu: "Audio/MIDI Settings...", "Save current state...", "Load a saved
        state...", "Reset to default state", with separators between the groups. */
    juce::PopupMenu createOptionsMenu (PluginInterface& pluginInterface);
    /** Shows the options menu at the mouse; returns at once. */
    void showOptionsMenu (PluginInterface& pluginInterface);

    /** Opens "Load a saved state" and loads the chosen file (a file that cannot be read or is no
        state the processor takes is reported and changes nothing). Returns at once. */
    void askUserToLoadState (PluginInterface& pluginInterface, const juce::String& fileSuffix);
    /** Opens "Save Current State" and writes the processor's state into the chosen file: over an
        existing file only after asking, through a temporary file so that a failed write keeps the
        old file, and never when there is no state to write. Returns at once. */
    void askUserToSaveState (PluginInterface& pluginInterface, const juce::String& fileSuffix);

    /** The wildcard of a file suffix: none for an empty suffix, "*.x" for "x" or ".x". */
    juce::String getFilePatterns (const juce::String& fileSuffix);

    /** Places a window from "windowX" and "windowY": centred on the main screen when none is
        stored, when x is below -100, when y is -100 or when its title bar would not show on any
        screen; otherwise at the stored corner with its current size. */
    void placeWindow (juce::ResizableWindow& window, juce::PropertiesFile& settings);
} // namespace Helpers
} // namespace Kelvra::GUI::Standalone
