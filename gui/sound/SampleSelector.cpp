/*
 * Chooses and builds the view that matches a pad's layers, and replaces it when the pad's playback
 * broadcasts. SampleSelector::rebuild() looks at the layer count first and, for a single layer, at
 * the type of its sample source. The factory views wrap each layer in a SampleParam that chooser
 * and name label share, so a choice made in one shows in the other. The custom view edits the pad
 * itself: its close button queues an action that refills the layers and broadcasts, which leads
 * back to rebuild() and replaces that very view.
 */
#include "gui/sound/SampleSelector.h"

#include "gui/editor/HeaderLabel.h"
#include "gui/editor/PadRoles.h"
#include "gui/kit/UpdateContainer.h"
#include "plugin/Undo.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Shared look of the factory sample names; only the height fraction differs, 0.017 for a
    // single name and 0.016 for a pair. CustomSampleView sets up its label by itself.
    void styleName (CustomLabel& label, float heightFraction)
    {
        label.font = getSemiBoldTypeface();
        label.heightFraction = heightFraction;
        label.colour = juce::Colour (0xffd7dbf6);
    }

    /** The selector's name label shows the chosen sample; the chooser's own copy of that text
        would be drawn over it, so only its arrows and its menu stay in sight. */
    void hideChosenText (NextPrevOSCWidget& chooser)
    {
        chooser.text.setVisible (false);
    }
} // namespace

//==============================================================================
SingleSampleKnob::SingleSampleKnob (Audio::DrumSampler::Layer& layer, int padIndex)
    : sample (layer, this),
      chooser (Parameters::Connector (sample)),
      icon (getPadIcon (padIndex), "BinaryData"),
      name (Parameters::Connector (sample))
{
    // The chooser and the name both connect to `sample`, so it has to stay declared ahead of them
    // in the class: members are built in declaration order.
    styleName (name, 0.017f);
    hideChosenText (chooser);

    for (auto* child : std::initializer_list<juce::Component*> { &chooser, &icon, &name })
        addAndMakeVisible (child);
}

SingleSampleKnob::~SingleSampleKnob() = default;

void SingleSampleKnob::resized()
{
    placeChild (chooser, "SampleKnob");
    placeChild (icon, "DrumIcon");
    placeChild (name, "SampleName");
}

//==============================================================================
DualSampleKnob::DualSampleKnob (Audio::DrumSampler::Layer& first, Audio::DrumSampler::Layer& second, int padIndex)
    : firstSample (first, this),
      secondSample (second, this),
      firstChooser (Parameters::Connector (firstSample)),
      secondChooser (Parameters::Connector (secondSample)),
      firstName (Parameters::Connector (firstSample)),
      secondName (Parameters::Connector (secondSample)),
      icon (getPadIcon (padIndex), "BinaryData")
{
    // Each side has its own SampleParam, so choosing on the left leaves the right layer alone. As
    // in the single view, both must be declared before the choosers and names that connect to
    // them.
    styleName (firstName, 0.016f);
    styleName (secondName, 0.016f);
    hideChosenText (firstChooser);
    hideChosenText (secondChooser);

    for (auto* child : std::initializer_list<juce::Component*> { &firstChooser, &icon, &secondChooser, &firstName, &secondName })
        addAndMakeVisible (child);
}

DualSampleKnob::~DualSampleKnob() = default;

void DualSampleKnob::resized()
{
    placeChild (firstChooser, "LeftSampleKnob");
    placeChild (secondChooser, "RightSampleKnob");
    placeChild (icon, "DualDrumIcon");
    placeChild (firstName, "LeftSample");
    placeChild (secondName, "RightSample");
}

