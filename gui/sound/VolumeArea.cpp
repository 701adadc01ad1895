/*
 * Joins one pad's level widgets to its values and manages the cover on the mute switch. The
 * constructor gives each slider and switch a connector, to a host parameter or to a playback flag,
 * and a listener on the pad's solo flag runs updateOverlay, which scans the kit and fills or
 * empties the cover's holder. Layout is a separate pass that places everything by named
 * rectangles.
 */
#include "gui/sound/VolumeArea.h"

#include "gui/kit/Shapes.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    /** A switch over a playback flag of the pad: atomic stores, never an undo step. */
    Parameters::Connector flag (Atomic<bool>& value)
    {
        return Parameters::Connector (std::make_unique<Parameters::AtomicBool> (value));
    }
} // namespace

// The listener runs updateOverlay while it is being constructed, so it must stay declared after
// the holder and the pads that call uses.
VolumeArea::VolumeArea (Audio::DrumSampler::Pads& kitPads, Audio::DrumSampler::Pad& padToShow)
    : pads (kitPads),
      pad (padToShow),
      params (*pad.params),
      volume (pad.playback->outputLevel.left, Parameters::Connector (params.volume)),
      volumeTip (volume, Parameters::Connector (params.volume)),
      pan (Parameters::Connector (params.pan), "Pan"),
      panTip (pan, Parameters::Connector (params.pan)),
      solo (flag (pad.playback->solo)),
      mute (flag (pad.playback->mute)),
      mono (Parameters::Connector (params.mono)),
      soloListener (flag (pad.playback->solo), CallbackFunc { [this] { updateOverlay(); } }, true)
{
    // JUCE puts later children in front, so the holder must come after the mute switch to lie over
    // it.
    for (auto* child : std::initializer_list<juce::Component*> { &volume, &volumeCaption, &pan, &leftCaption, &rightCaption, &mute,
                                                                  &overlayHolder, &solo, &mono })
        addAndMakeVisible (child);
}

VolumeArea::~VolumeArea() = default;

void VolumeArea::updateOverlay()
{
    bool anySolo = false;

    for (const auto& p : pads.pads)
        anySolo = anySolo || p.playback->solo.get();

    if (anySolo)
        overlayHolder.setComp (std::make_unique<Shapes::BypassModuleOverlay>());
    else if (overlayHolder.getComp() != nullptr)
        overlayHolder.setComp (nullptr);
}

void VolumeArea::resized()
{
    placeChild (pan, "PannerBox");
    placeChild (leftCaption, "PanL");
    placeChild (rightCaption, "PanR");
    placeChild (solo, "SoloDrum");
    placeChild (mute, "MuteDrum");
    placeChild (mono, "MonoDrum");
    // Uses the mute switch's own rectangle, so the cover follows any layout change there.
    Utils::placeByFractions (overlayHolder, getDimension ("MuteDrum"));
    placeChild (volume, "VolumeSlider");
    placeChild (volumeCaption, "VolumeLabel");
    // While shown a value label lies in the editor, on a rectangle of the whole editor.
    Utils::placeByFractions (volumeTip.popup, getDimension ("VolumeValue"));
    Utils::placeByFractions (panTip.popup, getDimension ("PannerValue"));
}
} // namespace Kelvra::GUI::Plugins::Taktiva
