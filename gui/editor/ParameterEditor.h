#pragma once

#include "gui/kit/Keyboard.h"
#include "plugin/GenericEditor.h"
#include "plugin/PluginEditor.h"
#include "processor/Processor.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The product's editor until its own views exist: every host parameter in the generic grid, and
    the computer keyboard on the product's key table (the pads, and in the standalone application
    Return and Space for the transport). Message thread. */
class ParameterEditor : public Audio::Plugin::Editor
{
public:
    explicit ParameterEditor (Audio::Plugins::Taktiva::Processor& processor);

    void resized() override;
    /** Takes the keyboard focus whenever it is shown. */
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    GenericEditor::ScrollableParameters parameters;
    Keyboard::Handler keyboard;

private:
    void takeFocus();
};
} // namespace Kelvra::GUI::Plugins::Taktiva
