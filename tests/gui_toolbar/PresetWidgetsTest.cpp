#include "gui_kit/KitMouse.h"
#include "presets/PresetTestSupport.h"

#include "gui/editor/MainPresetButton.h"
#include "gui/editor/PresetArrows.h"
#include "gui/editor/PresetButtons.h"
#include "gui/kit/AssetScheme.h"
#include "gui/kit/Popup.h"
#include "plugin/Undo.h"

#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Texts = std::vector<std::string>;

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** The editor as these widgets see it: the shipped schemes, an undo holder over a preset kind with
    three user presets, and the container of pop-ups. */
struct StandInEditor : juce::Component, Undo::Holder, PopupContainer, AssetScheme::Holder
{
    StandInEditor()
    {
        AssetScheme::loadFiles (scheme);
        setSize (960, 540);
        setVisible (true);

        // Each preset has its own tempo, so a test can tell from the tempo that the content was
        // loaded and not just the name.
        for (const auto& [file, tempo] : { std::pair { "A.json", 90.0 }, { "B.json", 100.0 }, { "C.json", 110.0 } })
            Testing::writeFile (kit.getUserFolder().getChildFile (file), Testing::presetText ("Taktiva Kit", "1.2.16", "1 Jan 2024 9:00:00", tempo));

        // The kit was built before these files were written, so its list has to be read again
        // before anything steps through it.
        kit.getPresetList().rebuild();
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }

    /** The names of the recorded steps after "Init". */
    Texts steps() const
    {
        Texts names;

        // Starts at 1 to leave out the initial state. An empty history gives an empty list,
        // because the size is compared and nothing is subtracted from it.
        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    Testing::TestKit kit;
    // Refers to `kit`, so it has to be declared after it: built later and destroyed earlier.
    Undo::Manager undo { kit };
    juce::LookAndFeel_V4 lookAndFeel;
};

/** Pointer events on a hit area, at a point of its own. */
void enter (juce::Component& c, juce::Point<float> at) { c.mouseEnter (mouseEventAt (c, at, {})); }
// Calls the handler itself, so what lies on top of the component or whether it would accept the
// click plays no part.
void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys b = leftButton) { c.mouseDown (mouseEventAt (c, at, b)); }
void drag (juce::Component& c, juce::Point<float> at, juce::ModifierKeys b = leftButton) { c.mouseDrag (mouseEventAt (c, at, b)); }
void release (juce::Component& c, juce::Point<float> at, juce::ModifierKeys b = leftButton) { c.mouseUp (mouseEventAt (c, at, b)); }

/** Pumps until `done` holds. */
bool settle (const std::function<bool()>& done)
{
    return Testing::pumpUntil (done, 2000);
}

/** Lets a posted click run, and the views that poll follow. */
void waitTicks() { Testing::pumpTicks (3); }

/** The entries of a menu level: texts, "---" for separators, "name/" for submenus, "(name)" for
    disabled entries, a "*" after ticked ones. */
Texts entriesOf (const juce::PopupMenu& menu)
{
    Texts entries;

    // The iterator stands before the first entry until next() is called, and it does not descend
    // into submenus, so a submenu counts as one entry.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // The first matching test decides: a disabled submenu is still listed as "name/", and a
        // disabled entry does not show its tick.
        if (item.isSeparator)
            entries.push_back ("---");
        else if (item.subMenu != nullptr)
            entries.push_back ((item.text + "/").toStdString());
        else if (! item.isEnabled)
            entries.push_back (("(" + item.text + ")").toStdString());
        else
            entries.push_back ((item.text + (item.isTicked ? "*" : "")).toStdString());
    }

    return entries;
}

