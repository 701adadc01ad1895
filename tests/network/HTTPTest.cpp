/*
 * Runs the HTTP client against small servers on this machine and checks both ends: what the caller
 * is told and what the server saw. Each test gives its server a function that turns a request into
 * a reply, then sends through the blocking call, the free asynchronous call or a client object.
 * Asynchronous replies reach their callbacks through the message queue, so a test has to pump
 * messages before it reads the locals that its callbacks write. Where a callback must not run, the
 * test first waits for proof that the request ended or its reply was queued, and only then checks
 * that its counter is still zero.
 */
#include "support/TestSupport.h"

#include "LocalServer.h"

#include "foundation/HTTP.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using namespace Kelvra;
using Testing::LocalServer;

namespace
{
// The helpers are static and keep nothing between tests: the servers, clients and counters are
// locals of each test.
class HTTPRequests : public Testing::Test
{
protected:
    // Meant to be called from inside a callback, because it reports on the thread that is running
    // at that moment.
    static bool onMessageThread()
    {
        return juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    // The closing false makes the server answer; hold() sets the same field to true.
    static LocalServer::Reply reply (int status, const juce::String& body, const juce::String& type = "application/json")
    {
        return { status, type, body, false };
    }

    // The server counts such a request but leaves it unanswered, so the connection stays open
    // until the client drops it. Tests rely on that to tell a cancelled request from a finished
    // one.
    static LocalServer::Reply hold() { return { 200, {}, {}, true }; }

    static HTTP::RequestURL heldRequest (const LocalServer& server)
    {
        // The path matters: a server that also answers other requests picks out the one to hold by
        // "/hold".
        HTTP::RequestURL r (server.getAddress() + "/hold");
        r.timeoutMs = 120000; // far longer than any wait below: only a cancel ends it in time
        return r;
    }

    // The callback keeps a reference to `calls`, so the counter has to outlive every reply that
    // can still be delivered.
    static HTTP::ResponseCallback counting (int& calls)
    {
        return [&calls] (const HTTP::URLResponse&) { ++calls; };
    }

    /** Dispatches messages until `count` replies of `client` have been queued, and then those
        replies too; false when they were not all queued within 30 s. */
    static bool deliverReplies (const HTTP::Client& client, int count)
    {
        // Waits for queued replies rather than for callbacks, because a failed reply to the JSON
        // form calls nothing that could be waited for. Pumping also dispatches replies while it
        // waits, so this relies on a count that does not fall when a reply is delivered.
        if (! Testing::pumpUntil ([&] { return client.getNumRepliesQueued() >= count; }, 30000))
            return false;

        Testing::pumpFor (0); // the reply queued last, after the previous dispatch
        return true;
    }
};

TEST_F (HTTPRequests, ARequestSendsItsVerbParametersAndExtraHeadersInOrder)
{
    LocalServer server ([] (const auto&) { return reply (200, "{}"); });

    // Nothing is sent to this address; only the defaults of a new request are read.
    HTTP::RequestURL defaults ("http://example.invalid/x");
    EXPECT_EQ (defaults.method, "GET");
    EXPECT_EQ (defaults.timeoutMs, 20000);
    EXPECT_TRUE (defaults.headers.empty());
    EXPECT_EQ (defaults.parameterHandling, juce::URL::ParameterHandling::inAddress);

    HTTP::RequestURL get (server.getAddress() + "/getVersion");
    // withParameter returns a changed copy, so the result has to be assigned back.
    get.url = get.url.withParameter ("product", "Taktiva");
    get.headers = { { "X-First", "one" }, { "X-Second", "two words" } };
    // The call blocks until the reply is in, which fixes the order of the server's record: this
    // request is entry 0 and the PUT below is entry 1.
    ASSERT_TRUE (HTTP::request (get).isOK());

    HTTP::RequestURL put (server.getAddress() + "/thing");
    put.method = "PUT";
    ASSERT_TRUE (HTTP::request (put).isOK());

    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, "/getVersion?product=Taktiva");
    const auto first = requests[0].headerLines.indexOf ("X-First: one");
    // indexOf gives -1 for a missing line. Without this check, a lost first header would make the
    // next line expect index 0, which the second header could happen to meet.
    EXPECT_GE (first, 0);
    EXPECT_EQ (requests[0].headerLines.indexOf ("X-Second: two words"), first + 1);
    EXPECT_EQ (requests[1].method, "PUT");
    EXPECT_EQ (requests[1].target, "/thing");
}

TEST_F (HTTPRequests, OnlyATwoHundredStatusOrAReadableFileSucceeds)
{
    LocalServer server ([] (const LocalServer::Request& r) {
        // The path names the status to answer with: "/404" loses its slash and becomes 404.
        const auto status = r.target.substring (1).getIntValue();
        return status == 200 ? reply (200, "{\"version\":\"1.3.0\"}")
                             : reply (status, "<html>page " + juce::String (status) + "</html>", "text/html");
    });

    const auto file = getHome().getChildFile ("reply.json");
    file.replaceWithText ("{\"a\":1}");
    const auto fileAddress = juce::URL (file).toString (false);
    const auto missingFileAddress = juce::URL (getHome().getChildFile ("missing.json")).toString (false);
    const auto base = server.getAddress();

    struct Case
    {
        juce::String address, result, error;
        int status;
        juce::String body;
    };

    // The 204 row expects an empty body although the server function supplies a page, since a 204
    // reply carries none. The 301 row shows that a redirect is reported as an error and not
    // followed. A status of 0 means that no HTTP reply was involved, not that the request failed:
    // the readable file succeeds with it.
    const Case cases[] = {
        { base + "/200", "OK", "", 200, "{\"version\":\"1.3.0\"}" },
        { base + "/204", "OK", "", 204, "" },
        { base + "/404", "HTTP error", "HTTP status 404", 404, "<html>page 404</html>" },
        { base + "/500", "HTTP error", "HTTP status 500", 500, "<html>page 500</html>" },
        { base + "/301", "HTTP error", "HTTP status 301", 301, "<html>page 301</html>" },
        { LocalServer::getUnusedAddress() + "/x", "Could not connect", "Could not connect", 0, "" },
        { fileAddress, "OK", "", 0, "{\"a\":1}" },
        { missingFileAddress, "Could not connect", "Could not connect", 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        const auto response = HTTP::request (HTTP::RequestURL (c.address));
        EXPECT_EQ (response.result, c.result);
        // Ties isOK() to the result text, so the two cannot drift apart.
        EXPECT_EQ (response.isOK(), c.result == "OK");
        EXPECT_EQ (response.error, c.error);
        EXPECT_EQ (response.statusCode, c.status);
        EXPECT_EQ (response.body.toString(), c.body);

        // Response headers are looked up without regard to case.
        if (c.status == 0)
            EXPECT_EQ (response.headers.size(), 0);
        else
            EXPECT_EQ (response.headers["x-served-by"], "local");
    }
}

TEST_F (HTTPRequests, TheResponseFormRepliesLaterOnTheMessageThreadAlsoOnFailure)
{
    LocalServer server ([] (const auto&) { return reply (404, "gone", "text/plain"); });

    // An empty optional means "not called yet", which a default response could not be told apart
    // from.
    std::optional<HTTP::URLResponse> answered, unreachable;
    bool answeredOnMessageThread = false;

    HTTP::asyncRequest (HTTP::RequestURL (server.getAddress() + "/x"),
                        HTTP::ResponseCallback { [&] (const HTTP::URLResponse& r) {
                            answeredOnMessageThread = onMessageThread();
                            answered = r;
                        } });
    HTTP::asyncRequest (HTTP::RequestURL (LocalServer::getUnusedAddress()),
                        HTTP::ResponseCallback { [&] (const HTTP::URLResponse& r) { unreachable = r; } });

    // Replies always travel through the message queue, so nothing can have arrived yet.
    EXPECT_FALSE (answered.has_value());
    ASSERT_TRUE (Testing::pumpUntil ([&] { return answered.has_value() && unreachable.has_value(); }));

    EXPECT_TRUE (answeredOnMessageThread);
    EXPECT_EQ (answered->statusCode, 404);
    EXPECT_EQ (answered->result, "HTTP error");
    EXPECT_EQ (answered->body.toString(), "gone");
    EXPECT_EQ (unreachable->result, "Could not connect");
    EXPECT_EQ (unreachable->statusCode, 0);
}

TEST_F (HTTPRequests, TheJsonFormHandsOverOnlyTheDocumentOfASuccessfulReply)
{
    // Each path but "/ok" fails for its own reason: valid JSON under an error status, a good
    // status with HTML, JSON with a comment (which the parser rejects by default), and an empty
    // body for every other path.
    LocalServer server ([] (const LocalServer::Request& r) {
        if (r.target == "/ok")
            return reply (200, "{\"version\":\"1.3.0\",\"other\":[1,2]}");
        if (r.target == "/missing")
            return reply (404, "{\"version\":\"9.9.9\"}");
        if (r.target == "/html")
            return reply (200, "<html>not json</html>", "text/html");
        if (r.target == "/comment")
            return reply (200, "{\"version\":\"1.0.0\" /* note */}");
        return reply (200, "");
    });

    std::optional<nlohmann::json> document;
    bool onMessage = false;
    HTTP::asyncRequest (HTTP::RequestURL (server.getAddress() + "/ok"),
                        HTTP::JsonCallback { [&] (const nlohmann::json& j) {
                            onMessage = onMessageThread();
                            document = j;
                        } });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return document.has_value(); }));
    EXPECT_TRUE (onMessage);
    EXPECT_EQ (document->at ("version"), "1.3.0");

    int calls = 0;
    HTTP::Client client;
    const juce::String failing[] = { "/missing", "/html", "/comment", "/empty" };

    for (const auto& path : failing)
        client.send (HTTP::RequestURL (server.getAddress() + path), HTTP::JsonCallback { [&] (const nlohmann::json&) { ++calls; } });

    // This one fails without any server, so the JSON form is also tried on a connection error.
    client.send (HTTP::RequestURL (LocalServer::getUnusedAddress()), HTTP::JsonCallback { [&] (const nlohmann::json&) { ++calls; } });

    ASSERT_TRUE (deliverReplies (client, 5));
    // The two fives count different things. The client queued four replies from this server and
    // one connection failure; the server saw those four requests and the earlier "/ok", which did
    // not go through `client`.
    EXPECT_EQ (server.getNumRequests(), 5);
    EXPECT_EQ (calls, 0);
}

