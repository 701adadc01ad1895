/*
 * Sends mouse events to the sounds module and checks what they change: parameter values, undo
 * steps, audio output and painted pixels. The table from controlsOf ties a control to a key of the
 * map that SoundsTest::values returns, so one loop can compare whole snapshots taken before and
 * after a drag. A module belongs to one pad, and selecting another pad builds a new one, so
 * references into a module last only until the selection changes. Changes made while the module is
 * shown reach it through the message loop, which is why the tests write a shared value first and
 * then pump before looking.
 */
#include "gui_sound/SoundsFixture.h"

#include "gui/editor/PadRoles.h"

#include <functional>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::boundsInRoot;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Testing::SoundsTest;

/** A control of the module: the component that takes its drags, the host parameter it moves
    (by its path in SoundsTest::values) and its value tooltip. */
struct Control
{
    // Built as SoundsTest::collect joins names: "pad/" or "kit/", the names of nested lists, then
    // the parameter's id. "pad/Filter/Cutoff" is the entry Cutoff in the list Filter of the pad.
    const char* path;
    std::function<juce::Component&()> input;
    std::function<GUI::ToolTips::Label&()> tip;
    /** A drag upwards raises the value; a sideways one for the pan. */
    bool sideways = false;
};

// The functions returned hold references into `m`, so the list must not be used once another
// selection has replaced that module.
std::vector<Control> controlsOf (SoundsModule& m)
{
    // The written return type keeps the result a reference. Without it the lambda would return by
    // value, and a juce::Component cannot be copied.
    const auto knob = [] (SoundKnob& k) { return [&k]() -> juce::Component& { return k.knob.knob.knob.slider; }; };
    const auto knobTip = [] (SoundKnob& k) { return [&k]() -> GUI::ToolTips::Label& { return k.tip; }; };
    const auto tipOf = [] (GUI::ToolTips::Label& t) { return [&t]() -> GUI::ToolTips::Label& { return t; }; };
    auto& s = m.sends;
    auto& v = m.volume;

    // One row lies under "kit/" and is shared by the pads, the others belong to the selected pad.
    // Only the pan row sets `sideways`.
    return {
        { "pad/ADSR/Attack", knob (m.envelope.attack), knobTip (m.envelope.attack) },
        { "pad/Length", knob (m.envelope.damp), knobTip (m.envelope.damp) },
        { "pad/Pitch/Tune", knob (m.pitch.pitch), knobTip (m.pitch.pitch) },
        { "pad/Pitch/Fine", knob (m.pitch.fine), knobTip (m.pitch.fine) },
        { "pad/Hipass", knob (m.effects.hpf), knobTip (m.effects.hpf) },
        { "pad/Filter/Cutoff", knob (m.effects.cutoff), knobTip (m.effects.cutoff) },
        { "pad/Filter/Reso", knob (m.effects.reso), knobTip (m.effects.reso) },
        { "pad/Drive/Gain", knob (m.effects.drive), knobTip (m.effects.drive) },
        { "pad/BitCrush", knob (m.effects.crush), knobTip (m.effects.crush) },
        { "pad/Compressor", knob (m.effects.comp), knobTip (m.effects.comp) },
        { "pad/Aux/Aux1", [&s]() -> juce::Component& { return s.room.slider; }, tipOf (s.roomTip) },
        { "pad/Aux/Aux2", [&s]() -> juce::Component& { return s.reverb.slider; }, tipOf (s.reverbTip) },
        { "pad/Aux/Aux3", [&s]() -> juce::Component& { return s.dist.slider; }, tipOf (s.distTip) },
        { "kit/DistDrive", [&s]() -> juce::Component& { return s.drive.slider.slider; }, tipOf (s.driveTip) },
        { "pad/Volume", [&v]() -> juce::Component& { return v.volume.slider; }, tipOf (v.volumeTip) },
        { "pad/Pan", [&v]() -> juce::Component& { return v.pan.slider.handle.slider; }, tipOf (v.panTip), true },
    };
}

/** The changes between two sets of values. */
std::vector<std::string> changed (const std::map<std::string, float>& before, const std::map<std::string, float>& after)
{
    std::vector<std::string> names;

    // The comparison is exact, so even the smallest move counts as a change. `before.at` throws
    // for a name that only `after` has, so both maps must come from the same set of parameters.
    // The names come out in the map's sorted order.
    for (const auto& [name, value] : after)
        if (before.at (name) != value)
            names.push_back (name);

    return names;
}
} // namespace