// Gives the first entry with that text, or null. The pointer leads into `menu`, so it must not be
// kept longer than the menu.
const juce::PopupMenu::Item* findEntry (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

/** The submenu of the entry `text`. */
const juce::PopupMenu& submenu (const juce::PopupMenu& menu, const juce::String& text)
{
    // Stands in for a missing entry and for one without a submenu. Being static it can be returned
    // by reference, and the caller then fails on an empty menu instead of on a null pointer.
    static const juce::PopupMenu none;
    const auto* entry = findEntry (menu, text);
    return entry != nullptr && entry->subMenu != nullptr ? *entry->subMenu : none;
}

/** Runs the entry's action, as choosing it does. */
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* entry = findEntry (menu, text);
    // A failed ASSERT leaves only this function and the calling test goes on, so later checks may
    // fail as a result of this one.
    ASSERT_NE (entry, nullptr) << text;
    ASSERT_TRUE (entry->action != nullptr) << text;
    entry->action();
}

class PresetWidgets : public Testing::Test
{
protected:
    StandInEditor editor;
};
} // namespace

TEST_F (PresetWidgets, ArrowsStepOnThePressAnywhereOnThemWrapAroundAndLeaveOneNamedStepEach)
{
    NextPrevKit arrows (editor.kit);
    editor.addAndMakeVisible (arrows);
    arrows.setBounds (0, 0, 200, 80);
    // The two halves are placed after the parent, because resizing the parent may lay out its
    // children and would replace these bounds.
    arrows.next.setBounds (100, 0, 100, 80);
    arrows.previous.setBounds (0, 0, 100, 80);

    const juce::Point<float> corner { 2.0f, 2.0f }; // far outside the image in the middle 30 %
    const auto nameIs = [this] (const char* name) { return [this, name] { return editor.kit.name == name; }; };

    // A press acts without waiting for the release; holding does not repeat; releasing outside
    // does not cancel.
    press (arrows.next.toggle, corner);
    ASSERT_TRUE (settle (nameIs ("A"))) << "not in the list yet: next gives the first";
    // x = -50 lies to the left of the area, so this is a drag off the button followed by a release
    // outside.
    drag (arrows.next.toggle, { -50.0f, 2.0f });
    release (arrows.next.toggle, { -50.0f, 2.0f });
    // Gives a second step time to happen. If holding or releasing stepped as well, the name would
    // have moved on to B.
    waitTicks();
    EXPECT_EQ (editor.kit.name, "A");

    // The right button steps too. From A, the first of three, going back leads to C, the last.
    press (arrows.previous.toggle, corner, rightButton);
    release (arrows.previous.toggle, corner, rightButton);
    ASSERT_TRUE (settle (nameIs ("C"))) << "the first's previous is the last";

    press (arrows.next.toggle, corner);
    release (arrows.next.toggle, corner);
    ASSERT_TRUE (settle (nameIs ("A"))) << "the last's next is the first";
    EXPECT_EQ (editor.kit.tempo, 90.0);

    // Three presses give three steps, so the drag and the release outside have added none.
    EXPECT_EQ (editor.steps(), (Texts { "Next Preset", "Prev Preset", "Next Preset" }));

    // The last step led from C to A, so undoing it returns to C. The tempo of 110 shows that the
    // content came back along with the name.
    editor.undo.undo();
    EXPECT_EQ (editor.kit.name, "C");
    EXPECT_EQ (editor.kit.tempo, 110.0);
}

