/*
 * Assembles the kit area from fills, header controls and sixteen pads, and connects each control
 * to its source: the kit preset, the interface state, the shared settings or a parameter of the
 * module itself. After construction the controls work on those sources directly, and the module's
 * remaining job is layout. Positions come from the dimension scheme by key, so a control is moved
 * by changing its rectangle there.
 */
#include "gui/editor/KitModule.h"

#include "gui/kit/PresetControls.h"
#include "processor/State.h"

namespace Kelvra::GUI::Plugins::Taktiva
{
namespace
{
    // Layout is skipped below 1 by 1, which leaves children at their previous bounds.
    bool hasArea (const juce::Component& c) { return c.getWidth() >= 1 && c.getHeight() >= 1; }
} // namespace

KitHeader::KitHeader()
{
    addAndMakeVisible (fill);
}

void KitHeader::resized()
{
    if (hasArea (*this))
        fill.setBounds (getLocalBounds());
}

//==============================================================================
KitSwitchButton::KitSwitchButton (const Parameters::Connector& parameter, const Buttons::ToggleImages& images)
    : toggle (parameter)
{
    toggle.display.setImages (images);
    addAndMakeVisible (toggle);
}

void KitSwitchButton::resized()
{
    if (hasArea (*this))
        toggle.setBounds (getLocalBounds());
}

MapMidiButton::MapMidiButton (const Parameters::Connector& mapMidi)
    : KitSwitchButton (mapMidi,
                       Buttons::ToggleImages::fromNames ("MapMidiOn.svg", "MapMidiOff.svg", {}, "MapMidiHover.svg", "MapMidiOn.svg", "MapMidiOff.svg"))
{
}

// Both pressed names are the off image, so the button looks off while held down in either state;
// MapMidiButton keeps the image of its current state when pressed.
MidiLearnButton::MidiLearnButton (const Parameters::Connector& midiLearn)
    : KitSwitchButton (midiLearn,
                       Buttons::ToggleImages::fromNames ("MidiLearnOn.svg", "MidiLearnOff.svg", {}, "MidiLearnHover.svg", "MidiLearnOff.svg", "MidiLearnOff.svg"))
{
}

// The on state uses one image with and without the mouse over it; only the off state changes on
// hover.
LockButton::LockButton (const Parameters::Connector& kitLock)
    : KitSwitchButton (kitLock, Buttons::ToggleImages::fromNames ("LockOnHover.svg", "LockOff.svg", "LockOnHover.svg", "LockOffHover.svg"))
{
}

//==============================================================================
KitPads::KitPads (Audio::Plugins::Taktiva::State& state)
{
    for (int i = 0; i < (int) pads.size(); ++i)
    {
        // The index ties everything together: it selects the pad's data in the kit and, in
        // resized(), its rectangle.
        pads[(size_t) i] = std::make_unique<DrumPad> (state, state.uiState, state.kit.content.pads, i);
        addAndMakeVisible (*pads[(size_t) i]);
    }
}

KitPads::~KitPads() = default;

std::string KitPads::getPadRectangleName (int index)
{
    // The order is the pad order: swapping two names would swap the places of two pads on screen
    // but not their contents. Index 9 gives "Tom1Pad", while -1 and 16 give an empty name.
    static const std::array<const char*, 16> names { "KickPad", "SnarePad", "RimPad", "ClapPad", "HiHatPad", "OpenHatPad",
                                                     "CrashPad", "RidePad", "Crash2Pad", "Tom1Pad", "Tom2Pad", "Tom3Pad",
                                                     "ShakerPad", "TrianglePad", "FX1Pad", "FX2Pad" };
    return index >= 0 && index < (int) names.size() ? names[(size_t) index] : "";
}

void KitPads::resized()
{
    for (size_t i = 0; i < pads.size(); ++i)
        placeChild (*pads[i], getPadRectangleName ((int) i));
}

//==============================================================================
KitModule::KitModule (Audio::Plugins::Taktiva::State& stateToShow)
    : state (stateToShow),
      kitName (state.kit),
      mapMidiButton (state.uiState.mapMidi),
      midiLearnButton (midiLearn),
      lockButton (Parameters::Connector (new Parameters::AtomicBool (state.shared.kitLock))),
      saveKit ([this] { PresetControls::savePresetDialog (state.kit, this); }),
      kitArrows (state.kit),
      pads (state)
{
    gradient.setInterceptsMouseClicks (false, false);

    // The list runs from back to front: background and row fills first, the gradient over them,
    // then the header and the pads. The buttons after the pads have to stay there, because the
    // pads' component spans the whole module and would otherwise lie over them.
    for (auto* child : std::initializer_list<juce::Component*> { &background, &topRow, &bottomRow, &gradient, &header, &kitName, &pads,
                                                                 &triggerButton, &midiLearnButton, &mapMidiButton, &kitArrows, &saveButton,
                                                                 &lockButton })
        addAndMakeVisible (child);
}

KitModule::~KitModule() = default;

void KitModule::resized()
{
    if (! hasArea (*this))
        return;

    background.setBounds (getLocalBounds());
    // KitPads gets the module's full bounds so that the pad rectangles, which it resolves against
    // its own size, are fractions of the module like those below.
    pads.setBounds (getLocalBounds());

    placeChild (header, "KitHeader");
    placeChild (gradient, "KitGradient");
    placeChild (kitName, "KitLabel");
    placeChild (saveButton, "SaveKit");
    placeChild (lockButton, "LockKit");
    placeChild (mapMidiButton, "MapMidi");
    placeChild (midiLearnButton, "MidiLearn");
    placeChild (topRow, "TopPadRow");
    placeChild (bottomRow, "BottomPadRow");
    placeChild (triggerButton, "PadTrigger");
    placeChild (kitArrows, "KitNavigation");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
