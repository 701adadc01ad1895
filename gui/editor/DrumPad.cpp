/*
 * Shows one drum pad and decides what its selection and its veil mean. Two small parameters
 * compute their values on request from the kit, or from the randomizer's drum list while the
 * randomize brush is in force, so neither stores a state of its own. The selection toggle reads
 * and writes the first; a listener on the second puts up or removes the veil. Another listener
 * swaps the MIDI note editor in and out, and the mouse player hears the toggle's presses to play
 * the pad.
 */
#include "gui/editor/DrumPad.h"

#include "gui/editor/MidiPad.h"
#include "gui/editor/PadRoles.h"
#include "processor/State.h"

#include <algorithm>

namespace Kelvra::GUI::Plugins::Taktiva
{
bool isRandomizeBrush (const Sequencer::UIState::State& uiState)
{
    return Sequencer::UIState::getCurrentBrush (uiState) == (int32_t) Sequencer::UIState::Brush::randomize;
}

bool isRandomizerDrum (const Audio::Plugins::Taktiva::State& state, int padIndex)
{
    const auto& drums = state.sequencer.randomizer.settings.possibleNotes;
    return std::find (drums.begin(), drums.end(), padIndex) != drums.end();
}

//==============================================================================
DrumPadSelectedParam::DrumPadSelectedParam (Audio::Plugins::Taktiva::State& stateToUse,
                                            Sequencer::UIState::State& interfaceState,
                                            Audio::DrumSampler::Pads& kitPads,
                                            int index)
    : state (stateToUse), uiState (interfaceState), pads (kitPads), padIndex (index)
{
}

float DrumPadSelectedParam::getValue() const
{
    if (isRandomizeBrush (uiState))
        return isRandomizerDrum (state, padIndex) ? 1.0f : 0.0f;

    return pads.selected.getInt() == padIndex ? 1.0f : 0.0f;
}

void DrumPadSelectedParam::setValueNotifying (float x)
{
    // The brush is checked at the moment of the write, so the same click edits the drum list or
    // selects the pad depending on the brush then in force.
    if (isRandomizeBrush (uiState))
    {
        auto& drums = state.sequencer.randomizer.settings.possibleNotes;

        if (x > 0.0f)
        {
            // Keeps the list free of duplicates: with drums 0 and 4 listed, switching on pad 4
            // changes nothing, while pad 7 is appended.
            if (! isRandomizerDrum (state, padIndex))
                drums.push_back (padIndex);
        }
        else
        {
            // Removes every occurrence of the pad, and does nothing when it is not listed.
            drums.erase (std::remove (drums.begin(), drums.end(), padIndex), drums.end());
        }

        return;
    }

    // Switching off is ignored, so some pad stays selected; another pad takes over by being
    // switched on.
    if (x > 0.0f)
        pads.selected.writeInt (juce::jlimit (0, Audio::DrumSampler::SelectedParam::maxValue, padIndex));
}

//==============================================================================
DrumOverlayParam::DrumOverlayParam (Audio::Plugins::Taktiva::State& stateToUse,
                                    Sequencer::UIState::State& interfaceState,
                                    Audio::DrumSampler::Pads& kitPads,
                                    int index)
    : state (stateToUse), uiState (interfaceState), pads (kitPads), padIndex (index)
{
}

float DrumOverlayParam::getValue() const
{
    if (isRandomizeBrush (uiState))
        return isRandomizerDrum (state, padIndex) ? 0.0f : 1.0f;

    const auto* pad = pads.getPad (padIndex);
    // A pad that does not exist counts as veiled.
    return pad != nullptr && pad->playback->audible.get() ? 0.0f : 1.0f;
}

//==============================================================================
DrumPad::DrumPad (Audio::Plugins::Taktiva::State& stateToUse,
                  Sequencer::UIState::State& interfaceState,
                  Audio::DrumSampler::Pads& kitPads,
                  int index)
    : state (stateToUse),
      uiState (interfaceState),
      pads (kitPads),
      padIndex (index),
      selectedParam (state, uiState, pads, padIndex),
      overlayParam (state, uiState, pads, padIndex),
      hitQueue (state.kit.content.hitQueue),
      selection (selectedParam),
      icon (getPadIcon (padIndex), "BinaryData"),
      colourBar (getPadColourName (padIndex)),
      player (pads, padIndex, hitQueue, selection.toggle, uiState),
      meter (pads.pads[(size_t) padIndex].playback->outputLevel.left, padIndex),
      midiMapListener (uiState.mapMidi, CallbackFunc { [this] { updateMidiEditor(); } }, true),
      padOnOffListener (overlayParam, CallbackFunc { [this] { updateOverlay(); } }, true)
{
    jassert (padIndex >= 0 && padIndex < (int) pads.pads.size());

    // Makes the toggle act on the press, the same moment at which the player queues its note-on,
    // instead of on the release.
    selection.toggle.triggerOnMouseDown = true;
    selection.display.setImages (Buttons::ToggleImages::fromNames ("PadBackSelected.svg", "PadBack.svg", {}, "PadBackHover.svg"));

    Helpers::initFileDrag (this, pads.pads[(size_t) padIndex]);

    // The icon and the bar let presses fall through to the toggle behind them. The two holders are
    // transparent themselves but let their content take presses, which the MIDI editor needs.
    icon.setInterceptsMouseClicks (false, false);
    colourBar.setInterceptsMouseClicks (false, false);
    midiHolder.setInterceptsMouseClicks (false, true);
    overlayHolder.setInterceptsMouseClicks (false, true);

    // The order is back to front: the toggle lies under everything, and the veil is drawn over the
    // MIDI editor too.
    for (auto* child : std::initializer_list<juce::Component*> { &selection, &icon, &colourBar, &meter, &midiHolder, &overlayHolder })
        addAndMakeVisible (child);
}

// The two listeners are declared last and so destroyed first, before the holders and parameters
// their callbacks use.
DrumPad::~DrumPad() = default;

void DrumPad::updateMidiEditor()
{
    if (uiState.mapMidi.getBool())
    {
        // Each pad edits its own mapping entry, counted from the first pad note: pad 3 gets the
        // entry at firstPadNote + 3.
        auto& entry = state.kit.content.mapping[(size_t) (Midi::NoteMapper::firstPadNote + padIndex)];
        midiHolder.setComp (std::make_unique<MidiPad> (Parameters::Connector (new Audio::Plugins::Taktiva::PadMappingParam (entry))));
    }
    else
    {
        midiHolder.setComp (nullptr);
    }

    // Lays the pad out again now that the holder's content has changed.
    resized();
}

void DrumPad::updateOverlay()
{
    // The value is exactly 0 or 1, so 0.5 separates the two cleanly.
    if (overlayParam.getValue() > 0.5f)
    {
        auto overlay = std::make_unique<Shapes::BypassModuleOverlay>();
        // Needed because overlayHolder lets its content take clicks. A veil that caught them would
        // stop a muted pad from being selected, and an unlisted one from being added to the
        // randomizer's drums.
        overlay->setInterceptsMouseClicks (false, false);
        overlayHolder.setComp (std::move (overlay));
    }
    else
    {
        overlayHolder.setComp (nullptr);
    }
}

void DrumPad::paintOverChildren (juce::Graphics& g)
{
    FileDragHelpers::paintDragVeil (g, *this);
}

void DrumPad::resized()
{
    // updateMidiEditor() may call this before the pad has a size, when there is nothing to lay
    // out.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    for (auto* child : std::initializer_list<juce::Component*> { &selection, &icon, &meter, &midiHolder, &overlayHolder })
        child->setBounds (getLocalBounds());

    // The bar alone has a rectangle of its own; the other children fill the pad.
    placeChild (colourBar, "DrumCircleSize");
}
} // namespace Kelvra::GUI::Plugins::Taktiva
