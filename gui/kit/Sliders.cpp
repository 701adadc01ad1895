/*
 * Lets the mouse edit parameters through invisible sliders while images, thumbs and text show the
 * result. Pointer input goes from the slider base through valueChanged to the connector, and
 * listeners then run resized() or followParameter() to bring the visible parts into line. A drag
 * is bracketed by startGesture() and endGesture(), which also open and close the undo step, so
 * values have to be written between the two. The faders, knobs and scroll bars add only layout and
 * stacking order to this.
 */
#include "gui/kit/Sliders.h"

#include "foundation/Singleton.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Layout.h"
#include "plugin/Undo.h"

#include <cmath>
#include <utility>

namespace Kelvra::GUI
{
namespace
{
    /** The nearest Undo::Holder among the component's parents, as a component; null when none. */
    juce::Component* findUndoHolder (juce::Component& component)
    {
        // The search starts at the parent, so a component that is itself a holder does not find
        // itself.
        for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<Undo::Holder*> (c) != nullptr)
                return c;

        return nullptr;
    }

    /** Gives every child of `parent` the parent's whole area (nothing while it has no area). */
    void fillWithChildren (juce::Component& parent)
    {
        if (parent.getWidth() <= 0 || parent.getHeight() <= 0)
            return;

        for (auto* child : parent.getChildren())
            Utils::setBounds (*child, parent.getLocalBounds().toFloat());
    }
} // namespace

//==============================================================================
TransparentSliderBase::TransparentSliderBase (const CallbackFunc& onParamChangeToUse)
    : onParamChange (onParamChangeToUse)
{
    // The base always works on a continuous 0 to 1 range; an interval of 0 means no snapping. Zero
    // alpha hides the slider but leaves it able to receive the mouse, which setVisible (false)
    // would not.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setRange (0.0, 1.0, 0.0);
    setAlpha (0.0f);

    // The slider's own wheel handling moves its value inside a drag start and end; the moved
    // value goes on at once, inside that bracket.
    onValueChange = [this] {
        // Drags change the slider's value too, but the mouse handlers send those values
        // themselves. Without this test they would be sent twice, and an Alt reset could be
        // overwritten by the dragged value.
        if (! movingByWheel)
            return;

        lastValue = static_cast<float> (getValue());
        valueChanged (lastValue);
    };
}

void TransparentSliderBase::sendPointerValue (bool altDown)
{
    // The Alt branch leaves lastValue alone, so the value from before Alt is still there for
    // modifierKeysChanged() to send again.
    if (altDown)
    {
        resetToDefault();
        return;
    }

    lastValue = static_cast<float> (getValue());
    valueChanged (lastValue);
}

void TransparentSliderBase::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        onRightClick();
        return;
    }

    pressed = true;
    altHeld = event.mods.isAltDown();

    // The base class call can run onDragStart and other callbacks that may delete this slider, so
    // the pointer is checked before members are touched again. The value is sent after that call
    // because it starts the drag, which puts the write inside the gesture.
    juce::Component::SafePointer<juce::Component> alive (this);
    juce::Slider::mouseDown (event);

    if (alive != nullptr)
        sendPointerValue (event.mods.isAltDown());
}

void TransparentSliderBase::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    onDrag();
    juce::Slider::mouseDrag (event); // moves the value only while the slider and its parents are enabled
    altHeld = event.mods.isAltDown();
    sendPointerValue (altHeld);
}

void TransparentSliderBase::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    // The last value goes out before Slider::mouseUp, which ends the drag and with it the gesture
    // and undo step. Sent afterwards, it would fall outside both.
    pressed = false;
    altHeld = false;
    sendPointerValue (event.mods.isAltDown());

    juce::Component::SafePointer<juce::Component> alive (this);
    juce::Slider::mouseUp (event);

    if (alive != nullptr)
        onMouseUp();
}

void TransparentSliderBase::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Only a change of Alt during a press acts, so holding it does not reset again here. After a
    // drag to 0.7, pressing Alt writes the default and letting go writes 0.7 back, without any
    // pointer movement.
    if (pressed)
    {
        const bool alt = modifiers.isAltDown();

        if (alt && ! altHeld)
            resetToDefault();
        else if (! alt && altHeld)
            valueChanged (lastValue);

        altHeld = alt;
    }

    juce::Slider::modifierKeysChanged (modifiers);
}

