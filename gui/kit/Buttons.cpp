/*
 * Turns mouse events on pads into states, callbacks and pictures, and binds such pads to
 * parameters. A toggle keeps the mouse state and broadcasts its changes; a display listens and
 * makes the image for that state and value opaque. ParamToggleConnector supplies the toggle's
 * value and callbacks: a press opens a gesture, a click flips the parameter, within an undo
 * transaction where it is undoable, and the parameter's change is broadcast through the toggle so
 * that the display follows.
 */
#include "gui/kit/Buttons.h"

#include "plugin/Layout.h"
#include "plugin/Undo.h"

namespace Kelvra::GUI::Buttons
{
bool isInside (const juce::Component& component, const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // The right and bottom edges are outside: with a width of 20, x = 19 is inside and x = 20 is
    // not.
    return p.x >= 0 && p.y >= 0 && p.x < component.getWidth() && p.y < component.getHeight();
}

//==============================================================================
Transparent::Transparent()
{
    // Alpha 0 hides the component but, unlike setVisible (false), leaves it receiving mouse
    // events.
    setAlpha (0.0f);
}

void Transparent::setMouseState (int newState)
{
    if (newState == mouseState)
        return;

    mouseState = newState;
    broadcaster.broadcast();
}

void Transparent::mouseEnter (const juce::MouseEvent&) { setMouseState (MouseState::hover); }

void Transparent::mouseExit (const juce::MouseEvent&) { setMouseState (MouseState::idle); }

void Transparent::mouseDown (const juce::MouseEvent&)
{
    setMouseState (MouseState::pressed);
    onTouch();
}

void Transparent::mouseDrag (const juce::MouseEvent& event)
{
    setMouseState (isInside (*this, event) ? MouseState::pressed : MouseState::idle);
}

void Transparent::mouseUp (const juce::MouseEvent& event)
{
    // The click runs within this mouse event and the state is set after it, so `onClick` must not
    // delete this component.
    if (isInside (*this, event))
        onClick();

    setMouseState (MouseState::idle);
}

//==============================================================================
TransparentToggle::TransparentToggle (const CallbackFunc& onClickToUse)
    : onClick (onClickToUse),
      onRightTouch ([this] { onTouch(); }),
      onRightRelease ([this] { onRelease(); }),
      onRightClick ([this] { onClick(); })
{
}

void TransparentToggle::setMouseState (int newState)
{
    if (newState == mouseState)
        return;

    mouseState = newState;
    broadcaster.broadcast();
}

// Queues the click, so its callback may rebuild or delete the components around the toggle without
// disturbing the mouse event. `onRightClick` forwards to the current `onClick` unless it was
// replaced, so assigning `onClick` alone changes both buttons.
void TransparentToggle::postClick (bool rightButton)
{
    // The callback as it is now; it runs once the mouse event is over, if the toggle still exists.
    auto click = rightButton ? onRightClick : onClick;
    juce::Component::SafePointer<TransparentToggle> alive (this);

    juce::MessageManager::callAsync ([alive, click] {
        if (alive != nullptr)
            click();
    });
}

void TransparentToggle::mouseEnter (const juce::MouseEvent&) { setMouseState (MouseState::hover); }

void TransparentToggle::mouseExit (const juce::MouseEvent&) { setMouseState (MouseState::idle); }

void TransparentToggle::mouseDown (const juce::MouseEvent& event)
{
    const bool right = event.mods.isRightButtonDown();
    // The touch callback may delete this toggle, so no member may be used after it until this
    // pointer is checked.
    juce::Component::SafePointer<TransparentToggle> alive (this);

    if (right)
        onRightTouch();
    else
        onTouch();

    if (alive == nullptr)
        return;

    if (triggerOnMouseDown)
        postClick (right);

    setMouseState (MouseState::pressed);
}

void TransparentToggle::mouseDrag (const juce::MouseEvent& event)
{
    setMouseState (isInside (*this, event) ? MouseState::pressed : MouseState::idle);
}

void TransparentToggle::mouseUp (const juce::MouseEvent& event)
{
    // In a mouse-up event JUCE still reports the button that was just let go.
    const bool right = event.mods.isRightButtonDown();
    const bool inside = isInside (*this, event);
    juce::Component::SafePointer<TransparentToggle> alive (this);

    // The state must be tested before it is reset below. Posting only queues the click, so the
    // release callback runs before it.
    if (! triggerOnMouseDown && mouseState == MouseState::pressed && inside)
        postClick (right);

    if (right)
        onRightRelease();
    else
        onRelease();

    if (alive != nullptr)
        setMouseState (inside ? MouseState::hover : MouseState::idle);
}

//==============================================================================
ToggleImages ToggleImages::fromNames (const juce::String& on,
                                      const juce::String& off,
                                      const juce::String& onHover,
                                      const juce::String& offHover,
                                      const juce::String& onDown,
                                      const juce::String& offDown)
{
    const auto& category = Binaries::binaryDataCategory;
    return { { on, category }, { off, category }, { onHover, category }, { offHover, category }, { onDown, category }, { offDown, category } };
}

//==============================================================================
namespace
{
    /** Draws the image (and the SVG or raster child showing it) with `placement` from now on. */
    void applyPlacement (DynamicImage& image, int placement)
    {
        image.placement = placement;

        if (auto* svg = dynamic_cast<SVGImage*> (image.getImage()))
            svg->setPlacement (placement);
        else if (auto* raster = dynamic_cast<ImageComponent*> (image.getImage()))
            raster->setPlacement (placement);
    }
} // namespace

ImageToggleDisplay::ImageToggleDisplay (TransparentToggle& toggleToShow)
    : toggle (toggleToShow),
      listener (toggleToShow.broadcaster, CallbackFunc { [this] { refresh(); } }, false)
{
    for (auto& resource : imageResources)
        resource.category = Binaries::binaryDataCategory;

    // Neither the display nor its images take clicks, so the mouse is left to the toggle that
    // shares their area.
    setInterceptsMouseClicks (false, false);
    refresh();
}

int ImageToggleDisplay::indexFor (bool value, int mouseState)
{
    switch (mouseState)
    {
        case MouseState::pressed: return value ? onDownIndex : offDownIndex;
        case MouseState::hover: return value ? onHoverIndex : offHoverIndex;
        case MouseState::idle: return value ? onIndex : offIndex;
        default: return offIndex;
    }
}

void ImageToggleDisplay::refresh()
{
    const auto index = indexFor (toggle.getValue(), toggle.getMouseState());

    if (index == imageIndex)
        return;

    imageIndex = index;
    applyAlpha();
    resized();
}

void ImageToggleDisplay::applyAlpha()
{
    // The images lie over each other and stay loaded; alpha alone picks the one to see, so a
    // change of state loads nothing.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] != nullptr)
            images[i]->setAlpha (static_cast<int> (i) == imageIndex ? 1.0f : 0.0f);
}

void ImageToggleDisplay::setImages (const ToggleImages& newImages)
{
    auto given = newImages;
    const auto fill = [] (Binaries::ResourceRef& missing, const Binaries::ResourceRef& from) {
        if (missing.name.isEmpty())
            missing = from;
    };

    // The first two steps depend on their order. With only on = A and off = B given, onHover
    // becomes A and offHover then takes A from it, while onDown is A and offDown is B: an off
    // toggle shows its on image under the pointer.
    fill (given.onHover, given.on);
    fill (given.offHover, given.onHover);
    fill (given.onDown, given.on);
    fill (given.offDown, given.off);

    // Pressed images come before hover images here, unlike in fromNames; the order must match the
    // indices that indexFor returns.
    imageResources = { given.on, given.off, given.onDown, given.offDown, given.onHover, given.offHover };

    images.resize (imageResources.size());

    for (size_t i = 0; i < images.size(); ++i)
    {
        auto image = std::make_unique<DynamicImage> (imageResources[i], Placement::stretch);
        images[i] = std::move (image); // the previous image leaves the display as it is deleted
        addAndMakeVisible (*images[i]);
    }

    for (auto& image : images)
        applyPlacement (*image, placement);

    // Needed though the index is unchanged: new images start opaque, and refresh returns early
    // when the index stays the same, so they would all show at once.
    applyAlpha();
    resized();
}

void ImageToggleDisplay::centreImages()
{
    placement = Placement::centred;

    for (auto& image : images)
        applyPlacement (*image, placement);
}

DynamicImage* ImageToggleDisplay::getShownImage() const
{
    if (imageIndex < 0 || imageIndex >= static_cast<int> (images.size()))
        return nullptr;

    return images[static_cast<size_t> (imageIndex)].get();
}

juce::String ImageToggleDisplay::getShownFileName() const
{
    if (auto* image = getShownImage())
        return image->getFileName();

    return {};
}

void ImageToggleDisplay::resized()
{
    for (auto& image : images)
        image->setBounds (getLocalBounds());
}

//==============================================================================
ImageFuncToggle::ImageFuncToggle (const CallbackFunc& onClick) : toggle (onClick)
{
    // The toggle is added last and so lies above the display, where it receives the mouse.
    addAndMakeVisible (display);
    addAndMakeVisible (toggle);
}

void ImageFuncToggle::resized()
{
    display.setBounds (getLocalBounds());
    toggle.setBounds (getLocalBounds());
}

//==============================================================================
ParamToggleConnector::ParamToggleConnector (const Parameters::Connector& connectorToUse, TransparentToggle& toggleToBind)
    : toggle (&toggleToBind),
      connector (connectorToUse),
      listener (connectorToUse,
                CallbackFunc { [this] {
                    // The display listens to the toggle, not to the parameter, so a parameter
                    // change is passed on here and makes it read the value again.
                    if (auto* t = toggle.getComponent())
                        t->broadcaster.broadcast();
                } },
                false)
{
    // The toggle may keep a posted click after this binding is gone: every callback checks that
    // the binding still exists.
    juce::WeakReference<ParamToggleConnector> weak (this);
    const auto bound = [weak] (void (ParamToggleConnector::*action)()) {
        return CallbackFunc { [weak, action] {
            if (auto* self = weak.get())
                (self->*action)();
        } };
    };

    toggleToBind.getValue = [weak] {
        auto* self = weak.get();
        return self != nullptr && self->connector.getBool();
    };
    toggleToBind.onClick = bound (&ParamToggleConnector::click);
    toggleToBind.onTouch = bound (&ParamToggleConnector::touch);
    toggleToBind.onRelease = bound (&ParamToggleConnector::release);
    // A display built before this binding has read the toggle's earlier `getValue`; this makes it
    // choose its image again.
    toggleToBind.broadcaster.broadcast();
}

ParamToggleConnector::~ParamToggleConnector()
{
    // A binding that goes during a press gets no release, so the open gesture is closed here to
    // keep begin and end paired.
    if (touched)
        connector.endGesture();

    if (auto* t = toggle.getComponent())
    {
        t->getValue = [] { return false; };
        t->onClick = {};
        t->onTouch = {};
        t->onRelease = {};
    }
}

void ParamToggleConnector::touch()
{
    if (touched)
        return;

    touched = true;
    connector.beginGesture();
}

void ParamToggleConnector::release()
{
    if (! touched)
        return;

    touched = false;
    connector.endGesture();
}

void ParamToggleConnector::click()
{
    auto* t = toggle.getComponent();
    auto& undo = Undo::findInterface (t);
    const bool undoable = connector.isUndoable();
    // A click on a pad that acts on the press runs while the press's gesture is open.
    const bool ownGesture = ! connector.isInGesture();

    // A click posted on release runs after `release` has closed the press's gesture, so it opens
    // one of its own. A click that finds the press's gesture still open leaves the closing to
    // `release`.
    if (ownGesture)
        connector.beginGesture();

    if (undoable)
        undo.beginTransaction();

    const auto before = connector.getValue();
    connector.setBool (! connector.getBool());

    if (undoable)
    {
        // The transaction is marked only when the value really moved, since a parameter may still
        // hold its old value after setBool.
        if (connector.getValue() != before)
            undo.markChanged();

        undo.endTransaction (connector.getName());
    }

    if (ownGesture)
        connector.endGesture();
}

//==============================================================================
ImageToggle::ImageToggle (const Parameters::Connector& parameter)
    : ImageFuncToggle (CallbackFunc {}),
      connector (parameter, toggle)
{
}

// The base class is complete before `connector` is built, so the connector can replace the empty
// callback given here and bind `getValue`.
ParamTransparentToggle::ParamTransparentToggle (const Parameters::Connector& parameter)
    : TransparentToggle (CallbackFunc {}),
      connector (parameter, *this)
{
}

//==============================================================================
FixedValueImage::State::State (const Parameters::Connector& parameter, int fixedValue)
    : Parameters::ConnectedState (parameter, fixedValue),
      connected (parameter)
{
}

// The toggle is bound to `state`, not to the parameter itself, so `state` must be constructed
// first and outlive the toggle's connector.
FixedValueImage::FixedValueImage (const Parameters::Connector& parameter, int value)
    : state (parameter, value),
      toggle (Parameters::Connector (static_cast<Parameters::Parameter&> (state)))
{
    addAndMakeVisible (toggle);
}

void FixedValueImage::resized()
{
    // Below one pixel in either direction the toggle keeps its earlier bounds.
    if (getWidth() >= 1 && getHeight() >= 1)
        Utils::setBounds (toggle, getLocalBounds().toFloat());
}
} // namespace Kelvra::GUI::Buttons
