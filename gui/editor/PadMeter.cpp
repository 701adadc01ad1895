/*
 * Tints a pad by its output level. The reader supplies the shown level and its broadcaster
 * triggers a repaint, after which paint() turns the level into an alpha through getOpacity() and
 * getAlpha().
 */
#include "gui/editor/PadMeter.h"

#include "gui/editor/PadRoles.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    juce::NormalisableRange<float> makeOpacityRange()
    {
        juce::NormalisableRange<float> range (0.0f, 1.0f, 0.0001f);
        // The skew is log(0.5) / log(0.9), about 6.58, so level 0.1 gives opacity 0.70 and alpha
        // 180.
        range.setSkewForCentre (0.9f);
        return range;
    }
} // namespace

PadMeter::PadMeter (const Audio::LevelMeterSource& sourceToShow, int padIndex)
    : source (sourceToShow),
      colourName (getPadColourName (padIndex)),
      reader (sourceToShow),
      repaintListener (reader.broadcaster, CallbackFunc { [this] { repaint(); } }, true)
{
    reader.steps = 2;
    setInterceptsMouseClicks (false, false);
}

PadMeter::~PadMeter() = default;

float PadMeter::getOpacity (float level)
{
    static const auto range = makeOpacityRange();
    return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, level));
}

juce::uint8 PadMeter::getAlpha (float level)
{
    const auto opacity = getOpacity (level);

    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
    // cast.
    if (! (opacity > 0.0f))
        return 0;

    if (opacity >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (opacity * 255.0f);
}

void PadMeter::paint (juce::Graphics& g)
{
    const auto alpha = getAlpha (reader.shownLevel);

    // A meter without a pad colour shows nothing.
    if (alpha == 0 || colourName.empty())
        return;

    g.setColour (getColour (colourName).withAlpha (alpha));
    g.fillRect (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