void TransparentSliderBase::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The setter puts the flag back when the method returns, so onValueChange forwards values only
    // during the wheel call.
    const juce::ScopedValueSetter<bool> byWheel (movingByWheel, true);
    juce::Slider::mouseWheelMove (event, wheel);
}

//==============================================================================
TransparentSlider::TransparentSlider (Parameters::Connector connectorToUse, const CallbackFunc& onParamChangeToUse)
    : TransparentSliderBase (onParamChangeToUse),
      connector (std::move (connectorToUse)),
      listener (connector, CallbackFunc { [this] { followParameter(); } }, true)
{
    // The slider's own drag start and end drive the gesture, which covers wheel moves as well as
    // drags.
    onDragStart = [this] { startGesture(); };
    onDragEnd = [this] { endGesture(); };
    valueChanged = [this] (float value) {
        // The value is read back after the write, so the comparison sees what the parameter really
        // holds and not what was asked for.
        const auto before = connector.getValue();
        connector.setValueNotifying (value);

        // A press that leaves the value as it was is no edit.
        if (! connector.isUndoable() || connector.getValue() == before)
            return;

        // While a drag is open, the change is marked on the interface where its transaction began,
        // even if undoController.undo points elsewhere by now.
        if (auto* undo = transactionUndo != nullptr ? transactionUndo : undoController.undo)
            undo->markChanged();
    };
}

TransparentSlider::~TransparentSlider()
{
    // The slider's own drag ends as it is destroyed, after this object's members are gone.
    onDragStart = nullptr;
    onDragEnd = nullptr;
    onValueChange = nullptr;

    // Closes a drag that is still open while the connector and undo members exist; with no open
    // gesture it does nothing.
    endGesture();
}

float TransparentSlider::getParamValue() { return connector.getValue(); }

void TransparentSlider::resetToDefault()
{
    const auto before = connector.getValue();
    connector.setValueNotifying (connector.getDefaultValue());

    // A reset during a drag is part of the drag's step; it counts when it changed the value.
    if (transactionUndo != nullptr && connector.getValue() != before)
        transactionUndo->markChanged();
}

void TransparentSlider::startGesture()
{
    // Together with the test in endGesture(), this keeps beginGesture() and endGesture() strictly
    // paired.
    if (inGesture)
        return;

    inGesture = true;
    connector.beginGesture();

    if (connector.isUndoable() && undoController.undo != nullptr)
    {
        // The transaction is kept as a plain pointer, so the holder is watched through a
        // SafePointer. transactionNeedsHolder tells "there never was a holder" from "the holder
        // has been deleted", as transactionHolder is null in both cases.
        auto* holder = findUndoHolder (*this);
        transactionUndo = undoController.undo;
        transactionHolder = holder;
        transactionNeedsHolder = holder != nullptr;
        transactionUndo->beginTransaction();
    }
}

void TransparentSlider::endGesture()
{
    if (! inGesture)
        return;

    inGesture = false;
    connector.endGesture();

    // The member is cleared before the transaction is closed, so it cannot be closed twice. If the
    // holder was deleted during the drag, the stored interface is not touched.
    auto* undo = std::exchange (transactionUndo, nullptr);

    if (undo != nullptr && (! transactionNeedsHolder || transactionHolder != nullptr))
        undo->endTransaction (connector.getName());
}

void TransparentSlider::followParameter()
{
    // Without dontSendNotification the slider would report this as a change of its own, and a
    // value that came from the parameter could be sent back to it.
    setValue (getParamValue(), juce::dontSendNotification);
    onParamChange();
}

TransparentSliderHorizontal::TransparentSliderHorizontal (Parameters::Connector connectorToUse,
                                                          const CallbackFunc& onParamChangeToUse)
    : TransparentSlider (std::move (connectorToUse), onParamChangeToUse)
{
    // Replaces the vertical drag style set by the base constructor; everything else is inherited.
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
}

//==============================================================================
RotaryKnob::RotaryKnob (const Parameters::Connector& connectorToUse, const Binaries::ResourceRef& handleImage)
    : connector (connectorToUse),
      handle (handleImage, Placement::centred),
      slider (connectorToUse),
      paramListener (connectorToUse, CallbackFunc { [this] { resized(); } }, true)
{
    addAndMakeVisible (slider);
    addAndMakeVisible (handle);
}

