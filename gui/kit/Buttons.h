#pragma once

#include "foundation/Binaries.h"
#include "foundation/Broadcaster.h"
#include "foundation/Callbacks.h"
#include "gui/kit/Images.h"
#include "plugin/Connector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// Buttons and switches drawn from art: invisible hit areas that track the pointer and call back,
// a display of six state images, and the bindings of a hit area to a parameter (a click flips a
// switch, or sets an integer parameter to a fixed value, as one named undo step). Message thread
// only.

namespace Kelvra::GUI::Buttons
{
/** The pointer states of a hit area. */
namespace MouseState
{
    inline constexpr int idle = 0;    // the pointer is elsewhere
    inline constexpr int hover = 1;   // over the area, no button pressed
    inline constexpr int pressed = 2; // a button went down on the area and the pointer is inside
} // namespace MouseState

/** True when the event's integer position lies inside the component's own bounds. */
bool isInside (const juce::Component& component, const juce::MouseEvent& event);

/** An invisible push button. A press (any button) calls onTouch; a release inside calls onClick at
    once; every change of the pointer state notifies `broadcaster`. After a release the state is
    idle. */
class Transparent : public juce::Component
{
public:
    Transparent();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    int getMouseState() const noexcept { return mouseState; }

    Events::Broadcaster broadcaster;
    CallbackFunc onTouch;
    CallbackFunc onClick;

private:
    void setMouseState (int newState);

    int mouseState = MouseState::idle;

    JUCE_DECLARE_NON_COPYABLE (Transparent)
};

/** An invisible switch area. The left button calls onTouch at the press and onRelease at the
    release; the right button calls onRightTouch and onRightRelease, which by default do what the
    left-button callbacks hold at that moment. A click (a release inside after a press inside, or
    the press itself with `triggerOnMouseDown`) is posted to the message loop and runs after the
    mouse event, and after the release callback: onClick, or onRightClick for the right button
    (by default onClick). A click still pending when the toggle is deleted is dropped. `getValue`
    is what displays show as on or off; whoever changes that value notifies `broadcaster`, which
    also hears every change of the pointer state. After a release inside the state is hover. */
class TransparentToggle : public juce::Component
{
public:
    explicit TransparentToggle (const CallbackFunc& onClickToUse = {});

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    int getMouseState() const noexcept { return mouseState; }

    Events::Broadcaster broadcaster;
    CallbackFunc onClick;
    CallbackFunc onTouch;
    CallbackFunc onRelease;
    CallbackFunc onRightTouch;
    CallbackFunc onRightRelease;
    CallbackFunc onRightClick;
    std::function<bool()> getValue = [] { return false; };
    /** Delivers the click on the press instead of the release (the drum pads). */
    bool triggerOnMouseDown = false;

private:
    void setMouseState (int newState);
    void postClick (bool rightButton);

    int mouseState = MouseState::idle;

    JUCE_DECLARE_NON_COPYABLE (TransparentToggle)
};

/** The six state images of a switch; an empty file name means "not given" (see
    ImageToggleDisplay::setImages). */
struct ToggleImages
{
    /** Six "BinaryData" names in this order; the later ones may be left out. */
    static ToggleImages fromNames (const juce::String& on,
                                   const juce::String& off,
                                   const juce::String& onHover = {},
                                   const juce::String& offHover = {},
                                   const juce::String& onDown = {},
                                   const juce::String& offDown = {});

    Binaries::ResourceRef on;
    Binaries::ResourceRef off;
    Binaries::ResourceRef onHover;
    Binaries::ResourceRef offHover;
    Binaries::ResourceRef onDown;
    Binaries::ResourceRef offDown;
};

/** Shows the image of a toggle's value and pointer state. All six images stay children; the shown
    one has alpha 1, the others 0. Takes no clicks: the toggle gets them all. */
class ImageToggleDisplay : public juce::Component
{
public:
    /** Image indices, as `images` holds them. */
    enum Index
    {
        onIndex = 0,
        offIndex = 1,
        onDownIndex = 2,
        offDownIndex = 3,
        onHoverIndex = 4,
        offHoverIndex = 5
    };

