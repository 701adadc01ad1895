#pragma once

#include "gui/kit/Images.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Popup.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Value tooltips: while a control is pressed a small label shows its parameter's value above the
// interface; a double click turns it into a field where a value can be typed. Message thread only.

namespace Kelvra::GUI::ToolTips
{
/** The component (the product editor) that decides how value labels look. */
class Holder
{
public:
    virtual ~Holder() = default;

    /** A new value label (a ValueLabel) for the parameter; the caller owns it. */
    virtual juce::Component* createValueLabel (const Parameters::Connector& connector) = 0;
};

/** The value of a parameter as a tooltip: `value` fills the label and takes no clicks. */
class ValueLabel : public Widget
{
public:
    explicit ValueLabel (const Parameters::Connector& connector);

    /** Every child fills the label. */
    void resized() override;

    Labels::ParamValue value;
};

/** A value label drawn over an image ("ToolTipBack.svg" unless another is given), in the
    embedded "Montserrat-SemiBold.ttf". */
class ValueLabelWithBackground : public ValueLabel
{
public:
    explicit ValueLabelWithBackground (const Parameters::Connector& connector,
                                       const juce::String& imageName = "ToolTipBack.svg",
                                       const juce::String& category = "BinaryData");

    SVGImage image;
};

/** Gives any control a value tooltip without the control knowing: it hears the mouse events of
    the control and its children. A press (not with the right button) asks the nearest Holder
    above the control for a value label and shows it in `popup`, which moves into the nearest
    PopupContainer behind an invisible click catcher; the release removes it. A double click
    shows a fresh label and opens its text field; the typed value is committed by return, escape,
    loss of focus or a click outside, and the label goes one message-loop turn later. The control's
    parent is laid out again whenever a label is shown: the control's owner places `popup` there
    (PopupComp::placeInOwner takes the control's coordinates). The Label must not outlive the
    control. */
class Label : public juce::MouseListener
{
public:
    Label (juce::Component& controlToServe, const Parameters::Connector& connectorToShow);
    ~Label() override;

    /** Shows the value label (not for the right button). */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Removes the value label unless a value is being typed into it. */
    void mouseUp (const juce::MouseEvent& event) override;
    /** Shows a fresh value label and opens its text field (not for the right button). */
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The value label shown now, or null. */
    ValueLabel* getValueLabel() const { return dynamic_cast<ValueLabel*> (popup.getComp()); }

    juce::Component& control;
    Parameters::Connector connector;
    PopupComp popup;

private:
    /** Shows a new value label; false when no Holder is above the control. */
    bool show();

    juce::Component::SafePointer<juce::Component> controlAlive;
};
} // namespace Kelvra::GUI::ToolTips
