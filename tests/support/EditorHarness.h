#pragma once

#include "support/HeldKeys.h"
#include "support/TestSupport.h"

#include "foundation/Links.h"
#include "foundation/UpdateCheck.h"
#include "gui/editor/Editor.h"
#include "gui/editor/Main.h"
#include "plugin/PluginProcessor.h"
#include "processor/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

// The product editor as a test opens it: the processor the plug-in entry point builds, its editor
// from createEditor on the desktop (under Xvfb), and helpers to find widgets by component ID, press
// the mouse through the window as a user would, hold keys, process audio blocks and wait for
// conditions. Nothing leaves 127.0.0.1: the update check is pointed at a closed local port and
// links are recorded instead of opened.
//
//     Kelvra::Testing::EditorHarness ui;                // 960 x 540, the default size
//     ui.setSize (1920, 1080);
//     auto* area = ui.find ("SequencerArea");
//     ui.click (*area);                                 // press and release at its centre
//     ASSERT_TRUE (ui.pumpUntil ([&] { return ...; }));
//     ui.processBlock();                                // audio-thread effects of an action

namespace Kelvra::Testing
{
using ProductProcessor = Audio::Plugin::WithEditor<Audio::Plugins::Taktiva::Processor, GUI::Plugins::Taktiva::Editor>;
using ProductShell = Audio::Plugin::StateEditor<Audio::Plugins::Taktiva::Processor, GUI::Plugins::Taktiva::Editor>;

/** Message thread: points the update check at a port of this machine where nothing answers, before
    the first editor of the process makes the update service (which then asks once). */
inline void keepUpdateCheckLocal()
{
    Versions::setServiceAddress ("http://127.0.0.1:9");
}

/** Records the links the program opens instead of opening them, while it exists. `succeed`
    decides whether an opening counts as taken by a browser. */
class LinkRecorder
{
public:
    LinkRecorder()
    {
        previous = Links::setLauncher ([this] (const juce::URL& url) {
            opened.push_back (url.toString (true));

            if (! succeed)
                Links::reportFailure (url.toString (true));
        });
    }

    ~LinkRecorder() { Links::setLauncher (previous); }

    std::vector<juce::String> opened;
    bool succeed = true;

private:
    Links::Launcher previous;
};

/** A processor and one open product editor. */
class EditorHarness
{
public:
    /** Builds the processor (or uses `existing`) and opens its editor on the desktop. */
    explicit EditorHarness (ProductProcessor* existing = nullptr)
    {
        keepUpdateCheckLocal();

        if (existing == nullptr)
        {
            ownProcessor = std::make_unique<ProductProcessor>();
            existing = ownProcessor.get();
        }

        processor = existing;
        open();
    }

    ~EditorHarness() { close(); }

    /** Opens a new editor (closing the one open now). */
    void open()
    {
        close();
        shell.reset (processor->createEditorIfNeeded());
        shell->addToDesktop (0);
        shell->setVisible (true);
    }

    /** Closes the editor as a host does. */
    void close()
    {
        if (shell == nullptr)
            return;

        processor->editorBeingDeleted (shell.get());
        shell.reset();
    }

    Audio::Plugins::Taktiva::State& getState() const { return processor->state; }
    ProductShell& getShell() const { return *dynamic_cast<ProductShell*> (shell.get()); }
    GUI::Plugins::Taktiva::Editor& getEditor() const { return getShell().content; }
    GUI::Plugins::Taktiva::Main& getMain() const { return getEditor().getMain(); }

    /** Resizes the shell as a host would (the constrainer keeps 16 : 9). */
    void setSize (int width, int height) { shell->setSize (width, height); }

    /** The first component (depth first, from the editor down) whose component ID is `id`. */
    juce::Component* find (const juce::String& id) const { return findIn (getEditor(), id); }

    static juce::Component* findIn (juce::Component& root, const juce::String& id)
    {
        if (root.getComponentID() == id)
            return &root;

        for (auto* child : root.getChildren())
            if (auto* found = findIn (*child, id))
                return found;

        return nullptr;
    }

    /** The first component of type T below `root` (depth first), or null. */
    template <typename T>
    static T* findOfType (juce::Component& root)
    {
        if (auto* found = dynamic_cast<T*> (&root))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = findOfType<T> (*child))
                return found;

        return nullptr;
    }

    /** Where a point of `component` (its own coordinates) lies in the window. */
    juce::Point<float> toWindow (juce::Component& component, juce::Point<float> point) const
    {
        return shell->getLocalPoint (&component, point);
    }

    /** The component the window would give a press at `component`'s point. */
    juce::Component* componentAt (juce::Component& component, juce::Point<float> point) const
    {
        return shell->getComponentAt (toWindow (component, point).roundToInt());
    }

    /** Sends a mouse move, press or release through the window, as the system does. */
    void mouseAt (juce::Point<float> windowPoint, juce::ModifierKeys modifiers)
    {
        if (auto* peer = shell->getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, windowPoint, modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
    }

    void moveTo (juce::Component& component, juce::Point<float> point) { mouseAt (toWindow (component, point), {}); }

    void press (juce::Component& component, juce::Point<float> point, bool rightButton = false)
    {
        moveTo (component, point);
        mouseAt (toWindow (component, point),
                 juce::ModifierKeys (rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Component& component, juce::Point<float> point) { mouseAt (toWindow (component, point), {}); }

    /** Press and release at a point of the component (its centre by default), then the posted
        click actions run. */
    void click (juce::Component& component, std::optional<juce::Point<float>> point = {}, bool rightButton = false)
    {
        const auto p = point.value_or (component.getLocalBounds().toFloat().getCentre());
        press (component, p, rightButton);
        release (component, p);
        pumpFor (20);
    }

    /** Presses a key on the editor (held through `keys` while the press is handled) and lets it
        go again. */
    void pressKey (const juce::KeyPress& key)
    {
        keys.hold (key.getKeyCode(), GUI::Keyboard::getKeyModifierFlags (key.getModifiers()));
        getEditor().keyHandler.keyPressed (key, &getEditor());
        keys.releaseAll();
        getEditor().keyHandler.keyStateChanged (false, &getEditor());
    }

    /** Audio thread stand-in: prepares once, then processes one block of silence with `midi`. */
    void processBlock (juce::MidiBuffer midi = {}, int samples = 512)
    {
        if (! prepared)
        {
            processor->setRateAndBufferSizeDetails (44100.0, 512);
            processor->prepareToPlay (44100.0, 512);
            prepared = true;
        }

        juce::AudioBuffer<float> buffer (juce::jmax (2, processor->getTotalNumOutputChannels()), samples);
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000) { return Testing::pumpUntil (condition, timeoutMs); }

    /** A picture of the editor at its current size. */
    juce::Image snapshot() const { return getEditor().createComponentSnapshot (getEditor().getLocalBounds(), true, 1.0f); }

    LinkRecorder links;
    HeldKeys keys;
    std::unique_ptr<ProductProcessor> ownProcessor;
    ProductProcessor* processor = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> shell;

private:
    bool prepared = false;
};
} // namespace Kelvra::Testing