TEST_F (HTTPRequests, DestroyingTheClientCancelsItsRunningRequestAndDropsItsReplies)
{
    // Two servers keep the counts apart, so the held request and the fast one can each be checked
    // alone.
    LocalServer holding ([] (const auto&) { return hold(); });
    LocalServer answering ([] (const auto&) { return reply (200, "{}"); });

    int calls = 0;
    // Held by pointer so that the test chooses the moment of destruction.
    auto client = std::make_unique<HTTP::Client>();
    client->send (heldRequest (holding), counting (calls));
    // The request must have reached the server before the client goes; otherwise the test might
    // only cancel one that had not started.
    ASSERT_TRUE (Testing::pumpUntil ([&] { return holding.getNumRequests() == 1; }));

    // A finished reply already waiting in the message queue is dropped as well: the message
    // thread dispatches nothing from the moment the reply is queued until the client is gone.
    client->send (HTTP::RequestURL (answering.getAddress() + "/fast"), counting (calls));
    const auto until = juce::Time::getMillisecondCounter() + 30000u;

    while (client->getNumRepliesQueued() == 0 && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (1);

    ASSERT_EQ (client->getNumRepliesQueued(), 1) << "the fast reply never reached the message queue";
    EXPECT_EQ (answering.getNumRequests(), 1);

    client.reset();
    // The closed connection shows that the running request was really ended, not just that its
    // callback was dropped.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return holding.getNumClosedByClient() == 1; }));
    // Gives a stray callback time to arrive before the counter is read.
    Testing::pumpFor (200);
    EXPECT_EQ (calls, 0);
}

TEST_F (HTTPRequests, CancelAllStopsRunningRequestsAndLaterOnesStillArrive)
{
    LocalServer server ([] (const LocalServer::Request& r) { return r.target == "/hold" ? hold() : reply (200, "{}"); });

    HTTP::Client client;
    int heldCalls = 0, laterCalls = 0;
    client.send (heldRequest (server), counting (heldCalls));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return server.getNumRequests() == 1; }));

    // Cancelling ends what is running but leaves the client usable, which the next request checks.
    client.cancelAll();
    client.send (HTTP::RequestURL (server.getAddress() + "/later"), counting (laterCalls));

    // Both are awaited together because the later reply and the closing of the held connection may
    // come in either order.
    EXPECT_TRUE (Testing::pumpUntil ([&] { return laterCalls == 1 && server.getNumClosedByClient() == 1; }));
    EXPECT_EQ (heldCalls, 0);
}

