/*
 * Exercises the kit module's sixteen drum pads inside a hosted module: layout, selection, playing,
 * file drops, veils, meters and the MIDI note editors. Tests act on the components with mouse and
 * drag events, then compare the shared state, the queued hits and the host's undo steps. Data also
 * flows the other way, as a rendered audio block publishes levels and audibility that the pads
 * pick up later. Such interface changes are awaited with pumpUntil, while the checks right after a
 * press or a drop expect the state to have changed at once.
 */
#include "gui_kit_module/KitModuleFixture.h"

#include "gui/editor/MidiPad.h"
#include "gui/editor/PadRoles.h"
#include "sampler/Samples.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using namespace Kelvra;
using namespace Kelvra::Testing;
using GUI::Plugins::Taktiva::DrumPad;
using GUI::Plugins::Taktiva::MidiPad;

// The background's file name stands for the selection state: PadBackSelected.svg when shown as
// selected, PadBack.svg otherwise.
juce::String shownBackground (DrumPad& pad) { return pad.selection.display.getShownFileName(); }

// Collects the indices of the pads that have an overlay at this moment. Comparing whole sets
// catches a pad veiled by mistake as well as one left out.
std::set<int> veiledPads (HostedKitModule& ui)
{
    std::set<int> veiled;

    for (int i = 0; i < 16; ++i)
        if (ui.pad (i).getOverlay() != nullptr)
            veiled.insert (i);

    return veiled;
}

// The expected veil when a single pad stays audible: 5 gives the other fifteen indices.
std::set<int> allPadsBut (int kept)
{
    std::set<int> pads;

    for (int i = 0; i < 16; ++i)
        if (i != kept)
            pads.insert (i);

    return pads;
}

// Writes a mono 24-bit sine at 48 kHz with a peak of 0.5 into the home directory and returns the
// file. The default 2000 samples last about 42 ms.
juce::File writeWav (const juce::String& name, int length = 2000)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    juce::AudioBuffer<float> audio (1, length);

    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));

    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
    // The writer owns the stream from here on, so the unique_ptr has to let go or the stream would
    // be deleted twice. The writer's own destruction at the end of the function completes the file
    // before the caller uses it.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, length);
    return file;
}

/** The paths of a pad's layer sources, in order. */
juce::StringArray layerSources (const Audio::DrumSampler::Pad& pad)
{
    juce::StringArray paths;

    // A layer without a source still adds an entry, so two lists are equal only if the number and
    // order of the layers match too.
    for (const auto& layer : pad.layers)
        paths.add (layer.holder.source != nullptr ? layer.holder.source->getPath() : "none");

    return paths;
}

//==============================================================================
TEST (PadRoles, IconsAndColourKeysFollowTheRolesWithTheColourKeysOneStepBehindFromTheSecondCrash)
{
    using GUI::Plugins::Taktiva::getPadColourName;
    using GUI::Plugins::Taktiva::getPadIcon;

    struct Case
    {
        int index;
        const char* icon;
        const char* colour;
    };

    // The rows sit where the rule changes: index 7 has icon and colour of the same role, 8 pairs
    // the second crash's icon with the first tom's colour, and 15 ends on FX3Color. Indices just
    // outside 0 to 15 give empty strings.
    for (const auto& c : { Case { 0, "KickIcon.svg", "KickColor" },
                           Case { 7, "RideIcon.svg", "RideColor" },
                           Case { 8, "Crash2Icon.svg", "Tom1Color" },
                           Case { 9, "Tom1Icon.svg", "Tom2Color" },
                           Case { 15, "FX2Icon.svg", "FX3Color" },
                           Case { -1, "", "" },
                           Case { 16, "", "" } })
    {
        EXPECT_EQ (getPadIcon (c.index), juce::String (c.icon)) << c.index;
        EXPECT_EQ (getPadColourName (c.index), c.colour) << c.index;
    }
}

