/*
 * Checks how answers to the update check are judged, using a local server in place of the real
 * service. The fixture points the service address at that server and restores it afterwards; a
 * test sets the reply and then starts a request. A good version ends in a broadcast and a refused
 * answer in a log line, so the tests wait for these signs before checking the rest. The last test
 * uses the HTTP client directly to check its size limit.
 */
#include "support/LogCapture.h"
#include "network/LocalServer.h"
#include "support/TestSupport.h"

#include "foundation/UpdateCheck.h"

#include <memory>
#include <string>

using namespace Kelvra;
using Testing::LocalServer;
using Testing::LogCapture;

namespace
{
class UpdateReply : public Testing::Test
{
protected:
    void SetUp() override
    {
        // The address is shared beyond this fixture, so the old one is kept for TearDown.
        previousAddress = Versions::getServiceAddress();
        Versions::setServiceAddress (service.getAddress());
    }

    void TearDown() override { Versions::setServiceAddress (previousAddress); }

    void answer (int status, const juce::String& body)
    {
        // The server's handler takes the same lock, so it cannot copy a half-written reply.
        const juce::ScopedLock sl (lock);
        reply = { status, "application/json", body, false };
    }

    // Declared before the server, so the lock and the reply exist before its handler can run and
    // are destroyed after it.
    juce::CriticalSection lock;
    LocalServer::Reply reply;
    LocalServer service { [this] (const LocalServer::Request&) {
        const juce::ScopedLock sl (lock);
        return reply;
    } };

private:
    juce::String previousAddress;
};
} // namespace

TEST_F (UpdateReply, OnlyAVersionTextIsTakenAndAnyOtherAnswerIsLoggedWithItsReason)
{
    // Well-formed and with a valid version: its length, over 5000 bytes against a limit of 4096,
    // is the one reason to refuse it.
    const auto tooLong = "{\"version\": \"9.0.0\", \"notes\": \"" + juce::String::repeatedString ("x", 5000) + "\"}";

    struct Case
    {
        int status;
        juce::String body;
        const char* version; // taken, or nullptr
        const char* reason;  // in the log when not taken
    };

    // "1.3" counts as 1.3.0 and unknown fields are ignored, while four parts, a minus sign or a
    // number instead of text are refused.
    const Case cases[] = {
        { 200, "{\"version\":\"1.3.0\"}", "1.3.0", nullptr },
        { 200, "{\"version\":\"1.3\"}", "1.3.0", nullptr },
        { 200, "{\"version\":\"1.10.0\", \"date\": \"2024\"}", "1.10.0", nullptr },
        { 500, "", nullptr, "HTTP status 500" },
        { 200, "", nullptr, "not a JSON object" },
        { 200, "<html>maintenance</html>", nullptr, "not a JSON object" },
        { 200, "\"1.3.0\"", nullptr, "not a JSON object" },
        { 200, "{\"version\": 9}", nullptr, "no \"version\" text" },
        { 200, "{\"version\":\"abc\"}", nullptr, "\"abc\" is not a version" },
        { 200, "{\"version\":\"\"}", nullptr, "\"\" is not a version" },
        { 200, "{\"version\":\"1.2.3.4\"}", nullptr, "is not a version" },
        { 200, "{\"version\":\"-1.3\"}", nullptr, "is not a version" },
        { 200, tooLong, nullptr, "longer than 4096 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body.substring (0, 60));
        // Reply and log capture must be ready before the Server is made, as creating it starts the
        // check.
        answer (c.status, c.body);
        LogCapture log;
        Versions::Server server;
        int broadcasts = 0;
        Events::Listener listener (server.broadcaster, CallbackFunc { [&] { ++broadcasts; } }, false);

        if (c.version != nullptr)
        {
            ASSERT_TRUE (Testing::pumpUntil ([&] { return broadcasts == 1; }));
            EXPECT_EQ (server.latestVersion, Version::fromString (c.version));
            EXPECT_FALSE (log.all().contains ("Update check"));
        }
        else
        {
            // The log line marks the end of a refused check; without waiting for it, zero
            // broadcasts would prove nothing.
            ASSERT_TRUE (Testing::pumpUntil ([&] { return log.all().contains ("Update check"); }));
            EXPECT_TRUE (log.all().contains (c.reason)) << log.all();
            EXPECT_EQ (broadcasts, 0);
            EXPECT_EQ (server.latestVersion, Version());
            EXPECT_FALSE (server.shouldOfferUpdate());
        }
    }
}

TEST_F (UpdateReply, ARequestStopsReadingAtItsLimit)
{
    answer (200, juce::String::repeatedString ("y", 100000));
    HTTP::RequestURL request (service.getAddress() + "/big");

    // The reply is a hundred times this limit.
    request.maxBodySize = 1000;
    HTTP::URLResponse response;
    HTTP::Client client;
    client.send (request, HTTP::ResponseCallback { [&] (const HTTP::URLResponse& r) { response = r; } });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return response.result != "Error"; }));
    EXPECT_EQ (response.result, "Too large");
    EXPECT_EQ (response.body.getSize(), 0u);
    // The status is kept although the body is discarded.
    EXPECT_EQ (response.statusCode, 200);

    // Exactly the size of the body: the limit itself is still allowed.
    request.maxBodySize = 100000;
    // The wait takes "Error" as no answer yet. Without this reset the old "Too large" would end it
    // at once.
    response = {};
    client.send (request, HTTP::ResponseCallback { [&] (const HTTP::URLResponse& r) { response = r; } });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return response.result != "Error"; }));
    EXPECT_TRUE (response.isOK());
    EXPECT_EQ (response.body.getSize(), 100000u);
}
