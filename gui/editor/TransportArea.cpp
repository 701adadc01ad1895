/*
 * Connects the toolbar's transport controls to one shared transport object. Play, swing and tempo
 * reach it through connectors to its values, while stop calls it through a callback. The swing
 * reference has no control of its own: a right press builds a menu from the current choices, and
 * the chosen item comes back through chooseSwingRef(), which records the undo step.
 */
#include "gui/editor/TransportArea.h"

#include "gui/kit/DropDownMenu.h"
#include "plugin/Layout.h"
#include "plugin/Undo.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Does nothing while the parent is empty, so a child is not given bounds before there is a
    // real size.
    void fill (juce::Component& child, juce::Component& parent)
    {
        if (parent.getWidth() > 0 && parent.getHeight() > 0)
            Utils::setBounds (child, parent.getLocalBounds().toFloat());
    }
} // namespace

// `playing` wraps the flag as a parameter and the toggle's connector is made from it, so `playing`
// has to stay declared before `toggle`.
PlayPauseButton::PlayPauseButton (Atomic<bool>& playFlag)
    : playing (playFlag),
      toggle (Parameters::Connector (playing))
{
    // Slots: on, off, on under the pointer, off under the pointer, on pressed, off pressed.
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("Transport_Play.svg", "Transport_Pause.svg",
                                                                "Transport_Play.svg", "Transport_PlayHover.svg",
                                                                "Transport_Play.svg", "Transport_Pause.svg"));
    addAndMakeVisible (toggle);
}

void PlayPauseButton::resized() { fill (toggle, *this); }

//==============================================================================
StopButton::StopButton (const CallbackFunc& action) : toggle (action)
{
    toggle.display.setImages (Buttons::ToggleImages::fromNames ("TransportStopOff.svg", "TransportStopOff.svg",
                                                                "TransportStopHover.svg", "TransportStopHover.svg",
                                                                "TransportStopOn.svg", "TransportStopOff.svg"));
    addAndMakeVisible (toggle);
}

void StopButton::resized() { fill (toggle, *this); }

//==============================================================================
BpmSlider::BpmSlider (const Parameters::Connector& tempo) : slider (tempo)
{
    // The slider brings its own value label. It gets the header label's colour and text height
    // here, so that the number matches the "BPM" caption beside it.
    auto& label = slider.value;
    label.font = getSemiBoldTypeface();
    label.colour = juce::Colour (HeaderLabel::textColour);
    label.justification = juce::Justification::centred;
    label.heightFraction = HeaderLabel::textHeight;
    label.repaint();
    addAndMakeVisible (slider);
}

void BpmSlider::resized() { fill (slider, *this); }

//==============================================================================
TransportArea::TransportArea (Sequencer::TransportControl& transportToUse)
    : transport (transportToUse),
      play (transport.playing),
      stop ([this] { stopTransport(); }),
      swingSlider (Parameters::Connector (transport.swing), { "MiniSliderBackHoriz.svg", "BinaryData" }, { "MiniSliderHandle.svg", "BinaryData" }),
      swingDrag (Parameters::Connector (transport.swing)),
      swingTip (swingDrag, Parameters::Connector (transport.swing)),
      tempo (Parameters::Connector (transport.tempo))
{
    // The first argument lets the area itself take clicks, which the right-click menu needs; the
    // second keeps its children clickable.
    setInterceptsMouseClicks (true, true);

    // Later children lie in front. The transparent drag slider comes after the drawn one and so
    // receives the mouse where they overlap; both are connected to the same swing value, so the
    // drawn handle follows the drag.
    for (auto* child : std::initializer_list<juce::Component*> { &play, &stop, &swingSlider, &swingDrag, &swingCaption, &tempoCaption, &tempo })
        addAndMakeVisible (child);

    // Right presses on the swing caption and the swing slider open the menu too (the caption lets
    // presses through to the area; the slider keeps them, so the area listens to it).
    swingCaption.addMouseListener (this, true);
    swingDrag.addMouseListener (this, true);
}

TransportArea::~TransportArea()
{
    // Undoes the two registrations made in the constructor while both controls still exist.
    swingDrag.removeMouseListener (this);
    swingCaption.removeMouseListener (this);
}

// Also called for presses on the swing caption and the drag slider. Only the button state is read,
// because the event's position may be relative to one of those children.
void TransportArea::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        DropDownMenu::show (this, createSwingRefMenu(), {});
}

juce::PopupMenu TransportArea::createSwingRefMenu()
{
    juce::PopupMenu menu;
    juce::PopupMenu::Item title ("Swing Ref:");
    title.setEnabled (false);
    menu.addItem (std::move (title));
    menu.addSeparator();

    const auto& choices = transport.swingRef->choices;
    // Read once per menu, so the tick shows the choice at the time the menu was built. With index
    // 1, the second entry is ticked.
    const auto current = transport.swingRef->getIndex();

    for (int i = 0; i < choices.size(); ++i)
    {
        juce::PopupMenu::Item item (choices[i]);
        item.setTicked (i == current);
        // The action runs after this method has returned, when the area may already be gone. The
        // safe pointer is null by then and the choice is dropped; `i` is copied because the loop
        // variable no longer exists.
        item.setAction ([safe = juce::Component::SafePointer<TransportArea> (this), i] {
            if (safe != nullptr)
                safe->chooseSwingRef (i);
        });
        menu.addItem (std::move (item));
    }

    return menu;
}

void TransportArea::chooseSwingRef (int index)
{
    Parameters::Connector swingRef (transport.swingRef);

    // Returning before the transaction begins keeps a repeated choice from leaving an undo step
    // that changes nothing.
    if (swingRef.getInt() == index)
        return;

    auto& undo = Undo::findInterface (this);
    // The calls nest: the transaction encloses the gesture, and the gesture encloses the single
    // value change. The change is marked before the transaction closes, so that it belongs to this
    // step.
    undo.beginTransaction();
    swingRef.beginGesture();
    swingRef.setInt (index);
    swingRef.endGesture();
    undo.markChanged();
    undo.endTransaction (swingRef.getName());
}

void TransportArea::stopTransport() { transport.stop(); }

void TransportArea::resized()
{
    placeChild (play, "Transport_Play");
    placeChild (stop, "Transport_Stop");
    // The draggable slider and the drawn one have separate rectangles, so the area that reacts to
    // the mouse can differ from the picture.
    placeChild (swingDrag, "SwingKnob");
    placeChild (swingSlider, "SwingHandle");
    placeChild (swingCaption, "SwingText");
    // The value tooltip lives inside the editor while it shows: its rectangle is one of the whole
    // design canvas.
    Utils::placeByFractions (swingTip.popup, getDimension ("SwingValue"));
    placeChild (tempo, "BPMSlider");
    placeChild (tempoCaption, "BPMLabel");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
