#pragma once

#include "foundation/Atomic.h"
#include "foundation/Callbacks.h"
#include "foundation/ValueListeners.h"
#include "gui/kit/OptionalComp.h"
#include "plugin/Connector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The kit's text components: labels whose text height follows the whole interface, a label that
// follows a string, a parameter's value that can be typed over, the single-line text editor and a
// toggle bound to a shared bool. Message thread only.

namespace Kelvra::GUI
{
/** One line of text whose font height is `heightFraction` of the reference height (the editor's
    height), whatever the label's own height. It paints unclipped: a text wider than the label runs
    over its edges. Whoever changes a member repaints the label (setText does). */
class CustomLabel : public juce::Component
{
public:
    CustomLabel();

    /** Sets `text` and repaints. */
    void setText (const juce::String& newText);

    void paint (juce::Graphics& g) override;

    juce::Colour colour { 0xffffffff };
    juce::Font font;
    juce::Justification justification { juce::Justification::centred };
    juce::String text;
    float heightFraction = 0.03f;
};

/** A label showing a string that lives elsewhere (it must outlive the label), following its
    changes within one shared-timer tick. */
class DynamicLabel : public CustomLabel
{
public:
    explicit DynamicLabel (const juce::String& textToFollow);

    const juce::String* source;

private:
    std::unique_ptr<Events::ValueListenerDetails::Base> textListener;
};

/** The single-line text editor used for typing, white on its own caret look. It can be bound to a
    string owned by the caller: typing writes the string, outside changes of the string refill the
    editor within one shared-timer tick. */
class StringEditor : public juce::TextEditor
{
public:
    StringEditor();
    ~StringEditor() override;

    /** Binds the editor to `text` (which must outlive the binding) and fills it at once. */
    void setTextRef (juce::String& text);

    /** Applies the text colour to the text there is and to new text. */
    void visibilityChanged() override;

    /** The colour of the text; `textColour` here. */
    virtual juce::Colour getTextColour() { return textColour; }

    juce::String* textRef = nullptr;
    juce::Colour textColour { 0xffffffff };

private:
    void applyTextColour();

    juce::String filledText;
    std::unique_ptr<Events::ValueListenerDetails::Base> textRefListener;
};

/** The look of StringEditor: a white text caret. */
class StringEditorLnF : public juce::LookAndFeel_V4
{
public:
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
};

/** A toggle button bound to a shared bool: a click stores the button's state into it; a change of
    the bool elsewhere shows on the button within one shared-timer tick, without a click. */
class AtomicToggleButton : public juce::ToggleButton
{
public:
    /** The bool must outlive the button. */
    AtomicToggleButton (const juce::String& buttonText, Atomic<bool>& value);

    Atomic<bool>& atomic;

private:
    AtomicListener<bool> listener;
};

namespace Labels
{
    /** The text of a parameter's value, followed within one shared-timer tick; showTextEditor
        lets the user type a new value over it. Return, escape and loss of focus all commit the
        typed text to the parameter (there is no cancel). Takes no clicks itself; its editor does. */
    class ParamValue : public CustomLabel
    {
    public:
        explicit ParamValue (const Parameters::Connector& connectorToShow);
        ~ParamValue() override;

        /** Opens the editor over the label with the value's text selected and keyboard focus. */
        void showTextEditor();
        /** Gives the typed text to the parameter, removes the editor, then onEditorHidden. Does
            nothing while no editor is open. */
        void commitTextEditor();
        /** A StringEditor in the label's font, 1 pixel lower. */
        juce::TextEditor* createDefaultEditor();

        /** Whether an editor is open. */
        bool isTyping() const noexcept { return editorHolder.getComp() != nullptr; }
        juce::TextEditor* getEditor() const { return dynamic_cast<juce::TextEditor*> (editorHolder.getComp()); }

        /** Nothing while the editor is open. */
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Makes the editor used for typing. */
        std::function<juce::TextEditor*()> createEditorFunc;
        /** Called after a typed value was committed and the editor removed. */
        CallbackFunc onEditorHidden;
        /** Called after the editor was shown. */
        CallbackFunc onEditorShown;
        /** The text shown for a normalised value: the parameter's current text by default. */
        std::function<juce::String (float)> getTextFunc;
        OptionalComp editorHolder;
        Parameters::Connector connector;

    private:
        std::unique_ptr<Parameters::Listener> listener;
    };
} // namespace Labels
} // namespace Kelvra::GUI
