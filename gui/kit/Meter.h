#pragma once

#include "foundation/Broadcaster.h"
#include "foundation/Ref.h"
#include "sampler/AudioHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Level meters: the audio thread stores one level per channel after every block; the interface
// reads it on the shared 10 ms timer, shows a rise at the next tick, lets a fall decay, and
// repaints only when the shown level changes.

namespace Kelvra::GUI::Visualizers
{
/** Reads a level on every shared-timer tick (message thread) and keeps the level to show: a rise
    is shown in full at the tick after it is first seen; a fall restarts a ramp of `steps` ticks at
    every tick, so the shown level moves a `steps`-th of its remaining distance per tick (0.95 per
    tick for 20 steps), starting one tick after the fall is first seen. A fall the eye cannot see
    any more (less than 1e-5 away) lands on the level. `broadcaster` is notified whenever
    `shownLevel` changes, and only then. */
class MeterReader
{
public:
    /** The source must outlive the reader. */
    explicit MeterReader (const Audio::LevelMeterSource& sourceToRead);

    /** One timer tick (the shared timer calls it). */
    void tick();

    /** The length of a falling ramp in ticks; 0 or less shows a fall at once. */
    int steps = 20;
    /** The level last published. */
    float shownLevel = 0.0f;
    const Audio::LevelMeterSource& source;
    Events::Broadcaster broadcaster;

private:
    float current = 0.0f;
    float target = 0.0f;
    int remaining = 0;
    float increment = 0.0f;

public:
    Events::Listener timer;

private:
    JUCE_DECLARE_NON_COPYABLE (MeterReader)
};

/** A MeterReader that repaints a component (its whole area) whenever the shown level changes. */
class MeterRepainter
{
public:
    /** The component must outlive the repainter (a member of it is fine). */
    MeterRepainter (const Audio::LevelMeterSource& source, Ref<juce::Component> component);

    MeterReader reader;

private:
    Events::Listener repaintListener;

    JUCE_DECLARE_NON_COPYABLE (MeterRepainter)
};

/** A bar of the shown level, filled from the bottom to level × height with a gradient over the
    bar's whole height: red 0xFFFF0000 at the top, yellow 0xFFFFFF00 at half height, green
    0xFF008000 at the bottom. The level is drawn linearly; above 1 the bar is simply full. Takes no
    clicks. */
class MeterBar : public juce::Component
{
public:
    /** The source must outlive the bar. */
    explicit MeterBar (const Audio::LevelMeterSource& source);

    /** The gradient for the current size. */
    virtual juce::ColourGradient createGradient();
    /** The level drawn: the reader's shown level. */
    virtual float getLevel();

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::ColourGradient gradient;
    MeterRepainter repainter;

private:
    JUCE_DECLARE_NON_COPYABLE (MeterBar)
};
} // namespace Kelvra::GUI::Visualizers