//==============================================================================
CustomSampleView::CustomSampleView (Audio::DrumSampler::Pad& padToReset, const juce::String& sampleName)
    : pad (padToReset),
      closeButton (CallbackFunc { [this] { closeClicked(); } })
{
    name.colour = juce::Colours::white;
    name.justification = juce::Justification::centred;
    name.heightFraction = 0.019f;
    // Set once: a different file reaches the screen through a new view, not through an update of
    // this label.
    name.setText (sampleName);
    closeButton.display.setImages (Buttons::ToggleImages::fromNames ("DeleteButtonHover.svg", "DeleteButtonOff.svg", "DeleteButtonOff.svg",
                                                                     "DeleteButtonHover.svg", "DeleteButtonHover.svg",
                                                                     "DeleteButtonHover.svg"));

    for (auto* child : std::initializer_list<juce::Component*> { &name, &closeButton, &icon })
        addAndMakeVisible (child);
}

CustomSampleView::~CustomSampleView() = default;

void CustomSampleView::closeClicked()
{
    // The removal rebuilds this view's selector, so it runs after the click; the pad belongs to
    // the kit, which outlives the editor, and the undo step goes to the editor only while it exists.
    auto* p = &pad;
    // Captures the pad's pointer rather than `this`, because the broadcast at the end makes the
    // selector delete this view while the action is still running.
    Undo::performAsyncAction (this, "Remove Custom Sample", CallbackFunc { [p] {
                                  // The order matters: the user's layer goes first so that the
                                  // pad's own initialiser starts from an empty list, then the
                                  // rates are updated for the layers it made. The broadcast comes
                                  // last because its listeners read the layer list at once to
                                  // decide what to show.
                                  p->layers.clear();
                                  p->initPadFunc (*p);
                                  p->updateLayerRates();
                                  p->playback->broadcaster.broadcast();
                              } });
}

void CustomSampleView::resized()
{
    placeChild (name, "CustomSampleName");
    placeChild (closeButton, "CustomSampleClose");
    placeChild (icon, "CustomDrumIcon");
}

//==============================================================================
SampleSelector::SampleSelector (Audio::DrumSampler::Pad& padToShow, int index)
    : pad (padToShow),
      padIndex (index),
      listener (pad.playback->broadcaster, CallbackFunc { [this] { rebuild(); } }, true)
{
    // The slot stays a child for the selector's whole life; rebuild() only changes what is inside
    // it.
    addAndMakeVisible (content);
}

SampleSelector::~SampleSelector() = default;

// Reached only through the listener. That is the last member, so it is built after the slot it
// fills and destroyed before it.
void SampleSelector::rebuild()
{
    // Dropped before anything is decided, so a pad without layers, or with a source of an unknown
    // kind, leaves the selector empty instead of showing a stale view. It also ends the old view's
    // references to its layers before new ones are taken.
    content.setComp (nullptr);
    auto& layers = pad.layers;

    if (layers.empty())
        return;

    std::unique_ptr<juce::Component> view;

    if (layers.size() >= 2)
    {
        // With three layers, for example, layers[0] and layers[1] get choosers and layers[2] is
        // not shown. The source types are not looked at on this path.
        view = std::make_unique<DualSampleKnob> (layers[0], layers[1], padIndex);
    }
    else
    {
        const auto& source = layers[0].holder.source;

        // The source's type decides: Binary gives the chooser, FileBuffer the file's name with the
        // close button. A null source fails both casts and leaves the view null.
        if (dynamic_cast<const Audio::DrumSampler::Sample::Binary*> (source.get()) != nullptr)
            view = std::make_unique<SingleSampleKnob> (layers[0], padIndex);
        else if (const auto* user = dynamic_cast<const Audio::DrumSampler::Sample::FileBuffer*> (source.get()))
            view = std::make_unique<CustomSampleView> (pad, user->name);
    }

    if (view != nullptr)
        content.setComp (std::move (view));
}

void SampleSelector::resized()
{
    // At zero size the content keeps its former bounds.
    if (getWidth() > 0 && getHeight() > 0)
        content.setBounds (getLocalBounds());
}
} // namespace Kelvra::GUI::Plugins::Taktiva
