/*
 * Checks the preset menu with its load, save and folder actions, the arrow buttons, and the
 * notices that report failures. The tests put preset files into the kit's folders, run a menu
 * entry's action or press a button, then compare the kit's tempo and name, the names in the undo
 * history and the notices on show. The kit changes at once, while the name field follows through
 * the message loop. The file browser and the folder opener are replaced by lambdas where a test
 * would reach them, so no system window opens.
 */
#include "presets/PresetTestSupport.h"

#include "foundation/Links.h"
#include "gui/kit/FileBrowser.h"
#include "gui/kit/Notice.h"
#include "gui/kit/Popup.h"
#include "gui/kit/PresetControls.h"
#include "gui_kit/KitMouse.h"
#include "plugin/Undo.h"

#include <string>
#include <vector>

using namespace Kelvra;
using namespace Kelvra::GUI;
using Kelvra::Testing::mouseEventAt;

namespace
{
using Texts = std::vector<std::string>;

/** The editor as the preset controls see it: an undo holder over a kit preset and the container of
    pop-ups and notices. */
struct PresetEditor : juce::Component, Undo::Holder, PopupContainer
{
    PresetEditor()
    {
        // A notice fills its container, so the editor needs a size before one is shown.
        setSize (960, 540);
        setVisible (true);
    }

    Undo::Interface& getUndoInterface() override { return undo; }
    juce::LookAndFeel& getPopupLookAndFeel() override { return lookAndFeel; }

    Texts steps() const
    {
        Texts names;

        // Entry 0 is the start of the history and not a step, so a fresh editor gives an empty
        // list.
        for (size_t i = 1; i < undo.getHistory().size(); ++i)
            names.push_back (undo.getHistory()[i].name.toStdString());

        return names;
    }

    /** The notices shown now, as "title: text". */
    Texts notices()
    {
        Texts shown;

        // The order is that of findIn; tests that read the newest notice with back() count on it
        // being last.
        for (auto* notice : Notice::findIn (*this))
            shown.push_back ((notice->title + ": " + notice->text).toStdString());

        return shown;
    }

    // The undo manager is built over the kit, so the kit must stay declared before it.
    Testing::TestKit kit;
    Undo::Manager undo { kit };
    juce::LookAndFeel_V4 lookAndFeel;
};

/** The entries of a menu level: texts, "---" for separators, "name/" for submenus, "(name)" for
    disabled entries. */
Texts entriesOf (const juce::PopupMenu& menu)
{
    Texts entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // The order of the tests matters: a submenu is recognised before the disabled state is
        // looked at, so a disabled submenu reads "name/" and not "(name)".
        if (item.isSeparator)
            entries.push_back ("---");
        else if (item.subMenu != nullptr)
            entries.push_back ((item.text + "/").toStdString());
        else if (! item.isEnabled)
            entries.push_back (("(" + item.text + ")").toStdString());
        else
            entries.push_back (item.text.toStdString());
    }

    return entries;
}

/** The entry of a menu level with that text. */
const juce::PopupMenu::Item* findEntry (const juce::PopupMenu& menu, const juce::String& text)
{
    // Looks at this level alone, and the first of equal texts wins. The result points into the
    // menu, so it is valid while the menu lives unchanged; a menu passed as a temporary lasts
    // until the end of the calling statement.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

/** Runs the action of the entry with that text, as choosing it does. */
void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* entry = findEntry (menu, text);
    // A failed check returns from this helper before the entry or its action is used, but the test
    // that called it runs on.
    ASSERT_NE (entry, nullptr) << text;
    ASSERT_TRUE (entry->action != nullptr) << text;
    entry->action();
}

class PresetControlsTest : public Testing::Test
{
protected:
    void SetUp() override
    {
        editor.addAndMakeVisible (button);
        button.setBounds (10, 10, 200, 40);
    }

    juce::File userFolder() { return editor.kit.getUserFolder(); }

    void writePreset (const juce::String& relativePath, double tempo, const juce::String& product = "Taktiva Kit")
    {
        Testing::writeFile (userFolder().getChildFile (relativePath), Testing::presetText (product, "1.2.16", "1 Jan 2024 9:00:00", tempo));
    }

    PresetEditor editor;
    // Refers to the kit inside the editor, so it must stay declared after the editor.
    PresetControls::Button button { editor.kit };
};
} // namespace

