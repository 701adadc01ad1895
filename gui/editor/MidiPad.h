#pragma once

#include "gui/kit/Images.h"
#include "gui/kit/Labels.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The MIDI note editor that covers a drum pad while the MIDI-map switch is on: the note of the
    pad's mapping entry as a note name ("C1", "Eb2") over its background, changed by a vertical
    drag anywhere on the editor (one drag that changes the note is one undo step; a drag that ends
    on the note it started from records none). It takes every press that falls on it, so the pad
    beneath is neither selected nor played. Message thread. */
class MidiPad : public Widget
{
public:
    /** `connector` is the pad's note (an integer parameter 0 to 127); the editor shares it. */
    explicit MidiPad (const Parameters::Connector& connector);
    ~MidiPad() override;

    void resized() override;

    Parameters::Connector connector;
    Labels::ParamValue value;
    TransparentSlider slider;
    SVGImage image;

private:
    /** The note when the current drag started. */
    int noteAtDragStart = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiPad)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