// For each control the parameter is set to the bottom, pads 3 and 5 are recorded, one drag of 60
// pixels is made, and the two recordings are compared with the values afterwards.
TEST_F (SoundsTest, EachControlMovesItsOwnParameterOfTheSelectedPadAsOneUndoStepAndShowsItsValue)
{
    // Written before the holder exists, so the first module is already built for pad 3 and nothing
    // has to be pumped.
    pads().selected.writeInt (3);
    showHolder();
    auto& m = module();
    ASSERT_EQ (m.padIndex, 3);

    for (const auto& c : controlsOf (m))
    {
        SCOPED_TRACE (c.path);
        // This first recording only proves that the path exists, which keeps the `at` calls below
        // from throwing. It is taken again after the reset.
        auto before = values (3);
        ASSERT_EQ (before.count (c.path), 1u) << "a parameter of that name exists";

        // Start from the bottom of the range, so the drag always has room to raise the value.
        std::map<std::string, juce::AudioProcessorParameter*> all;
        collect (*pads().pads[3].params, "pad/", all);
        collect (state().kit.content.params, "kit/", all);
        all.at (c.path)->setValueNotifyingHost (0.0f);
        // Lets whatever follows the reset run first, so that neither a late change nor an undo
        // step of the reset is counted for the drag.
        Testing::pumpTicks (3);
        before = values (3);
        // Pad 5 stands for the pads that are not selected.
        const auto others = values (5);
        const auto steps = root.steps().size();

        auto& input = c.input();
        const auto centre = input.getLocalBounds().toFloat().getCentre();
        // Screen y grows downwards, so raising a value means subtracting: a centre of (20, 40)
        // gives an end point of (20, -20). The end may lie outside the component, as it may in a
        // real drag.
        const auto to = c.sideways ? centre + juce::Point<float> (60.0f, 0.0f) : centre - juce::Point<float> (0.0f, 60.0f);
        Testing::dragOn (input, centre, to);

        // Comparing with a list of one name fails when nothing moved and also when a second
        // parameter moved along.
        EXPECT_EQ (changed (before, values (3)), std::vector<std::string> { c.path });
        EXPECT_GT (values (3).at (c.path), 0.0f);
        // `values` adds the kit's parameters to the map of whichever pad is asked for, so the
        // shared drive shows as changed for pad 5 too and needs the exception. The std::string
        // makes this a comparison of text and not of pointers.
        EXPECT_TRUE (changed (others, values (5)).empty() || c.path == std::string ("kit/DistDrive")) << "another pad keeps its values";
        EXPECT_EQ (root.steps().size(), steps + 1) << "one drag is one undo step";

        auto& tip = c.tip();
        // The value label exists only between this press and the release below, so it has to be
        // read in between.
        tip.mouseDown (mouseEventAt (tip.control, { 3.0f, 3.0f }));
        ASSERT_NE (tip.getValueLabel(), nullptr);
        // The expected text comes from the parameter itself, so the check holds for whatever unit
        // or rounding the parameter uses.
        EXPECT_EQ (tip.getValueLabel()->value.text, all.at (c.path)->getCurrentValueAsText());
        EXPECT_TRUE (root.getLocalBounds().contains (boundsInRoot (root, tip.popup).toNearestInt())) << "the value shows inside the editor";
        tip.mouseUp (mouseEventAt (tip.control, { 3.0f, 3.0f }));
        EXPECT_EQ (tip.getValueLabel(), nullptr);
    }
}

