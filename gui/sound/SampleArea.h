#pragma once

#include "foundation/Broadcaster.h"
#include "gui/editor/LoadButton.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/FileDrag.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "gui/sound/SampleSelector.h"
#include "sampler/Pads.h"

// The sample block of the sounds module: the folder button that loads a user's sound file into
// the pad, the sample selector, the layer mix (only while the pad has two or more layers) and the
// one-shot switch. A sound file dropped anywhere on the block loads as well. Either road makes
// the file the pad's only layer as one undo step "Load Custom Sample"; a file that cannot be
// used leaves the pad as it was and the editor tells why. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The one-shot switch: "OneShotOn.svg" / "OneShotOff.svg", showing what a click would give while
    hovered and "OneShotHover.svg" while pressed off. */
class OneShotButton : public Widget
{
public:
    explicit OneShotButton (const Parameters::Connector& connector);
    ~OneShotButton() override;

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (OneShotButton)
};

class SampleArea : public Widget,
                   public FileDragger
{
public:
    /** The pad must outlive the area. */
    SampleArea (Audio::DrumSampler::Pad& pad, int padIndex);
    ~SampleArea() override;

    /** The white veil while files are dragged over the block. */
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Opens the file browser ("Load Custom Sample", WAV, AIFF or FLAC, starting in the folder
        last used) and loads the chosen file into the pad, as a drop does. The answer may come
        after the area has gone: it is loaded while the editor that asked still exists. */
    void loadSampleToPad();

    /** The layer-mix slider, while the pad has two or more layers. */
    juce::Component* getMixSlider() const { return mixSlot.getComp(); }

    Audio::DrumSampler::Pad& pad;
    const int padIndex;
    Audio::DrumSampler::PadParams& params;

    LoadButton loadSample { CallbackFunc { [this] { loadSampleToPad(); } } };
    SampleSelector selector;
    OptionalComp mixSlot;
    OptionalComp mixCaptionSlot;
    ToolTips::Label mixTip;
    OneShotButton oneShot;

private:
    /** Shows the mix controls by the layer count and lays the block out again. */
    void layersChanged();

    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (SampleArea)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
