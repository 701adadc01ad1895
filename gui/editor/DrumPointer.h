#pragma once

#include "gui/kit/Images.h"
#include "gui/kit/Shapes.h"
#include "gui/kit/Widget.h"

// The drum-stick pointers of the note brush: for every pad an arrow over a dot of the pad's
// colour, kept in the process-wide image map under "DrumPointer 0" to "DrumPointer 15", from which
// the pattern editor makes its mouse cursors. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** One pointer: the dot ("DrumPointer") with the arrow ("ArrowPointer") drawn over it. */
class DrumPointer : public Widget
{
public:
    DrumPointer();

    void resized() override;

    /** Draws pad `pad`'s pointer into `area` of `g`: a pointer laid out inside `host` (so that it
        finds the host's schemes) is snapshotted at the context's pixel scale and drawn stretched
        into the area; it is never shown in the host. Without a host the embedded schemes serve. */
    static void paintPointer (juce::Graphics& g, const juce::Rectangle<float>& area, int pad, juce::Component* host);

    SVGImage arrow { "JustArrow.svg", "BinaryData" };
    Shapes::FilledCircle tip { {} };

private:
    JUCE_DECLARE_NON_COPYABLE (DrumPointer)
};

/** The image-map name of pad `pad`'s pointer: "DrumPointer " and the pad index. */
juce::String getDrumPointerName (int pad);

/** Message thread: makes the sixteen pointer entries of the image map draw pad p's pointer with
    `editor`'s schemes, drawn again when the map is next asked for them. Once that editor is gone
    they are drawn with the schemes of the newest registered editor that still exists, and with
    none left with the embedded schemes: never reaching into a destroyed editor. */
void initDrumPointers (juce::Component& editor);
} // namespace Kelvra::GUI::Plugins::Taktiva