TEST_F (SoundsTest, SoloMuteAndMonoSwitchTheSelectedPadOnlyMonoAloneAsAnUndoStep)
{
    pads().selected.writeInt (2);
    showHolder();
    auto& v = module().volume;
    auto& playback = *pads().pads[2].playback;
    auto& mono = *pads().pads[2].params->mono;

    struct Row
    {
        const char* name;
        GUI::Buttons::TransparentToggle& toggle;
        std::function<bool()> value;
        // Steps expected for one click. A row makes two clicks, so mono must add 2 x 1 = 2 steps,
        // and solo and mute 2 x 0 = 0.
        size_t undoSteps;
    };

    const Row rows[] = {
        { "solo", v.solo.toggle.toggle, [&] { return playback.solo.get(); }, 0 },
        { "mute", v.mute.toggle.toggle, [&] { return playback.mute.get(); }, 0 },
        { "mono", v.mono.toggle.toggle, [&] { return mono.get(); }, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto steps = root.steps().size();

        // The switches start off, so the first click must turn one on and the second off again,
        // which leaves the pad unchanged for the next row.
        for (const auto expected : { true, false })
        {
            Testing::clickOn (row.toggle, { 3.0f, 3.0f });
            EXPECT_TRUE (Testing::pumpUntil ([&] { return row.value() == expected; }));
        }

        EXPECT_EQ (root.steps().size(), steps + 2 * row.undoSteps);

        for (int other = 0; other < 16; ++other)
        {
            if (other != 2)
            {
                EXPECT_FALSE (pads().pads[(size_t) other].playback->solo.get() || pads().pads[(size_t) other].playback->mute.get());
            }
        }
    }
}

TEST_F (SoundsTest, TheMuteSwitchIsCoveredWhileAPadIsSoloedSeenAtTheNextRebuildForAnotherPad)
{
    pads().selected.writeInt (0);
    showHolder();
    EXPECT_FALSE (module().volume.isMuteCovered());

    pads().pads[0].playback->solo = true;
    EXPECT_TRUE (Testing::pumpUntil ([&] { return module().volume.isMuteCovered(); })) << "the own pad's solo is followed";

    // The cover takes the clicks meant for the mute switch.
    auto& v = module().volume;
    const auto centre = v.mute.getBounds().getCentre();
    EXPECT_EQ (v.getComponentAt (centre), v.overlayHolder.getComp());

    pads().pads[0].playback->solo = false;
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ! module().volume.isMuteCovered(); }));

    pads().pads[7].playback->solo = true;
    // The ticks give the module time to react, so that the missing cover below means it does not
    // follow pad 7 and not that it was asked too early.
    Testing::pumpTicks (3);
    EXPECT_FALSE (module().volume.isMuteCovered()) << "another pad's solo is seen at the next rebuild";
    pads().selected.writeInt (1);
    // The pointer is tested first because module() dereferences it even after its own expectation
    // has failed.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return holder->getModule() != nullptr && module().padIndex == 1 && module().volume.isMuteCovered(); }));
    pads().pads[7].playback->solo = false;
}

TEST_F (SoundsTest, SelectingAnotherPadBuildsANewModuleForItAndTheSameOrNoPadBuildsNone)
{
    pads().selected.writeInt (0);
    showHolder();
    auto* first = holder->getModule();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->header.text, pads().pads[0].name);
    EXPECT_EQ (first->getBounds(), holder->getLocalBounds());

    pads().selected.writeInt (0);
    Testing::pumpTicks (3);
    // `first` serves as the identity of the module: an equal pointer means that no other one was
    // built in the meantime.
    EXPECT_EQ (holder->getModule(), first) << "the same pad builds nothing";

    // Changed before the selection, so the new module finds the name already in place.
    pads().pads[9].name = "Low Tom";
    pads().selected.writeInt (9);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return holder->getModule() != nullptr && holder->getModule()->padIndex == 9; }));
    // Fetched again because `first` belongs to the earlier selection and must not be used any
    // more.
    auto& m = module();
    EXPECT_EQ (m.header.text, "Low Tom");
    EXPECT_EQ (m.getBounds(), holder->getLocalBounds());
    // Addresses are compared, since the module has to work on the pad's own data and not on a copy
    // with equal values.
    EXPECT_EQ (&m.pad, &pads().pads[9]);
    EXPECT_EQ (&m.params, pads().pads[9].params.get());

    // The selection's extra value names no pad: nothing is shown, and a pad brings a module back.
    pads().selected.writeInt (16);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return holder->getModule() == nullptr; }));
    // 15 is the last pad's index, directly below the value that shows nothing.
    pads().selected.writeInt (15);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return holder->getModule() != nullptr && holder->getModule()->padIndex == 15; }));
}