TEST_F (HTTPRequests, ShutdownCancelsRunningRequestsWithoutCallingBack)
{
    LocalServer server ([] (const auto&) { return hold(); });

    // The worker pool exists first, so shutdown destroys it before the clients below.
    Singleton::get<Threads::WorkerPool>();
    HTTP::Client client;

    int calls = 0;
    // One request belongs to a client of the test and one goes through the free function; shutdown
    // has to silence both.
    client.send (heldRequest (server), counting (calls));
    HTTP::asyncRequest (heldRequest (server), counting (calls));
    ASSERT_TRUE (Testing::pumpUntil ([&] { return server.getNumRequests() == 1; }));

    // `client` is still alive here and is destroyed when the test returns, so its destructor has
    // to work with the worker pool already gone.
    Singleton::ShutdownDeleter::shutdownNow();

    EXPECT_TRUE (Testing::pumpUntil ([&] { return server.getNumClosedByClient() >= 1; }));
    Testing::pumpFor (200);
    EXPECT_EQ (calls, 0);
}
// A reply of any size, or one that drips in for ever, would hold memory or a worker thread: the
// body is capped and the whole request has a time limit, and both end as failures.
TEST_F (HTTPRequests, ARepliesSizeAndTheWholeRequestsTimeAreLimited)
{
    // One byte over the cap: 64 * 1024 + 1 is 65537 bytes, which must fail, while the 65536 of
    // `fits` must pass. Both strings are declared before the server because its function refers to
    // them.
    const auto big = juce::String::repeatedString ("x", 64 * 1024 + 1);
    const auto fits = juce::String::repeatedString ("x", 64 * 1024);

    LocalServer server ([&] (const LocalServer::Request& r) {
        if (r.target == "/big")
            return reply (200, big);
        if (r.target == "/fits")
            return reply (200, fits);

        // The body is 100002 bytes, so at 5 ms a byte it would take about 500 seconds. It is valid
        // JSON after the spaces, so only the time limit can make it fail.
        auto slow = reply (200, juce::String::repeatedString (" ", 100000) + "{}");
        slow.dripMs = 5; // 200 bytes a second: fast enough for a connection's own low-speed limit
        return slow;
    });

    const auto tooLarge = HTTP::request (HTTP::RequestURL (server.getAddress() + "/big"));
    EXPECT_EQ (tooLarge.result, "Too large");
    EXPECT_FALSE (tooLarge.isOK());
    // What arrived before the cap was hit is thrown away, so a caller does not get a cut-off body.
    EXPECT_EQ (tooLarge.body.getSize(), 0u);

    const auto fitting = HTTP::request (HTTP::RequestURL (server.getAddress() + "/fits"));
    EXPECT_TRUE (fitting.isOK());
    EXPECT_EQ (fitting.body.getSize(), (size_t) fits.length());

    HTTP::RequestURL dripping (server.getAddress() + "/drip");
    // Limits the request as a whole; data that keeps arriving does not extend it.
    dripping.totalTimeoutMs = 1000;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto timedOut = HTTP::request (dripping);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ (timedOut.result, "Timed out");
    EXPECT_EQ (timedOut.body.getSize(), 0u);
    EXPECT_LT (took, 10000.0) << "the request ends near its limit, not when the reply does";

    // The asynchronous form delivers the failure too; the JSON form calls nothing.
    std::optional<HTTP::URLResponse> delivered;
    // Reuses the request with its limit of one second, so the wait of 15 seconds leaves ample
    // room.
    HTTP::asyncRequest (dripping, HTTP::ResponseCallback { [&] (const HTTP::URLResponse& response) { delivered = response; } });
    ASSERT_TRUE (Testing::pumpUntil ([&] { return delivered.has_value(); }, 15000));
    EXPECT_EQ (delivered->result, "Timed out");

    int jsonCalls = 0;
    HTTP::Client client;
    client.send (HTTP::RequestURL (server.getAddress() + "/big"), HTTP::JsonCallback { [&] (const nlohmann::json&) { ++jsonCalls; } });
    // The failure is queued like any other reply, so waiting for it shows that the callback was
    // skipped and not merely late.
    ASSERT_TRUE (deliverReplies (client, 1));
    EXPECT_EQ (jsonCalls, 0);
}
} // namespace
