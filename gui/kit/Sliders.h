#pragma once

#include "foundation/Binaries.h"
#include "foundation/Callbacks.h"
#include "gui/kit/Images.h"
#include "gui/kit/Labels.h"
#include "gui/kit/LnFController.h"
#include "gui/kit/Scrolling.h"
#include "gui/kit/UndoController.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"
#include "plugin/Undo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Continuous controls drawn from art. An invisible slider over (or under) the art takes the mouse
// and writes a parameter; the art follows the parameter. Message thread only.

namespace Kelvra::GUI
{
/** The look of the invisible sliders: a linear slider's track is its whole length (no thumb
    margin), so a press at the very top gives 1 and at the very bottom 0. */
class TransparentSliderLnF : public juce::LookAndFeel_V4
{
public:
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
};

/** A juce::Slider over 0..1 that draws nothing and sends what the pointer does to `valueChanged`:
    a vertical drag (250 pixels for the whole range, measured from the press) changes the value,
    upwards increases it. Alt at a press, during a drag or at the release resets the bound value to
    its default; releasing Alt during a drag sends the dragged value again. The right button only
    calls onRightClick. A mouse-wheel move sends the moved value at once. */
class TransparentSliderBase : public juce::Slider
{
public:
    explicit TransparentSliderBase (const CallbackFunc& onParamChangeToUse = {});

    /** The bound value (normalised). */
    virtual float getParamValue() = 0;
    /** Sets the bound value to its default. */
    virtual void resetToDefault() = 0;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** At the start of every drag event not made with the right button. */
    CallbackFunc onDrag;
    /** At the end of every release not made with the right button. */
    CallbackFunc onMouseUp;
    /** When the right button goes down (nothing else happens then). */
    CallbackFunc onRightClick;
    /** Where every value the pointer produces goes (0..1). */
    std::function<void (float)> valueChanged = [] (float) {};
    /** Run after the slider followed a change of the bound value. */
    CallbackFunc onParamChange;
    /** True from a press to its release (right-button presses aside). */
    bool pressed = false;
    /** The value last sent to valueChanged by the pointer. */
    float lastValue = 0.0f;

private:
    void sendPointerValue (bool altDown);

    LnFHolder<TransparentSliderLnF> lookAndFeel { *this };
    bool altHeld = false;
    bool movingByWheel = false;

    JUCE_DECLARE_NON_COPYABLE (TransparentSliderBase)
};

/** A TransparentSliderBase bound to a parameter. One drag is one gesture on the parameter and one
    undo step named by the parameter (when it is undoable), recorded in the undo interface of the
    nearest Undo::Holder above; an Alt reset that changes the value counts as a change of that step;
    each wheel move is a gesture and a step of its own. The slider follows the parameter's changes
    made elsewhere within one shared-timer tick. A slider destroyed in the middle of a drag ends its
    gesture and closes its undo step. */
class TransparentSlider : public TransparentSliderBase
{
public:
    explicit TransparentSlider (Parameters::Connector connectorToUse, const CallbackFunc& onParamChangeToUse = {});
    ~TransparentSlider() override;

    float getParamValue() override;
    void resetToDefault() override;

    Parameters::Connector connector;
    /** True from the drag start to the drag end. */
    bool inGesture = false;
    UndoController undoController { *this };

private:
    void startGesture();
    void endGesture();
    void followParameter();

    Parameters::Listener listener;
    /** The interface the open drag's transaction is on, while one is open. */
    Undo::Interface* transactionUndo = nullptr;
    /** The holder of that interface (none for the interface that records nothing). */
    juce::Component::SafePointer<juce::Component> transactionHolder;
    bool transactionNeedsHolder = false;

    JUCE_DECLARE_NON_COPYABLE (TransparentSlider)
};

/** The same, dragged horizontally: right increases the value. */
class TransparentSliderHorizontal : public TransparentSlider
{
public:
    explicit TransparentSliderHorizontal (Parameters::Connector connectorToUse, const CallbackFunc& onParamChangeToUse = {});
};

/** A knob: a handle image (centred, proportions kept) that turns from `startAngle` at value 0 to
    `endAngle` at value 1 (degrees, clockwise positive) about its centre, over an invisible slider. */
class RotaryKnob : public juce::Component
{
public:
    RotaryKnob (const Parameters::Connector& connectorToUse, const Binaries::ResourceRef& handleImage);

    void resized() override;

    /** The angle the handle shows for a normalised value, in degrees. */
    float getAngleFor (float value) const noexcept { return startAngle + (endAngle - startAngle) * value; }

    Parameters::Connector connector;
    DynamicImage handle;
    float startAngle = -120.0f;
    float endAngle = 120.0f;
    TransparentSlider slider;

private:
    Parameters::Listener paramListener;

    JUCE_DECLARE_NON_COPYABLE (RotaryKnob)
};

/** A knob over a background image that fills it (the modules' labelled knobs use
    "SampleKnobBack.svg" and "SampleKnobHandle.svg"). */
class KnobWithBackground : public juce::Component
{
public:
    KnobWithBackground (const Binaries::ResourceRef& backgroundImage,
                        const Parameters::Connector& connector,
                        const Binaries::ResourceRef& handleImage);

