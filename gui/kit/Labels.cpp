/*
 * Draws text sized by a shared reference height and keeps it in step with strings, parameters and
 * bools stored elsewhere. The followers work alike: a listener copies the outside value into the
 * component and repaints or refills it, while user input is written back the other way. In
 * ParamValue the label and its editor take turns: showTextEditor puts an editor into the holder,
 * which silences the label's painting, and commitTextEditor hands the text to the connector and
 * empties the holder again.
 */
#include "gui/kit/Labels.h"

#include "foundation/Singleton.h"
#include "gui/kit/Fonts.h"
#include "gui/kit/RelativeLayout.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI
{
CustomLabel::CustomLabel()
{
    setPaintingIsUnclipped (true);
}

void CustomLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void CustomLabel::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (font);
    Utils::drawTextFromReference (g, text, *this, justification, heightFraction);
}

//==============================================================================
DynamicLabel::DynamicLabel (const juce::String& textToFollow) : source (&textToFollow)
{
    // Painting uses the copy in `text`, so a change of the source is not seen until this callback
    // has run.
    textListener = Events::makeValueListener (textToFollow, [this] {
        text = *source;
        repaint();
    });
}

//==============================================================================
StringEditor::StringEditor()
{
    setLookAndFeel (&Singleton::get<StringEditorLnF>());
    setJustification (juce::Justification::centred);
    onTextChange = [this] {
        // The change message of a refill arrives later: it must not write the old text back over
        // a string changed meanwhile.
        if (textRef != nullptr && getText() != filledText)
            *textRef = getText();
    };
}

StringEditor::~StringEditor()
{
    // The callback uses this editor's members, so it is detached before anything else is taken
    // down.
    textRefListener.reset();
    setLookAndFeel (nullptr);
}

void StringEditor::setTextRef (juce::String& text)
{
    // Set before the listener is made, because the callback dereferences it and already runs for
    // the first fill.
    textRef = &text;
    textRefListener = Events::makeValueListener (text, [this] {
        // Recorded before setText, so that the change message caused by the refill is recognised
        // as no typing.
        filledText = *textRef;
        setText (*textRef, true);
        // Asks getTextColour anew at each refill, so an override whose colour varies is followed.
        applyTextColour();
    });
}

void StringEditor::visibilityChanged()
{
    juce::TextEditor::visibilityChanged();
    // At this point the virtual getTextColour reaches a subclass's override; called from the
    // constructor it would end in this class.
    applyTextColour();
}

void StringEditor::applyTextColour()
{
    applyColourToAllText (getTextColour(), true);
}

juce::CaretComponent* StringEditorLnF::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* caret = juce::LookAndFeel_V4::createCaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    return caret;
}

//==============================================================================
AtomicToggleButton::AtomicToggleButton (const juce::String& buttonText, Atomic<bool>& value)
    : juce::ToggleButton (buttonText),
      atomic (value),
      listener (value, [this] { setToggleState (atomic.get(), juce::dontSendNotification); }, true)
{
    // JUCE has already flipped the toggle state when onClick runs. The listener sets the state
    // without notification, so following the bool does not come back here as a click.
    onClick = [this] { atomic.set (getToggleState()); };
}

//==============================================================================
namespace Labels
{
    ParamValue::ParamValue (const Parameters::Connector& connectorToShow) : connector (connectorToShow)
    {
        createEditorFunc = [this] { return createDefaultEditor(); };
        getTextFunc = [this] (float) { return connector.getText(); };

        setInterceptsMouseClicks (false, true);
        font = Binaries::StaticFontMap::getTypeface ("Montserrat-Regular.ttf", "BinaryData");
        heightFraction = 0.019f;
        colour = juce::Colour (0xffd7dbf6);
        addAndMakeVisible (editorHolder);

        listener = std::make_unique<Parameters::Listener> (connector,
                                                           CallbackFunc { [this] {
                                                               // The text is fetched only when the listener runs,
                                                               // so a getTextFunc assigned later shows from the
                                                               // next run on.
                                                               text = getTextFunc (connector.getValue());
                                                               repaint();
                                                           } },
                                                           true);
    }

    ParamValue::~ParamValue()
    {
        listener.reset();
        // The editor's callbacks capture this label, so the editor is removed while the label's
        // members still exist.
        editorHolder.setComp (nullptr);
    }

    juce::TextEditor* ParamValue::createDefaultEditor()
    {
        auto* editor = new StringEditor();
        auto editorFont = font;
        // A font height of 14 gives 13, while 1.5 gives 1 rather than 0.5.
        editorFont.setHeight (juce::jmax (1.0f, font.getHeight() - 1.0f));
        editor->setFont (editorFont);
        return editor;
    }

    void ParamValue::showTextEditor()
    {
        // An empty function falls back to the default editor; a function that returns null means
        // that no editor opens.
        auto* editor = createEditorFunc ? createEditorFunc() : createDefaultEditor();

        if (editor == nullptr)
            return;

        // Replaces any return, escape and focus handlers that createEditorFunc put on the editor.
        const auto commit = [this] { commitTextEditor(); };
        editor->onReturnKey = commit;
        editor->onEscapeKey = commit;
        editor->onFocusLost = commit;
        editor->setText (getTextFunc (connector.getValue()), true);
        editor->selectAll();

        // The holder takes ownership here. Focus is requested afterwards, since a component has to
        // be on screen to receive it.
        editorHolder.setComp (std::unique_ptr<juce::Component> (editor));
        editor->grabKeyboardFocus();
        repaint();
        onEditorShown();
    }

    void ParamValue::commitTextEditor()
    {
        auto* editor = getEditor();

        // Return may be followed by a loss of focus; once the holder is empty, the later call
        // stops here.
        if (editor == nullptr)
            return;

        // Whatever the editor posted before it goes is dropped with it: one commit per editor.
        connector.setText (editor->getText());
        editorHolder.setComp (nullptr);
        repaint();
        // Called last, so the callback already finds isTyping false.
        onEditorHidden();
    }

    void ParamValue::paint (juce::Graphics& g)
    {
        if (! isTyping())
            CustomLabel::paint (g);
    }

    void ParamValue::resized()
    {
        // While the label has no area, the editor keeps its previous bounds.
        if (getWidth() > 0 && getHeight() > 0)
            Utils::setBounds (editorHolder, getLocalBounds().toFloat());
    }
} // namespace Labels
} // namespace Kelvra::GUI
