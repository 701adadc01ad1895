#pragma once

#include "foundation/Broadcaster.h"
#include "gui/kit/Widget.h"
#include "sequencer/NoteEvents.h"

#include <vector>

// The bar and beat lines of a pattern, drawn behind the bar headers and over the grid. Message
// thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** A line at the start of every bar, fainter lines at every further beat (when asked for) and a
    line at the pattern's end, each at its place in the pattern's length. Repaints whenever the
    bars change; takes no clicks. */
class Timeline : public Widget
{
public:
    static constexpr juce::uint32 lineColour = 0xff393962;
    static constexpr juce::uint8 beatAlpha = 51;

    Timeline (Kelvra::Sequencer::Modifiers::MusicalTime& barsToShow, bool drawBeatLines);
    ~Timeline() override;

    /** One line: where it lies as a fraction of the pattern (0 its start, 1 its end) and whether
        it is a bar line (the end line is one) or a beat line. */
    struct Line
    {
        double position = 0.0;
        bool bar = true;
    };

    /** The lines of these bars, in order: each bar's line then its beat lines (none when
        `beats` is off), then the end line. Without bars only the end line, at 0. */
    static std::vector<Line> getLines (const Kelvra::Sequencer::Modifiers::Bars& bars, bool beats);

    /** Each line a filled band as high as the timeline, min (1 % of the editor's width, 0.2 % of
        the timeline's) wide, centred on its place. */
    void paint (juce::Graphics& g) override;

    Kelvra::Sequencer::Modifiers::MusicalTime& time;
    const bool beatLines;

private:
    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (Timeline)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