TEST_F (PresetControlsTest, TheMenuListsFoldersBeforeFilesAndOnlyTheKindsFiles)
{
    writePreset ("Drums/A.json", 90.0);
    writePreset ("B.json", 100.0);
    Testing::writeFile (userFolder().getChildFile ("notes.txt"), "not a preset");
    // Neither the text file nor this one with its upper-case extension is in the expected list,
    // while the folder without files is.
    Testing::writeFile (userFolder().getChildFile ("Upper.JSON"), "{}");
    userFolder().getChildFile ("Empty").createDirectory();
    Testing::writeFile (editor.kit.getFactoryFolder().getChildFile ("Rock/Stomp.json"), Testing::presetText ("Taktiva Kit", "1.2.16"));

    const auto menu = button.createPopup();

    // Disabled entries serve as headings of the factory and user parts. In the user part the
    // folders Drums and Empty come before the file B, although B would sort first by name.
    EXPECT_EQ (entriesOf (menu),
               (Texts { "Init Preset", "---", "(Factory:)", "Rock/", "---", "(User:)", "Drums/", "Empty/", "B", "---", "Save Preset", "Show Preset Dir" }));
    EXPECT_EQ (entriesOf (*findEntry (menu, "Drums")->subMenu), (Texts { "A" }));
    EXPECT_EQ (entriesOf (*findEntry (menu, "Rock")->subMenu), (Texts { "Stomp" }));
    EXPECT_TRUE (entriesOf (*findEntry (menu, "Empty")->subMenu).empty());
}

TEST_F (PresetControlsTest, ChoosingAPresetLoadsItAsOneStepAndOneThatFailsLoadsNothingAndSaysWhy)
{
    writePreset ("B.json", 100.0);
    writePreset ("Other.json", 140.0, "Taktiva"); // a whole-state preset in the kit folder
    // Built once and used for the later choices too, so an entry can outlive the file it stands
    // for.
    const auto menu = button.createPopup();

    choose (menu, "B");
    EXPECT_EQ (editor.kit.tempo, 100.0);
    EXPECT_EQ (editor.kit.name, "B");
    EXPECT_EQ (editor.steps(), (Texts { "Load Preset" }));
    // The kit has already changed here; the field catches up in the message loop, hence the wait.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return button.name.label.text == "B"; })) << "the name field follows";

    // A preset of another kind is listed but refused when it is loaded: tempo, name and history
    // keep what B gave them.
    choose (menu, "Other");
    EXPECT_EQ (editor.kit.tempo, 100.0);
    EXPECT_EQ (editor.kit.name, "B");
    EXPECT_EQ (editor.steps(), (Texts { "Load Preset" }));
    const auto notices = editor.notices();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0], "Error whilst loading: \"Other.json\" is a preset of another kind (Invalid Product).");

    // A file removed since the menu was built is no load either.
    userFolder().getChildFile ("B.json").deleteFile();
    choose (menu, "B");
    EXPECT_EQ (editor.steps(), (Texts { "Load Preset" }));
    // The notice of the first failure may still be on show, so this reads the last one.
    EXPECT_EQ (editor.notices().back(), "Error whilst loading: \"B.json\" no longer exists.");
}

TEST_F (PresetControlsTest, InitPresetLoadsTheFirstUseStateAsTheStepLoadInit)
{
    // Must come before the changes below, so that Init Preset brings back 120.0 and "Init" and not
    // 87.0 and "Groove".
    editor.kit.getInitializer(); // the kind's first use, as the processor's start makes it
    editor.kit.tempo = 87.0;
    editor.kit.name = "Groove";

    choose (button.createPopup(), "Init Preset");

    EXPECT_EQ (editor.kit.tempo, 120.0);
    EXPECT_EQ (editor.kit.name, "Init");
    EXPECT_EQ (editor.steps(), (Texts { "Load Init" }));
}