TEST_F (KitModuleTest, EveryPadSitsOnItsRoleRectangleWithItsIconAndColourBar)
{
    HostedKitModule ui (state());
    EXPECT_EQ (ui.module.getBounds(), juce::Rectangle<int> (10, 787, 594, 283));

    for (int i = 0; i < 16; ++i)
    {
        auto& pad = ui.pad (i);
        const auto column = i % 8;
        // Eight columns of 73 pixels with a gap of 1, so the step is 74. Pads 0 to 7 form the
        // lower row at y 181 and 8 to 15 the upper one at y 65; pad 10, in column 2, starts at x
        // 149.
        const auto expected = juce::Rectangle<float> (1.0f + 74.0f * (float) column, i < 8 ? 181.0f : 65.0f, 73.0f, 82.0f);
        const auto placed = placedBounds (pad);
        // Position and size are compared with a small tolerance, since the placed bounds are
        // floating point.
        EXPECT_NEAR (placed.getX(), expected.getX(), 0.01) << i;
        EXPECT_NEAR (placed.getY(), expected.getY(), 0.01) << i;
        EXPECT_NEAR (placed.getWidth(), 73.0, 0.01) << i;
        EXPECT_NEAR (placed.getHeight(), 82.0, 0.01) << i;

        EXPECT_EQ (pad.icon.getName(), GUI::Plugins::Taktiva::getPadIcon (i));
        EXPECT_TRUE (pad.icon.hasDrawing()) << i;
        EXPECT_EQ (pad.colourBar.colourName, GUI::Plugins::Taktiva::getPadColourName (i));
    }

    // The colour bar across the top of the pad, in the scheme's colour of its key.
    auto& crash2 = ui.pad (8).colourBar;
    EXPECT_EQ (placedBounds (crash2), juce::Rectangle<float> (5.0f, 5.0f, 64.0f, 10.0f));
    // The bar is rendered on its own and sampled at its middle height, away from the edges. Both
    // sampled pads have a colour key that differs from their icon's role, so a mix-up of the two
    // would show.
    EXPECT_EQ (crash2.createComponentSnapshot (crash2.getLocalBounds()).getPixelAt (30, 5), juce::Colour (128, 50, 50));
    auto& fx2 = ui.pad (15).colourBar;
    EXPECT_EQ (fx2.createComponentSnapshot (fx2.getLocalBounds()).getPixelAt (30, 5), juce::Colour (40, 90, 25));
}

TEST_F (KitModuleTest, APressSelectsThePadAndWithTheRandomizeBrushTogglesItAmongTheRandomizersDrums)
{
    HostedKitModule ui (state());
    // Both are references into the live state, so each later check reads the current value.
    auto& selected = state().kit.content.pads.selected;
    auto& drums = state().sequencer.randomizer.settings.possibleNotes;

    pressAndRelease (ui.pad (3).selection.toggle);
    ASSERT_TRUE (pumpUntil ([&] { return selected.getInt() == 3 && shownBackground (ui.pad (3)) == "PadBackSelected.svg"; }));
    EXPECT_EQ (shownBackground (ui.pad (0)), "PadBack.svg");

    // A selected pad stays selected; the right button selects as the left does.
    pressAndRelease (ui.pad (3).selection.toggle);
    pressAndRelease (ui.pad (6).selection.toggle, nullptr, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (pumpUntil ([&] { return selected.getInt() == 6; }));
    pressAndRelease (ui.pad (6).selection.toggle);
    // Selection is already 6 before this press, so pumping until it equals 6 would prove nothing;
    // the ticks give a wrong change time to appear first.
    ticks();
    EXPECT_EQ (selected.getInt(), 6);
    ui.pad (6).selection.toggle.mouseExit (mouseEventAt (ui.pad (6).selection.toggle, {}, {}));
    EXPECT_TRUE (ui.host.steps().empty());

    // Holding the randomize key shows the randomizer's drums as selected and veils the others.
    drums = { 1, 2 };
    keys.hold (Sequencer::UIState::getBrushKey().getKeyCode());
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui) == std::set<int> { 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }; }));
    EXPECT_EQ (shownBackground (ui.pad (1)), "PadBackSelected.svg");
    EXPECT_EQ (shownBackground (ui.pad (6)), "PadBack.svg");

    // Clicks toggle the membership, the veil follows; nothing is an undo step.
    pressAndRelease (ui.pad (3).selection.toggle);
    pressAndRelease (ui.pad (1).selection.toggle);
    // From { 1, 2 }, the press on 3 adds it and the press on 1 removes it, leaving { 2, 3 }.
    ASSERT_TRUE (pumpUntil ([&] { return drums == Vector<int32_t> { 2, 3 }; }));
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui).count (3) == 0 && veiledPads (ui).count (1) == 1; }));
    pressAndRelease (ui.pad (3).selection.toggle);
    ASSERT_TRUE (pumpUntil ([&] { return drums == Vector<int32_t> { 2 }; }));
    EXPECT_TRUE (ui.host.steps().empty());

    // Letting the key go restores the kit's view: every pad is audible, pad 6 stays selected.
    keys.releaseAll();
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui).empty(); }));
    // The toggling above went to the randomizer's list alone, so the kit's selection has survived
    // it.
    EXPECT_EQ (selected.getInt(), 6);
    EXPECT_EQ (shownBackground (ui.pad (6)), "PadBackSelected.svg");
    EXPECT_EQ (shownBackground (ui.pad (2)), "PadBack.svg");
}

