/*
 * Drives toggles, push buttons and their image displays with synthetic mouse events and compares
 * callback order, pointer state, shown image and recorded undo steps with what is expected. The
 * mouse methods are called directly, so pointer states and the touch and release callbacks can be
 * checked on the next line. A toggle's click is posted to the message loop instead, so a test
 * pumps until the effect appears, or pumps for a fixed time to show that nothing more arrives. The
 * first fixture collects callbacks in one log; the last one binds controls to the parameters of an
 * editor with an undo history.
 */
#include "gui_kit/ControlFixture.h"
#include "gui_kit/KitMouse.h"

#include "gui/kit/Buttons.h"

#include <memory>
#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Buttons;
using Kelvra::Testing::mouseEventAt;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
// Local to the target: the controls here are at least 20 wide and 20 high, so x = 5 hits them,
// while x = 50 lies beyond even the 40 wide button.
const juce::Point<float> inside { 5.0f, 5.0f };
const juce::Point<float> outside { 50.0f, 5.0f };

/** Six distinct state images: on, off, on-hover, off-hover, on-pressed, off-pressed. */
const auto sixImages = ToggleImages::fromNames ("LaneMuteOn.svg",
                                                "LaneMuteOff.svg",
                                                "TrigModeHoverOn.svg",
                                                "TrigModeHoverOff.svg",
                                                "PadTriggerOn.svg",
                                                "PadTriggerOff.svg");

/** A press and a release at one point. */
template <typename Target>
void click (Target& target, juce::Point<float> at = inside, juce::ModifierKeys button = left)
{
    target.mouseDown (mouseEventAt (target, at, button));
    target.mouseUp (mouseEventAt (target, at, button));
}

// Writes the callbacks of one toggle into a single log, so that a comparison checks their order as
// well as their number.
class Toggles : public Testing::Test
{
protected:
    void SetUp() override
    {
        toggle.setSize (20, 20);
        toggle.onTouch = [this] { log.push_back ("touch"); };
        toggle.onRelease = [this] { log.push_back ("release"); };
    }

    // The click callback goes in through the constructor. The log is constructed after the toggle,
    // so the callback may use it only once the fixture is complete.
    TransparentToggle toggle { [this] { log.push_back ("click"); } };
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;
} // namespace

TEST_F (Toggles, PointerStatesFollowThePointerAndAClickRunsAfterTheRelease)
{
    int notifications = 0;
    Events::Listener watch (toggle.broadcaster, CallbackFunc { [&] { ++notifications; } }, false);

    // Empty modifiers mean that no button is held, as in a plain hover.
    toggle.mouseEnter (mouseEventAt (toggle, inside, {}));
    EXPECT_EQ (toggle.getMouseState(), MouseState::hover);

    toggle.mouseDown (mouseEventAt (toggle, inside));
    EXPECT_EQ (toggle.getMouseState(), MouseState::pressed);
    toggle.mouseDrag (mouseEventAt (toggle, outside));
    EXPECT_EQ (toggle.getMouseState(), MouseState::idle);
    toggle.mouseDrag (mouseEventAt (toggle, inside));
    EXPECT_EQ (toggle.getMouseState(), MouseState::pressed);
    toggle.mouseUp (mouseEventAt (toggle, inside));
    EXPECT_EQ (toggle.getMouseState(), MouseState::hover);

    // The release has already been handled here, yet the click is still queued; this check must
    // come before the loop is pumped.
    EXPECT_EQ (log, (Log { "touch", "release" })) << "the click waits for the message loop";
    ASSERT_TRUE (Testing::pumpUntil ([&] { return log.size() == 3; }));
    EXPECT_EQ (log.back(), "click");
    // Enter gives hover, press gives pressed, dragging out gives idle, dragging back gives pressed
    // and the release gives hover: five changes, five calls.
    EXPECT_EQ (notifications, 5) << "one per change of state";

    // Dragged out and released outside: no click, but the release callback runs.
    log.clear();
    toggle.mouseDown (mouseEventAt (toggle, inside));
    toggle.mouseDrag (mouseEventAt (toggle, outside));
    toggle.mouseUp (mouseEventAt (toggle, outside));
    // There is no event to wait for, so the loop runs for a fixed time in which a wrongly posted
    // click would reach the log.
    Testing::pumpFor (30);
    EXPECT_EQ (log, (Log { "touch", "release" }));
    EXPECT_EQ (toggle.getMouseState(), MouseState::idle);
}