TEST_F (PresetWidgets, ArrowsShowTheirPictureForEachPointerState)
{
    NextArrow next (editor.kit);
    PreviousArrow previous (editor.kit);

    struct Row
    {
        PresetControls::ArrowButtonBase* arrow;
        // The file names of the two arrows follow no common pattern, so each row lists its own.
        const char *normal, *hover, *pressed;
    };

    for (const auto& row : { Row { &next, "NextArrowOff.svg", "NextArrowHover.svg", "NextArrow.svg" },
                             Row { &previous, "PreviousArrowOff.svg", "PreviousArrowHover.svg", "PreviousArrowClicked.svg" } })
    {
        auto& arrow = *row.arrow;
        editor.addAndMakeVisible (arrow);
        arrow.setBounds (0, 0, 100, 40);
        // The picture takes the middle 30 % both ways: 30 x 12 of 100 x 40, starting at (100 - 30)
        // / 2 = 35 and (40 - 12) / 2 = 14.
        EXPECT_EQ (Testing::placedBounds (arrow.display), (juce::Rectangle<float> (35.0f, 14.0f, 30.0f, 12.0f)));

        EXPECT_EQ (arrow.display.getShownFileName(), row.normal);
        enter (arrow.toggle, { 50.0f, 20.0f });
        EXPECT_EQ (arrow.display.getShownFileName(), row.hover);
        press (arrow.toggle, { 50.0f, 20.0f });
        EXPECT_EQ (arrow.display.getShownFileName(), row.pressed);
        release (arrow.toggle, { 50.0f, 20.0f });
        // The pointer is still over the arrow after the release, so the picture returns to hover
        // and not to normal.
        EXPECT_EQ (arrow.display.getShownFileName(), row.hover);
    }
}

TEST_F (PresetWidgets, SaveButtonRunsItsActionOnceAfterAReleaseInsideAndNeverShowsSaveOff)
{
    int saves = 0;
    SaveButton save ([&] { ++saves; });
    editor.addAndMakeVisible (save);
    save.setBounds (10, 10, 28, 28);
    auto& toggle = save.toggle.toggle;
    Texts shown { save.toggle.display.getShownFileName().toStdString() };

    enter (toggle, { 5.0f, 5.0f });
    shown.push_back (save.toggle.display.getShownFileName().toStdString());
    press (toggle, { 5.0f, 5.0f });
    shown.push_back (save.toggle.display.getShownFileName().toStdString());
    // Gives a save that was wrongly started by the press time to run before the count is checked.
    waitTicks();
    EXPECT_EQ (saves, 0) << "nothing on the press";

    release (toggle, { 5.0f, 5.0f });
    ASSERT_TRUE (settle ([&] { return saves == 1; }));

    // Dragged off and released outside: nothing.
    press (toggle, { 5.0f, 5.0f });
    // x = 60 is well outside the button, which is 28 wide.
    drag (toggle, { 60.0f, 5.0f });
    release (toggle, { 60.0f, 5.0f });
    waitTicks();
    EXPECT_EQ (saves, 1);

    // The order is idle, hover, pressed. Idle and pressed share one picture.
    EXPECT_EQ (shown, (Texts { "SaveOn.svg", "SaveHover.svg", "SaveOn.svg" }));
}

TEST_F (PresetWidgets, PresetButtonFollowsTheNameInTheHeaderStyleAndOpensItsMenuOnlyOnAReleaseInside)
{
    struct Counting : PresetButton
    {
        using PresetButton::PresetButton;
        // Counts the calls and returns an empty menu, so the test learns that a menu was asked for
        // without having one to close afterwards.
        juce::PopupMenu createPopup() override
        {
            ++built;
            return {};
        }
        int built = 0;
    };

    Counting button (editor.kit);
    editor.addAndMakeVisible (button);
    button.setBounds (10, 10, 275, 40);

    const auto& label = button.name.label;
    EXPECT_EQ (label.colour, juce::Colour (0xFFD7DBF6));
    EXPECT_EQ (label.heightFraction, 0.025f);
    EXPECT_EQ (label.font.getTypefaceName(), "Montserrat");
    // Both flags start as true, so the check below passes only if the call really changed the
    // first one. The second one, about child components, is not looked at.
    bool labelTakesClicks = true, unused = true;
    label.getInterceptsMouseClicks (labelTakesClicks, unused);
    EXPECT_FALSE (labelTakesClicks);

    EXPECT_EQ (label.text, "Init");
    // Loads through the kit and not through the button, so the label can only have learnt of it by
    // following the kit. A null result would mean that the load failed.
    ASSERT_FALSE (editor.kit.load (editor.kit.getUserFolder().getChildFile ("B.json")).is_null());
    ASSERT_TRUE (settle ([&] { return label.text == "B"; })) << "a load elsewhere shows without a click";

    // Released at x = 400, beyond the width of 275, so this press is taken back.
    press (button.button, { 5.0f, 5.0f });
    drag (button.button, { 400.0f, 5.0f });
    release (button.button, { 400.0f, 5.0f });
    EXPECT_EQ (button.built, 0);

    press (button.button, { 5.0f, 5.0f });
    release (button.button, { 5.0f, 5.0f });
    // Checked without pumping, so the menu has to be built while the release is handled.
    EXPECT_EQ (button.built, 1);
}

