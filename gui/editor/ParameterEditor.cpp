/*
 * Shows the processor's parameters in one scrollable panel that fills the editor, and claims the
 * keyboard focus on becoming visible.
 */
#include "gui/editor/ParameterEditor.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
ParameterEditor::ParameterEditor (Audio::Plugins::Taktiva::Processor& processorToShow)
    : Audio::Plugin::Editor (processorToShow),
      keyboard (*this, processorToShow.state.keys)
{
    parameters.getPanel().addParametersOf (processorToShow);
    addAndMakeVisible (parameters);
    setWantsKeyboardFocus (true);
    resized();
}

void ParameterEditor::resized()
{
    parameters.setBounds (getLocalBounds());
}

void ParameterEditor::visibilityChanged()
{
    takeFocus();
}

void ParameterEditor::parentHierarchyChanged()
{
    takeFocus();
}

void ParameterEditor::takeFocus()
{
    // A parent change can show the editor as well as its own flag; focus already held by a child
    // is left there.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}
} // namespace Kelvra::GUI::Plugins::Taktiva
