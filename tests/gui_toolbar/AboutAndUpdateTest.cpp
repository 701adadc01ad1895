/*
 * Checks the About panel and the update prompt inside a whole editor, with clicks aimed by
 * position and opened links recorded by the harness. For the prompt, a local server gives the
 * answer a test has set, the update service judges it against the running and the dismissed
 * version, and the open editors show or hide the prompt. That service is one object per process,
 * so startService destroys and builds it again to act as a new process. Whatever is attached to
 * the old service has to go first, and `answers` counts the broadcasts of the current one.
 */
#include "support/LogCapture.h"
#include "ToolbarFixture.h"
#include "network/LocalServer.h"
#include "support/EditorHarness.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "foundation/UpdateCheck.h"
#include "gui/editor/About.h"
#include "gui/editor/LinksManager.h"
#include "gui/editor/OutOfDate.h"
#include "gui/kit/Notice.h"

#include <memory>
#include <optional>

using namespace Kelvra;
using namespace Kelvra::GUI;
using namespace Kelvra::GUI::Plugins::Taktiva;
using Testing::EditorHarness;
using Testing::LocalServer;

namespace
{
/** The About panel shown in the editor now, or null. */
About* shownAbout (EditorHarness& ui) { return EditorHarness::findOfType<About> (ui.getEditor()); }

/** The update prompt shown in the editor now, or null. */
OutOfDate* shownPrompt (EditorHarness& ui) { return EditorHarness::findOfType<OutOfDate> (ui.getEditor()); }

// Sends the address through juce::URL with its parameters kept, because the recorded links are
// compared in that form and the plain string could differ in its escaping.
juce::String urlText (Links::Place place) { return juce::URL (Links::getAddress (place)).toString (true); }

class AboutPanel : public Testing::Test
{
protected:
    /** Opens the panel from the toolbar's maker logo; the panel shown. */
    About& open()
    {
        ui.click (*ui.find ("QuenloftLogo"));
        // Existing is not enough: the clicks that follow find their target by position, so the
        // panel has to be on screen.
        EXPECT_TRUE (ui.pumpUntil ([&] { return shownAbout (ui) != nullptr && shownAbout (ui)->isShowing(); }));
        return *shownAbout (ui);
    }

    bool closed()
    {
        // Checks the stored flag as well as the component. A panel that went away with the flag
        // still set would come back with the next editor.
        return ui.pumpUntil ([&] { return shownAbout (ui) == nullptr; }) && ! ui.getState().params.showAbout.getBool();
    }

    EditorHarness ui;
};
} // namespace

TEST_F (AboutPanel, TheButtonsAndIconsOpenTheirLinksAndLeaveThePanelOpen)
{
    ui.setSize (1920, 1080);
    auto& about = open();
    // The running version is written out here, and the update cases further down are chosen around
    // it, so a new version number affects both places.
    EXPECT_EQ (about.version.text, "Version: 1.2.16");

    // The pointers lead into `about` and stay valid because none of these clicks closes the panel.
    const std::pair<juce::Component*, Links::Place> links[] = {
        { &about.visitWebsite, Links::Place::website },
        { &about.contactUs, Links::Place::contactMail },
        { &about.socials.facebookIcon, Links::Place::facebook },
        { &about.socials.instagramIcon, Links::Place::instagram },
        { &about.socials.linkedInIcon, Links::Place::linkedIn },
        { &about.socials.youtubeIcon, Links::Place::youTube },
        { &about.socials.discordIcon, Links::Place::discord },
    };

    for (const auto& [control, place] : links)
    {
        // Counted before the click, so the wait asks for exactly one more link and the check after
        // it looks at that one.
        const auto before = ui.links.opened.size();
        ui.click (*control);
        ASSERT_TRUE (ui.pumpUntil ([&] { return ui.links.opened.size() == before + 1; })) << urlText (place);
        EXPECT_EQ (ui.links.opened.back(), urlText (place));
        EXPECT_EQ (shownAbout (ui), &about) << "the panel stays";
    }

    EXPECT_TRUE (urlText (Links::Place::contactMail).startsWith ("mailto:"));

    // When nothing takes a link, a notice gives the address to copy; the panel stays.
    ui.links.succeed = false;

    // Cuts the mail link down to the mailbox: "mailto:box?subject=x" gives "box". Without a
    // question mark, everything after "mailto:" is kept.
    const auto mailbox = Links::getAddress (Links::Place::contactMail).fromFirstOccurrenceOf ("mailto:", false, false).upToFirstOccurrenceOf ("?", false, false);
    const std::pair<juce::Component*, juce::String> failing[] = { { &about.visitWebsite, Links::getAddress (Links::Place::website) },
                                                                  { &about.contactUs, mailbox } };

    for (const auto& [control, address] : failing)
    {
        ui.click (*control);
        ASSERT_TRUE (ui.pumpUntil ([&] { return ! Notice::findIn (ui.getEditor()).isEmpty(); })) << address;
        auto* notice = Notice::findIn (ui.getEditor()).getLast();
        EXPECT_TRUE (notice->text.contains (address)) << notice->text;
        notice->close();
        // The notice must be gone before the next round, whose wait would otherwise be satisfied
        // by this old one.
        ui.pumpUntil ([&] { return Notice::findIn (ui.getEditor()).isEmpty(); });
        EXPECT_EQ (shownAbout (ui), &about);
    }
}

