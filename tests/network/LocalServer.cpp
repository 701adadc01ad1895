/*
 * Serves HTTP on the loopback address from a background thread and keeps a record of what it was
 * asked. The constructor binds a port and starts the thread; run() accepts connections and passes
 * them one at a time to serve(), which reads the head, asks the handler and then sends, drips or
 * withholds the reply. Tests read the record from their own thread, so it is guarded by a lock and
 * the closed count is atomic. A held or dripping connection keeps later ones waiting.
 */
#include "LocalServer.h"

#include <csignal>
#include <memory>

namespace Kelvra::Testing
{
LocalServer::LocalServer (Handler h)
    : juce::Thread ("Local HTTP server"), handler (std::move (h))
{
    // Writing to a client that has gone away must not end the test process.
    std::signal (SIGPIPE, SIG_IGN);
    // Bound before startThread(), because run() polls the listener and port is read without the
    // lock.
    listener.createListener (0, "127.0.0.1");
    port = listener.getBoundPort();
    startThread();
}

LocalServer::~LocalServer()
{
    // The thread must end before the listener it polls is closed. The 20 ms polls let it notice
    // the exit flag soon.
    stopThread (10000);
    listener.close();
}

juce::String LocalServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LocalServer::Request> LocalServer::getRequests() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

int LocalServer::getNumRequests() const
{
    const juce::ScopedLock sl (lock);
    return (int) requests.size();
}

juce::String LocalServer::getUnusedAddress()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const auto unused = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String (unused);
}

void LocalServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 20) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() })
            serve (*connection);
    }
}

void LocalServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock received;
    char buffer[1024];

    while (! threadShouldExit() && received.toString().indexOf ("\r\n\r\n") < 0)
    {
        if (connection.waitUntilReady (true, 20) != 1)
            continue;

        const auto n = connection.read (buffer, (int) sizeof (buffer), false);

        // The client left before completing its head, so the handler is not asked and nothing is
        // recorded.
        if (n <= 0)
            return;

        received.append (buffer, (size_t) n);
    }

    auto lines = juce::StringArray::fromLines (received.toString().upToFirstOccurrenceOf ("\r\n\r\n", false, false));
    Request request;
    request.method = lines[0].upToFirstOccurrenceOf (" ", false, false);
    // The target lies between the first and last space: "GET /a?b=c HTTP/1.1" gives "/a?b=c".
    request.target = lines[0].fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
    lines.remove (0);
    request.headerLines = lines;

    // The reply is chosen before the request is counted, so a test that sees the count rise can
    // change the next answer without affecting this one.
    const auto reply = handler (request);
    {
        const juce::ScopedLock sl (lock);
        requests.push_back (request);
    }

    if (reply.hold)
    {
        while (! threadShouldExit())
        {
            // Readable with nothing to read means the client closed. Bytes that do arrive are
            // dropped.
            if (connection.waitUntilReady (true, 20) == 1 && connection.read (buffer, (int) sizeof (buffer), false) <= 0)
            {
                ++closedByClient;
                return;
            }
        }
        return;
    }

    // Content-Length counts UTF-8 bytes, not characters, hence the conversion before the size is
    // taken.
    const auto body = reply.body.toStdString();
    juce::String head;
    head << "HTTP/1.1 " << reply.status << " Status\r\n"
         << "Content-Type: " << reply.contentType << "\r\n"
         << "Content-Length: " << (int) body.size() << "\r\n"
         << "X-Served-By: local\r\n"
         << "Connection: close\r\n\r\n";
    const auto headText = head.toStdString();
    connection.write (headText.data(), (int) headText.size());

    if (reply.dripMs <= 0)
    {
        connection.write (body.data(), (int) body.size());
        return;
    }

    for (size_t i = 0; i < body.size() && ! threadShouldExit(); ++i)
    {
        if (connection.write (body.data() + i, 1) != 1)
        {
            ++closedByClient;
            return;
        }

        // Unlike a sleep, wait() is cut short when stopThread() notifies the thread.
        wait (reply.dripMs);
    }
}
} // namespace Kelvra::Testing
