/*
 * Tests the main window of the standalone program and its options menu: placement, size, settings
 * dialog, and saving, loading and resetting the state. File choosers, questions, warnings and
 * dialogs are replaced by stubs that answer at once and record what they were asked. A test sets
 * the answers, runs a menu action directly and then checks the records, the files on disk and the
 * stored settings. The processor's first parameter serves as the sign of whether a state was
 * really loaded.
 */
#include "StandaloneRig.h"

#include "foundation/Singleton.h"
#include "plugin/StateBlob.h"
#include "standalone/SettingsDialog.h"
#include "standalone/Window.h"

using namespace Kelvra;
using Kelvra::Testing::HolderTest;
namespace Helpers = Kelvra::GUI::Standalone::Helpers;
namespace Dialogs = Kelvra::Standalone::Dialogs;

namespace
{
/** Stands in for the file chooser, the message boxes and the dialog window. */
class StubbedDialogs
{
public:
    StubbedDialogs()
    {
        // The callback runs before this returns, so a test can check the outcome right after the
        // menu action. A default File stands for a cancelled chooser: the request is recorded but
        // the callback is not called.
        Dialogs::chooseFile() = [this] (const Dialogs::FileRequest& request, std::function<void (const juce::File&)> callback)
        {
            requests.push_back (request);

            if (choice != juce::File())
                callback (choice);
        };
        Dialogs::showWarning() = [this] (const juce::String& title, const juce::String& message) { warnings.add (title + ": " + message); };
        Dialogs::askQuestion() = [this] (const juce::String&, const juce::String& message, std::function<void (bool)> callback)
        {
            questions.add (message);
            callback (answer);
        };
        // Keeps the content instead of showing it. The test then owns the component and can
        // inspect it or destroy it by resetting the pointer.
        Dialogs::launchDialog() = [this] (const juce::String& title, std::unique_ptr<juce::Component> content)
        {
            dialogTitle = title;
            dialog = std::move (content);
        };
    }

    // The installed functions capture this object, so they must be replaced before it goes away.
    ~StubbedDialogs() { Dialogs::restoreDefaults(); }

    juce::File choice;
    bool answer = true;
    std::vector<Dialogs::FileRequest> requests;
    juce::StringArray warnings, questions;
    juce::String dialogTitle;
    std::unique_ptr<juce::Component> dialog;
};

class StandaloneWindow : public HolderTest
{
protected:
    juce::AudioProcessorParameter& firstParameter() { return *ownedHolder->getProcessor().getParameters()[0]; }

    // Looks at the top level of the menu only and returns a pointer to the menu's own item, valid
    // as long as the menu is. Gives null when no item has that text.
    juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();

        return nullptr;
    }

    // Runs the item's action directly, without showing the menu. A failed assertion leaves only
    // this helper, not the test that called it.
    void choose (juce::PopupMenu& menu, const juce::String& text)
    {
        auto* item = findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        item->action();
    }

    StubbedDialogs dialogs;
};
} // namespace

TEST_F (StandaloneWindow, IsPlacedFromTheStoredPositionOrCentredOnTheMainScreen)
{
    auto& holder = makeHolder (true);
    juce::Component content;
    content.setSize (400, 300);
    GUI::Standalone::Window window (content, holder);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // A marker, not a position: no row stores -1, -1, so it can stand for "expect the window in
    // the middle".
    const auto centred = juce::Point<int> (-1, -1);

    struct Case
    {
        juce::var x, y;
        juce::Point<int> expected;
    };

    // A stored position is kept while enough of the title bar can still be reached. To the left,
    // -100 is accepted and -150 is not. The rows with 1880 and 1075 count on a main screen that
    // ends shortly beyond those values.
    const Case cases[] = {
        { {}, {}, centred },
        { -150, 200, centred },
        { -100, 200, { -100, 200 } },
        { 300, -100, centred },
        { 300, 200, { 300, 200 } },
        { 5000, 5000, centred },      // a screen that is gone
        { 1880, 200, centred },       // the title bar barely shows
        { 300, 1075, centred },
        { -3000, 200, centred },
    };

    for (const auto& c : cases)
    {
        // Both values are removed on each pass, so that a row without a position does not pick up
        // the one stored by the row before.
        settings->removeValue ("windowX");
        settings->removeValue ("windowY");

        if (! c.x.isVoid())
        {
            settings->setValue ("windowX", c.x);
            settings->setValue ("windowY", c.y);
        }

        // Starts from a place that no row expects, so a call that fails to move the window is
        // noticed.
        window.setTopLeftPosition (10, 10);
        Helpers::placeWindow (window, *settings);

        const auto where = c.x.toString() + ", " + c.y.toString();

        if (c.expected == centred)
            EXPECT_LE (window.getBounds().getCentre().getDistanceFrom (screen.getCentre()), 1) << where << ": " << window.getBounds().toString() << " on " << screen.toString();
        else
            EXPECT_EQ (window.getPosition(), c.expected) << where;
    }
}