void RotaryKnob::resized()
{
    // The handle is placed first, because the rotation is then appended to the transform it has
    // after placement.
    fillWithChildren (*this);

    if (handle.getWidth() <= 0 || handle.getHeight() <= 0)
        return;

    // With the default angles, value 0.25 gives -120 + 240 x 0.25 = -60 degrees and value 0.5
    // gives 0, the image as drawn. The centre is in the knob's coordinates, where a component's
    // transform applies.
    const auto radians = juce::degreesToRadians (getAngleFor (connector.getValue()));
    const auto area = handle.getBounds().toFloat();
    handle.setTransform (handle.getTransform().followedBy (
        juce::AffineTransform::rotation (radians, area.getCentreX(), area.getCentreY())));
}

KnobWithBackground::KnobWithBackground (const Binaries::ResourceRef& backgroundImage,
                                        const Parameters::Connector& connector,
                                        const Binaries::ResourceRef& handleImage)
    : background (backgroundImage, Placement::stretch),
      knob (connector, handleImage)
{
    // Children added later lie on top, so the background has to come first.
    addAndMakeVisible (background);
    addAndMakeVisible (knob);
}

void KnobWithBackground::resized() { fillWithChildren (*this); }

//==============================================================================
VerticalSliderHandle::VerticalSliderHandle (const Parameters::Connector& connectorToUse, const Binaries::ResourceRef& handleImage)
    : connector (connectorToUse),
      image (handleImage),
      listener (connectorToUse, CallbackFunc { [this] { resized(); } }, true)
{
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (image);
}

void VerticalSliderHandle::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (w <= 0.0f || h <= 0.0f || handleSize <= 0.0f)
        return;

    const auto v = connector.getValue();
    // The handle travels over the height it does not fill, and y grows downwards, hence 1 - v. At
    // h = 200 and handleSize 0.1 it is 20 high with 180 of travel: v = 0 gives y = 180, v = 0.25
    // gives 135 and v = 1 gives 0.
    Utils::setBounds (image, { 0.0f, h * (1.0f - handleSize) * (1.0f - v), w, h * handleSize });
}

HorizontalSliderHandle::HorizontalSliderHandle (const Parameters::Connector& connectorToUse,
                                                const Binaries::ResourceRef& handleImage)
    : connector (connectorToUse),
      slider (connectorToUse),
      image (handleImage),
      listener (connectorToUse, CallbackFunc { [this] { resized(); } }, true)
{
    addAndMakeVisible (image);
    // Added after the image so that the invisible slider is in front and gets the mouse.
    addAndMakeVisible (slider);
}

void HorizontalSliderHandle::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (w <= 0.0f || h <= 0.0f)
        return;

    // The slider is placed before handleSize is tested, so it fills the component even when there
    // is no handle to place.
    Utils::setBounds (slider, getLocalBounds().toFloat());

    if (handleSize <= 0.0f)
        return;

    const auto v = connector.getValue();
    // At w = 300 and handleSize 0.1 the handle is 30 wide with 270 of travel, so v = 0.5 puts it
    // at x = 135.
    Utils::setBounds (image, { w * (1.0f - handleSize) * v, 0.0f, w * handleSize, h });
}

HorizontalSliderWithBackground::HorizontalSliderWithBackground (const Parameters::Connector& connector,
                                                                const Binaries::ResourceRef& backgroundImage,
                                                                const Binaries::ResourceRef& handleImage)
    : background (backgroundImage),
      handle (connector, handleImage)
{
    addAndMakeVisible (background);
    addAndMakeVisible (handle);
}

void HorizontalSliderWithBackground::resized() { fillWithChildren (*this); }

VerticalSliderWithBackground::VerticalSliderWithBackground (const Parameters::Connector& connector,
                                                            const Binaries::ResourceRef& backgroundImage,
                                                            const Binaries::ResourceRef& handleImage)
    : background (backgroundImage),
      handle (connector, handleImage),
      slider (connector)
{
    setInterceptsMouseClicks (false, true);
    // The linear style makes a press jump to the pointer's height; the rotary style from the base
    // class moves only by dragging.
    slider.setSliderStyle (juce::Slider::LinearVertical);
    addAndMakeVisible (background);
    addAndMakeVisible (handle);
    addAndMakeVisible (slider);
}

