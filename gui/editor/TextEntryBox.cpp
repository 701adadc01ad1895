/*
 * Swaps the single child of a holder between a label and a text editor. startEditing() copies the
 * target into a working string that the editor changes, so the target itself is written only in
 * commit(). Both ways out end in showLabel(), which replaces the editor: commit() gets there by
 * restarting the listener, Escape directly.
 */
#include "gui/editor/TextEntryBox.h"

#include "gui/editor/HeaderLabel.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    constexpr juce::uint32 textColour = 0xffd7dbf6;
    constexpr float fontHeightOfBox = 0.3f;
} // namespace

TextEntryBox::TextEntryBox (juce::String& targetText)
    : target (targetText)
{
    followTarget();
    addAndMakeVisible (holder);
}

void TextEntryBox::followTarget()
{
    // A new listener takes the current text as seen and shows its label at once, so a text just
    // committed is not taken for a change made elsewhere on the next tick.
    textChanged.reset();
    textChanged = Events::makeValueListener (target, CallbackFunc { [this] { showLabel(); } });
}

TextEntryBox::~TextEntryBox()
{
    // The listener's callback puts a label into the holder, so it is dropped before the holder is
    // emptied.
    textChanged.reset();
    holder.setComp (nullptr);
}

void TextEntryBox::showLabel()
{
    holder.setComp (std::make_unique<HeaderLabel> (target));
}

void TextEntryBox::startEditing()
{
    working = target;

    auto editor = std::make_unique<StringEditor>();
    auto& field = *editor;
    field.setMultiLine (false);
    field.setTextRef (working);
    // Ownership moves to the holder but the editor object stays where it is, so `field` remains
    // valid below.
    holder.setComp (std::move (editor));

    auto font = getSemiBoldTypeface();
    // Taken from the box's height at this moment: a box 40 pixels high gives a 12 pixel font.
    font.setHeight (fontHeightOfBox * static_cast<float> (getHeight()));
    field.applyFontToAllText (font);
    field.setFont (font);
    field.textColour = juce::Colour (textColour);
    field.setColour (juce::TextEditor::textColourId, juce::Colour (textColour));
    field.applyColourToAllText (juce::Colour (textColour));

    field.grabKeyboardFocus();

    field.onReturnKey = [this] { commit(); };
    field.onFocusLost = [this] { commit(); };
    field.onEscapeKey = [this] { showLabel(); };
}

void TextEntryBox::commit()
{
    target = working;
    followTarget();
}

bool TextEntryBox::isEditing() const
{
    return getEditor() != nullptr;
}

juce::TextEditor* TextEntryBox::getEditor() const
{
    return dynamic_cast<juce::TextEditor*> (holder.getComp());
}

void TextEntryBox::resized()
{
    Utils::placeByFractions (holder, { 0.0f, 0.0f, 1.0f, 1.0f });
}
} // namespace Kelvra::GUI::Plugins::Taktiva