    /** Follows `toggle` (which must outlive the display) and shows its state at once. */
    explicit ImageToggleDisplay (TransparentToggle& toggleToShow);

    /** Replaces the six images. Missing ones are filled in this order: on-hover from on, off-hover
        from on-hover, on-pressed from on, off-pressed from off; so with only on and off given, a
        switch that is off shows the on image while hovered. */
    void setImages (const ToggleImages& newImages);

    /** Draws every image centred with its proportions (placement 36) from now on, also the images
        set later. */
    void centreImages();

    /** The image index for a value and a pointer state. */
    static int indexFor (bool value, int mouseState);

    /** The image shown now, or null when there are no images. */
    DynamicImage* getShownImage() const;
    /** The file name of the image shown now (empty when none). */
    juce::String getShownFileName() const;

    void resized() override;

    int placement = Placement::stretch;
    int imageIndex = offIndex;
    std::array<Binaries::ResourceRef, 6> imageResources;
    std::vector<std::unique_ptr<DynamicImage>> images;
    TransparentToggle& toggle;

private:
    void refresh();
    void applyAlpha();

    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (ImageToggleDisplay)
};

/** A hit area with its image display; every click runs the given callback. Owners reach `toggle`
    and `display` directly (images, right-button callbacks, triggerOnMouseDown). Without a value
    binding it always shows its off images. */
class ImageFuncToggle : public juce::Component
{
public:
    explicit ImageFuncToggle (const CallbackFunc& onClick = {});

    void resized() override;

    TransparentToggle toggle;
    ImageToggleDisplay display { toggle };

private:
    JUCE_DECLARE_NON_COPYABLE (ImageFuncToggle)
};

/** Binds a toggle to a switch parameter: the toggle shows the parameter (on above 0.5) and follows
    its changes within one shared-timer tick; a press opens a gesture on the parameter and the
    release closes it; a click flips the parameter as one undo step named by the parameter, in
    the undo interface of the nearest Undo::Holder above the toggle (when the parameter is
    undoable and the click changed it). The toggle must outlive nothing: either may be destroyed
    first. */
class ParamToggleConnector
{
public:
    ParamToggleConnector (const Parameters::Connector& connectorToUse, TransparentToggle& toggleToBind);
    /** Ends a gesture left open by a press without release and unbinds the toggle. */
    ~ParamToggleConnector();

    juce::Component::SafePointer<TransparentToggle> toggle;
    Parameters::Connector connector;

private:
    void touch();
    void release();
    void click();

    bool touched = false;
    Parameters::Listener listener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParamToggleConnector)
    JUCE_DECLARE_NON_COPYABLE (ParamToggleConnector)
};

/** The usual on/off switch: an ImageFuncToggle bound to a parameter. */
class ImageToggle : public ImageFuncToggle
{
public:
    explicit ImageToggle (const Parameters::Connector& parameter);

    ParamToggleConnector connector;
};

/** An invisible switch area bound to a parameter, without images. */
class ParamTransparentToggle : public TransparentToggle
{
public:
    explicit ParamTransparentToggle (const Parameters::Connector& parameter);

    ParamToggleConnector connector;
};

/** One key of a group of radio keys: on while an integer parameter equals `value`; a click sets
    it to that value (a click on the key that is on changes nothing and records nothing). Its
    undo steps carry the integer parameter's name. */
class FixedValueImage : public juce::Component
{
public:
    FixedValueImage (const Parameters::Connector& parameter, int value);

    void resized() override;

    /** The key as a switch: on while the parameter holds the value; named like the parameter. */
    class State : public Parameters::ConnectedState
    {
    public:
        State (const Parameters::Connector& parameter, int fixedValue);
        juce::String getName() const override { return connected.getName(); }

    private:
        Parameters::Connector connected;
    };

    State state;
    ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (FixedValueImage)
};
} // namespace Kelvra::GUI::Buttons
