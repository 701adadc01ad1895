#pragma once

#include "foundation/ValueListeners.h"
#include "gui/kit/Labels.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"

#include <memory>

// A text that lives elsewhere (a pattern's name), shown as a header label and edited in place:
// while editing, a one-line text editor stands where the label was; Return or leaving the editor
// stores the typed text, Escape gives it up. The box follows changes of the text made elsewhere.
// No undo step is recorded. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
class TextEntryBox : public Widget
{
public:
    /** The target must outlive the box. */
    explicit TextEntryBox (juce::String& target);
    ~TextEntryBox() override;

    /** Puts a text editor holding the target's text where the label was, with keyboard focus. */
    void startEditing();

    /** Whether the editor is shown. */
    bool isEditing() const;
    /** The editor while editing, else null. */
    juce::TextEditor* getEditor() const;

    void resized() override;

    juce::String& target;
    /** What the editor edits until it is committed. */
    juce::String working;
    OptionalComp holder;

private:
    /** Shows a fresh label of the target's text in place of the label or editor. */
    void showLabel();
    /** (Re)starts following the target from its current text, showing its label. */
    void followTarget();
    void commit();

    std::unique_ptr<Events::ValueListenerDetails::Base> textChanged;

    JUCE_DECLARE_NON_COPYABLE (TextEntryBox)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