TEST_F (StandaloneWindow, FollowsTheEditorsSizeShowsOptionsInItsTitleBarAndStoresItsPosition)
{
    auto& holder = makeHolder (false);
    Audio::Plugin::ContentView content (holder.getProcessor());
    auto window = Standalone::createMainWindow (holder, content);
    auto* editor = content.getEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (window->getName(), "Taktiva");
    EXPECT_EQ (window->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff282858));
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getContentComponent()->getBounds().getWidth(), editor->getWidth());

    // The size flows from the editor outwards: resizing the editor alone must resize the window's
    // content with it.
    editor->setSize (800, 450);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 800);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 450);

    EXPECT_TRUE (window->optionsButton.isVisible());
    EXPECT_EQ (window->optionsButton.getParentComponent(), window.get());
    // The height is the title bar's less 8, so the button would vanish in a bar of 8 pixels or
    // fewer; the next check rules that out.
    EXPECT_EQ (window->optionsButton.getBounds(), juce::Rectangle<int> (8, 6, 60, window->getTitleBarHeight() - 8));
    EXPECT_GT (window->optionsButton.getHeight(), 0);
    EXPECT_FALSE (window->optionsButton.getWantsKeyboardFocus()) << "Return and Space are the transport's";

    window->setTopLeftPosition (123, 45);
    // The position is written when the window is destroyed, so the settings are read only after
    // this.
    window.reset();
    EXPECT_EQ (settings->getIntValue ("windowX"), 123);
    EXPECT_EQ (settings->getIntValue ("windowY"), 45);
}

TEST_F (StandaloneWindow, TheOptionsMenuAndTheEditorsSettingsButtonOpenTheSameSettingsDialog)
{
    auto& holder = makeHolder (true);
    juce::Component content;
    content.setSize (400, 300);
    auto window = std::make_unique<GUI::Standalone::Window> (content, holder);

    auto menu = Helpers::createOptionsMenu (holder);
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        entries.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    EXPECT_EQ (entries.joinIntoString ("|"), "Audio/MIDI Settings...|-|Save current state...|Load a saved state...|-|Reset to default state");

    choose (menu, "Audio/MIDI Settings...");
    EXPECT_EQ (dialogs.dialogTitle, "Audio/MIDI Settings");
    auto* fromMenu = dynamic_cast<GUI::Standalone::SettingsComponent*> (dialogs.dialog.get());
    ASSERT_NE (fromMenu, nullptr);
    EXPECT_EQ (&fromMenu->pluginInterface, &holder);
    // Without this, the dialog from the menu could be mistaken for one opened by the next call.
    dialogs.dialog.reset();

    Singleton::get<AppFunctions::Manager>().getFunction ("Show Plugin Audio Settings")();
    auto* fromEditor = dynamic_cast<GUI::Standalone::SettingsComponent*> (dialogs.dialog.get());
    ASSERT_NE (fromEditor, nullptr);
    EXPECT_EQ (&fromEditor->pluginInterface, &holder);
    dialogs.dialog.reset();

    // The named function must remain callable after the window has gone, but it may no longer
    // reach the holder. The dialog pointer was emptied above, so null here means that nothing new
    // was opened.
    window.reset();
    Singleton::get<AppFunctions::Manager>().getFunction ("Show Plugin Audio Settings")();
    EXPECT_EQ (dialogs.dialog, nullptr) << "no window, no holder to show";
}