TEST_F (PresetControlsTest, SavingUnderANewNameWritesThatNameAndTheFieldShowsIt)
{
    Helpers::FileBrowserRequest asked;
    // Chosen without an extension: the file becomes MyKit.json, while the preset's name stays
    // "MyKit".
    juce::File answer = userFolder().getChildFile ("MyKit");
    // Answers inside the call, so the result can be checked right after the choice. It keeps the
    // request for the checks below, and an empty answer plays a cancelled dialog: onChosen is then
    // not called.
    const auto previous = Helpers::setFileBrowser ([&] (const Helpers::FileBrowserRequest& request) {
        asked = request;

        if (answer != juce::File())
            request.onChosen (answer);
    });

    editor.kit.tempo = 133.0;
    choose (button.createPopup(), "Save Preset");

    EXPECT_EQ (asked.title, "Save Preset");
    EXPECT_EQ (asked.patterns, "*.json");
    EXPECT_EQ (asked.initialLocation, userFolder());
    EXPECT_EQ (asked.flags, 166);
    // The fixture starts without a user folder, so saving has to create it. The name inside the
    // file must be the new one, not the one the kit had before.
    const auto written = Json::loadFromFile (userFolder().getChildFile ("MyKit.json"));
    ASSERT_TRUE (written.is_object());
    EXPECT_EQ (written["name"], "MyKit");
    EXPECT_EQ (written["tempo"], 133.0);
    EXPECT_EQ (editor.kit.name, "MyKit");
    EXPECT_TRUE (Testing::pumpUntil ([&] { return button.name.label.text == "MyKit"; }));
    EXPECT_TRUE (editor.steps().empty()) << "saving is no edit";

    // Cancelled: nothing; a place that cannot be written: the user is told.
    answer = juce::File();
    PresetControls::savePresetDialog (editor.kit, button);
    EXPECT_TRUE (editor.notices().empty());

    // Nothing can be created below a plain file, whatever rights the user has, so the write is
    // sure to fail.
    Testing::writeFile (getHome().getChildFile ("plain"), "a file, not a folder");
    answer = getHome().getChildFile ("plain/Inside");
    PresetControls::savePresetDialog (editor.kit, button);
    const auto notices = editor.notices();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (juce::String (notices[0]).startsWith ("Error whilst saving: The preset could not be written to"));
    // A failed save leaves the name alone; it does not become "Inside".
    EXPECT_EQ (editor.kit.name, "MyKit");

    // The lambda above refers to locals of this test, so it must not stay installed after the test
    // returns.
    Helpers::setFileBrowser (previous);
}

TEST_F (PresetControlsTest, ShowPresetDirGoesThroughTheFolderOpenerAndAFailureIsShown)
{
    Texts opened;
    // Captured by reference, so setting it later changes what the opener reports.
    juce::Result answer = juce::Result::ok();
    const auto previous = Links::setFolderOpener ([&] (const juce::File& folder) {
        opened.push_back (folder.getFullPathName().toStdString());
        return answer;
    });
    const auto menu = button.createPopup();

    // The folder is checked when the entry is chosen, before the opener is called, so the same
    // menu works once the folder exists.
    choose (menu, "Show Preset Dir");
    EXPECT_TRUE (opened.empty()) << "the user folder does not exist yet";
    ASSERT_EQ (editor.notices().size(), 1u);
    EXPECT_EQ (editor.notices()[0], "Error whilst opening: The folder \"" + userFolder().getFullPathName().toStdString() + "\" does not exist.");

    userFolder().createDirectory();
    choose (menu, "Show Preset Dir");
    EXPECT_EQ (opened, (Texts { userFolder().getFullPathName().toStdString() }));
    // Still the one notice from before: a success adds none.
    EXPECT_EQ (editor.notices().size(), 1u);

    answer = juce::Result::fail ("The file browser (xdg-open) could not be started.");
    choose (menu, "Show Preset Dir");
    // The message of the opener's result appears unchanged behind the prefix.
    EXPECT_EQ (editor.notices().back(), "Error whilst opening: The file browser (xdg-open) could not be started.");

    Links::setFolderOpener (previous);
}