TEST_F (Toggles, TriggerOnMouseDownClicksAtThePressOnly)
{
    // Moves the click from the release to the press. It is still posted, so the log has to be
    // pumped to two entries before the release is sent.
    toggle.triggerOnMouseDown = true;

    toggle.mouseDown (mouseEventAt (toggle, inside));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log, (Log { "touch", "click" }));

    toggle.mouseUp (mouseEventAt (toggle, inside));
    // Gives a second click, posted by the release, the chance to show up; only "release" may be
    // added.
    Testing::pumpFor (30);
    EXPECT_EQ (log, (Log { "touch", "click", "release" }));
}

TEST_F (Toggles, TheRightButtonActsLikeTheLeftUnlessGivenItsOwnCallbacks)
{
    // With none of the right-hand callbacks set, the right button falls back to the ordinary
    // three.
    click (toggle, inside, right);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return log.size() == 3; }));
    EXPECT_EQ (log, (Log { "touch", "release", "click" }));

    log.clear();
    // Once set, these replace the ordinary callbacks for the right button and do not run in
    // addition to them: the log holds three entries, not six.
    toggle.onRightTouch = [this] { log.push_back ("right touch"); };
    toggle.onRightRelease = [this] { log.push_back ("right release"); };
    toggle.onRightClick = [this] { log.push_back ("right click"); };
    click (toggle, inside, right);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return log.size() == 3; }));
    EXPECT_EQ (log, (Log { "right touch", "right release", "right click" }));
}

TEST_F (Toggles, AClickStillPendingWhenTheToggleIsDeletedIsDropped)
{
    int clicks = 0;
    auto doomed = std::make_unique<TransparentToggle> ([&] { ++clicks; });
    doomed->setSize (20, 20);

    click (*doomed);
    // Deletes the toggle between posting the click and delivering it. The message that is still
    // queued must neither call back nor touch the deleted component.
    doomed.reset();
    Testing::pumpFor (30);

    EXPECT_EQ (clicks, 0);
}

// Unlike the toggle, this button runs its click inside mouseUp, so the log is compared without
// pumping. It also ends idle although the pointer is still over it, where a toggle returns to
// hover. The right button counts as a click too.
TEST_F (Toggles, ThePushButtonClicksAtOnceOnAReleaseInsideAndEndsIdle)
{
    Transparent button;
    button.setSize (20, 20);
    Log events;
    button.onTouch = [&] { events.push_back ("touch"); };
    button.onClick = [&] { events.push_back ("click"); };

    button.mouseEnter (mouseEventAt (button, inside, {}));
    button.mouseDown (mouseEventAt (button, inside, right));
    EXPECT_EQ (button.getMouseState(), MouseState::pressed);
    button.mouseUp (mouseEventAt (button, inside, right));
    EXPECT_EQ (events, (Log { "touch", "click" }));
    EXPECT_EQ (button.getMouseState(), MouseState::idle);

    button.mouseDown (mouseEventAt (button, inside));
    button.mouseDrag (mouseEventAt (button, outside));
    EXPECT_EQ (button.getMouseState(), MouseState::idle);
    button.mouseUp (mouseEventAt (button, outside));
    // The second press adds its "touch", but the release outside adds no click.
    EXPECT_EQ (events, (Log { "touch", "click", "touch" }));
}

//==============================================================================
TEST (ToggleDisplay, ShowsTheImageOfTheValueAndThePointerState)
{
    bool value = false;
    TransparentToggle toggle;
    toggle.setSize (20, 20);
    toggle.getValue = [&] { return value; };
    ImageToggleDisplay display (toggle);
    display.setImages (sixImages);

    // One row gives the value, the pointer action that leads to the state, and the image expected
    // for the two together. The actions are plain function pointers, so their lambdas cannot
    // capture; they reach the test points because those are constants at namespace scope.
    struct Case
    {
        bool value;
        void (*move) (TransparentToggle&);
        const char* shown;
    };

    const Case cases[] = {
        { false, [] (TransparentToggle&) {}, "LaneMuteOff.svg" },
        { true, [] (TransparentToggle&) {}, "LaneMuteOn.svg" },
        { true, [] (TransparentToggle& t) { t.mouseEnter (mouseEventAt (t, inside, {})); }, "TrigModeHoverOn.svg" },
        { false, [] (TransparentToggle& t) { t.mouseEnter (mouseEventAt (t, inside, {})); }, "TrigModeHoverOff.svg" },
        { false, [] (TransparentToggle& t) { t.mouseDown (mouseEventAt (t, inside)); }, "PadTriggerOff.svg" },
        { true, [] (TransparentToggle& t) { t.mouseDown (mouseEventAt (t, inside)); }, "PadTriggerOn.svg" },
    };

    for (const auto& c : cases)
    {
        // Returns the toggle to idle, so that no row inherits the hover of the one before.
        toggle.mouseExit (mouseEventAt (toggle, outside, {}));
        value = c.value;
        c.move (toggle);
        // The value is a plain local variable, so nothing announces its change. In the first two
        // rows the pointer does not act either, and this call alone makes the display look again.
        toggle.broadcaster.broadcast(); // whoever changes the value notifies
        EXPECT_EQ (display.getShownFileName(), c.shown);

        int visible = 0;

        // The images stay in the list and are hidden through their alpha, so a correct name is not
        // enough: exactly one of them may be visible.
        for (auto& image : display.images)
            visible += image->getAlpha() > 0.0f ? 1 : 0;

        EXPECT_EQ (visible, 1) << c.shown;
        // Ends the press of the last two rows outside the toggle, which leaves it idle and posts
        // no click.
        toggle.mouseUp (mouseEventAt (toggle, outside));
    }
}

