/*
 * Runs the version check against a local HTTP service and verifies when an update is offered, what
 * is saved and which replies are ignored. The fixture directs Versions to its LocalServer; each
 * Started then creates a server that sends its request, and the test pumps messages until the
 * broadcast count or the request count moves. The settings file and the reply must be in place
 * before a Started is created, since both shape what it does from the start.
 */
#include "support/TestSupport.h"

#include "LocalServer.h"

#include "foundation/Files.h"
#include "foundation/JsonReflector.h"
#include "foundation/UpdateCheck.h"

#include <nlohmann/json.hpp>

#include <memory>

using namespace Kelvra;
using Testing::LocalServer;

namespace
{
class UpdateCheck : public Testing::Test
{
protected:
    void SetUp() override
    {
        // The address is global to Versions, so the old one is kept and put back in TearDown(), or
        // later tests would ask a service that no longer exists.
        previousAddress = Versions::getServiceAddress();
        Versions::setServiceAddress (service.getAddress());
    }

    void TearDown() override { Versions::setServiceAddress (previousAddress); }

    /** The reply the local service gives from now on. */
    void answer (int status, const juce::String& body)
    {
        // The handler reads the reply on the service's thread while the test changes it here.
        const juce::ScopedLock sl (lock);
        reply = { status, "application/json", body, false };
    }

    void answerVersion (const juce::String& version) { answer (200, "{\"version\":\"" + version + "\"}"); }

    static void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (Files::writeTextFile (Versions::getSettingsFile(), text));
    }

    /** A server as a new process would make it, with a listener counting its broadcasts. */
    struct Started
    {
        // Member order matters: the listener refers to the server and its callback to the counter,
        // so both are made before it and outlive it. The callback captures this, so a Started must
        // stay where it was built.
        std::unique_ptr<Versions::Server> server = std::make_unique<Versions::Server>();
        int broadcasts = 0;
        Events::Listener listener { *server, [this] { ++broadcasts; }, false };
    };

    /** Waits until the local service has answered `requests` requests and their replies had
        time to arrive. */
    void settle (int requests)
    {
        // The count covers the whole life of the service, so a test that asks repeatedly passes a
        // running total, not 1 each time.
        ASSERT_TRUE (Testing::pumpUntil ([&] { return service.getNumRequests() >= requests; }));
        // LocalServer counts a request before it writes the reply, so the count alone does not
        // show that the reply has arrived.
        Testing::pumpFor (300);
    }

    // The lock and the reply are declared before the service, so the service is destroyed first
    // and its thread has stopped before the data its handler uses goes away.
    juce::CriticalSection lock;
    LocalServer::Reply reply { 200, "application/json", "{\"version\":\"1.3.0\"}", false };
    LocalServer service { [this] (const LocalServer::Request&) {
        const juce::ScopedLock sl (lock);
        return reply;
    } };

private:
    juce::String previousAddress;
};

TEST_F (UpdateCheck, FirstRunAsksTheServiceOnceAndOffersANewerVersion)
{
    Started started;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return started.broadcasts == 1; }));

    EXPECT_EQ (started.server->latestVersion, Version::fromString ("1.3.0"));
    EXPECT_TRUE (started.server->shouldOfferUpdate());

    const auto requests = service.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/getVersion?product=Taktiva");
    // Asking alone writes no settings; in these tests the file appears only through a dismissal or
    // writeSettings().
    EXPECT_FALSE (Versions::getSettingsFile().exists());
}

TEST_F (UpdateCheck, ThePromptIsOfferedOnlyForAVersionNewerThanTheRunningAndTheDismissedOne)
{
    // The table below is built around this running version. If it rises, the reported versions
    // must rise too.
    ASSERT_EQ (Versions::getRunningVersion(), Version::fromString ("1.2.16"));

    struct Case
    {
        const char* reported;
        const char* settingsFile; // nullptr: no file
        bool offered;
    };

    // An offer needs a reported version above both the running and the dismissed one: 1.3.1 beats
    // a dismissed 1.3.0, while 1.3.0 loses to a dismissed 2.0.0. A settings file that cannot be
    // used counts as nothing dismissed and updates enabled.
    const Case cases[] = {
        { "1.3.0", nullptr, true },
        { "1.2.16", nullptr, false },
        { "1.10.0", nullptr, true }, // numeric, not text order
        { "2", nullptr, true },      // 2.0.0
        { "1.3.0", "{\"dismissed\": \"1.3.0\"}", false },
        { "1.3.1", "{\"dismissed\": \"1.3.0\", \"enable\": true}", true },
        { "1.3.0", "{\"dismissed\": \"2.0.0\"}", false },
        { "1.3.0", "not json at all", true },
        { "1.3.0", "[]", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reported) + " / " + (c.settingsFile == nullptr ? "no file" : c.settingsFile));
        // Without this, a case with no file would inherit the dismissal written by an earlier one.
        Versions::getSettingsFile().deleteFile();

        if (c.settingsFile != nullptr)
            writeSettings (c.settingsFile);

        answerVersion (c.reported);
        Started started;
        ASSERT_TRUE (Testing::pumpUntil ([&] { return started.broadcasts == 1; }));
        EXPECT_EQ (started.server->latestVersion, Version::fromString (c.reported));
        EXPECT_EQ (started.server->shouldOfferUpdate(), c.offered);
    }
}