TEST_F (AboutPanel, AClickAnywhereElseClosesItAndEachOpeningBuildsANewPanel)
{
    ui.setSize (1920, 1080);

    // Places of the panel, given as (component, point in it): images, texts and a gap of the
    // icon row all let the click through to the close area.
    const std::function<std::pair<juce::Component*, juce::Point<float>> (About&)> places[] = {
        [] (About& a) { return std::pair<juce::Component*, juce::Point<float>> { &a.background, { 10.0f, 10.0f } }; },
        [] (About& a) { return std::pair<juce::Component*, juce::Point<float>> { &a.aboutText, a.aboutText.getLocalBounds().toFloat().getCentre() }; },
        [] (About& a) { return std::pair<juce::Component*, juce::Point<float>> { &a.productLogo, a.productLogo.getLocalBounds().toFloat().getCentre() }; },
        [] (About& a) { return std::pair<juce::Component*, juce::Point<float>> { &a.makerLogo, a.makerLogo.getLocalBounds().toFloat().getCentre() }; },
        [] (About& a) { return std::pair<juce::Component*, juce::Point<float>> { &a.version, a.version.getLocalBounds().toFloat().getCentre() }; },
        [] (About& a) {
            // Between the Facebook and the Instagram icon.
            const auto gap = (a.socials.facebookIcon.getBounds().getRight() + a.socials.instagramIcon.getX()) / 2;
            // The icons' bounds serve as coordinates inside `socials`. With one icon ending at 40
            // and the next starting at 60, the click falls at 50.
            return std::pair<juce::Component*, juce::Point<float>> { &a.socials, { (float) gap, (float) a.socials.facebookIcon.getBounds().getCentreY() } };
        },
    };

    // Turns null when the panel is deleted, so it tells a deleted panel from a hidden one. A plain
    // pointer could also equal a new panel built at the same address.
    juce::Component::SafePointer<About> previous;

    for (const auto& place : places)
    {
        auto& about = open();
        // In the first round `previous` is still null, so both checks hold. From the second on
        // they concern the panel closed just before.
        EXPECT_NE (&about, previous.getComponent());
        EXPECT_EQ (previous.getComponent(), nullptr) << "nothing of a previous panel survives";
        previous = &about;

        const auto [component, point] = place (about);
        // Asks for the topmost component at that point. It has to be the close area, although the
        // point was chosen on another part of the panel.
        EXPECT_EQ (ui.componentAt (*component, point), &about.closeArea) << component->getName();
        ui.click (*component, point);
        EXPECT_TRUE (closed()) << component->getName();
    }

    EXPECT_TRUE (ui.links.opened.empty());
}

TEST_F (AboutPanel, TheBackdropClosesItWithoutReachingWhatLiesBelow)
{
    auto& state = ui.getState();
    open();

    // The play button lies under the backdrop: a click there only closes the panel.
    auto* play = ui.find ("Transport_Play");
    ASSERT_NE (play, nullptr);
    // Aimed at the button's position, so the click goes to whatever lies on top there.
    ui.click (*play);
    EXPECT_TRUE (closed());
    EXPECT_FALSE (state.sequencer.transport.playing.get());

    // A second click on the maker logo lands on the backdrop.
    open();
    ui.click (*ui.find ("QuenloftLogo"));
    EXPECT_TRUE (closed());
    EXPECT_FALSE (state.params.showAbout.getBool());
}

