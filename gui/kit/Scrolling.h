#pragma once

#include "plugin/Parameter.h"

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
} // namespace Kelvra::GUI::Scrolling