TEST_F (UpdateCheck, ADismissalIsSavedAndHoldsUntilANewerVersionIsReported)
{
    {
        Started started;
        ASSERT_TRUE (Testing::pumpUntil ([&] { return started.broadcasts == 1; }));
        ASSERT_TRUE (started.server->dismiss());
        // No messages are pumped in between, so dismiss() must broadcast before it returns.
        EXPECT_EQ (started.broadcasts, 2);
        EXPECT_FALSE (started.server->shouldOfferUpdate());
    }

    const auto saved = Json::loadFromFile (Versions::getSettingsFile());
    // The dismissed version is the one last reported, and the switch is written with its default
    // although no file existed before.
    EXPECT_EQ (saved, nlohmann::json::parse (R"({"dismissed": "1.3.0", "enable": true})"));

    {
        // A fresh server stands for a restart. The service still reports 1.3.0, so the broadcast
        // comes but the saved dismissal suppresses the offer.
        Started sameVersion;
        ASSERT_TRUE (Testing::pumpUntil ([&] { return sameVersion.broadcasts == 1; }));
        EXPECT_FALSE (sameVersion.server->shouldOfferUpdate());
    }

    answerVersion ("1.3.1");
    Started newer;
    ASSERT_TRUE (Testing::pumpUntil ([&] { return newer.broadcasts == 1; }));
    EXPECT_TRUE (newer.server->shouldOfferUpdate());
}

TEST_F (UpdateCheck, DisabledUpdatesSendNoRequestAndOfferNothing)
{
    writeSettings ("{\"dismissed\": \"1.0.0\", \"enable\": false}");

    Started started;
    // There is no event to wait for when nothing should happen, so a fixed time has to pass.
    Testing::pumpFor (500);

    EXPECT_EQ (service.getNumRequests(), 0);
    EXPECT_EQ (started.broadcasts, 0);
    EXPECT_EQ (started.server->latestVersion, Version());
    EXPECT_EQ (started.server->settings.dismissed, Version::fromString ("1.0.0"));
    EXPECT_FALSE (started.server->shouldOfferUpdate());

    // A later dismissal keeps the switch as the file had it.
    started.server->dismiss();
    EXPECT_EQ (Json::loadFromFile (Versions::getSettingsFile()).at ("enable"), false);
}

TEST_F (UpdateCheck, AnyReplyButAVersionTextLeavesTheLatestVersionAloneSilently)
{
    // Each row breaks one condition: the status, an empty or non-JSON body, JSON that is not an
    // object, a version that is not text, or a missing key. The 404 row carries a well-formed
    // version, which shows that the status is checked as well.
    const std::pair<int, const char*> replies[] = {
        { 404, "{\"version\":\"9.0.0\"}" },
        { 500, "" },
        { 200, "<html>maintenance</html>" },
        { 200, "[\"9.0.0\"]" },
        { 200, "{\"version\": 9}" },
        { 200, "{\"latest\":\"9.0.0\"}" },
        { 200, "null" },
    };

    int sent = 0;

    for (const auto& [status, body] : replies)
    {
        SCOPED_TRACE (body);
        answer (status, body);
        Started started;
        settle (++sent);
        EXPECT_EQ (started.broadcasts, 0);
        EXPECT_EQ (started.server->latestVersion, Version());
        EXPECT_FALSE (started.server->shouldOfferUpdate());
    }

    // settle() cannot be used here, because a request to this address never reaches the counting
    // service.
    Versions::setServiceAddress (LocalServer::getUnusedAddress());
    Started unreachable;
    Testing::pumpFor (500);
    EXPECT_EQ (unreachable.broadcasts, 0);
    EXPECT_EQ (unreachable.server->latestVersion, Version());
}

TEST_F (UpdateCheck, AServerDestroyedWhileAskingCancelsTheRequest)
{
    {
        const juce::ScopedLock sl (lock);
        reply.hold = true;
    }

    auto started = std::make_unique<Started>();
    // Waiting for the count ensures the request is in flight; destroying the server earlier might
    // cancel before anything was sent.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return service.getNumRequests() == 1; }));

    started.reset();
    // LocalServer counts this only when its held connection is closed from the other end, so it
    // proves that the destructor dropped the connection and did not wait for a reply.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return service.getNumClosedByClient() == 1; }));
}
} // namespace