TEST_F (AboutPanel, AReopenedEditorShowsThePanelAtOnce)
{
    open();
    // open() of the fixture clicks the logo, while this call builds the editor again. The panel
    // returns because its flag is kept in the state, and it is looked for without any waiting.
    ui.open();
    EXPECT_NE (shownAbout (ui), nullptr);
    EXPECT_TRUE (ui.getState().params.showAbout.getBool());
}

//==============================================================================
namespace
{
class UpdatePrompt : public Testing::Test
{
protected:
    // The listener is attached to the service's broadcaster, so it is released before the service.
    // Destroying the service keeps its answer and settings from reaching the next test.
    void TearDown() override
    {
        closeEditors();
        answered.reset();
        Singleton::Detail::destroy<Versions::Server>();
    }

    /** Newest first: each editor's link recorder hands the opener back to the one before it. */
    void closeEditors()
    {
        // Taking from the end fixes the order, which clear() of a vector does not promise.
        while (! editors.empty())
            editors.pop_back();
    }

    // Puts the version into the body of a successful answer: 1.3.0 becomes {"version":"1.3.0"}
    // with status 200.
    void answerVersion (const juce::String& version) { answer (200, "{\"version\":\"" + version + "\"}"); }

    void answer (int status, const juce::String& body)
    {
        // The server's handler copies `reply` under the same lock, so it gets either the old or
        // the new answer and no mixture of the two.
        const juce::ScopedLock sl (lock);
        reply = { status, "application/json", body, false };
    }

    /** A new update service, as a new process makes it, asking the local one. */
    Versions::Server& startService()
    {
        closeEditors();
        answered.reset();
        Singleton::Detail::destroy<Versions::Server>();
        // Set before the next line creates the service, so that no request can go to another
        // address.
        Versions::setServiceAddress (service.getAddress());
        auto& server = Singleton::get<Versions::Server>();
        answers = 0;
        // Attached as soon as the service exists and before the caller pumps messages, so that its
        // first answer is counted.
        answered = std::make_unique<Events::Listener> (server.broadcaster, CallbackFunc { [this] { ++answers; } }, false);
        return server;
    }

    EditorHarness& openEditor()
    {
        editors.push_back (std::make_unique<EditorHarness>());
        return *editors.back();
    }

    // Declared before the server, as is `reply`. Members are destroyed in reverse order, so the
    // server is gone before the things its handler uses.
    juce::CriticalSection lock;
    // One step above the running 1.2.16, so a test that sets no answer of its own is offered an
    // update.
    LocalServer::Reply reply { 200, "application/json", "{\"version\":\"1.2.17\"}", false };
    LocalServer service { [this] (const LocalServer::Request&) {
        const juce::ScopedLock sl (lock);
        return reply;
    } };
    std::vector<std::unique_ptr<EditorHarness>> editors;
    std::unique_ptr<Events::Listener> answered;
    int answers = 0;
};
} // namespace