TEST_F (SoundsTest, APressOnTheModulesOwnSurfacePlaysThePadInTheNextBlockAndShiftPlaysNothing)
{
    rig.giveBurst ({ 4 });
    pads().selected.writeInt (4);
    showHolder();
    auto& m = module();
    auto& level = pads().pads[4].playback->outputLevel.left;

    // A point of the header beside the title, outside every control.
    const auto point = juce::Point<float> (300.0f, 25.0f);
    ASSERT_EQ (m.getComponentAt (point.toInt()), &m) << "the layers let the press through to the module";

    for (const auto shift : { false, true })
    {
        SCOPED_TRACE (shift);
        block();
        // The pad must be silent before each press, otherwise the end of the previous sound would
        // be taken for a new one.
        ASSERT_EQ (level.get(), 0.0f);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
        // Calling the handlers directly goes round the normal dispatch of the event, so the module
        // and its player are each given the press here.
        m.mouseDown (mouseEventAt (m, point, mods));
        m.player.mouseDown (mouseEventAt (m, point, mods));
        // Only the block right after the press is measured, so a trigger that came one block late
        // would fail.
        const auto heard = Testing::ProcessorRig::energy (block(), 0) > 0.0;
        EXPECT_EQ (heard, ! shift);
        m.player.mouseUp (mouseEventAt (m, point, mods.withoutMouseButtons()));
        // 4096 samples in blocks of 512 are eight blocks, time for the sound to end before the
        // next round asks for silence.
        rig.run (4096, 512);
    }

    Testing::pumpTicks (3);
    EXPECT_EQ (holder->getModule(), &m) << "pressing the selected pad builds no new module";
}

TEST_F (SoundsTest, EveryControlLiesOnItsRectangleInsideTheModuleAtBothSizesAndNothingIsPlacedWithoutASize)
{
    showHolder (0, 0);
    EXPECT_TRUE (module().volume.volume.getBounds().isEmpty());

    // The root is laid out at 1920 x 1080 and then at 960 x 540, keeping the same holder, so this
    // also covers a change of size.
    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        layOut ((int) (1920 * scale), (int) (1080 * scale));
        auto& m = module();
        const auto area = boundsInRoot (root, m);
        // 614 and 972 are the left edge and the width at full size. At half size they become 307
        // and 486, with one pixel allowed for rounding.
        EXPECT_NEAR (area.getX(), 614.0f * scale, 1.0f);
        EXPECT_NEAR (area.getWidth(), 972.0f * scale, 1.0f);

        for (const auto* key : { "AttackSlider", "DecaySlider", "PitchSlider", "FineSlider", "HPF", "CutoffKnob", "ResoKnob", "DriveKnob",
                                 "CrushKnob", "CompKnob", "RoomSlider", "ReverbSlider", "DriveSlider", "DistGainSlider", "VolumeSlider",
                                 "PannerBox", "SoloDrum", "MuteDrum", "MonoDrum", "SoundsLabel", "SampleColor" })
        {
            SCOPED_TRACE (key);
            auto* c = Testing::findById (m, key);
            ASSERT_NE (c, nullptr);
            EXPECT_FALSE (boundsInRoot (root, *c).isEmpty());

            // A knob's caption and dial lie inside the module as well as its rectangle.
            std::vector<juce::Component*> shown { c };

            // For a knob the list is replaced by its two parts, so that each is measured by
            // itself. Any other component is measured as a whole.
            if (auto* knob = dynamic_cast<KnobLabel2*> (c))
                shown = { &knob->knob, &knob->label };

            for (auto* part : shown)
            {
                const auto placed = boundsInRoot (root, *part);
                EXPECT_TRUE (area.expanded (1.0f).contains (placed)) << placed.toString();
            }
        }
    }
}

TEST_F (SoundsTest, TheStripShowsThePadsColourAndTheSampleSectionGlowsWhileThePadSounds)
{
    rig.giveBurst ({ 8 });
    pads().selected.writeInt (8);
    showHolder();
    auto& back = module().back;
    const auto strip = back.padColourStrip.getBounds().getCentre();
    EXPECT_EQ (Testing::pixelOf (back, strip.x, strip.y), root.getScheme().getColour ("Tom1Color")) << "pad 8 shows the first tom's colour";

    const auto section = juce::Point<int> (back.meter.getBounds().getCentreX(), back.meter.getBottom() - 10);
    // The colour of the silent section is the reference. The wait below asks only for a different
    // colour, not for a certain one.
    const auto quiet = Testing::pixelOf (back, section.x, section.y);
    module().player.mouseDown (mouseEventAt (module(), { 300.0f, 25.0f }));
    // The processor runs only when the test asks for a block. Without this one the press would
    // stay without sound and the wait below would fail.
    block();
    ASSERT_TRUE (Testing::pumpUntil ([&] { return Testing::pixelOf (back, section.x, section.y) != quiet; }));
}
