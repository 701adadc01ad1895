#pragma once

#include "foundation/ValueListeners.h"
#include "plugin/ProcessorBase.h"
#include "plugin/Undo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Kelvra::Presets
{
class Screen;
}

namespace Kelvra::Audio::Plugin
{
class StateBase;

/** A look-and-feel whose resize corner still works but is not drawn. */
class CornerLnF : public juce::LookAndFeel_V4
{
public:
    void drawCornerResizer (juce::Graphics&, int, int, bool, bool) override {}
};

/** The base of the product editor. It sizes itself from the state's screen record (size rules,
    the stored size, which it follows while open and writes back when the window is resized),
    offers a snapshot undo manager over the state to the components below it and paints a black
    background. Without a state it has no size rules and an undo interface that records nothing.
    Message thread. */
class Editor : public juce::AudioProcessorEditor,
               public Undo::Holder,
               private juce::ComponentListener
{
public:
    explicit Editor (ProcessorBase& processor);
    ~Editor() override;

    /** Follows the record's size from now on (polled on the shared timer) and takes it at once; a
        size of 0 or less in either direction becomes the record's default size. */
    void initScreen (Presets::Screen& record);

    Undo::Interface& getUndoInterface() override { return *undo; }

    /** Notes a change of the display's pixel scale in the screen record, then fills black. */
    void paint (juce::Graphics& g) override;

    juce::ComponentBoundsConstrainer constrainer;
    /** The processor the editor belongs to (the JUCE base's `processor`, as the program's type). */
    ProcessorBase* processor;
    /** The processor's state when the editor was made; may be null. */
    StateBase* state;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void applyStoredSize();
    Presets::Screen* getScreen() const;

    std::unique_ptr<Events::ValueListenerDetails::Listener<Dimensions<int>>> sizeListener;
    std::unique_ptr<Undo::Interface> undo;
    std::unique_ptr<CornerLnF> cornerLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

/** Holds an editor inside an application window: owns it, shows it as its only child and takes
    its size, keeping its own position. Message thread. */
class ContentView : public juce::Component,
                    private juce::ComponentListener
{
public:
    explicit ContentView (juce::AudioProcessor& processor);
    /** Tells the processor the editor goes, then deletes it. */
    ~ContentView() override;

    /** Takes the editor (replacing one given before) and its size. */
    void setEditor (std::unique_ptr<juce::AudioProcessorEditor> editorToHold);
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    void resized() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void deleteEditor();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::AudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE (ContentView)
};

/** A document window holding a ContentView. Message thread. */
class Window : public juce::DocumentWindow
{
public:
    Window (const juce::String& title, juce::Colour backgroundColour, int buttons, juce::AudioProcessor& processor);
    ~Window() override;

    ContentView view;
};
} // namespace Kelvra::Audio::Plugin