TEST_F (UpdatePrompt, ShowsOnlyAVersionNewerThanTheRunningAndTheDismissedOneWhileUpdatesAreEnabled)
{
    struct Case
    {
        const char* latest;   // the version the service answers, or its whole body with `status`
        const char* settings; // "VersionSettings.json", or nullptr for none
        const char* shown;    // the version line, or nullptr for no prompt
        // 0 marks `latest` as a plain version, which is then wrapped by answerVersion and sent
        // with status 200.
        int status = 0;       // an answer that is no version: this status with `latest` as body
    };

    // 1.10.0 is newer than 1.2.16 only when the parts are compared as numbers, 10 against 2; as
    // text it would come first. "1.3" is filled up to 1.3.0 for display. With 2.0.0 dismissed,
    // 1.3.0 stays hidden although it is newer than the running version. The last two rows offer
    // 9.0.0 in an unusable way, once as a page that is no JSON and once with a server error.
    const Case cases[] = {
        { "1.2.16", nullptr, nullptr },
        { "1.2.17", nullptr, "The Latest Version is 1.2.17" },
        { "1.10.0", nullptr, "The Latest Version is 1.10.0" },
        { "1.3", nullptr, "The Latest Version is 1.3.0" },
        { "1.2.17", R"({"dismissed": "1.2.17", "enable": true})", nullptr },
        { "1.2.18", R"({"dismissed": "1.2.17", "enable": true})", "The Latest Version is 1.2.18" },
        { "1.3.0", R"({"dismissed": "2.0.0"})", nullptr },
        { "9.0.0", R"({"enable": false})", nullptr },
        { "<html>9.0.0</html>", nullptr, nullptr, 200 },
        { R"({"version": "9.0.0"})", nullptr, nullptr, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.latest) + " / " + (c.settings != nullptr ? c.settings : "no file"));
        // Each case starts without the file an earlier one may have left. A new file has to be
        // written before startService, whose service works with these settings.
        Versions::getSettingsFile().deleteFile();

        if (c.settings != nullptr)
        {
            ASSERT_TRUE (Files::writeTextFile (Versions::getSettingsFile(), c.settings));
        }

        if (c.status != 0)
            answer (c.status, c.latest);
        else
            answerVersion (c.latest);

        // Taken before the service starts, so that even a request sent at once would show in the
        // count.
        const auto requests = service.getNumRequests();
        Testing::LogCapture log;
        auto& server = startService();
        auto& ui = openEditor();

        // Each outcome has its own sign: a refused answer is recognised by its log line, a usable
        // one by the broadcast, and a disabled check by a request count that has not moved.
        if (c.status != 0)
            ASSERT_TRUE (Testing::pumpUntil ([&] { return log.all().contains ("Update check: no update offered"); }));
        else if (server.settings.enable)
            ASSERT_TRUE (Testing::pumpUntil ([&] { return answers == 1; }));
        else
            EXPECT_EQ (service.getNumRequests(), requests) << "disabled: the service is not even asked";

        // Leaves time for a prompt to appear, so that finding none means the version was turned
        // down and not that the editor was still waiting.
        Testing::ToolbarEditor::waitTicks();
        auto* prompt = shownPrompt (ui);

        if (c.shown == nullptr)
        {
            EXPECT_EQ (prompt, nullptr);
            continue;
        }

        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->versionLine.text, c.shown);
        EXPECT_EQ (prompt->title.text, "Update Available");

        // An editor opened after the answer shows it at once.
        auto& later = openEditor();
        EXPECT_NE (shownPrompt (later), nullptr);
    }
}

TEST_F (UpdatePrompt, DownloadKeepsItAndCloseDismissesTheVersionInEveryOpenEditor)
{
    startService();
    auto& one = openEditor();
    auto& two = openEditor();
    ASSERT_TRUE (Testing::pumpUntil ([&] { return shownPrompt (one) != nullptr && shownPrompt (two) != nullptr; }));
    auto* prompt = shownPrompt (one);
    one.setSize (1920, 1080);

    // Only the buttons take clicks; elsewhere a click reaches the editor beneath.
    const auto titlePoint = prompt->title.getLocalBounds().toFloat().getCentre();
    EXPECT_FALSE (prompt->isParentOf (one.componentAt (prompt->title, titlePoint)));

    // Links are opened through one opener per process: the newest editor's recorder holds it.
    one.click (prompt->download);
    ASSERT_TRUE (Testing::pumpUntil ([&] { return ! two.links.opened.empty(); }));
    EXPECT_EQ (two.links.opened.back(), juce::URL (Singleton::get<LinksManager>().getDownloadLink()).toString (true));
    EXPECT_EQ (shownPrompt (one), prompt) << "the prompt stays";

    one.click (prompt->close);
    EXPECT_TRUE (Testing::pumpUntil ([&] { return shownPrompt (one) == nullptr && shownPrompt (two) == nullptr; }));
    // Compared as parsed JSON, so the order of the keys and the spacing in the file do not matter.
    // `enable` is written too, although only the dismissal changed.
    EXPECT_EQ (Json::loadFromFile (Versions::getSettingsFile()), nlohmann::json::parse (R"({"dismissed": "1.2.17", "enable": true})"));

    // The next process hears 1.2.17 again: nothing; a newer version brings the prompt back.
    startService();
    // startService has closed the earlier editors, so `one`, `two` and `prompt` must not be used
    // from here on.
    auto& again = openEditor();
    // Before the answer has arrived a missing prompt would prove nothing.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return answers == 1; }));
    Testing::ToolbarEditor::waitTicks();
    EXPECT_EQ (shownPrompt (again), nullptr);
}
