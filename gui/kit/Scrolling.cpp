/*
 * Places a content component inside its parent from the zoom and scroll of a shared state. A
 * change of the state runs the same resized() as a change of size, so the placement is worked out
 * in one place.
 */
#include "gui/kit/Scrolling.h"

namespace Kelvra::GUI::Scrolling
{
Comp::Comp (juce::Component& contentToShow, State& stateToFollow)
    : content (contentToShow), state (stateToFollow)
{
    setInterceptsMouseClicks (false, true);
    listener = Events::makeValueListener (state, [this] { resized(); });
    addAndMakeVisible (content);
}

void Comp::resized()
{
    auto* parent = content.getParentComponent();

    if (parent == nullptr)
        return;

    const auto w = (float) parent->getWidth();
    const auto h = (float) parent->getHeight();

    if (w < 1.0f || h < 1.0f)
        return;

    const auto zoomX = followsHorizontal ? state.zoomX.getPlainValue() : 1.0f;
    const auto zoomY = followsVertical ? state.zoomY.getPlainValue() : 1.0f;

    if (! (zoomX > 0.0f) || ! (zoomY > 0.0f))
        return;

    const auto offsetX = followsHorizontal ? state.scrollX.getPlainValue() : 0.0f;
    const auto offsetY = followsVertical ? state.scrollY.getPlainValue() : 0.0f;

    // At W = 200, zoom 4 and scroll position 0.5 the offset is (1 - 4) x 0.5 = -1.5, so the
    // content spans -300 to 500.
    Utils::setBounds (content, { offsetX * w, offsetY * h, zoomX * w, zoomY * h });
}
} // namespace Kelvra::GUI::Scrolling
