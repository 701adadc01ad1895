/*
 * Keeps an editor's bounds and the size in the state's screen record in step, and hosts an editor
 * in an application window. A resize goes through the editor's own listener callback into the
 * record; a change of the record comes back through the size listener to setBounds. The loop ends
 * because JUCE reports no resize for unchanged bounds. ContentView and its editor follow each
 * other in the same way.
 */
#include "plugin/PluginEditor.h"

#include "plugin/PluginState.h"

#include <cmath>
#include <limits>

namespace Kelvra::Audio::Plugin
{
Editor::Editor (ProcessorBase& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      processor (&processorToUse),
      state (processorToUse.getState())
{
    addComponentListener (this);

    if (state == nullptr)
    {
        // getUndoInterface dereferences this pointer, so the early return must fill it too.
        undo = std::make_unique<Undo::Interface>();
        return;
    }

    // The program's states always make their screen record; one without gets the default rules.
    if (state->screen == nullptr)
        state->screen.reset (new Presets::Screen());

    auto& record = *state->screen;

    if (record.isConstrained())
    {
        const auto defaultSize = record.getDefaultSize();

        // The ratio is width over height, and JUCE takes 0 as no fixed ratio: 800 by 600 gives
        // about 1.333, a height of 0 gives 0.
        if (record.keepsAspectRatio())
            constrainer.setFixedAspectRatio (defaultSize.height != 0 ? juce::jmax (0.0, (double) defaultSize.width / (double) defaultSize.height) : 0.0);

        const auto maximum = record.getMaximumSize();

        if (maximum.width > 0 && maximum.height > 0)
            constrainer.setMaximumSize (maximum.width, maximum.height);

        const auto minimum = record.getMinimumSize();
        constrainer.setMinimumSize (minimum.width, minimum.height);
        setConstrainer (&constrainer);
    }

    undo = std::make_unique<Undo::Manager> (*state);
    // Comes after setConstrainer, which derives the host-resizable flag from the size limits; the
    // record's answer has the last word.
    setResizable (record.isResizable(), record.isResizable());
    initScreen (record);

    if (! record.drawsResizeCorner())
    {
        cornerLookAndFeel = std::make_unique<CornerLnF>();
        setLookAndFeel (cornerLookAndFeel.get());
    }
}

Editor::~Editor()
{
    removeComponentListener (this);
    // Detached before the reset below, since the component must not refer to a deleted
    // look-and-feel.
    setLookAndFeel (nullptr);
    cornerLookAndFeel.reset();
    undo.reset();
    sizeListener.reset();
}

Presets::Screen* Editor::getScreen() const
{
    return state != nullptr ? state->screen.get() : nullptr;
}

void Editor::initScreen (Presets::Screen& record)
{
    sizeListener = std::make_unique<Events::ValueListenerDetails::Listener<Dimensions<int>>> (
        record.size, CallbackFunc { [this] { applyStoredSize(); } });
}

void Editor::applyStoredSize()
{
    auto* record = getScreen();

    if (record == nullptr)
        return;

    // One bad side replaces both: 0 by 500 with a default of 800 by 600 becomes 800 by 600.
    if (record->size.width <= 0 || record->size.height <= 0)
        record->size = record->getDefaultSize();

    setBounds (getX(), getY(), record->size.width, record->size.height);
}

void Editor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;

    // A correction here re-enters this callback. The size is read afterwards, so a width of 300
    // under a minimum of 400 is stored as 400.
    if (auto* current = getConstrainer())
        current->setBoundsForComponent (this, getBounds(), false, false, false, false);

    if (auto* record = getScreen())
        record->size = { component.getWidth(), component.getHeight() };
}

void Editor::componentVisibilityChanged (juce::Component&)
{
    applyStoredSize();
}

void Editor::paint (juce::Graphics& g)
{
    if (auto* record = getScreen())
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (std::abs (record->scale - scale) >= std::numeric_limits<float>::epsilon())
        {
            // Stored before the broadcast, so that listeners reading the record find the new
            // scale.
            record->scale = scale;
            record->scaleChanged.broadcast();
        }
    }

    g.fillAll (juce::Colours::black);
}

//==============================================================================
ContentView::ContentView (juce::AudioProcessor& processorToUse)
    : processor (&processorToUse)
{
}

ContentView::~ContentView()
{
    deleteEditor();
}

void ContentView::deleteEditor()
{
    if (editor == nullptr)
        return;

    editor->removeComponentListener (this);
    // The processor must drop its active-editor pointer while the editor still exists.
    processor->editorBeingDeleted (editor.get());
    editor.reset();
}

void ContentView::setEditor (std::unique_ptr<juce::AudioProcessorEditor> editorToHold)
{
    deleteEditor();
    editor = std::move (editorToHold);

    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    // Showing the editor can resize it before the listener is attached, so its size is taken once
    // here.
    setBounds (getX(), getY(), editor->getWidth(), editor->getHeight());
}

void ContentView::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (editor != nullptr)
        setBounds (getX(), getY(), editor->getWidth(), editor->getHeight());
}

void ContentView::resized()
{
    if (editor != nullptr)
        editor->setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
Window::Window (const juce::String& title, juce::Colour backgroundColour, int buttons, juce::AudioProcessor& processorToUse)
    : juce::DocumentWindow (title, backgroundColour, buttons),
      view (processorToUse)
{
    setContentNonOwned (&view, true);
}

Window::~Window()
{
    // The view is a member and is destroyed before the base window, which must let go of it first.
    clearContentComponent();
}
} // namespace Kelvra::Audio::Plugin
