/*
 * Builds the toolbar's brush controls and keeps the slice pop-up in step with its switch
 * parameter. Every brush button is an image toggle tied to one fixed brush number, and the buttons
 * affect each other only through the shared interface state. The pop-up is driven by a parameter,
 * not by direct calls: a change of showSlice reaches followSwitch() through sliceListener, which
 * shows or closes the pad, and the pad's onClose writes the switch back to off. The constructor
 * therefore settles the switch before it starts listening, and the destructor cuts both links
 * before the children go.
 */
#include "gui/editor/BrushesArea.h"

#include "foundation/Singleton.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/editor/PadRoles.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    using Sequencer::UIState::Brush;

    /** An integer parameter whose typed text is brought into its range, where its writes wrap. */
    class ClampedTextInt : public Parameters::Connector
    {
    public:
        // The parameter is passed on twice: the base connector serves everything except typed
        // text, while the kept reference gives setText() the range and the integer write. The
        // parameter must outlive this object.
        explicit ClampedTextInt (Parameters::IntLike& parameter) : Parameters::Connector (parameter), target (parameter) {}

        void setText (const juce::String& text) override
        {
            // Clamping comes before the write because setInt() would wrap a number outside the
            // range. With a range of 15 to 127, a typed "300" is written as 127 and a typed "7" as
            // 15.
            const auto range = target.getRange();
            const auto typed = Parameters::truncateToInt (Parameters::parseLeadingNumber (text));
            target.setInt (juce::jlimit (Parameters::truncateToInt (range.start), Parameters::truncateToInt (range.end), typed));
        }

    private:
        Parameters::IntLike& target;
    };
} // namespace

//==============================================================================
BrushButton::BrushButton (Sequencer::UIState::State& uiState,
                          int brushValue,
                          const juce::String& onImage,
                          const juce::String& offImage,
                          const juce::String& hoverImage)
    : brush (brushValue),
      image (Parameters::Connector (std::make_unique<Sequencer::UIState::BrushParam> (uiState)), brushValue)
{
    image.toggle.display.setImages (Buttons::ToggleImages::fromNames (onImage, offImage, {}, hoverImage));
    addAndMakeVisible (image);
}

BrushButton::~BrushButton() = default;

void BrushButton::resized()
{
    Utils::placeByFractions (image, { 0.0f, 0.0f, 1.0f, 1.0f });
}

OnOffBrush::OnOffBrush (Sequencer::UIState::State& state)
    : BrushButton (state, (int) Brush::note, "NoteBrushOn.svg", "NoteBrushOff.svg", "NoteBrushHover.svg"),
      uiState (state),
      timer (Singleton::get<Events::SharedTimer>(),
             CallbackFunc { [this] { circle.setColourName (getPadColourName (uiState.getNoteNum())); } },
             false)
{
    // Added after the base class has added the image, so the disc is drawn in front of it.
    addAndMakeVisible (circle);
}

// The timer listener is declared after the disc and so is destroyed before it; its callback cannot
// reach a disc that is already gone.
OnOffBrush::~OnOffBrush() = default;

void OnOffBrush::resized()
{
    // This override replaces the base layout, so the base must be called for the image to get its
    // bounds.
    BrushButton::resized();
    placeChild (circle, "BrushDrumColor");
}

VelocityBrush::VelocityBrush (Sequencer::UIState::State& state)
    : BrushButton (state, (int) Brush::velocity, "VelocityBrushOn.svg", "VelocityBrushOff.svg", "VelocityBrushHover.svg")
{
}

SlicerBrush::SlicerBrush (Sequencer::UIState::State& state)
    : BrushButton (state, (int) Brush::slice, "SlicerBrushOn.svg", "SlicerBrushOff.svg", "SlicerBrushHover.svg")
{
}

RandomizeBrush::RandomizeBrush (Sequencer::UIState::State& state)
    : BrushButton (state, (int) Brush::randomize, "RandomizeOn.svg", "RandomizeOff.svg", "RandomizeHover.svg")
{
}

//==============================================================================
VelocityBrushSlider::VelocityBrushSlider (const Parameters::Connector& connectorToUse)
    : Sliders::BpmSlider (connectorToUse)
{
}

VelocityBrushSlider::~VelocityBrushSlider() = default;

void VelocityBrushSlider::resized()
{
    Sliders::BpmSlider::resized();

    // These are set after the base layout so that they have the last word over anything it sets.
    // Height and colour equal ControlLabel's textHeight and textColour but are separate literals:
    // a change to one has to be repeated in the other to keep the number matching the captions.
    value.heightFraction = 0.017f;
    value.font = getSemiBoldTypeface();
    value.colour = juce::Colour (0xffd7dbf6);
    value.repaint();
}

//==============================================================================
BrushesArea::BrushesArea (Audio::Plugins::Taktiva::State& stateToUse)
    : state (stateToUse),
      uiState (stateToUse.uiState),
      params (stateToUse.params),
      velocitySlider (Parameters::Connector (std::make_unique<ClampedTextInt> (uiState.velocityParam))),
      sliceDropDown (Parameters::Connector (uiState.sliceParam), Parameters::Connector (params.showSlice))
{
    // Written before the listener exists, so this reset does not run followSwitch() on a
    // half-built area.
    params.showSlice.setValueNotifying (0.0f);
    sliceListener = std::make_unique<Parameters::Listener> (Parameters::Connector (params.showSlice),
                                                            CallbackFunc { [this] { followSwitch(); } },
                                                            false);

    // Later children lie in front of earlier ones, so the pop-up comes after the brushes and the
    // velocity number to be drawn over them where they overlap.
    for (auto* child : std::initializer_list<juce::Component*> { &slicerBrush, &noteBrush, &velocityBrush, &randomizeBrush,
                                                                  &velocitySlider, &popup, &sliceDropDown })
        addAndMakeVisible (child);
}

BrushesArea::~BrushesArea()
{
    // The listener goes first, so no switch change can open or close the pop-up during
    // destruction. With onClose emptied, a pop-up that closes while being destroyed no longer
    // writes to the switch.
    sliceListener.reset();
    popup.onClose = {};
}

void BrushesArea::followSwitch()
{
    if (params.showSlice.getBool())
    {
        popup.show (uiState.sliceParam);

        // Carries a closing back to the switch. If the switch stayed on after the pad had closed,
        // the next request to open it would be no change and followSwitch() would not be told. The
        // callback holds its own connector instead of this area, and is mutable because it writes
        // through that copy.
        Parameters::Connector popupSwitch (params.showSlice);
        popup.onClose = CallbackFunc { [popupSwitch]() mutable { popupSwitch.setValueNotifying (0.0f); } };
        return;
    }

    // The switch is already off here, so an onClose that runs now only writes 0 over 0.
    popup.close();
}

void BrushesArea::resized()
{
    placeChild (slicerBrush, "SlicerBrush");
    placeChild (velocityBrush, "VelocityBrush");
    placeChild (noteBrush, "NoteOnOffBrush");
    placeChild (randomizeBrush, "RandomizeBrush");
    // Placed on every layout, open or not, so the pop-up already has its bounds when the switch
    // turns on.
    placeChild (popup, "SlicePopUp");
    placeChild (sliceDropDown, "SliceNumDropDown");
    placeChild (velocitySlider, "VelocityBrushSlider");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
