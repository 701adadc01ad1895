/*
 * Turns a pattern's bars into vertical lines. getLines works out their places as fractions of the
 * summed bar length, and paint scales these to the width and fills a band for each. The lines are
 * not stored: paint asks for them afresh, so the listener on the bars needs only to call repaint.
 */
#include "gui/pattern/Timeline.h"

#include "gui/kit/RelativeLayout.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
Timeline::Timeline (Kelvra::Sequencer::Modifiers::MusicalTime& barsToShow, bool drawBeatLines)
    : time (barsToShow),
      beatLines (drawBeatLines),
      listener (barsToShow.barsChanged, CallbackFunc { [this] { repaint(); } }, false)
{
    setInterceptsMouseClicks (false, false);
}

Timeline::~Timeline() = default;

std::vector<Timeline::Line> Timeline::getLines (const Kelvra::Sequencer::Modifiers::Bars& bars, bool beats)
{
    double length = 0.0;
    for (const auto& bar : bars)
        length += bar.getLength();

    std::vector<Line> lines;
    double p = 0.0;

    if (length > 0.0)
    {
        for (const auto& bar : bars)
        {
            if (! bar.isValid())
                continue;

            // With bars summing to 8 and a pulse length of 1, a beat is 0.125, and a bar whose num
            // is 4 moves p on by 0.5.
            const auto beat = bar.getPulseLength() / length;
            lines.push_back ({ p, true });
            p += beat;

            for (int k = 1; k < bar.num; ++k)
            {
                if (beats)
                    lines.push_back ({ p, false });

                // Counted even with beat lines off, or the next bar's line would come too early.
                p += beat;
            }
        }
    }

    lines.push_back ({ p, true });
    return lines;
}

void Timeline::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto lineWidth = juce::jmin (0.01f * Utils::getReferenceSize (*this).x, 0.002f * w);

    // The negated test also stops on a NaN width, which `<= 0` would let through.
    if (! (lineWidth > 0.0f) || h <= 0.0f)
        return;

    const auto barColour = juce::Colour (lineColour);
    const auto beatColour = barColour.withAlpha (beatAlpha);

    for (const auto& line : getLines (time.bars, beatLines))
    {
        g.setColour (line.bar ? barColour : beatColour);
        g.fillRect (juce::Rectangle<float> ((float) line.position * w - lineWidth / 2.0f, 0.0f, lineWidth, h));
    }
}
} // namespace Kelvra::GUI::Plugins::Taktiva
