/*
 * Drives the controls of the kit module's header with synthetic mouse events and checks the state,
 * the images and labels shown and the undo history. Tests build a HostedKitModule over the
 * fixture's processor state, press a control, then wait with pumpUntil, because a change may reach
 * the state and the display only after the event has returned. The trigger mode lives in a
 * process-wide singleton that two modules can share, while the other switches belong to one state
 * or one module. The host's list of steps tells which actions were recorded for undo.
 */
#include "gui_kit_module/KitModuleFixture.h"

#include "gui/kit/FileBrowser.h"

namespace
{
using namespace Kelvra;
using namespace Kelvra::Testing;
using GUI::Plugins::Taktiva::TriggerButton;
using Audio::Plugins::Taktiva::Trigger::Types;

juce::String shownTriggerImage (TriggerButton& button)
{
    // Asks for the mode button at each call and answers an empty name while there is none, so a
    // caller waiting with pumpUntil goes on waiting instead of reading through null.
    auto* mode = button.getModeButton();
    return mode != nullptr ? mode->toggle.display.getShownFileName() : juce::String();
}

TEST_F (KitModuleTest, TheHeaderSwitchesAreSettingsThatLeaveNoUndoSteps)
{
    HostedKitModule ui (state());
    auto& module = ui.module;

    struct Case
    {
        GUI::Plugins::Taktiva::KitSwitchButton& button;
        std::function<bool()> isOn;
        const char* onImage;
        const char* offImage;
    };

    // The three values live in different places: the lock in the shared state, the mapping in the
    // UI state, the learning in the module itself. Each case therefore brings its own way to read
    // its value.
    for (const auto& c : { Case { module.lockButton, [&] { return state().shared.kitLock.get(); }, "LockOnHover.svg", "LockOff.svg" },
                           Case { module.mapMidiButton, [&] { return state().uiState.mapMidi.getBool(); }, "MapMidiOn.svg", "MapMidiOff.svg" },
                           Case { module.midiLearnButton, [&] { return module.midiLearn.getBool(); }, "MidiLearnOn.svg", "MidiLearnOff.svg" } })
    {
        SCOPED_TRACE (c.onImage);
        auto& display = c.button.toggle.display;
        EXPECT_FALSE (c.isOn());
        EXPECT_EQ (display.getShownFileName(), c.offImage);

        // On and then off again, so each switch ends where it began and the undo check at the end
        // covers six presses.
        for (const auto on : { true, false })
        {
            pressAndRelease (c.button.toggle.toggle);
            ASSERT_TRUE (pumpUntil ([&] { return c.isOn() == on; }));
            // The mouse leaves before the image is compared, so the name is the one shown without
            // hovering; for the lock that is "LockOnHover.svg" even so.
            c.button.toggle.toggle.mouseExit (mouseEventAt (c.button.toggle.toggle, {}, {}));
            ASSERT_TRUE (pumpUntil ([&] { return display.getShownFileName() == (on ? c.onImage : c.offImage); }));
        }
    }

    EXPECT_TRUE (ui.host.steps().empty());
}

TEST_F (KitModuleTest, TheTriggerButtonCyclesTheModeAndEveryOpenModuleFollows)
{
    // The second module has a processor and state of its own, so it can follow the first only
    // through the shared trigger setting.
    ProcessorRig otherRig;
    HostedKitModule one (state());
    HostedKitModule two (otherRig.state());
    auto& first = one.module.triggerButton;
    auto& second = two.module.triggerButton;
    EXPECT_EQ (shownTriggerImage (first), "PadTriggerOn.svg");
    EXPECT_EQ (shownTriggerImage (second), "PadTriggerOn.svg");

    struct Step
    {
        Types mode;
        const char* image;
    };

    // The image names don't match the modes one to one: off shows the mute image and stop shows
    // the off image. The last step returns to on, which the hover check below relies on.
    for (const auto& step : { Step { Types::off, "PadTriggerMute.svg" }, Step { Types::stop, "PadTriggerOff.svg" }, Step { Types::on, "PadTriggerOn.svg" } })
    {
        pressAndRelease (first.getModeButton()->toggle.toggle);
        ASSERT_TRUE (pumpUntil ([&] { return trigger().type.get() == step.mode; })) << step.image;
        ASSERT_TRUE (pumpUntil ([&] { return shownTriggerImage (first) == step.image && shownTriggerImage (second) == step.image; }));
    }

    // Under the mouse each mode shows its hover image.
    auto& toggle = first.getModeButton()->toggle.toggle;
    toggle.mouseEnter (mouseEventAt (toggle, {}, {}));
    EXPECT_EQ (shownTriggerImage (first), "PadTriggerOnHover.svg");

    // A mode no button offers plays as stop, shows as stop and is changed to on by a click.
    trigger().type = 7;
    // Only the second module is watched here, since the first still has the mouse over it.
    ASSERT_TRUE (pumpUntil ([&] { return shownTriggerImage (second) == "PadTriggerOff.svg"; }));
    pressAndRelease (second.getModeButton()->toggle.toggle);
    ASSERT_TRUE (pumpUntil ([&] { return trigger().type.get() == Types::on; }));
    EXPECT_TRUE (one.host.steps().empty());
}

TEST_F (KitModuleTest, AtHalfSizeTheHeaderControlsLieSideBySideInsideTheHeader)
{
    HostedKitModule ui (state(), 960, 540);
    auto& module = ui.module;
    // The module ends at y 535 (393.5 + 141.5), five pixels above the host's bottom edge. The half
    // pixels matter, so the place is compared as floats.
    EXPECT_EQ (placedBounds (module), juce::Rectangle<float> (5.0f, 393.5f, 297.0f, 141.5f));

    const auto header = placedBounds (module.header);
    // Listed from left to right; the loop relies on this order when it compares each control with
    // the one before.
    const juce::Component* controls[] = { &module.triggerButton, &module.mapMidiButton, &module.midiLearnButton, &module.kitName,
                                          &module.lockButton, &module.saveButton };
    // Starts empty with its right edge at 0, and holds the save button's bounds after the loop,
    // which the arrows are compared with.
    juce::Rectangle<float> previous;

    for (auto* control : controls)
    {
        const auto bounds = placedBounds (*control);
        EXPECT_FALSE (bounds.isEmpty()) << control->getComponentID();
        EXPECT_TRUE (header.contains (bounds)) << control->getComponentID();
        EXPECT_GE (bounds.getX(), previous.getRight()) << control->getComponentID();
        previous = bounds;
    }

    // The arrows' images (their middle 30 %) lie inside the module, right of the save button.
    for (auto* arrow : { static_cast<juce::Component*> (&module.kitArrows.previous), static_cast<juce::Component*> (&module.kitArrows.next) })
    {
        // Taking 0.35 off each side leaves 1 - 0.7 = 0.3 of the width and height.
        const auto image = module.getLocalArea (arrow, arrow->getLocalBounds().toFloat().reduced (arrow->getWidth() * 0.35f, arrow->getHeight() * 0.35f));
        EXPECT_TRUE (module.getLocalBounds().toFloat().contains (image));
        EXPECT_GE (image.getX(), previous.getRight());
    }

    // The longest factory kit name fits the name field.
    auto& label = module.kitName.name.label;
    // At a height of 540 the font is 13.5 pixels high.
    const auto font = label.font.withHeight (0.025f * 540.0f);
    EXPECT_LT (font.getStringWidthFloat ("Foundry Industrial"), (float) label.getWidth());
}

TEST_F (KitModuleTest, TheSaveButtonSavesTheKitWhereTheUserChoosesAndTheArrowsStepThroughTheKits)
{
    HostedKitModule ui (state());
    auto& module = ui.module;
    auto& kit = state().kit;

    GUI::Helpers::FileBrowserRequest asked;
    // The file browser is replaced by a function that only records the request, so no window opens
    // and the test can play the user's choice later through `onChosen`. The previous one is put
    // back once the request has arrived.
    const auto previous = GUI::Helpers::setFileBrowser ([&] (const GUI::Helpers::FileBrowserRequest& request) { asked = request; });
    pressAndRelease (module.saveButton.toggle.toggle);
    ASSERT_TRUE (pumpUntil ([&] { return asked.title.isNotEmpty(); }));
    GUI::Helpers::setFileBrowser (previous);
    EXPECT_EQ (asked.title, "Save Preset");
    EXPECT_EQ (asked.initialLocation, kit.getUserFolder());
    EXPECT_EQ (asked.patterns, "*.json");

    const auto mine = kit.getUserFolder().getChildFile ("Mine.json");
    // Choosing the file saves at once and names the kit after the file without its extension.
    asked.onChosen (mine);
    ASSERT_TRUE (mine.existsAsFile());
    EXPECT_EQ (kit.name, "Mine");
    ASSERT_TRUE (pumpUntil ([&] { return module.kitName.name.label.text == "Mine"; }));

    // With a second kit beside it, the next arrow loads another kit as one step.
    ASSERT_TRUE (mine.copyFileTo (mine.getSiblingFile ("Other.json")));
    module.kitArrows.next.toggle.mouseDown (mouseEventAt (module.kitArrows.next.toggle, {}));
    // Which kit comes next is left open; it only has to be another one.
    ASSERT_TRUE (pumpUntil ([&] { return kit.name != "Mine"; }));
    // The list holds this one step, which also shows that the saving before it recorded none.
    EXPECT_EQ (ui.host.steps(), std::vector<std::string> { "Next Preset" });
    ASSERT_TRUE (pumpUntil ([&] { return module.kitName.name.label.text == kit.name; }));
}
} // namespace