// With only an on and an off image, hovering an off switch previews the on image, while pressing
// shows the image of the current value: off while the value is false, on once it is true, with the
// button still down.
TEST (ToggleDisplay, MissingImagesAreFilledFromTheGivenOnes)
{
    bool value = false;
    TransparentToggle toggle;
    toggle.setSize (20, 20);
    toggle.getValue = [&] { return value; };
    ImageToggleDisplay display (toggle);
    display.setImages (ToggleImages::fromNames ("ToggleOn.svg", "ToggleOff.svg"));

    toggle.mouseEnter (mouseEventAt (toggle, inside, {}));
    EXPECT_EQ (display.getShownFileName(), "ToggleOn.svg") << "hovering a switch that is off shows on";
    toggle.mouseDown (mouseEventAt (toggle, inside));
    EXPECT_EQ (display.getShownFileName(), "ToggleOff.svg");
    value = true;
    toggle.broadcaster.broadcast();
    EXPECT_EQ (display.getShownFileName(), "ToggleOn.svg");
}

// No getValue is assigned, so the display treats the toggle as off in idle, hover and pressed.
// Centring is requested before the images are set and must still reach them.
TEST (ToggleDisplay, AFuncToggleWithoutValueShowsItsOffImagesAndCentringAppliesToLaterImages)
{
    ImageFuncToggle button;
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);
    button.display.centreImages();
    button.display.setImages (sixImages);

    EXPECT_EQ (button.display.getShownFileName(), "LaneMuteOff.svg");
    button.toggle.mouseEnter (mouseEventAt (button.toggle, inside, {}));
    EXPECT_EQ (button.display.getShownFileName(), "TrigModeHoverOff.svg");
    button.toggle.mouseDown (mouseEventAt (button.toggle, inside));
    EXPECT_EQ (button.display.getShownFileName(), "PadTriggerOff.svg");

    for (auto& image : button.display.images)
    {
        EXPECT_EQ (image->placement, Placement::centred);
        // Stops the test if the content is no SVG, since the next line dereferences the same cast.
        // Both the image component and the SVG within it carry a placement, and both must be
        // centred.
        ASSERT_NE (dynamic_cast<SVGImage*> (image->getImage()), nullptr);
        EXPECT_EQ (dynamic_cast<SVGImage*> (image->getImage())->placement, Placement::centred);
    }

    // The hit area lies above the display and gets the clicks.
    EXPECT_EQ (button.getComponentAt (5, 5), &button.toggle);
}

//==============================================================================
class BoundToggles : public Testing::Test
{
protected:
    // Owns the state, its parameters and the undo history. Controls are locals of the test bodies,
    // so they are destroyed before the parameters they are bound to.
    Testing::UndoEditor editor;
};

TEST_F (BoundToggles, AClickFlipsTheSwitchAsOneNamedStepAndTheImagesFollow)
{
    ImageToggle power (editor.power);
    power.display.setImages (sixImages);
    // Puts the control below the component that holds the undo history, as in a real editor.
    editor.addAndMakeVisible (power);
    power.setBounds (0, 0, 20, 20);
    auto& hit = power.toggle;

    hit.mouseEnter (mouseEventAt (hit, inside, {}));
    hit.mouseDown (mouseEventAt (hit, inside));
    EXPECT_EQ (power.display.getShownFileName(), "PadTriggerOff.svg");
    EXPECT_TRUE (editor.power.isInGesture());

    // The gesture closes with the release, before the posted click flips the value. The image is
    // therefore the hover one for off, and no step exists yet.
    hit.mouseUp (mouseEventAt (hit, inside));
    EXPECT_FALSE (editor.power.isInGesture());
    EXPECT_EQ (power.display.getShownFileName(), "TrigModeHoverOff.svg");
    EXPECT_TRUE (editor.steps().empty()) << "the flip comes from the message loop";

    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.state.power; }));
    EXPECT_EQ (editor.steps(), (std::vector<std::string> { "Power" }));
    // The display needs its own wait: the parameter may already have changed while the image still
    // shows the old value.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return power.display.getShownFileName() == "TrigModeHoverOn.svg"; }));

    // A right click flips it back, as a step of its own; undo returns to the step before.
    click (hit, inside, right);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! editor.state.power; }));
    EXPECT_EQ (editor.steps(), (std::vector<std::string> { "Power", "Power" }));
    editor.undo.undo();
    // Of the two steps, on and then off, undo takes back the second, so the switch is on again.
    EXPECT_TRUE (editor.state.power);
}

