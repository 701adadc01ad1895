#pragma once

#include "gui/editor/HeaderLabel.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/OptionalComp.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

// The title strip of the master module: a band, the title "Master" and, at its right end, the
// audio settings button in the standalone program or the stereo / multi-output switch in the
// plug-ins. Message thread only.

namespace Kelvra::GUI::Plugins::Taktiva
{
/** Opens the standalone's audio and MIDI settings through the application function
    "Show Plugin Audio Settings" (nothing happens when none is registered). */
class SettingsButton : public Widget
{
public:
    static inline const juce::String functionName { "Show Plugin Audio Settings" };

    SettingsButton();
    ~SettingsButton() override;

    void resized() override;

    /** The click action: calls the registered function. */
    CallbackFunc button { [] { callSettingsFunction(); } };
    Buttons::ImageFuncToggle toggle { button };

private:
    static void callSettingsFunction();

    JUCE_DECLARE_NON_COPYABLE (SettingsButton)
};

/** The switch of the kit's "MultiOut": each pad to its own stereo output where the host provides
    one, or every pad into the main output. */
class StereoMultiToggle : public Widget
{
public:
    explicit StereoMultiToggle (const Parameters::Connector& multiOut);
    ~StereoMultiToggle() override;

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (StereoMultiToggle)
};

class MasterHeader : public Widget
{
public:
    /** Builds the settings button in the standalone program, the switch over `multiOut` in a
        plug-in. */
    explicit MasterHeader (const Parameters::Connector& multiOut);
    ~MasterHeader() override;

    /** The band over the whole header, the title on "MasterLabel", the control on
        "SettingsButton" (the settings button) or "StereoMultiToggle" (the switch). */
    void resized() override;

    SettingsButton* getSettingsButton() const { return dynamic_cast<SettingsButton*> (control.getComp()); }
    StereoMultiToggle* getMultiOutSwitch() const { return dynamic_cast<StereoMultiToggle*> (control.getComp()); }

    Generic::SolidFill band { "MasterHeader" };
    HeaderLabel title { "Master" };
    OptionalComp control;

private:
    JUCE_DECLARE_NON_COPYABLE (MasterHeader)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
