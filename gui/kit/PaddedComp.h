#pragma once

#include "plugin/Layout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace Kelvra::GUI
{
/** A component holding a T on a part of its area: the inner rectangle, as fractions (x, y, w, h)
    of its own size, initially the whole of it. It takes no clicks itself; its content does.
    Message thread. */
template <typename T>
class PaddedComp : public juce::Component
{
public:
    /** Builds the content from `args` and shows it. */
    template <typename... Args>
    explicit PaddedComp (Args&&... args) : content (std::forward<Args> (args)...)
    {
        setInterceptsMouseClicks (false, true);
        addAndMakeVisible (content);
    }

    /** Places the content on the inner rectangle, once the component is at least 1 by 1 pixel and
        the rectangle's width and height are above 0. */
    void resized() override
    {
        if (getWidth() < 1 || getHeight() < 1 || inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
            return;

        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        Utils::setBounds (content, { inner.getX() * w, inner.getY() * h, inner.getWidth() * w, inner.getHeight() * h });
    }

    /** Takes a new inner rectangle and lays the content out on it. */
    void setInner (juce::Rectangle<float> fractions)
    {
        inner = fractions;
        resized();
    }

    T content;
    juce::Rectangle<float> inner { 0.0f, 0.0f, 1.0f, 1.0f };

private:
    JUCE_DECLARE_NON_COPYABLE (PaddedComp)
};
} // namespace Kelvra::GUI
