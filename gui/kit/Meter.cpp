/*
 * Shows an audio level as a bar that jumps up and glides down. On each timer tick MeterReader
 * reads the source, moves its shown level and broadcasts if that changed; MeterRepainter turns the
 * broadcast into a repaint, and MeterBar then paints the shown level.
 */
#include "gui/kit/Meter.h"

#include "foundation/Singleton.h"

#include <cmath>

namespace Kelvra::GUI::Visualizers
{
namespace
{
    /** Closer to the level than this, a falling display lands on it: no bar is 100000 pixels high. */
    constexpr float settledDistance = 1.0e-5f;
} // namespace

MeterReader::MeterReader (const Audio::LevelMeterSource& sourceToRead)
    : source (sourceToRead),
      timer (Singleton::get<Events::SharedTimer>(), CallbackFunc { [this] { tick(); } }, true)
{
    // The tick run while attaching does not count: the first one that does is the timer's.
    current = 0.0f;
    target = 0.0f;
    remaining = 0;
}

// The level read now only sets the goal for the next tick: a rise from 0 to 0.8 is noticed in one
// tick and shown in full in the following one.
void MeterReader::tick()
{
    const auto level = source.get();
    float x = target;

    if (remaining > 0)
    {
        --remaining;
        // The last step takes the target itself, so rounding in the sum cannot miss it.
        x = remaining == 0 ? target : current + increment;
        current = x;
    }

    if (x < level)
    {
        target = current;
        remaining = 0;

        if (level != current)
        {
            target = level;
            remaining = 1;
            increment = level - current;
        }
    }
    else if (x > level)
    {
        target = current;
        remaining = 0;

        if (level != current)
        {
            // Falling steps shrink with the distance, so without this landing the tail would go on
            // causing tiny changes and repaints.
            if (steps <= 0 || current - level < settledDistance)
            {
                current = target = level;
            }
            else
            {
                target = level;
                remaining = steps;
                // A fall is replanned each tick from where the display stands. With 3 steps from
                // 0.8 to 0.2 it shows 0.6, then about 0.467: a third of the remaining distance
                // each time.
                increment = (level - current) / static_cast<float> (steps);
            }
        }
    }

    if (x != shownLevel)
    {
        shownLevel = x;
        broadcaster.broadcast();
    }
}

//==============================================================================
MeterRepainter::MeterRepainter (const Audio::LevelMeterSource& source, Ref<juce::Component> component)
    : reader (source),
      repaintListener (reader.broadcaster, CallbackFunc { [c = component.get()] { c->repaint(); } }, true)
{
}

//==============================================================================
MeterBar::MeterBar (const Audio::LevelMeterSource& source) : repainter (source, this)
{
    setInterceptsMouseClicks (false, false);
}

juce::ColourGradient MeterBar::createGradient()
{
    juce::ColourGradient g (juce::Colour (0xFFFF0000), 0.0f, 0.0f, juce::Colour (0xFF008000), 0.0f, static_cast<float> (getHeight()), false);
    g.addColour (0.5, juce::Colour (0xFFFFFF00));
    return g;
}

float MeterBar::getLevel() { return repainter.reader.shownLevel; }

// The gradient spans the full height, so it has to be rebuilt when the size changes.
void MeterBar::resized() { gradient = createGradient(); }

void MeterBar::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto level = getLevel();

    g.setGradientFill (gradient);
    // At height 200 a level of 0.25 fills from y 150 down over 50 pixels, uncovering only the
    // green end of the gradient.
    g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - level) * h, w, level * h));
}
} // namespace Kelvra::GUI::Visualizers
