#pragma once

#include "foundation/Atomic.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "processor/GlobalSettings.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Message thread: advances the process's pad-trigger mode by one, stop, on, off, stop, ... (a
    mode outside 0 to 2 counts as stop, as it plays). */
void cycleTriggerMode();

/** The button of one pad-trigger mode: a hit area whose click advances the mode, showing its main
    image (also while pressed) and its hover image while the mouse is over it. */
class PadTriggerModeButton : public Widget
{
public:
    PadTriggerModeButton (const juce::String& mainImage, const juce::String& hoverImage);

    void resized() override;

    /** Advances the mode (the toggle's click action). */
    CallbackFunc button { [] { cycleTriggerMode(); } };
    Buttons::ImageFuncToggle toggle { button };

private:
    JUCE_DECLARE_NON_COPYABLE (PadTriggerModeButton)
};

/** Mode 0, stop: hits reach the sound only while the transport is stopped. */
class TriggerStopButton : public PadTriggerModeButton
{
public:
    TriggerStopButton() : PadTriggerModeButton ("PadTriggerOff.svg", "PadTriggerHover.svg") {}
};

/** Mode 1, on: hits always reach the sound. */
class TriggerOnButton : public PadTriggerModeButton
{
public:
    TriggerOnButton() : PadTriggerModeButton ("PadTriggerOn.svg", "PadTriggerOnHover.svg") {}
};

/** Mode 2, off: hits never reach the sound. */
class TriggerOffButton : public PadTriggerModeButton
{
public:
    TriggerOffButton() : PadTriggerModeButton ("PadTriggerMute.svg", "PadTriggerMuteHover.svg") {}
};

/** Shows and changes the process's pad-trigger mode (kept in the global settings): it holds the
    button of the current mode and builds it anew whenever the mode changes, from any editor of
    the process, within one shared-timer tick. Message thread. */
class TriggerButton : public Widget
{
public:
    TriggerButton();
    ~TriggerButton() override;

    void resized() override;

    /** The mode button shown now. */
    PadTriggerModeButton* getModeButton() const { return dynamic_cast<PadTriggerModeButton*> (holder.getComp()); }

    OptionalComp holder;

private:
    void rebuild();

    AtomicListener<int32_t> listener;

    JUCE_DECLARE_NON_COPYABLE (TriggerButton)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
