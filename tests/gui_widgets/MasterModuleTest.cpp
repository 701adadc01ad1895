/*
 * Checks the master module on the product root: the layout of its controls, dragging, value
 * tooltips, undo, the header's two forms and the level meters. Most tests use a rig holding a bare
 * state. The meter test instead runs a real processor, so that sound produces the levels. Controls
 * and parameters are linked both ways, but the widgets follow by polling, so the tests pump after
 * setting a value and before starting a drag. The header decides between the plug-in and the
 * standalone form when it is built, so the wrapper type must be set first.
 */
#include "gui_widgets/ProductFixture.h"

#include "foundation/Singleton.h"
#include "gui/editor/MasterModule.h"
#include "processor/Processor.h"

#include <cmath>
#include <functional>
#include <memory>

using namespace Kelvra;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::boundsInRoot;
using Kelvra::Testing::mouseEventAt;

namespace
{
// The event carries the left button together with alt, as a real alt click does.
const juce::ModifierKeys leftWithAlt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

/** Builds what it holds as the standalone program would, while it exists. */
struct AsStandalone
{
    // Must be created before the module, whose header reads the wrapper type while it is built.
    AsStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone; }
    ~AsStandalone() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
};

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.02f) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.02f) << actual.toString();
}

/** The master module of a state inside the product root, on its rectangle. */
struct MasterRig
{
    MasterRig()
    {
        root.addAndMakeVisible (*module);
        layOut (1920, 1080);
    }

    // The root is resized first, because the module's rectangle is a fraction of its parent's
    // size.
    void layOut (int width, int height)
    {
        root.setSize (width, height);
        const auto r = root.getScheme().getDimension ("MasterModule");
        GUI::Utils::placeByFractions (*module, r);
    }

    // The state outlives the root and the module, which both refer to it, as members are destroyed
    // in reverse order.
    Audio::Plugins::Taktiva::State state;
    Testing::ProductRoot root { state };
    std::unique_ptr<MasterModule> module = std::make_unique<MasterModule> (state);
};

/** A control of the module: its parameter, its input slider and its value tooltip. */
struct Control
{
    // The scheme's key of the control. With "Value" added, it names the rectangle of the value
    // tooltip.
    const char* key;
    std::function<juce::AudioProcessorParameter&()> parameter;
    std::function<GUI::TransparentSlider&()> slider;
    std::function<GUI::ToolTips::Label&()> tip;
};

class Master : public Testing::Test
{
protected:
    // Lists the six controls in one form, so that a test can run the same steps on each. The
    // functions hold references into the rig's state and module and must not outlive them.
    std::vector<Control> controls (MasterRig& rig)
    {
        auto& m = *rig.module;
        auto& p = rig.state.kit.content.params;
        // The five knobs share one structure, so these two helpers serve them all. The volume has
        // its slider and tooltip elsewhere and gets functions of its own below.
        const auto knob = [] (MasterModule::Knob& k) { return [&k]() -> GUI::TransparentSlider& { return k.knob.knob.knob.slider; }; };
        const auto tip = [] (MasterModule::Knob& k) { return [&k]() -> GUI::ToolTips::Label& { return k.tip; }; };

        return {
            { "MasterCutoff", [&p]() -> juce::AudioProcessorParameter& { return *p.filter.cutoff.get(); }, knob (m.cutoff), tip (m.cutoff) },
            { "MasterReso", [&p]() -> juce::AudioProcessorParameter& { return *p.filter.reso.get(); }, knob (m.reso), tip (m.reso) },
            { "MasterCrush", [&p]() -> juce::AudioProcessorParameter& { return *p.masterCrush.get(); }, knob (m.crush), tip (m.crush) },
            { "MasterComp", [&p]() -> juce::AudioProcessorParameter& { return *p.masterComp.get(); }, knob (m.comp), tip (m.comp) },
            { "MasterDelay", [&p]() -> juce::AudioProcessorParameter& { return *p.delay.get(); }, knob (m.delay), tip (m.delay) },
            { "MasterVolume", [&p]() -> juce::AudioProcessorParameter& { return *p.master.get(); }, [&m]() -> GUI::TransparentSlider& { return m.volume.slider; }, [&m]() -> GUI::ToolTips::Label& { return m.volumeTip; } },
        };
    }
};
} // namespace