TEST_F (PresetControlsTest, ArrowsStepThroughTheListWithWrapAroundAsNamedSteps)
{
    PresetControls::NextButton next (editor.kit);
    PresetControls::PrevButton prev (editor.kit);

    for (auto* arrow : std::initializer_list<PresetControls::ArrowButtonBase*> { &next, &prev })
    {
        editor.addAndMakeVisible (*arrow);
        // Both arrows get the same bounds, which does not matter here because the presses go
        // straight to each arrow's toggle.
        arrow->setBounds (0, 0, 100, 40);
    }

    // The display takes 30 % of each side, centred: 100 * 0.3 = 30 wide at (100 - 30) / 2 = 35,
    // and 40 * 0.3 = 12 high at (40 - 12) / 2 = 14.
    EXPECT_EQ (Testing::placedBounds (next.display), (juce::Rectangle<float> (35.0f, 14.0f, 30.0f, 12.0f)));

    // A press is down and up at the same point of the toggle, followed by a short run of the
    // message loop for work that was posted.
    const auto press = [] (PresetControls::ArrowButtonBase& arrow) {
        arrow.toggle.mouseDown (mouseEventAt (arrow.toggle, { 50.0f, 20.0f }));
        arrow.toggle.mouseUp (mouseEventAt (arrow.toggle, { 50.0f, 20.0f }));
        Testing::pumpFor (20);
    };

    press (next);
    EXPECT_TRUE (editor.steps().empty()) << "no presets, nothing to step to";

    writePreset ("A.json", 90.0);
    writePreset ("B.json", 100.0);
    writePreset ("C.json", 110.0);
    // The files were written directly to disk, so the list is told to read the folders again.
    editor.kit.getPresetList().rebuild();

    // With A, B and C at 0, 1 and 2, the presses go to 0, then past the start to 2, then past the
    // end to 0.
    press (next); // not in the list: the first
    EXPECT_EQ (editor.kit.name, "A");
    press (prev); // the first: the last
    EXPECT_EQ (editor.kit.name, "C");
    press (next); // the last: the first
    EXPECT_EQ (editor.kit.name, "A");
    EXPECT_EQ (editor.kit.tempo, 90.0);
    // The press on the empty list left no step, so four presses give three names.
    EXPECT_EQ (editor.steps(), (Texts { "Next Preset", "Prev Preset", "Next Preset" }));
}

TEST_F (PresetControlsTest, AClickOnTheNameOpensTheMenuOfCreatePopup)
{
    // Counts the calls of createPopup, to show that a click goes through the virtual method and so
    // reaches an override.
    struct CountingButton : PresetControls::Button
    {
        using Button::Button;

        juce::PopupMenu createPopup() override
        {
            ++built;
            return Button::createPopup();
        }

        int built = 0;
    };

    CountingButton counting (editor.kit);
    editor.addAndMakeVisible (counting);
    counting.setBounds (10, 10, 200, 40);
    // Hit testing in the middle of the 200 by 40 button must find the inner button, which takes
    // the mouse, and not the name.
    EXPECT_EQ (counting.getComponentAt (100, 20), &counting.button) << "the name lets the click through";

    counting.button.mouseDown (mouseEventAt (counting.button, { 100.0f, 20.0f }));
    counting.button.mouseUp (mouseEventAt (counting.button, { 100.0f, 20.0f }));
    EXPECT_EQ (counting.built, 1);

    // Lets the menu open, ends it and lets it go before the button and the editor are destroyed.
    Testing::pumpFor (50);
    juce::PopupMenu::dismissAllActiveMenus();
    Testing::pumpFor (50);
}

//==============================================================================
TEST_F (PresetControlsTest, ANoticeCoversItsContainerUntilPressedAndGoesWithIt)
{
    // The button is no container itself; the notice finds the editor above it and becomes its
    // child.
    auto* notice = Notice::show (button, "Title", "Text");
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getParentComponent(), &editor);
    EXPECT_EQ (notice->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (editor.getComponentAt (5, 5), notice) << "it catches the mouse";

    editor.setSize (480, 270);
    // The notice follows a resize of its container at once, without the message loop.
    EXPECT_EQ (notice->getBounds(), editor.getLocalBounds());

    juce::Component::SafePointer<Notice> pressed (notice);
    // The notice leaves the editor's list at once but is deleted later from the message loop,
    // because its own mouseDown is still running during this call. The safe pointer tells when it
    // has gone.
    notice->mouseDown (mouseEventAt (*notice, { 5.0f, 5.0f }));
    EXPECT_TRUE (editor.notices().empty());
    EXPECT_TRUE (Testing::pumpUntil ([&] { return pressed == nullptr; })) << "it deletes itself";

    // Without a container the text goes to the log; a container that goes takes its notices.
    juce::Component lonely;
    EXPECT_EQ (Notice::show (lonely, "Title", "Text"), nullptr);

    auto doomed = std::make_unique<PresetEditor>();
    juce::Component::SafePointer<Notice> shown (Notice::show (doomed.get(), "Title", "Text"));
    ASSERT_NE (shown, nullptr);
    // No message loop runs between this and the check, so destroying the container must itself
    // delete the notice.
    doomed.reset();
    EXPECT_EQ (shown, nullptr);
}
