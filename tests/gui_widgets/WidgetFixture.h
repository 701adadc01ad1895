#pragma once

#include "gui_kit/ControlFixture.h"
#include "gui_widgets/Mouse.h"

#include "gui/kit/AssetScheme.h"
#include "gui/kit/UpdateContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The stand-in for the product editor that the product widgets' tests place them in: an undo
// holder over a small state (from the kit's tests) that serves the shipped schemes and counts the
// updates asked of it.

namespace Kelvra::Testing
{
struct WidgetEditor : UndoEditor, GUI::UpdateContainer, GUI::AssetScheme::Holder
{
    WidgetEditor() { GUI::AssetScheme::loadFiles (scheme); }

    void triggerUpdate() override { ++updates; }

    int updates = 0;
};

} // namespace Kelvra::Testing