TEST_F (StandaloneWindow, AStateSavedToAFileLoadsBackAndResetGoesToTheStartingState)
{
    auto& holder = makeHolder (false);
    const auto initial = firstParameter().getValue();
    auto menu = Helpers::createOptionsMenu (holder);

    firstParameter().setValueNotifyingHost (0.25f);
    dialogs.choice = getHome().getChildFile ("States/groove");
    choose (menu, "Save current state...");

    ASSERT_EQ (dialogs.requests.size(), 1u);
    EXPECT_EQ (dialogs.requests[0].title, "Save Current State");
    // No state file has been used yet, so the chooser starts in the documents folder. Once one has
    // been saved, the next request starts at that file, as the load below shows.
    EXPECT_EQ (dialogs.requests[0].startLocation, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (dialogs.requests[0].patterns, "") << "no suffix: every file, no extension added";
    EXPECT_NE (dialogs.requests[0].flags & juce::FileBrowserComponent::saveMode, 0);
    EXPECT_TRUE (dialogs.choice.existsAsFile()) << "no extension was added";
    EXPECT_EQ (settings->getValue ("lastStateFile"), dialogs.choice.getFullPathName());

    juce::MemoryBlock expected;
    // The parameter has not moved since the file was saved, so a fresh save must give the same
    // bytes.
    holder.getProcessor().getStateInformation (expected);
    juce::MemoryBlock written;
    dialogs.choice.loadFileAsData (written);
    EXPECT_EQ (written, expected) << "the file is the state blob, nothing before or after";

    // Moves the parameter away from 0.25, so that the load afterwards has a visible effect.
    choose (menu, "Reset to default state");
    EXPECT_NEAR (firstParameter().getValue(), initial, 0.001f);

    choose (menu, "Load a saved state...");
    ASSERT_EQ (dialogs.requests.size(), 2u);
    EXPECT_EQ (dialogs.requests[1].title, "Load a saved state");
    EXPECT_EQ (dialogs.requests[1].startLocation, dialogs.choice);
    EXPECT_NEAR (firstParameter().getValue(), 0.25f, 0.001f);
    EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("\n");
}

TEST_F (StandaloneWindow, SavingNeverLosesAFile)
{
    auto& holder = makeHolder (false);
    auto menu = Helpers::createOptionsMenu (holder);
    const auto file = getHome().getChildFile ("kept.state");
    ASSERT_TRUE (file.replaceWithText ("what the user had"));
    dialogs.choice = file;

    // Over an existing file only after asking.
    dialogs.answer = false;
    // Declining the question must leave the old content alone. The stub returns false at once, so
    // the file can be read right after.
    choose (menu, "Save current state...");
    EXPECT_EQ (dialogs.questions.size(), 1);
    EXPECT_TRUE (dialogs.questions[0].contains ("kept.state"));
    EXPECT_EQ (file.loadFileAsString(), "what the user had");

    dialogs.answer = true;
    choose (menu, "Save current state...");
    EXPECT_TRUE (file.loadFileAsString().startsWith ("VC2!"));

    // A folder can't be made where a file is: reported, nothing else touched.
    dialogs.choice = file.getChildFile ("inside");
    choose (menu, "Save current state...");
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].startsWith ("Error whilst saving: Couldn't write to the specified file!")) << dialogs.warnings[0];
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (StandaloneWindow, AnEmptyStateIsReportedAndTheChosenFileLeftAsItWas)
{
    auto& holder = makeHolder (true);
    // With this value the pass-through processor delivers an empty state. That has to be noticed
    // before the file is touched, and even before the question about overwriting, which is why no
    // question is expected below.
    getPassThrough().stateByte = -1;
    const auto file = getHome().getChildFile ("kept.state");
    ASSERT_TRUE (file.replaceWithText ("what the user had"));
    dialogs.choice = file;

    Helpers::askUserToSaveState (holder, {});

    EXPECT_EQ (file.loadFileAsString(), "what the user had");
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].startsWith ("Error whilst saving: There is no state to save")) << dialogs.warnings[0];
    EXPECT_TRUE (dialogs.questions.isEmpty());
}

