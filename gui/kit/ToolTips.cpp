/*
 * Turns presses and double clicks on a served control into a floating value label. Each goes
 * through show(), which finds the Holder above the control, puts the label it creates into the
 * popup and has the control's parent lay itself out. A release closes the popup unless a value is
 * being typed; after a double click, the editor's hidden callback closes it instead. Both label
 * classes stretch their children over their own area.
 */
#include "gui/kit/ToolTips.h"

#include "gui/kit/Fonts.h"
#include "plugin/Layout.h"

namespace Kelvra::GUI::ToolTips
{
ValueLabel::ValueLabel (const Parameters::Connector& connector) : value (connector)
{
    value.setInterceptsMouseClicks (false, false);
    value.heightFraction = 0.021f;
    addAndMakeVisible (value);
}

void ValueLabel::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Goes over the children rather than naming `value`, so the image a derived class adds is
    // sized here too.
    for (auto* child : getChildren())
        Utils::setBounds (*child, getLocalBounds().toFloat());
}

ValueLabelWithBackground::ValueLabelWithBackground (const Parameters::Connector& connector,
                                                    const juce::String& imageName,
                                                    const juce::String& category)
    : ValueLabel (connector), image (imageName, category)
{
    image.setComponentID (imageName);
    image.setName (imageName);
    value.font = Binaries::StaticFontMap::getTypeface ("Montserrat-SemiBold.ttf", "BinaryData");
    addAndMakeVisible (image);
    // The image was added after `value` and would otherwise be painted over the text.
    image.toBack();
}

//==============================================================================
Label::Label (juce::Component& controlToServe, const Parameters::Connector& connectorToShow)
    : control (controlToServe), connector (connectorToShow), popup (controlToServe), controlAlive (&controlToServe)
{
    popup.dimColour = juce::Colour (0x00000000);

    // A click outside the label while a value is typed commits it rather than dropping it.
    popup.canClose = [this] {
        if (auto* label = getValueLabel())
            label->value.commitTextEditor();

        return true;
    };

    control.addMouseListener (this, true);
}

Label::~Label()
{
    // The safe pointer turns null when the control is destroyed; the plain reference must not be
    // used after that.
    if (controlAlive != nullptr)
        control.removeMouseListener (this);
}

bool Label::show()
{
    Holder* holder = nullptr;

    for (auto* c = control.getParentComponent(); c != nullptr && holder == nullptr; c = c->getParentComponent())
        holder = dynamic_cast<Holder*> (c);

    if (holder == nullptr)
        return false;

    std::unique_ptr<juce::Component> label (holder->createValueLabel (connector));

    // If the holder hands back the component the popup already has, the popup stays its owner, and
    // release() keeps the unique_ptr from deleting it.
    if (label.get() != popup.getComp())
        popup.setComp (std::move (label));
    else
        label.release();

    // Called directly because the parent's size is unchanged, so JUCE would not start a layout.
    if (auto* parent = control.getParentComponent())
        parent->resized();

    return true;
}

void Label::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        show();
}

void Label::mouseUp (const juce::MouseEvent&)
{
    if (auto* label = getValueLabel(); label != nullptr && label->value.isTyping())
        return;

    popup.close();
}

void Label::mouseDoubleClick (const juce::MouseEvent& event)
{
    // JUCE reports the double click after the second release, when mouseUp has already closed the
    // popup, so the label has to be shown again.
    if (event.mods.isRightButtonDown() || ! show())
        return;

    auto* label = getValueLabel();

    if (label == nullptr)
        return;

    // The posted call can run after this Label is gone, so it holds a safe pointer instead of
    // `this`. Posting it also lets the label's own callback return before the label is removed.
    juce::Component::SafePointer<PopupComp> shownIn (&popup);
    label->value.onEditorHidden = [shownIn] {
        juce::MessageManager::callAsync ([shownIn] {
            if (shownIn != nullptr)
                shownIn->close();
        });
    };
    label->value.showTextEditor();
}
} // namespace Kelvra::GUI::ToolTips