    void resized() override;

    DynamicImage background;
    RotaryKnob knob;

private:
    JUCE_DECLARE_NON_COPYABLE (KnobWithBackground)
};

/** A handle image that slides up and down with a parameter: `handleSize` of the height, at the
    bottom for 0 and the top for 1. Takes no clicks. */
class VerticalSliderHandle : public juce::Component
{
public:
    VerticalSliderHandle (const Parameters::Connector& connectorToUse, const Binaries::ResourceRef& handleImage);

    void resized() override;

    Parameters::Connector connector;
    SVGImage image;
    /** The handle's share of the length it slides along. */
    float handleSize = 0.1f;

private:
    Parameters::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (VerticalSliderHandle)
};

/** A handle image that slides left and right with a parameter (`handleSize` of the width, left for
    0), under an invisible horizontal slider that fills the component. */
class HorizontalSliderHandle : public juce::Component
{
public:
    HorizontalSliderHandle (const Parameters::Connector& connectorToUse, const Binaries::ResourceRef& handleImage);

    void resized() override;

    Parameters::Connector connector;
    TransparentSliderHorizontal slider;
    SVGImage image;
    /** The handle's share of the length it slides along. */
    float handleSize = 0.1f;

private:
    Parameters::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (HorizontalSliderHandle)
};

/** A horizontal fader: a track image and a HorizontalSliderHandle, both filling it. */
class HorizontalSliderWithBackground : public juce::Component
{
public:
    HorizontalSliderWithBackground (const Parameters::Connector& connector,
                                    const Binaries::ResourceRef& backgroundImage,
                                    const Binaries::ResourceRef& handleImage);

    void resized() override;

    SVGImage background;
    HorizontalSliderHandle handle;

private:
    JUCE_DECLARE_NON_COPYABLE (HorizontalSliderWithBackground)
};

/** A vertical fader (the lanes' mini slider uses "MiniSliderBack.svg" and "MiniSliderHandle.svg"):
    a track image, a VerticalSliderHandle and on top an invisible linear slider where a press
    moves the value to the pointer's height (bottom 0, top 1). */
class VerticalSliderWithBackground : public juce::Component
{
public:
    VerticalSliderWithBackground (const Parameters::Connector& connector,
                                  const Binaries::ResourceRef& backgroundImage,
                                  const Binaries::ResourceRef& handleImage);

    void resized() override;

    SVGImage background;
    VerticalSliderHandle handle;
    TransparentSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE (VerticalSliderWithBackground)
};

/** Scroll bars over a Scrolling::State: an invisible slider on the axis's scroll position (drag
    right, or up, to scroll towards the end, or the top), under a thumb image whose length is the
    visible share of the content (1 / zoom) and whose place is the scroll position. The thumb is
    owned by whoever builds the bar; it becomes the bar's child and takes no clicks. The bar
    follows the state within one shared-timer tick. Scrolling is not an edit of the state: a
    scroll bar records no undo steps (it is the undo holder, recording nothing, of its slider). */
namespace ScrollBars
{
    class HorizontalTransparent : public juce::Component,
                                  public Undo::DummyHolder
    {
    public:
        /** The state and the thumb must outlive the bar. */
        HorizontalTransparent (Scrolling::State& stateToShow, juce::Component& thumbToPlace);

        void resized() override;

        Scrolling::State& state;
        juce::Component& thumb;
        TransparentSliderHorizontal slider;

    private:
        std::unique_ptr<Events::ValueListenerDetails::Base> stateListener;

        JUCE_DECLARE_NON_COPYABLE (HorizontalTransparent)
    };

    class VerticalTransparent : public juce::Component,
                                public Undo::DummyHolder
    {
    public:
        /** The state and the thumb must outlive the bar. */
        VerticalTransparent (Scrolling::State& stateToShow, juce::Component& thumbToPlace);

        void resized() override;

        Scrolling::State& state;
        juce::Component& thumb;
        TransparentSlider slider;

    private:
        std::unique_ptr<Events::ValueListenerDetails::Base> stateListener;

        JUCE_DECLARE_NON_COPYABLE (VerticalTransparent)
    };
} // namespace ScrollBars

namespace Sliders
{
    /** The tempo display: the tempo's text over an invisible slider (drag to change it); a double
        click opens a field that takes at most three digits. Every change of the tempo asks the
        nearest UpdateContainer to announce a change. */
    class BpmSlider : public Widget
    {
    public:
        explicit BpmSlider (const Parameters::Connector& connectorToUse);
        ~BpmSlider() override;

        /** A double click on the slider (heard as its mouse listener) starts typing. */
        void mouseDoubleClick (const juce::MouseEvent& event) override;
        void resized() override;

        Parameters::Connector connector;
        TransparentSlider slider;
        Labels::ParamValue value;

    private:
        Parameters::Listener paramListener;

        JUCE_DECLARE_NON_COPYABLE (BpmSlider)
    };
} // namespace Sliders
} // namespace Kelvra::GUI
