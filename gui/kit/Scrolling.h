#pragma once

#include "foundation/ValueListeners.h"
#include "plugin/Layout.h"
#include "plugin/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

// The zoom and scroll of a view are kept as parameters, so zoom controls and scroll bars edit
// them through the ordinary parameter interface and every view that shares them moves together.
// Message thread only.

namespace Kelvra::GUI::Scrolling
{
/** The zoom of one axis: a normalised value whose plain value is the zoom factor, from 1 (the
    whole content visible) to `maxZoom`. */
class ZoomParam : public Parameters::WithOwnGesture<>
{
public:
    explicit ZoomParam (float maximum = 10.0f) : maxZoom (maximum) {}

    float getValue() const override { return value; }
    void setValueNotifying (float normalised) override { value = normalised; }
    /** (maxZoom - 1) × value + 1. */
    float getPlainValue() const override { return (maxZoom - 1.0f) * value + 1.0f; }
    bool isUndoable() const override { return true; }

    float maxZoom = 10.0f;
    float value = 0.0f;
};

/** The scroll position of one axis, over the zoom of the same axis. Its plain value is the
    content's offset as a fraction of the visible size: 0 at the start, 1 - zoom at the end. An
    inverted axis (vertical) shows the start at position 1. */
class Param : public Parameters::WithOwnGesture<>
{
public:
    Param (ZoomParam& zoomOfAxis, bool invertedAxis) : zoom (&zoomOfAxis), inverted (invertedAxis) {}

    float getValue() const override { return position; }
    void setValueNotifying (float normalised) override { position = normalised; }
    float getPlainValue() const override
    {
        return (1.0f - zoom->getPlainValue()) * (inverted ? 1.0f - position : position);
    }
    bool isUndoable() const override { return true; }

    ZoomParam* zoom;
    bool inverted;
    float position = 0.0f;
};

/** The zoom and scroll of one view on both axes. The vertical scroll is inverted: position 1 shows
    the top of the content, as a vertical scroll bar growing upwards does. A copy keeps its scroll
    parameters on its own zooms; two states are equal when their zoom values and scroll positions
    are (the maximum zooms are not compared). */
class State
{
public:
    explicit State (float maxZoomX = 10.0f, float maxZoomY = 10.0f) : zoomX (maxZoomX), zoomY (maxZoomY) {}
    State (const State& other) : State() { *this = other; }

    State& operator= (const State& other)
    {
        zoomX.maxZoom = other.zoomX.maxZoom;
        zoomX.value = other.zoomX.value;
        zoomY.maxZoom = other.zoomY.maxZoom;
        zoomY.value = other.zoomY.value;
        scrollX.position = other.scrollX.position;
        scrollY.position = other.scrollY.position;
        return *this;
    }

    bool operator== (const State& other) const
    {
        return zoomX.value == other.zoomX.value && zoomY.value == other.zoomY.value
               && scrollX.position == other.scrollX.position && scrollY.position == other.scrollY.position;
    }

    bool operator!= (const State& other) const { return ! (*this == other); }

    ZoomParam zoomX;
    ZoomParam zoomY;
    Param scrollX { zoomX, false };
    Param scrollY { zoomY, true };
};

/** Shows a content component zoomed and scrolled by a State: every Comp on one State moves its
    content together. Each axis can be left out (factor 1, offset 0). The Comp follows the State by
    polling it on the shared timer; it takes no clicks itself, its content does. */
class Comp : public juce::Component
{
public:
    /** The content (not owned) becomes a visible child; both must outlive the Comp. */
    Comp (juce::Component& contentToShow, State& stateToFollow);

    /** Places the content on (offsetX × W, offsetY × H, zoomX × W, zoomY × H), fractional pixels
        kept; nothing while the Comp is smaller than one pixel. */
    void resized() override;

    bool followsVertical = true;
    bool followsHorizontal = true;
    juce::Component& content;
    State& state;

private:
    std::unique_ptr<Events::ValueListenerDetails::Base> listener;

    JUCE_DECLARE_NON_COPYABLE (Comp)
};

/** A component holding a T and a Comp that shows it on a State; the Comp fills the object. Clicks
    go through the object to the content (and past it where there is none). */
template <typename T>
class Object : public juce::Component
{
public:
    /** Builds the content from `args`. */
    template <typename... Args>
    explicit Object (State& stateToFollow, Args&&... args)
        : content (std::forward<Args> (args)...), comp (content, stateToFollow)
    {
        setInterceptsMouseClicks (false, true);
        addAndMakeVisible (comp);
    }

    void resized() override
    {
        if (getWidth() > 0 && getHeight() > 0)
            Utils::setBounds (comp, getLocalBounds().toFloat());
    }

    T content;
    Comp comp;
};
} // namespace Kelvra::GUI::Scrolling
