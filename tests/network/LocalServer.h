#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace Kelvra::Testing
{
/** A small HTTP server on 127.0.0.1 at a port the system picks, serving one connection at a time
    on its own thread. */
class LocalServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method, target;
        juce::StringArray headerLines; // as received, in order
    };

    struct Reply
    {
        int status = 200;
        juce::String contentType = "application/json";
        juce::String body;
        bool hold = false; // read the request, never answer, wait for the client to go away
        int dripMs = 0;    // above 0: the body goes out one byte at a time, this long apart
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LocalServer (Handler handler);
    ~LocalServer() override;

    /** "http://127.0.0.1:<port>" */
    juce::String getAddress() const;

    std::vector<Request> getRequests() const;
    int getNumRequests() const;

    /** The number of held connections that the client closed. */
    int getNumClosedByClient() const { return closedByClient.load(); }

    /** An address on 127.0.0.1 where nothing listens. */
    static juce::String getUnusedAddress();

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);

    Handler handler;
    juce::StreamingSocket listener;
    int port = 0;
    mutable juce::CriticalSection lock;
    std::vector<Request> requests;
    std::atomic<int> closedByClient { 0 };
};
} // namespace Kelvra::Testing