TEST_F (PresetWidgets, TheMainMenuAddsTheChannelAndTheSectionSwitchesBelowThePresetCommands)
{
    Audio::Plugins::Taktiva::State state;
    MainPresetButton button (state);
    editor.addAndMakeVisible (button);
    auto& channel = state.params.channel;
    // The Sequencer entry switches a flag of the sequencer's live slot, while the other three
    // switch flags of the kit.
    auto& live = *state.sequencer.slots.live;
    auto& sections = *state.kit.content.liveEnable;

    auto menu = button.createPopup();
    const auto top = entriesOf (menu);
    // Makes sure the list is long enough for the `end() - 5` below to stay inside it.
    ASSERT_GE (top.size(), 9u);
    EXPECT_EQ (top.front(), "Init Preset");
    EXPECT_EQ ((Texts (top.end() - 5, top.end())), (Texts { "Save Preset", "Show Preset Dir", "---", "MIDI Channel/", "Enable/" }));

    // With "Any" in front, channel n stands at index n, so the stored number, where 0 means any
    // channel, is also the index of the ticked entry.
    Texts channels { "Any" };
    for (int i = 1; i <= 16; ++i)
        channels.push_back (std::to_string (i));
    channels[1] += "*";

    EXPECT_EQ (entriesOf (submenu (menu, "MIDI Channel")), channels) << "a fresh state sends on channel 1";
    EXPECT_EQ (entriesOf (submenu (menu, "Enable")), (Texts { "Sequencer*", "Sampler*", "AUX*", "Master*" }));

    // Choices write the shared values; the ticks of the next menu show them.
    choose (submenu (menu, "MIDI Channel"), "Any");
    EXPECT_EQ (channel.get(), 0);
    choose (submenu (menu, "MIDI Channel"), "16");
    EXPECT_EQ (channel.get(), 16);
    choose (submenu (menu, "MIDI Channel"), "16");
    EXPECT_EQ (channel.get(), 16) << "the ticked entry stores the same number";

    // Each choice flips the flag as it is now, not as the menu saw it.
    choose (submenu (menu, "Enable"), "Sampler");
    EXPECT_FALSE (sections.sampler.get());
    choose (submenu (menu, "Enable"), "Sampler");
    EXPECT_TRUE (sections.sampler.get());
    choose (submenu (menu, "Enable"), "Sequencer");
    choose (submenu (menu, "Enable"), "AUX");
    choose (submenu (menu, "Enable"), "Master");
    // Sampler was chosen twice and is on again, so it is left out here. The other three were
    // chosen once and must be off.
    EXPECT_FALSE (live.enable.get() || sections.aux.get() || sections.master.get());

    // The ticks are fixed when a menu is built, so a new one is needed to see the present values.
    menu = button.createPopup();
    channels[1] = "1";
    channels[16] += "*";
    EXPECT_EQ (entriesOf (submenu (menu, "MIDI Channel")), channels);
    EXPECT_EQ (entriesOf (submenu (menu, "Enable")), (Texts { "Sequencer", "Sampler*", "AUX", "Master" }));

    EXPECT_TRUE (editor.steps().empty()) << "no undo step";
    // Channel and section switches are not part of what a preset change means here, so none of the
    // choices above may set the flag.
    EXPECT_FALSE (state.dirty) << "the preset is not marked as changed";
}
