#pragma once

#include "foundation/Broadcaster.h"
#include "gui/editor/NextPrevOSCWidget.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/Labels.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "sampler/Pads.h"
#include "sampler/SampleParam.h"

// What a pad plays, and how to change it: one factory sample chooser for a pad of one layer, two
// for a pad of two or more (its first two layers), or, for a user's sound file, its name with a
// button that gives the pad its own factory sounds back. The choosers step through the layer's
// group of factory samples (wrapping at both ends) or pick from its menu; each choice is one undo
// step "Set Sample". The content is built again whenever the pad tells of a change of its layers.
// Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** One chooser, the pad's icon and the sample's name. */
class SingleSampleKnob : public Widget
{
public:
    SingleSampleKnob (Audio::DrumSampler::Layer& layer, int padIndex);
    ~SingleSampleKnob() override;

    void resized() override;

    Audio::DrumSampler::SampleParam sample;
    NextPrevOSCWidget chooser;
    SVGImage icon;
    Labels::ParamValue name;

private:
    JUCE_DECLARE_NON_COPYABLE (SingleSampleKnob)
};

/** The choosers and names of a pad's first two layers, and the pad's icon. */
class DualSampleKnob : public Widget
{
public:
    DualSampleKnob (Audio::DrumSampler::Layer& first, Audio::DrumSampler::Layer& second, int padIndex);
    ~DualSampleKnob() override;

    void resized() override;

    Audio::DrumSampler::SampleParam firstSample;
    Audio::DrumSampler::SampleParam secondSample;
    NextPrevOSCWidget firstChooser;
    NextPrevOSCWidget secondChooser;
    Labels::ParamValue firstName;
    Labels::ParamValue secondName;
    SVGImage icon;

private:
    JUCE_DECLARE_NON_COPYABLE (DualSampleKnob)
};

/** A user's sound file: its name, an icon and the close button. */
class CustomSampleView : public Widget
{
public:
    CustomSampleView (Audio::DrumSampler::Pad& pad, const juce::String& sampleName);
    ~CustomSampleView() override;

    void resized() override;

    /** Once the click has been handled: the pad gets its own factory layers back (its parameters
        stay), one undo step "Remove Custom Sample", and the editor hands the kit on. */
    void closeClicked();

    Audio::DrumSampler::Pad& pad;
    CustomLabel name;
    SVGImage icon { "UserSampleIcon.svg", "BinaryData" };
    Buttons::ImageFuncToggle closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE (CustomSampleView)
};

class SampleSelector : public Widget
{
public:
    SampleSelector (Audio::DrumSampler::Pad& pad, int padIndex);
    ~SampleSelector() override;

    void resized() override;

    /** The content shown now (one of the three views above), or null. */
    juce::Component* getContent() const { return content.getComp(); }

    Audio::DrumSampler::Pad& pad;
    const int padIndex;
    OptionalComp content;

private:
    void rebuild();

    Events::Listener listener;

    JUCE_DECLARE_NON_COPYABLE (SampleSelector)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
