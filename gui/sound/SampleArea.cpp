/*
 * Lays out one pad's sample controls and keeps them in step with the pad's layers. A broadcast
 * from the pad's playback reaches layersChanged(), which fills or empties the two mix slots and
 * then calls resized(), since the layout also depends on the layer count. Loading runs apart from
 * this: loadSampleToPad() opens a browser and returns, and its callback later hands the chosen
 * file to Helpers::loadUserSample with whichever components still exist.
 */
#include "gui/sound/SampleArea.h"

#include "foundation/Singleton.h"
#include "gui/editor/ControlLabel.h"
#include "gui/editor/DrumMousePlayer.h"
#include "gui/editor/ProductSliders.h"
#include "gui/kit/FileBrowser.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"
#include "processor/GlobalSettings.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
OneShotButton::OneShotButton (const Parameters::Connector& connector) : toggle (connector)
{
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("OneShotOn.svg", "OneShotOff.svg", "OneShotOff.svg", "OneShotOn.svg", {},
                                                                "OneShotHover.svg"));
    addAndMakeVisible (toggle);
}

OneShotButton::~OneShotButton() = default;

void OneShotButton::resized()
{
    if (getWidth() > 0 && getHeight() > 0)
        toggle.setBounds (getLocalBounds());
}

//==============================================================================
SampleArea::SampleArea (Audio::DrumSampler::Pad& padToShow, int index)
    : pad (padToShow),
      padIndex (index),
      params (*pad.params),
      selector (pad, index),
      mixTip (mixSlot, Parameters::Connector (params.layerMix)),
      oneShot (Parameters::Connector (params.oneShot)),
      listener (pad.playback->broadcaster, CallbackFunc { [this] { layersChanged(); } }, true)
{
    Helpers::initFileDrag (this, pad);
    // Presses inside the block are its own: they do not play the pad.
    setInterceptsMouseClicks (true, true);

    // The mix slots are added even while empty, so layersChanged() only has to swap what they
    // hold.
    for (auto* child : std::initializer_list<juce::Component*> { &loadSample, &selector, &mixSlot, &mixCaptionSlot, &oneShot })
        addAndMakeVisible (child);
}

SampleArea::~SampleArea() = default;

void SampleArea::layersChanged()
{
    if (pad.layers.size() < 2)
    {
        if (mixSlot.getComp() != nullptr)
            mixSlot.setComp (nullptr);

        if (mixCaptionSlot.getComp() != nullptr)
            mixCaptionSlot.setComp (nullptr);
    }
    else
    {
        // Built anew on each broadcast with two or more layers, even if a slider is already shown.
        // mixTip is tied to the slot, not the slider, so it outlasts the swap.
        mixSlot.setComp (std::make_unique<MiniSlider> (Parameters::Connector (params.layerMix), "Mix"));
        mixCaptionSlot.setComp (std::make_unique<ControlLabel> ("Mix"));
    }

    // Needed even when the block keeps its size: going from two layers to one moves the one-shot
    // switch from "OneShot" to "OneShotSingle".
    resized();
}

void SampleArea::paintOverChildren (juce::Graphics& g)
{
    FileDragHelpers::paintDragVeil (g, *this);
}

void SampleArea::resized()
{
    placeChild (loadSample, "LoadSample");
    placeChild (selector, "LayerKnob");
    placeChild (mixSlot, "LayerMix");
    placeChild (mixCaptionSlot, "LayerMixLabel");
    placeChild (oneShot, pad.layers.size() < 2 ? "OneShotSingle" : "OneShot");
    // While shown the value label lies in the editor, on a rectangle of the whole editor.
    Utils::placeByFractions (mixTip.popup, getDimension ("MixValue"));
}

void SampleArea::loadSampleToPad()
{
    using SafeComponent = juce::Component::SafePointer<juce::Component>;

    // The answer comes later: the pad is used only while the editor that asked is still there
    // (the area itself may have been rebuilt for another pad meanwhile).
    auto* holderComponent = dynamic_cast<juce::Component*> (findParentComponentOfClass<Undo::Holder>());
    const SafeComponent holder (holderComponent);
    const SafeComponent container (Utils::findUpdateContainer (this));
    const SafeComponent self (this);
    // A null holder in the callback could mean that it was deleted or that there never was one;
    // this flag tells the two apart.
    const auto askedWithEditor = holderComponent != nullptr;
    // A plain pointer to the pad, because reading the member through `this` in the callback would
    // fail once the area is gone.
    auto* padToLoad = &pad;

    const auto folder = Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().sampleFolder;
    // The absolute-path test comes first because juce::File expects a full path; an empty,
    // relative or vanished folder gives a default File.
    const auto start = juce::File::isAbsolutePath (folder) && juce::File (folder).isDirectory() ? juce::File (folder) : juce::File();

    GUI::Helpers::launchFileBrowser (
        [holder, container, self, askedWithEditor, padToLoad] (const juce::File& file)
        {
            if (askedWithEditor ? holder == nullptr : self == nullptr)
                return;

            // Stored before the load is tried, so the folder is remembered even if the file turns
            // out to be unusable.
            Singleton::get<Audio::Plugins::Taktiva::GlobalSettings>().sampleFolder = file.getParentDirectory().getFullPathName();
            // Not null here: the test above guarantees the holder if there was one at the start,
            // and otherwise this area.
            auto* near = self != nullptr ? self.getComponent() : holder.getComponent();
            Helpers::loadUserSample (*padToLoad, file, holder.getComponent(), container.getComponent(), near);
        },
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        "Load Custom Sample",
        start,
        "*.wav;*.aiff;*.flac",
        true);
}
} // namespace Kelvra::GUI::Plugins::Taktiva