TEST_F (Master, EveryControlLiesOnItsRectangleInsideTheModuleAtBothSizes)
{
    MasterRig rig;

    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        rig.layOut ((int) (1920 * scale), (int) (1080 * scale));
        auto& scheme = rig.root.getScheme();
        const auto module = boundsInRoot (rig.root, *rig.module);
        // At half size the expected rectangle is (798, 393.5) with 157 by 141.5 pixels. The half
        // pixels must survive, since the tolerance of 0.02 leaves no room for rounding.
        expectRect (module, juce::Rectangle<float> (1596.0f, 787.0f, 314.0f, 283.0f) * scale);

        for (const auto* key : { "MasterHeader", "MasterCutoff", "MasterReso", "MasterCrush", "MasterComp", "MasterDelay", "MasterVolume",
                                 "MasterVolumeLabel" })
        {
            SCOPED_TRACE (key);
            auto* control = Testing::findById (*rig.module, key);
            ASSERT_NE (control, nullptr);
            const auto placed = boundsInRoot (rig.root, *control);
            // The keys of the controls are fractions of the module, while the module's own key is
            // a fraction of the root.
            expectRect (placed, GUI::Utils::fractionOf (module, scheme.getDimension (key)));
            EXPECT_TRUE (module.contains (placed)) << "no control lies outside the module";
        }
    }

    EXPECT_EQ (rig.module->header.getMultiOutSwitch() != nullptr, true) << "a test process is no standalone program";
}

TEST_F (Master, EachControlIsDraggedOverItsRangeIn250PixelsAndAltGivesItsDefaultEachAsOneUndoStep)
{
    MasterRig rig;

    for (const auto& c : controls (rig))
    {
        SCOPED_TRACE (c.key);
        auto& parameter = c.parameter();
        auto& slider = c.slider();
        // The drag moves on from the slider's value, not the parameter's, so the slider must have
        // reached 0 before the mouse goes down.
        parameter.setValueNotifyingHost (0.0f);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return slider.getValue() == 0.0; }));
        // The history grows from control to control, so the steps are counted from here.
        const auto stepsBefore = rig.root.steps().size();

        Testing::dragOn (slider, { 10.0f, 10.0f }, { 10.0f, -115.0f });
        EXPECT_NEAR (parameter.getValue(), 0.5f, 1.0e-4f) << "125 pixels up are half the range";
        Testing::pumpTicks (1); // the slider follows the parameter by polling: it sees this value

        // Start and end are the same point, so this is an alt click without movement, and it
        // counts as a gesture with an undo step.
        Testing::dragOn (slider, { 10.0f, 10.0f }, { 10.0f, 10.0f }, leftWithAlt);
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());
        Testing::pumpTicks (1); // the slider follows the parameter by polling: it sees this value

        // Back to 0, so that the next drag has the whole range ahead of it. Setting the value this
        // way adds no step.
        parameter.setValueNotifyingHost (0.0f);
        ASSERT_TRUE (Testing::pumpUntil ([&] { return slider.getValue() == 0.0; }));
        Testing::dragOn (slider, { 10.0f, 10.0f }, { 10.0f, -240.0f });
        EXPECT_FLOAT_EQ (parameter.getValue(), 1.0f) << "250 pixels cover the whole range";
        // The three are the half drag, the alt click and the full drag.
        EXPECT_EQ (rig.root.steps().size(), stepsBefore + 3) << "each gesture is one step";
    }
}

