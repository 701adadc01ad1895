#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Ref.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Widget.h"
#include "processor/SequencerState.h"

// The quantize box above the pattern list: a menu of the grids at which a pattern chosen while
// playing takes over ("4|4" to "1|32"), the current one ticked. The choice goes straight to the
// live slots, which the audio thread reads; it is no undo step. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
using Audio::Plugins::Taktiva::Patterns;

namespace QuantizeControl
{
    /** The grids offered, in quarter notes, with their menu texts. */
    struct Grid
    {
        double quarterNotes;
        const char* text;
    };

    inline constexpr Grid grids[] { { 4.0, "4|4" }, { 2.0, "2|4" }, { 1.0, "1|4" }, { 0.5, "1|8" }, { 0.25, "1|16" }, { 0.125, "1|32" } };

    /** Stores `value` as the live slots' grid, then asks the update container above `component`
        (when it still exists) to update. */
    CallbackFunc getTimeSigFunc (Patterns& patterns, Ref<juce::Component> component, double value);

    /** Appends the entry `text` for the grid `value`, ticked while it is the live slots' grid. */
    void addQuantizeItem (juce::PopupMenu& menu, Patterns& patterns, double value, const juce::String& text, Ref<juce::Component> component);
} // namespace QuantizeControl

/** The quantize box: a click opens the grid menu; the box shows "QOn.svg" while it is open. */
class QBoxButton : public Widget
{
public:
    explicit QBoxButton (Patterns& patterns);
    ~QBoxButton() override;

    void resized() override;

    /** The six grid entries. */
    juce::PopupMenu createMenu();

    bool isOpen = false;
    Patterns& patterns;
    Buttons::TransparentToggle clickArea;
    Buttons::ImageToggleDisplay display { clickArea };

private:
    void quantize();

    JUCE_DECLARE_NON_COPYABLE (QBoxButton)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
