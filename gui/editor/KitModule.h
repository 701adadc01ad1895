#pragma once

#include "gui/editor/DrumPad.h"
#include "gui/editor/PresetArrows.h"
#include "gui/editor/PresetButtons.h"
#include "gui/editor/TriggerButton.h"
#include "gui/kit/Buttons.h"
#include "gui/kit/Images.h"
#include "gui/kit/Widget.h"
#include "plugin/Connector.h"

#include <array>
#include <memory>

namespace Kelvra::Audio::Plugins::Taktiva
{
class State;
}

namespace Kelvra::GUI::Plugins::Taktiva
{
/** The strip behind the kit module's header controls. */
class KitHeader : public Widget
{
public:
    KitHeader();

    void resized() override;

    Generic::SolidFill fill { "KitHeader" };
};

/** A switch of the kit header: an image toggle bound to a switch parameter, filling the button. */
class KitSwitchButton : public Widget
{
public:
    KitSwitchButton (const Parameters::Connector& parameter, const Buttons::ToggleImages& images);

    void resized() override;

    Buttons::ImageToggle toggle;

private:
    JUCE_DECLARE_NON_COPYABLE (KitSwitchButton)
};

/** Shows every pad's MIDI note editor while on (the interface state's mapMidi). */
class MapMidiButton : public KitSwitchButton
{
public:
    explicit MapMidiButton (const Parameters::Connector& mapMidi);
};

/** The MIDI-learn switch; it only changes its own image. */
class MidiLearnButton : public KitSwitchButton
{
public:
    explicit MidiLearnButton (const Parameters::Connector& midiLearn);
};

/** The kit lock: while on, loads of the whole state (presets, undo, the host's state) keep the
    kit. A setting, never an undo step. */
class LockButton : public KitSwitchButton
{
public:
    explicit LockButton (const Parameters::Connector& kitLock);
};

/** The sixteen drum pads, each on the rectangle of its role: pads 8 to 15 in the top row, 0 to 7
    in the bottom row, each row in index order from the left. */
class KitPads : public Widget
{
public:
    explicit KitPads (Audio::Plugins::Taktiva::State& state);
    ~KitPads() override;

    void resized() override;

    /** The rectangle key of pad `index` ("KickPad", ..., "FX2Pad"); empty outside 0 to 15. */
    static std::string getPadRectangleName (int index);

    std::array<std::unique_ptr<DrumPad>, 16> pads;

private:
    JUCE_DECLARE_NON_COPYABLE (KitPads)
};

/** The kit module: the sixteen drum pads in two rows and, above them, the pad-trigger button, the
    MIDI-map and MIDI-learn switches, the kit's name with its preset menu, the kit lock, the save
    button and the kit arrows. It only builds and places its children, each on its rectangle of the
    dimension scheme as a fraction of the module. Message thread. */
class KitModule : public Widget
{
public:
    explicit KitModule (Audio::Plugins::Taktiva::State& state);
    ~KitModule() override;

    void resized() override;

    Audio::Plugins::Taktiva::State& state;
    /** The MIDI-learn switch; nothing else reads it. */
    Parameters::Utility<Parameters::Default> midiLearn { 0.0f };
    KitHeader header;
    SVGImage gradient { "GradientLayer.svg", "BinaryData" };
    PresetButton kitName;
    MapMidiButton mapMidiButton;
    MidiLearnButton midiLearnButton;
    LockButton lockButton;
    /** Opens the save dialog of the kit preset. */
    CallbackFunc saveKit;
    SaveButton saveButton { saveKit };
    Generic::SolidFill topRow { "TopPadRow" };
    Generic::SolidFill bottomRow { "BottomPadRow" };
    NextPrevKit kitArrows;
    TriggerButton triggerButton;
    Generic::SolidFillStroke background { "KitModule" };
    KitPads pads;

private:
    JUCE_DECLARE_NON_COPYABLE (KitModule)
};
} // namespace Kelvra::GUI::Plugins::Taktiva