// Here the value flips while the button is still down and the gesture is open, and the release
// must not record a second step.
TEST_F (BoundToggles, AClickOnThePressIsStillOneStepAndTheDisplayFollowsChangesMadeElsewhere)
{
    ParamTransparentToggle pad (editor.power);
    pad.triggerOnMouseDown = true;
    editor.addAndMakeVisible (pad);
    pad.setBounds (0, 0, 20, 20);
    ImageToggleDisplay display (pad);
    display.setImages (sixImages);

    pad.mouseDown (mouseEventAt (pad, inside));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.state.power; }));
    pad.mouseUp (mouseEventAt (pad, inside));
    // Takes the pointer away, so that the plain on image is expected below and not the hover one.
    pad.mouseExit (mouseEventAt (pad, outside, {}));
    EXPECT_EQ (editor.steps(), (std::vector<std::string> { "Power" }));
    EXPECT_FALSE (editor.power.isInGesture());

    ASSERT_TRUE (Testing::pumpUntil ([&] { return display.getShownFileName() == "LaneMuteOn.svg"; }));
    // The binding polls on the shared timer: it must have seen the click's value once, or the change
    // back below would be a change and its return between two ticks, which no poll can see.
    Testing::pumpTicks (1);
    editor.power.setBool (false); // automation, a preset, an undo step...
    EXPECT_TRUE (Testing::pumpUntil ([&] { return display.getShownFileName() == "LaneMuteOff.svg"; }));
}

TEST_F (BoundToggles, ABindingGoneBeforeItsPostedClickOrItsReleaseLeavesNothingOpen)
{
    TransparentToggle hit;
    editor.addAndMakeVisible (hit);
    hit.setBounds (0, 0, 20, 20);
    // Declared after the toggle it is connected to, and held by pointer so that the test can
    // destroy it between press and release.
    auto binding = std::make_unique<ParamToggleConnector> (editor.power, hit);

    hit.mouseDown (mouseEventAt (hit, inside));
    EXPECT_TRUE (editor.power.isInGesture());
    // Destroying the connector has to close the gesture it opened at the press, because the coming
    // release can no longer do so.
    binding.reset();
    EXPECT_FALSE (editor.power.isInGesture());

    hit.mouseUp (mouseEventAt (hit, inside));
    Testing::pumpFor (30);
    EXPECT_FALSE (editor.state.power);
    EXPECT_TRUE (editor.steps().empty());
    // The toggle outlives its binding, so its value query must remain callable; it then reports
    // off.
    EXPECT_FALSE (hit.getValue());
}

TEST_F (BoundToggles, RadioKeysSetTheirValueAndAClickOnTheKeyThatIsOnRecordsNothing)
{
    // Two keys on one parameter: each is on while the mode equals its own number. The mode starts
    // at 1, so the first key is on before any click.
    FixedValueImage one (editor.mode, 1), two (editor.mode, 2);

    for (auto* key : { &one, &two })
    {
        editor.addAndMakeVisible (*key);
        // Both keys share the same bounds, which is harmless because the events go straight to one
        // key's toggle and no hit test takes place.
        key->setBounds (0, 0, 20, 20);
        key->toggle.display.setImages (ToggleImages::fromNames ("NumberPadOn.svg", "NumberPadOff.svg", {}, "NumberPadHover.svg"));
    }

    EXPECT_EQ (one.toggle.display.getShownFileName(), "NumberPadOn.svg");
    click (two.toggle.toggle);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return editor.state.mode == 2; }));
    // The first key was never touched; it goes off because its own binding sees the mode leave 1.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return one.toggle.display.getShownFileName() == "NumberPadOff.svg"; }));
    EXPECT_EQ (editor.steps(), (std::vector<std::string> { "Mode" }));

    // The key is already on, so this click would set 2 over 2. The mode stays and the history
    // keeps its single step.
    click (two.toggle.toggle);
    Testing::pumpFor (50);
    EXPECT_EQ (editor.state.mode, 2);
    EXPECT_EQ (editor.steps(), (std::vector<std::string> { "Mode" }));
}
