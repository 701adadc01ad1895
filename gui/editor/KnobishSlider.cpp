/*
 * Shows a parameter's value as a level inside a circle. resized() rebuilds the two paths from the
 * bounds, paint() reads the connector afresh at each call, and the listener's repaint brings a
 * changed value to the screen.
 */
#include "gui/editor/KnobishSlider.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
KnobishSlider::KnobishSlider (const Parameters::Connector& connectorToUse)
    : connector (connectorToUse),
      listener (connector, CallbackFunc { [this] { repaint(); } }, true)
{
    value.heightFraction = 0.013f;
    value.colour = juce::Colour (textColour);
    value.repaint();

    addAndMakeVisible (value);
    addAndMakeVisible (slider);
}

KnobishSlider::~KnobishSlider() = default;

void KnobishSlider::resized()
{
    Utils::placeByFractions (slider, { 0.0f, 0.0f, 1.0f, 1.0f });
    Utils::placeByFractions (value, { 0.0f, 0.0f, 1.0f, 1.0f });

    body.clear();
    body.addEllipse (getLocalBounds().toFloat());

    ring.clear();
    juce::PathStrokeType (ringThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (ring, body, {}, 1.0f);
}

void KnobishSlider::paint (juce::Graphics& g)
{
    if (body.isEmpty())
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto v = juce::jlimit (0.0f, 1.0f, connector.getValue());

    g.reduceClipRegion (body);

    // The gradient spans the full height rather than the column, so a given height keeps its
    // colour as the level moves.
    g.setGradientFill (juce::ColourGradient (juce::Colour (gradientTopColour), 0.0f, 0.0f,
                                             juce::Colour (gradientBottomColour), 0.0f, h, false));
    // y grows downwards, so the column starts at the complement: v = 0.25 with h = 80 gives top =
    // 60 and a column 20 high.
    const auto top = (1.0f - v) * h;
    g.fillRect (juce::Rectangle<float> (0.0f, top, w, h - top));

    // The clip stays the circle, so only the inner half of the stroke shows.
    g.setColour (juce::Colour (ringColour));
    g.fillPath (ring);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
