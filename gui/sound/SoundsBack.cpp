/*
 * Stacks fills, outlines, a gradient and a level meter as child components, leaving the drawing to
 * them.
 */
#include "gui/sound/SoundsBack.h"

#include "gui/editor/PadRoles.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
// The meter is given the left output level only; the pad's index picks the strip's colour name.
SoundsBack::SoundsBack (Audio::DrumSampler::Pad& pad, int padIndex)
    : padColourStrip (getPadColourName (padIndex)),
      meter (pad.playback->outputLevel.left, padIndex)
{
    // This order is the stacking order, rearmost first: the module fill must lead or it would
    // cover the boxes, and the header fill ends on top.
    for (auto* child : std::initializer_list<juce::Component*> { &moduleFill, &sampleSectionFill, &sampleAreaOutline, &pitchFineBox,
                                                                  &attackDecayBox, &effectsBox, &sendsBox, &volumeBox, &gradient,
                                                                  &padColourStrip, &meter, &headerFill })
        addAndMakeVisible (child);
}

SoundsBack::~SoundsBack() = default;

void SoundsBack::resized()
{
    placeChild (attackDecayBox, "AttackDecayBack");
    placeChild (pitchFineBox, "PitchFineBack");
    placeChild (effectsBox, "FXSectionBack");
    placeChild (moduleFill, "SoundsModuleBack");
    placeChild (sendsBox, "ReverbRoomBack");
    placeChild (gradient, "SoundsGradient");
    placeChild (headerFill, "SoundsHeader");
    placeChild (sampleSectionFill, "SampleSectionBack");
    // Shares the rectangle of sampleSectionFill and, being added later, is drawn over it.
    placeChild (meter, "SampleSectionBack");
    placeChild (volumeBox, "VolumeBack");
    placeChild (padColourStrip, "SampleColor");
    placeChild (sampleAreaOutline, "SampleAreaStroke");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