TEST_F (KitModuleTest, APressPlaysThePadInTheNextBlockAtTheVelocityBrushsValueByTheTriggerMode)
{
    HostedKitModule ui (state());
    rig.giveBurst ({ 1 });
    auto& pad = ui.pad (1);
    // The pad's output level as the audio side publishes it, used as a second witness beside the
    // rendered samples.
    auto& level = state().kit.content.pads.pads[1].playback->outputLevel.left;

    // The same press is made in both trigger modes: the block after it must carry sound with the
    // trigger on and stay silent with it off.
    for (const auto mode : { Audio::Plugins::Taktiva::Trigger::on, Audio::Plugins::Taktiva::Trigger::off })
    {
        SCOPED_TRACE (mode);
        trigger().type = mode;
        // A block before the press shows that the pad starts silent, so any level afterwards comes
        // from this press.
        block();
        EXPECT_EQ (level.get(), 0.0f);

        pressAndRelease (pad.selection.toggle, &pad.player);
        const auto heard = ProcessorRig::energy (block(), 0) > 0.0;
        EXPECT_EQ (heard, mode == Audio::Plugins::Taktiva::Trigger::on);
        EXPECT_EQ (level.get() > 0.0f, heard);
        // Renders the rest of the sound away, because the next pass again expects a level of 0.
        rig.run (4096, 512);
    }

    // What the press and the release queue: the pad's mapped note (the snare's 38), at the velocity
    // brush's value itself; the pad is selected at the press.
    for (const auto velocity : { 15, 100, 127 })
    {
        state().uiState.velocity = velocity;
        // Selecting pad 0 first makes the later 1 proof that this press did the selecting.
        state().kit.content.pads.selected.writeInt (0);
        const auto centre = pad.selection.toggle.getLocalBounds().toFloat().getCentre();

        // The player is called directly and no block runs in between, so the hits stay in the
        // queue until takeHits collects them. Press and release are taken separately to check each
        // one alone.
        pad.player.mouseDown (mouseEventAt (pad.selection.toggle, centre));
        EXPECT_EQ (state().kit.content.pads.selected.getInt(), 1);
        auto hits = takeHits();
        ASSERT_EQ (hits.size(), 1u);
        EXPECT_TRUE (hits[0].isNoteOn());
        EXPECT_EQ (hits[0].getNoteNumber(), 38);
        EXPECT_EQ (hits[0].getVelocity(), velocity);

        pad.player.mouseUp (mouseEventAt (pad.selection.toggle, centre, {}));
        hits = takeHits();
        ASSERT_EQ (hits.size(), 1u);
        // The raw status byte is read because JUCE's isNoteOff also accepts a note-on with
        // velocity 0. 0x80 is a true note-off on channel 1.
        EXPECT_EQ (hits[0].getRawData()[0], 0x80);
        EXPECT_EQ (hits[0].getNoteNumber(), 38);
    }

    // With the queue full (200 hits before the next block) a press adds nothing but still selects.
    for (int i = 0; i < 200; ++i)
        state().kit.content.hitQueue.addNoteOn (60, 1.0f);

    state().kit.content.pads.selected.writeInt (0);
    pressAndRelease (pad.selection.toggle, &pad.player);
    EXPECT_EQ (state().kit.content.hitQueue.getNumQueued(), 200);
    EXPECT_EQ (state().kit.content.pads.selected.getInt(), 1);
    state().kit.content.hitQueue.clear();

    // With Shift held neither the press nor its release queues anything or selects.
    state().kit.content.pads.selected.writeInt (0);
    pressAndRelease (pad.selection.toggle, &pad.player,
                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (takeHits().empty());
    EXPECT_EQ (state().kit.content.pads.selected.getInt(), 0);
}

TEST_F (KitModuleTest, AnAudioFileDroppedOnAPadBecomesItsOnlyLayerAsOneUndoStepAndAnythingElseChangesNothing)
{
    HostedKitModule ui (state());
    auto& pad = ui.pad (2);
    auto& kitPad = state().kit.content.pads.pads[2];
    const auto first = writeWav ("first.wav");
    const auto second = writeWav ("second.wav");
    const auto text = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a sound"));
    // The kit's own layers, kept as the reference for both the refused drops and the undo.
    const auto before = layerSources (kitPad);

    // Files hovering over the pad veil it in white.
    const auto plain = pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (4, 70);
    // Even a text file is accepted for hovering; its content is judged only when it is dropped.
    EXPECT_TRUE (pad.isInterestedInFileDrag ({ text.getFullPathName() }));
    pad.fileDragEnter ({ first.getFullPathName() }, 10, 10);
    const auto veiled = pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (4, 70);
    EXPECT_GT (veiled.getPerceivedBrightness(), plain.getPerceivedBrightness() + 0.2f);
    pad.fileDragExit ({ first.getFullPathName() });
    EXPECT_EQ (pad.createComponentSnapshot (pad.getLocalBounds()).getPixelAt (4, 70), plain);

    // Neither text nor a missing file changes anything.
    for (const auto& path : { text.getFullPathName(), first.getSiblingFile ("missing.wav").getFullPathName(), juce::String ("relative.wav") })
    {
        pad.filesDropped ({ path }, 10, 10);
        EXPECT_EQ (layerSources (kitPad), before) << path;
        EXPECT_TRUE (ui.host.steps().empty()) << path;
        EXPECT_EQ (ui.host.updates, 0) << path;
    }

    // Of two sound files, the first becomes the pad's only layer.
    pad.filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 10, 10);
    ASSERT_EQ (kitPad.layers.size(), 1u);
    // The cast shows that the layer plays from a loaded file buffer. The sample is named after the
    // file without its extension.
    auto* sample = dynamic_cast<Audio::DrumSampler::Sample::FileBuffer*> (kitPad.layers[0].holder.source.get());
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->name, "first");
    EXPECT_EQ (ui.host.steps(), std::vector<std::string> { "Load Custom Sample" });
    EXPECT_EQ (ui.host.updates, 1);
    // No fileDragExit follows a drop here, so filesDropped itself has to end the hover state.
    EXPECT_FALSE (pad.isDragging);

    // One undo brings the pad's sound back.
    ui.host.undo.undo();
    EXPECT_EQ (layerSources (kitPad), before);
}