TEST_F (StandaloneWindow, AFileThatIsNoUsableStateIsReportedAndChangesNothing)
{
    auto& holder = makeHolder (false);
    firstParameter().setValueNotifyingHost (0.25f);

    juce::MemoryBlock otherProduct;
    // Only the product differs here, since version 9.0.0 is not too old. The two blobs after it
    // name the right product and fail on the version and on a text where a parameter value
    // belongs, so each reaches a different message.
    Audio::Plugin::StateBlob::write ({ { "product", "Other" }, { "version", "9.0.0" } }, otherProduct);
    juce::MemoryBlock olderFormat;
    Audio::Plugin::StateBlob::write ({ { "product", "Taktiva" }, { "version", "0.1.0" } }, olderFormat);
    juce::MemoryBlock damagedValues;
    Audio::Plugin::StateBlob::write ({ { "product", "Taktiva" }, { "version", "0.2.3" }, { "FlatParams", { { "x", "loud" } } } }, damagedValues);

    struct Case
    {
        juce::String name;
        std::function<void (const juce::File&)> write;
        juce::String message;
    };

    // The rows run from no file at all to a well-formed blob with bad values. The "cut" row
    // announces 0x40 = 64 bytes of text but holds only 5. Its length of 13 is given explicitly
    // because the literal contains zero bytes, at which a plain string would end.
    const Case cases[] = {
        { "missing", [] (const juce::File&) {}, "Couldn't read from the specified file!" },
        { "folder", [] (const juce::File& f) { f.createDirectory(); }, "Couldn't read from the specified file!" },
        { "empty", [] (const juce::File& f) { f.create(); }, "The file is not a saved Taktiva state." },
        { "text", [] (const juce::File& f) { f.replaceWithText ("{\"product\": \"Taktiva\"}"); }, "The file is not a saved Taktiva state." },
        { "cut", [] (const juce::File& f) { juce::MemoryBlock b; b.append ("VC2!\x40\0\0\0{\"pro", 13); f.replaceWithData (b.getData(), b.getSize()); }, "The file is not a saved Taktiva state." },
        { "other", [&] (const juce::File& f) { f.replaceWithData (otherProduct.getData(), otherProduct.getSize()); }, "The file holds the state of another program." },
        { "older", [&] (const juce::File& f) { f.replaceWithData (olderFormat.getData(), olderFormat.getSize()); }, "no longer reads" },
        { "values", [&] (const juce::File& f) { f.replaceWithData (damagedValues.getData(), damagedValues.getSize()); }, "parameter values are damaged" },
    };

    for (const auto& c : cases)
    {
        // Cleared on each pass, so that exactly one warning per file can be demanded.
        dialogs.warnings.clear();
        dialogs.choice = getHome().getChildFile ("bad-" + c.name);
        c.write (dialogs.choice);

        Helpers::askUserToLoadState (holder, {});
        // Lets anything queued by the attempt run first, so a late load or a second warning would
        // be caught by the checks below.
        Testing::pumpFor (20);

        ASSERT_EQ (dialogs.warnings.size(), 1) << c.name;
        EXPECT_TRUE (dialogs.warnings[0].startsWith ("Error whilst loading: ")) << c.name;
        EXPECT_TRUE (dialogs.warnings[0].contains (c.message)) << c.name << ": " << dialogs.warnings[0];
        EXPECT_NEAR (firstParameter().getValue(), 0.25f, 0.001f) << c.name;
        // The chosen file is remembered even when loading it fails.
        EXPECT_EQ (settings->getValue ("lastStateFile"), dialogs.choice.getFullPathName()) << c.name;
    }
}

TEST (StandaloneFilePatterns, FollowTheSuffix)
{
    EXPECT_EQ (Helpers::getFilePatterns (""), "");
    EXPECT_EQ (Helpers::getFilePatterns ("state"), "*.state");
    // A leading dot in the suffix is optional and is not doubled in the pattern.
    EXPECT_EQ (Helpers::getFilePatterns (".state"), "*.state");
}
