#pragma once

#include "gui/editor/ControlLabel.h"
#include "gui/editor/HeaderLabel.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Sliders.h"
#include "gui/kit/ToolTips.h"
#include "gui/kit/Widget.h"
#include "plugin/Parameter.h"
#include "sequencer/Transport.h"

// The transport controls of the toolbar: play/pause, stop, the swing slider with its value
// tooltip, the tempo and, on a right click, the swing reference. They act on the sequencer's
// transport, which the audio thread takes at the start of every block; while a host drives the
// transport they show the host's state. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Shows and flips the transport's play flag (no undo step). "Transport_Pause.svg" (the play
    glyph) while stopped, "Transport_PlayHover.svg" under the pointer, "Transport_Play.svg" (lit,
    with the pause glyph) while playing. */
class PlayPauseButton : public juce::Component
{
public:
    /** The flag must outlive the button. */
    explicit PlayPauseButton (Atomic<bool>& playFlag);

    void resized() override;

    Parameters::AtomicBool playing;
    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (PlayPauseButton)
};

/** Runs its action once per click (after the release inside it). */
class StopButton : public Widget
{
public:
    explicit StopButton (const CallbackFunc& action);

    void resized() override;

    Buttons::ImageFuncToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (StopButton)
};

/** The tempo: its text, dragged up and down like a slider, typed over (three digits at most)
    after a double click. Every change asks the editor to update. */
class BpmSlider : public Widget
{
public:
    explicit BpmSlider (const Parameters::Connector& tempo);

    void resized() override;

    Sliders::BpmSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE (BpmSlider)
};

/** The transport controls. The area covers the whole toolbar and places its controls on the
    toolbar's rectangles; it takes clicks itself, so a right click anywhere on the toolbar that no
    other control takes (and on the swing caption and slider) opens the swing-reference menu. */
class TransportArea : public Widget
{
public:
    /** The transport must outlive the area. */
    explicit TransportArea (Sequencer::TransportControl& transport);
    ~TransportArea() override;

    /** A right press opens the swing-reference menu; other presses do nothing here. */
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;

    /** "Swing Ref:" (disabled), then "1/8", "1/4", "1/2" with the current one ticked. Choosing
        another one sets "SwingRef" as one undo step; choosing the ticked one does nothing. */
    juce::PopupMenu createSwingRefMenu();

    /** Stops the transport and moves it back to the start, as one change the next block takes. */
    void stopTransport();

    Sequencer::TransportControl& transport;
    PlayPauseButton play;
    StopButton stop;
    ControlLabel swingCaption { "Swing" };
    HorizontalSliderWithBackground swingSlider;
    TransparentSliderHorizontal swingDrag;
    ToolTips::Label swingTip;
    BpmSlider tempo;
    HeaderLabel tempoCaption { "BPM" };

private:
    void chooseSwingRef (int index);

    JUCE_DECLARE_NON_COPYABLE (TransportArea)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