TEST_F (KitModuleTest, WhileTheKitIsLockedUndoingPastAKitEditKeepsTheKit)
{
    HostedKitModule ui (state());
    auto& kitPad = state().kit.content.pads.pads[4];
    // The lock is set through its button, and the drop has to wait until the shared state reports
    // it.
    pressAndRelease (ui.module.lockButton.toggle.toggle);
    ASSERT_TRUE (pumpUntil ([&] { return state().shared.kitLock.get(); }));

    ui.pad (4).filesDropped ({ writeWav ("mine.wav").getFullPathName() }, 5, 5);
    ASSERT_EQ (ui.host.steps(), std::vector<std::string> { "Load Custom Sample" });
    // Taken after the drop: the lock does not stop the edit or its undo step, it only makes the
    // undo leave the kit's sounds alone. The test therefore compares with the new layers, not the
    // old ones.
    const auto loaded = layerSources (kitPad);
    ui.host.undo.undo();
    EXPECT_EQ (layerSources (kitPad), loaded);
    ASSERT_EQ (kitPad.layers.size(), 1u);
    EXPECT_NE (dynamic_cast<Audio::DrumSampler::Sample::FileBuffer*> (kitPad.layers[0].holder.source.get()), nullptr);
}

TEST_F (KitModuleTest, MutedAndUnsoloedPadsAreVeiledAfterTheNextBlockAndTheVeilLetsPressesThrough)
{
    HostedKitModule ui (state());
    auto& pads = state().kit.content.pads.pads;
    block();
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui).empty(); }));

    // Only a rendered block tells the pads.
    pads[2].playback->mute = true;
    ticks();
    EXPECT_TRUE (veiledPads (ui).empty());
    block();
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui) == std::set<int> { 2 }; }));

    pads[5].playback->solo = true;
    block();
    // Solo on pad 5 veils every other pad; pad 2 is now both muted and unsoloed and still counts
    // once.
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui) == allPadsBut (5); }));

    // The veil darkens the pad but takes no press: the pad beneath gets it.
    auto& veiled = ui.pad (2);
    // The centre is converted to the host's coordinates, so the lookup passes through the whole
    // component tree as a real click would.
    const auto centre = ui.host.getLocalPoint (&veiled, veiled.getLocalBounds().getCentre());
    EXPECT_EQ (ui.host.getComponentAt (centre), &veiled.selection.toggle);

    // Under the veil, the MIDI note editor takes the presses.
    state().uiState.mapMidi.setBool (true);
    ASSERT_TRUE (pumpUntil ([&] { return veiled.getMidiEditor() != nullptr; }));
    EXPECT_EQ (ui.host.getComponentAt (centre), &dynamic_cast<MidiPad*> (veiled.getMidiEditor())->slider);
    // The editor has to go before the rest of the test, which is about audibility alone.
    state().uiState.mapMidi.setBool (false);

    pads[5].playback->solo = false;
    pads[2].playback->mute = false;
    block();
    ASSERT_TRUE (pumpUntil ([&] { return veiledPads (ui).empty(); }));
}

