#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Kelvra::HTTP
{
/** What to ask for: an address with its query parameters (and POST data where set), extra
    headers, a connection time-out and the verb. */
struct RequestURL
{
    /** A GET of `address` with its parameters in the address, no extra headers and a 20 s
        connection time-out. */
    RequestURL (const juce::String& address);
    virtual ~RequestURL() = default;

    RequestURL (const RequestURL&) = default;
    RequestURL& operator= (const RequestURL&) = default;

    juce::URL url;
    /** Extra request headers (name, value), sent in this order. */
    std::vector<std::pair<juce::String, juce::String>> headers;
    /** Connection time-out in milliseconds; 0 leaves JUCE's own default. */
    int timeoutMs = 20000;
    /** The verb; empty picks POST when there is a body to send and GET otherwise. */
    juce::String method = "GET";
    juce::URL::ParameterHandling parameterHandling = juce::URL::ParameterHandling::inAddress;
    /** The most bytes of body to read; a longer body fails the request ("Too large") after that
        many bytes. 64 KB unless the request says otherwise; below 0: no limit. */
    juce::int64 maxBodySize = 64 * 1024;
    /** The longest the whole request may take, connection and reply together, in milliseconds:
        a reply that still drips in after that is abandoned ("Timed out"). */
    int totalTimeoutMs = 30000;
};

/** What came back. */
struct URLResponse
{
    /** Response headers, keys compared without regard to case; empty when no server answered. */
    juce::StringPairArray headers { true };
    /** The HTTP status; 0 when no server answered (and for local files). */
    int statusCode = 0;
    juce::MemoryBlock body;
    /** "OK" when the request succeeded, "Could not connect" when no stream could be opened,
        "HTTP error" when the server answered with a status outside 200..299 (status, headers and
        body are kept), "Too large" when the body was longer than the request allows, "Timed out"
        when the whole request took longer than totalTimeoutMs (the body is dropped in both),
        "Error" before the request has run. */
    juce::String result = "Error";
    /** Empty on success, otherwise what went wrong. */
    juce::String error;

    /** True when `result` is "OK". */
    bool isOK() const { return result == "OK"; }
};

using ResponseCallback = std::function<void (const URLResponse&)>;
using JsonCallback = std::function<void (const nlohmann::json&)>;

/** Blocks the calling thread (a worker, or code that may wait) until the whole body has been read
    or the request failed. Never call it on the message thread or the audio thread. */
URLResponse request (const RequestURL& requestToSend);

/** Sends requests on the worker pool on behalf of one owner and hands the replies to the message
    thread. A reply reaches its callable only while the client that sent it exists: destroying the
    client (or calling cancelAll) cancels its requests still running and drops replies not yet
    delivered, so callables may refer to the client's owner. */
class Client
{
public:
    Client();
    /** Message thread: cancels every request still running; their callables are never called. */
    ~Client();

    /** Any thread: returns at once; the callable is called once, later, on the message thread,
        with the response (also a failed one). */
    void send (const RequestURL& requestToSend, ResponseCallback callback);

    /** Any thread: returns at once; when the request succeeds and its body is a JSON document,
        the callable is called once, later, on the message thread, with the document. Any failure
        (no connection, a status outside 200..299, a body that is not JSON) calls nothing. */
    void send (const RequestURL& requestToSend, JsonCallback callback);

    /** Any thread: cancels the requests running now and drops their replies; later requests are
        sent as usual. */
    void cancelAll();

    /** Any thread: how many replies of this client's requests have been put in the message
        queue so far (a reply the client then drops counts too; a cancelled request puts none
        there). Lets a test wait for the moment a reply is queued but not yet delivered. */
    int getNumRepliesQueued() const noexcept;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (Client)
};

/** Any thread: Client::send on the process-wide client, which shutdown destroys. */
void asyncRequest (const RequestURL& requestToSend, ResponseCallback callback);

/** Any thread: Client::send (JSON form) on the process-wide client, which shutdown destroys. */
void asyncRequest (const RequestURL& requestToSend, JsonCallback callback);
} // namespace Kelvra::HTTP
