#pragma once

#include "gui/kit/Meter.h"
#include "gui/kit/Widget.h"
#include "sampler/AudioHelpers.h"

#include <string>

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Lights a drum pad up in its own colour while it sounds: the whole meter is filled with the
    pad's scheme colour at an opacity that follows the pad's output level, lifted so that even a
    quiet hit tints the pad strongly (level 0.5 shows 0.9, 0.01 about 0.5). It repaints only when
    the shown level changes; a fall is shown over two timer ticks. Takes no clicks. Message
    thread. */
class PadMeter : public Widget
{
public:
    /** The level (written by the audio thread) must outlive the meter. */
    PadMeter (const Audio::LevelMeterSource& source, int padIndex);
    ~PadMeter() override;

    void paint (juce::Graphics& g) override;

    /** The opacity shown for a level: the level (clamped to 0..1) through a range whose centre
        is 0.9, that is level ^ (1 / 6.5788). */
    static float getOpacity (float level);
    /** The alpha byte of that opacity: 0 at or below 0, 255 at or above 1, else rounded. */
    static juce::uint8 getAlpha (float level);

    const Audio::LevelMeterSource& source;
    const std::string colourName;
    Visualizers::MeterReader reader;

private:
    Events::Listener repaintListener;

    JUCE_DECLARE_NON_COPYABLE (PadMeter)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