TEST_F (KitModuleTest, TheMeterTintsThePadInItsColourWithOpacityLiftedAtLowLevels)
{
    using GUI::Plugins::Taktiva::PadMeter;

    // The opacity curve: 0.5 shows 0.9, 0.01 about 0.497; silence nothing, above 1 full.
    EXPECT_EQ (PadMeter::getAlpha (0.0f), 0);
    EXPECT_EQ (PadMeter::getAlpha (-1.0f), 0);
    // Alpha runs from 0 to 255, so 0.9 is 229.5 and 0.4966 about 126.6; the tolerance of 1 absorbs
    // the rounding. Levels outside 0 to 1 are clamped to the ends.
    EXPECT_NEAR (PadMeter::getAlpha (0.5f), 0.9 * 255.0, 1.0);
    EXPECT_NEAR (PadMeter::getAlpha (0.01f), 0.4966 * 255.0, 1.0);
    EXPECT_EQ (PadMeter::getAlpha (1.0f), 255);
    EXPECT_EQ (PadMeter::getAlpha (3.0f), 255);

    HostedKitModule ui (state());
    auto& meter = ui.pad (8).meter;
    auto& level = state().kit.content.pads.pads[8].playback->outputLevel.left;
    // Renders the meter alone, without the pad beneath, so the pixel's alpha is the meter's own
    // opacity.
    auto pixel = [&] { return meter.createComponentSnapshot (meter.getLocalBounds(), false).getPixelAt (40, 40); };

    struct Case
    {
        float level;
        int alpha;
    };

    for (const auto c : { Case { 1.0f, 255 }, Case { 0.5f, PadMeter::getAlpha (0.5f) }, Case { 0.0f, 0 } })
    {
        level.set (c.level);
        // The level is written as the audio side would write it. Exact float comparison works
        // because the reader shows the same value unchanged; the snapshot must wait for it or it
        // would catch the previous case.
        ASSERT_TRUE (pumpUntil ([&] { return meter.reader.shownLevel == c.level; })) << c.level;
        const auto shown = pixel();
        EXPECT_NEAR (shown.getAlpha(), c.alpha, 1) << c.level;

        // Pad 8 (the second crash) lights up in the colour of "Tom1Color".
        if (c.alpha == 255)
        {
            EXPECT_EQ (shown, juce::Colour (128, 50, 50));
        }
    }
}