void VerticalSliderWithBackground::resized() { fillWithChildren (*this); }

//==============================================================================
namespace ScrollBars
{
    HorizontalTransparent::HorizontalTransparent (Scrolling::State& stateToShow, juce::Component& thumbToPlace)
        : state (stateToShow),
          thumb (thumbToPlace),
          slider (Parameters::Connector (static_cast<Parameters::Parameter&> (stateToShow.scrollX)))
    {
        // The thumb is added after the slider and so lies over it; if it took clicks, a press on
        // the thumb would never reach the slider.
        thumb.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (slider);
        addAndMakeVisible (thumb);
        // Watching the whole state, not just the scroll position, also updates the thumb's length
        // when the zoom changes.
        stateListener = Events::makeValueListener (state, [this] { resized(); });
    }

    void HorizontalTransparent::resized()
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());

        if (w <= 0.0f || h <= 0.0f)
            return;

        Utils::setBounds (slider, getLocalBounds().toFloat());
        const auto zoom = state.zoomX.getPlainValue();

        if (! (zoom > 0.0f))
            return;

        // Uses the raw position, not the plain value, which is the content's offset. At w = 400
        // and zoom 4 the thumb is 100 long with 300 of travel, so position 0.5 puts it at x = 150.
        // At zoom 1 it fills the bar and cannot move.
        Utils::setBounds (thumb, { w * (1.0f - 1.0f / zoom) * state.scrollX.position, 0.0f, w / zoom, h });
    }

    VerticalTransparent::VerticalTransparent (Scrolling::State& stateToShow, juce::Component& thumbToPlace)
        : state (stateToShow),
          thumb (thumbToPlace),
          slider (Parameters::Connector (static_cast<Parameters::Parameter&> (stateToShow.scrollY)))
    {
        thumb.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (slider);
        addAndMakeVisible (thumb);
        stateListener = Events::makeValueListener (state, [this] { resized(); });
    }

    void VerticalTransparent::resized()
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());

        if (w <= 0.0f || h <= 0.0f)
            return;

        Utils::setBounds (slider, getLocalBounds().toFloat());
        const auto zoom = state.zoomY.getPlainValue();

        if (! (zoom > 0.0f))
            return;

        // Position 1 is the top, so the position is flipped here. At h = 200 and zoom 4 the thumb
        // is 50 high with 150 of travel: position 1 gives y = 0 and position 0.25 gives 112.5.
        Utils::setBounds (thumb, { 0.0f, h * (1.0f - 1.0f / zoom) * (1.0f - state.scrollY.position), w, h / zoom });
    }
} // namespace ScrollBars

//==============================================================================
namespace Sliders
{
    BpmSlider::BpmSlider (const Parameters::Connector& connectorToUse)
        : connector (connectorToUse),
          slider (connectorToUse),
          value (connectorToUse),
          paramListener (connectorToUse,
                         CallbackFunc { [this] {
                             // When no UpdateContainer is found the cast gives null, and the tempo
                             // change is simply not announced.
                             if (auto* container = dynamic_cast<UpdateContainer*> (Utils::findUpdateContainer (this)))
                                 container->triggerUpdate();
                         } },
                         false)
    {
        value.createEditorFunc = [this] {
            auto* editor = value.createDefaultEditor();
            // Signs, decimal points and a fourth digit cannot be typed; the rest of the default
            // editor is kept.
            editor->setInputRestrictions (3, "0123456789");
            return editor;
        };

        addAndMakeVisible (slider);
        addAndMakeVisible (value);
        // Mouse events go to the slider, so this component has to listen to it to get the double
        // click; true includes the slider's own children.
        slider.addMouseListener (this, true);
    }

    BpmSlider::~BpmSlider()
    {
        // The slider is a member and outlives this destructor's body, so it must drop its pointer
        // to this listener first.
        slider.removeMouseListener (this);
    }

    void BpmSlider::mouseDoubleClick (const juce::MouseEvent&)
    {
        value.showTextEditor();
    }

    void BpmSlider::resized() { fillWithChildren (*this); }
} // namespace Sliders
} // namespace Kelvra::GUI