TEST_F (Master, APressShowsTheValueOnItsValueRectangleOfTheWholeEditor)
{
    MasterRig rig;
    auto& scheme = rig.root.getScheme();

    for (const auto& c : controls (rig))
    {
        SCOPED_TRACE (c.key);
        auto& tip = c.tip();
        // The press is handed to the tooltip directly, with the control it watches as the source
        // of the event, so the control's value does not change.
        tip.mouseDown (mouseEventAt (tip.control, { 5.0f, 5.0f }));
        ASSERT_NE (tip.getValueLabel(), nullptr);
        // The label exists right after the press, but the pop-up reaches the root later and has no
        // place to be measured before that.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return tip.popup.getParentComponent() == &rig.root; }));
        // Unlike the controls, the tooltips are placed by fractions of the whole editor. The key
        // for the cutoff is "MasterCutoffValue", for example.
        expectRect (boundsInRoot (rig.root, tip.popup), GUI::Utils::fractionOf (rig.root.getLocalBounds().toFloat(), scheme.getDimension (std::string (c.key) + "Value")));
        EXPECT_EQ (tip.getValueLabel()->value.text, c.parameter().getCurrentValueAsText());
        tip.mouseUp (mouseEventAt (tip.control, { 5.0f, 5.0f }));
        // No pumping is needed here: the release removes the label at once.
        EXPECT_EQ (tip.getValueLabel(), nullptr);
    }

    auto& master = *rig.state.kit.content.params.master;
    master.setValueNotifyingHost (0.0f);
    rig.module->volumeTip.mouseDown (mouseEventAt (rig.module->volume, { 5.0f, 5.0f }));
    // The lowest position is shown as a number of decibels, not as silence or minus infinity.
    EXPECT_EQ (rig.module->volumeTip.getValueLabel()->value.text, "-100.00 dB");
    EXPECT_TRUE (Testing::pumpUntil ([&] { return rig.module->volume.handle.image.getY() > 0; })) << "the handle goes to the bottom";
}

TEST_F (Master, UndoBringsTheMasterVolumeBack)
{
    MasterRig rig;
    // Seen through the base class, getValue gives the normalised value from 0 to 1, the same scale
    // the drag distances are measured on.
    auto& master = static_cast<juce::AudioProcessorParameter&> (*rig.state.kit.content.params.master);
    const auto before = master.getValue();

    // The mouse goes 50 pixels down, a fifth of the 250 that cover the range. The check below asks
    // for a drop of more than 0.1, so the undo has a clear change to take back.
    Testing::dragOn (rig.module->volume.slider, { 10.0f, 10.0f }, { 10.0f, 60.0f });
    ASSERT_LT (master.getValue(), before - 0.1f);

    rig.root.undo.undo();
    EXPECT_NEAR (master.getValue(), before, 1.0e-4f);
}

TEST_F (Master, ThePlugInsHeaderHoldsTheMultiOutSwitchWhichFollowsTheParameter)
{
    MasterRig rig;
    auto* multiOutSwitch = rig.module->header.getMultiOutSwitch();
    ASSERT_NE (multiOutSwitch, nullptr);
    // The header holds either the multi-out switch or the settings button, and asking for the
    // other one yields null.
    EXPECT_EQ (rig.module->header.getSettingsButton(), nullptr);
    EXPECT_EQ (multiOutSwitch->getParentComponent()->getComponentID(), "StereoMultiToggle");

    auto& multiOut = *rig.state.kit.content.params.multiOut;
    auto& toggle = multiOutSwitch->toggle.toggle;
    const auto shown = [&] { return multiOutSwitch->toggle.display.getShownFileName(); };
    EXPECT_EQ (shown(), "StereoMultiToggleOff.svg");

    for (const auto expected : { true, false })
    {
        // A drag that ends where it starts is a plain click. The first turns the parameter on and
        // the second turns it off again.
        Testing::dragOn (toggle, { 5.0f, 5.0f }, { 5.0f, 5.0f });
        ASSERT_TRUE (Testing::pumpUntil ([&] { return multiOut.get() == expected; }));
        EXPECT_TRUE (Testing::pumpUntil ([&] { return shown() == (expected ? "StereoMultiToggleOn.svg" : "StereoMultiToggleOff.svg"); }));
    }

    // The switch was last off, so the on image here can come from the parameter alone, without a
    // click.
    multiOut.setValueNotifyingHost (1.0f); // the host
    EXPECT_TRUE (Testing::pumpUntil ([&] { return shown() == "StereoMultiToggleOn.svg"; }));
}