TEST_F (KitModuleTest, TheMidiMapSwitchCoversEveryPadWithItsNoteWhichADragChangesAsOneUndoStep)
{
    auto& mapping = state().kit.content.mapping;
    // Set before the module is built, so the editors must exist straight away; the loop below does
    // not pump for them.
    state().uiState.mapMidi.setBool (true);
    HostedKitModule ui (state());

    // Looks the editor up afresh on every call, because editors are destroyed and rebuilt as the
    // switch changes. It gives null while the switch is off, and noteText may be used only when it
    // is not null.
    auto editor = [&] (int i) { return dynamic_cast<MidiPad*> (ui.pad (i).getMidiEditor()); };
    auto noteText = [&] (int i) { return editor (i)->value.text; };

    // Built on, the module shows every editor at once with the kit's mapping.
    for (int i = 0; i < 16; ++i)
        ASSERT_NE (editor (i), nullptr) << i;

    // The names count octaves so that note 60 is C3: 36 / 12 - 2 = 1 gives C1 for pad 0, and pad
    // 1's 38 gives D1.
    EXPECT_EQ (noteText (0), "C1");
    EXPECT_EQ (noteText (1), "D1");
    EXPECT_EQ (noteText (7), "Eb2");
    EXPECT_EQ (noteText (8), "A2");
    EXPECT_EQ (noteText (13), "E1");

    // The two ends of the MIDI range: 0 is C-2, and 127 is 10 * 12 + 7, so G in octave 8. The
    // entry is indexed by 36, pad 0's default note, and keeps that index whatever number it holds.
    mapping[36].number = 0;
    ASSERT_TRUE (pumpUntil ([&] { return noteText (0) == "C-2"; }));
    mapping[36].number = 127;
    ASSERT_TRUE (pumpUntil ([&] { return noteText (0) == "G8"; }));

    // The editor takes the presses: the pad beneath is neither selected nor played.
    auto& pad = ui.pad (0);
    const auto centre = ui.host.getLocalPoint (&pad, pad.getLocalBounds().getCentre());
    EXPECT_EQ (ui.host.getComponentAt (centre), &editor (0)->slider);

    // A drag up raises the note; it is one undo step, which undo takes back.
    mapping[36].number = 36;
    auto& slider = editor (0)->slider;
    ticks();
    // Component y grows downwards, so going from 60 to 10 is a drag up.
    dragOn (slider, { 30.0f, 60.0f }, { 30.0f, 10.0f });
    EXPECT_GT (mapping[36].number.get(), 36);
    EXPECT_EQ (ui.host.steps().size(), 1u);
    ticks();
    ui.host.undo.undo();
    EXPECT_EQ (mapping[36].number.get(), 36);

    // A drag that ends on the note it started from records nothing.
    ticks();
    const auto history = ui.host.undo.getHistory().size();
    // The drag climbs to y 20 and then comes back to its start at y 60, so the note moves on the
    // way but ends at 36.
    dragOn (slider, { 30.0f, 60.0f }, { 30.0f, 20.0f }, juce::Point<float> { 30.0f, 60.0f });
    EXPECT_EQ (mapping[36].number.get(), 36);
    EXPECT_EQ (ui.host.undo.getHistory().size(), history);

    // Switched off, the editors go; on again, they show the notes as they are now.
    state().uiState.mapMidi.setBool (false);
    ASSERT_TRUE (pumpUntil ([&] { return editor (0) == nullptr && editor (15) == nullptr; }));
    EXPECT_EQ (ui.host.getComponentAt (centre), &pad.selection.toggle);
    // Changed while no editor exists, so the text C3 can only come from reading the mapping when
    // the editor is rebuilt.
    mapping[51].number = 60;
    state().uiState.mapMidi.setBool (true);
    ASSERT_TRUE (pumpUntil ([&] { return editor (15) != nullptr && noteText (15) == "C3"; }));
}
} // namespace

namespace
{
// Sends the events through the native window's peer instead of calling the handlers, so JUCE's own
// hit testing and dispatch decide that the pad gets them.
TEST_F (KitModuleTest, ThroughTheWindowAPressOnAPadQueuesItsNoteAndSelectsIt)
{
    HostedKitModule ui (state());
    ignoreXErrors();
    // Only a component on the desktop has a peer of its own, and the peer expects positions
    // relative to that component.
    ui.host.addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    auto* peer = ui.host.getPeer();
    ASSERT_NE (peer, nullptr);

    auto& pad = ui.pad (5);
    const auto at = ui.host.getLocalPoint (&pad, pad.getLocalBounds().getCentre()).toFloat();
    auto send = [&] (juce::ModifierKeys mods) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    // The same call serves for all three events, told apart by the buttons held: none is a move
    // onto the pad, left is the press, and none again is the release.
    send ({});
    send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (state().kit.content.pads.selected.getInt(), 5);
    send ({});
    // No block has run since the press, so both hits are still queued, in the order in which they
    // were made.
    const auto hits = takeHits();
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_TRUE (hits[0].isNoteOn());
    EXPECT_TRUE (hits[1].isNoteOff());
    EXPECT_EQ (hits[0].getNoteNumber(), 46);
}
} // namespace