TEST_F (Master, TheStandalonesHeaderHoldsTheSettingsButtonWhichCallsTheAudioSettings)
{
    // Declared before the rig, so the wrapper type is in place when the module is built and is
    // reset after the module is gone.
    AsStandalone standalone;
    MasterRig rig;
    auto* settings = rig.module->header.getSettingsButton();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (rig.module->header.getMultiOutSwitch(), nullptr);
    EXPECT_EQ (settings->getParentComponent()->getComponentID(), "SettingsButton");

    // This is a reference to the function kept in the shared manager, so assigning to it changes
    // what the button calls.
    auto& function = Singleton::get<AppFunctions::Manager>().getFunction ("Show Plugin Audio Settings");
    // A copy, not a reference, so it keeps the earlier function when the entry is overwritten.
    const auto previous = function;
    int calls = 0;
    function = [&] { ++calls; };

    auto& toggle = settings->toggle.toggle;
    const auto shown = [&] { return settings->toggle.display.getShownFileName(); };
    toggle.mouseEnter (mouseEventAt (toggle, { 5.0f, 5.0f }));
    EXPECT_EQ (shown(), "SettingsButtonOff.svg") << "hovering keeps the normal image";
    toggle.mouseDown (mouseEventAt (toggle, { 5.0f, 5.0f }));
    EXPECT_EQ (shown(), "SettingsButtonOn.svg");
    // The release lies at x = 500, outside the button, so the press must not count as a click.
    toggle.mouseUp (mouseEventAt (toggle, { 500.0f, 5.0f }));
    Testing::pumpFor (30);
    EXPECT_EQ (calls, 0) << "released outside, nothing happens";

    Testing::dragOn (toggle, { 5.0f, 5.0f }, { 5.0f, 5.0f });
    EXPECT_TRUE (Testing::pumpUntil ([&] { return calls == 1; }));

    // The counting function refers to a local variable, so it must be out of the shared manager
    // before this test returns.
    function = previous;
}

TEST_F (Master, TheMetersRiseAfterALoudBlockIsProcessed)
{
    Audio::Plugins::Taktiva::Processor processor;
    // JUCE expects the rate and the block size to be stored in the processor before prepareToPlay,
    // which does not store them itself.
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);

    // The processor owns the state used by the root and the module, so it is declared before them
    // and destroyed after them.
    auto& state = processor.state;
    Testing::ProductRoot root { state };
    MasterModule module (state);
    root.addAndMakeVisible (module);
    module.setBounds (0, 0, 314, 283);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // The pads' samples are converted to the device rate on the worker pool and the master
    // volume fades in after preparing: play until the output is loud.
    for (int block = 0; block < 400 && state.outputMeter.left.get() < 0.01f; ++block)
    {
        // Without this, the notes of one block would be sent again in each block that follows.
        midi.clear();

        // All 16 pads, on notes 36 to 51, are struck again every 16 blocks, which is 8192 samples
        // or about 0.19 seconds. A first round played before the samples are ready is therefore
        // followed by others, up to 25 in the 400 blocks.
        if (block % 16 == 0)
            for (int pad = 0; pad < 16; ++pad)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8) 127), 0);

        processor.processBlock (buffer, midi);
        // Gives the message loop and the worker pool time between blocks, since the blocks are
        // processed faster than real time.
        Testing::pumpFor (2);
    }

    // The loop also ends when its 400 blocks are used up, so this tells a loud output from a
    // silent run before the meters are judged.
    ASSERT_GT (state.outputMeter.left.get(), 0.01f);
    // The processor writes the levels to the state and the meters fetch them from there on the
    // message loop, so both are awaited.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return module.volume.leftMeter.getLevel() > 0.01f && module.volume.rightMeter.getLevel() > 0.01f; }));
    processor.releaseResources();
}
