/*
 * Performs HTTP requests, either blocking the caller or on the thread pool with the reply
 * delivered on the message thread. Both ways go through perform, which turns every outcome into a
 * URLResponse. A Cancellation links the thread running a request to those that may stop it, and a
 * Deadline uses it to enforce the total time. The Client keeps the cancellations of its unfinished
 * requests, and a generation number that drops replies queued before a cancelAll.
 */
#include "foundation/HTTP.h"

#include "foundation/JsonReflector.h"
#include "foundation/Singleton.h"
#include "foundation/Threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Kelvra::HTTP
{
namespace
{
    const juce::String couldNotConnect = "Could not connect";

    /** Lets another thread cancel one request in flight. */
    class Cancellation : public juce::Thread::Listener
    {
    public:
        /** Any thread: stops the request now, or before it starts. */
        void cancel()
        {
            // The lock is held during the stream's cancel, so a worker calling attach (nullptr)
            // waits for it and cannot destroy the stream meanwhile.
            const juce::ScopedLock sl (lock);
            cancelled = true;

            if (stream != nullptr)
                stream->cancel();
        }

        /** Any thread: stops the stream running now, without cancelling the request (its reply
            is still delivered, as a failure). */
        void interrupt()
        {
            const juce::ScopedLock sl (lock);

            if (stream != nullptr)
                stream->cancel();
        }

        bool isCancelled() const
        {
            const juce::ScopedLock sl (lock);
            return cancelled;
        }

        /** Worker thread: the stream to stop on cancel; false when cancelled already. */
        bool attach (juce::WebInputStream* streamToCancel)
        {
            // The pointer is stored even when the answer is false, so the caller must detach it in
            // that case too.
            const juce::ScopedLock sl (lock);
            stream = streamToCancel;
            return ! cancelled;
        }

        /** The worker pool asks its jobs to end when it shuts down. */
        void exitSignalSent() override { cancel(); }

    private:
        juce::CriticalSection lock;
        juce::WebInputStream* stream = nullptr;
        bool cancelled = false;
    };

    juce::String getExtraHeaders (const RequestURL& r)
    {
        juce::String text;

        for (const auto& [name, value] : r.headers)
            text << name << ": " << value << "\n";

        return text;
    }

    /** Stops a request when its time is up, from a thread of its own that ends with it. */
    class Deadline
    {
    public:
        // The watcher sleeps until the destructor sets `done` or the time runs out; a negative
        // time counts as 0.
        Deadline (int milliseconds, Cancellation& cancellationToUse)
            : cancellation (cancellationToUse),
              watcher ([this, milliseconds] {
                  std::unique_lock<std::mutex> l (lock);

                  if (! finished.wait_for (l, std::chrono::milliseconds (juce::jmax (0, milliseconds)), [this] { return done; }))
                  {
                      // Set before the interrupt, so that when the stream call fails because of
                      // it, perform already sees a timeout and not a failed connection.
                      passed = true;
                      cancellation.interrupt();
                  }
              })
        {
        }

        ~Deadline()
        {
            {
                // Changing `done` under the lock keeps the watcher from missing the notification
                // between its test and its wait.
                const std::lock_guard<std::mutex> l (lock);
                done = true;
            }

            finished.notify_all();
            // After the join nothing uses the cancellation through this object any more.
            watcher.join();
        }

        bool hasPassed() const { return passed.load(); }

    private:
        Cancellation& cancellation;
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::atomic<bool> passed { false };
        // Declared last: the thread starts during construction and uses the members above, which
        // must exist by then.
        std::thread watcher;
    };

    /** Reads the stream to its end into `body`; false (and an empty body) when it holds more than
        `limit` bytes (below 0: no limit). */
    bool readWhole (juce::InputStream& stream, juce::MemoryBlock& body, juce::int64 limit)
    {
        {
            // The inner scope ends the output stream before the size is read, as its destructor
            // trims the block to the bytes written.
            juce::MemoryOutputStream out (body, false);
            // One byte more than allowed is enough to tell: with a limit of 10, a body of 10 bytes
            // passes, while a longer one gives 11 and fails.
            out.writeFromInputStream (stream, limit < 0 ? -1 : limit + 1);
        }

        if (limit < 0 || (juce::int64) body.getSize() <= limit)
            return true;

        body.reset();
        return false;
    }

    void failTooLarge (URLResponse& response, juce::int64 limit)
    {
        response.result = "Too large";
        response.error = "The reply is longer than " + juce::String (limit) + " bytes";
    }

    /** Performs the request on the calling thread; `cancellation`, when given, can stop it. */
    URLResponse perform (const RequestURL& r, Cancellation* given)
    {
        URLResponse response;

        // A local file is read directly: no deadline or cancellation applies, and the status code
        // and headers are left as they were.
        if (r.url.isLocalFile())
        {
            if (auto in = r.url.getLocalFile().createInputStream(); in != nullptr && in->openedOk())
            {
                if (readWhole (*in, response.body, r.maxBodySize))
                    response.result = "OK";
                else
                    failTooLarge (response, r.maxBodySize);
            }
            else
            {
                response.result = response.error = couldNotConnect;
            }

            return response;
        }

        // Declared before the deadline, so it is destroyed after the watcher that refers to it has
        // been joined.
        Cancellation own;
        auto* cancellation = given != nullptr ? given : &own;
        const Deadline deadline (r.totalTimeoutMs, *cancellation);

        const auto bodyParameters = r.parameterHandling == juce::URL::ParameterHandling::inPostData;
        juce::WebInputStream stream (r.url, bodyParameters);

        if (const auto extra = getExtraHeaders (r); extra.isNotEmpty())
            stream.withExtraHeaders (extra);

        if (r.timeoutMs != 0)
            stream.withConnectionTimeout (r.timeoutMs);

        if (r.method.isNotEmpty())
            stream.withCustomRequestCommand (r.method);

        stream.withNumRedirectsToFollow (5);

        // Attached before connecting, since connect blocks and a cancel must be able to reach the
        // stream by then. A request cancelled while waiting for a worker ends here without
        // connecting.
        if (! cancellation->attach (&stream))
        {
            cancellation->attach (nullptr);
            response.result = response.error = couldNotConnect;
            return response;
        }

        const auto connected = stream.connect (nullptr) && ! stream.isError();
        response.statusCode = juce::jmax (0, stream.getStatusCode());

        if (response.statusCode != 0)
            response.headers.addArray (stream.getResponseHeaders());

        // Without a connection nothing is read and `fits` stays true, so the failure is not
        // reported as a reply that is too large.
        const auto fits = ! connected || readWhole (stream, response.body, r.maxBodySize);
        // Detached before the stream goes out of scope, so a late cancel finds no stream.
        cancellation->attach (nullptr);

        // The order of these tests decides the result. A timeout comes first because an
        // interrupted stream also looks like a failed connection or a short body. A 404 reply over
        // the size limit counts as too large; one within it is an HTTP error and keeps its body.
        if (deadline.hasPassed())
        {
            response.body.reset();
            response.result = "Timed out";
            response.error = "No complete reply within " + juce::String (r.totalTimeoutMs) + " ms";
        }
        else if (! fits)
        {
            failTooLarge (response, r.maxBodySize);
        }
        else if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299))
        {
            response.result = "HTTP error";
            response.error = "HTTP status " + juce::String (response.statusCode);
        }
        else if (connected && ! stream.isError())
        {
            response.result = "OK";
        }
        else
        {
            response.result = response.error = couldNotConnect;
        }

        return response;
    }
} // namespace

// Held by the client through a shared pointer and by its jobs through weak ones, so a job can
// outlast the client and notice that it is gone.
struct Client::Shared
{
    mutable juce::CriticalSection lock;
    std::vector<std::shared_ptr<Cancellation>> running;
    // Bumped by cancelAll: a reply sent before the current generation is dropped.
    std::atomic<int> generation { 0 };
    // Only ever increased: it counts the replies posted so far, not those still waiting.
    std::atomic<int> repliesQueued { 0 };

    // Finds nothing when cancelAll has already taken the list, which is fine.
    void remove (const Cancellation* c)
    {
        const juce::ScopedLock sl (lock);
        const auto isC = [c] (const auto& r) { return r.get() == c; };
        running.erase (std::remove_if (running.begin(), running.end(), isC), running.end());
    }
};

RequestURL::RequestURL (const juce::String& address)
    : url (address)
{
}

// Blocks until the reply is complete or has failed; only the deadline can cut it short, as no
// cancellation is passed in.
URLResponse request (const RequestURL& requestToSend)
{
    return perform (requestToSend, nullptr);
}

Client::Client()
    : shared (std::make_shared<Shared>())
{
}

Client::~Client()
{
    // Does not wait for the workers: their replies are dropped later by the generation or the
    // expired weak pointer.
    cancelAll();
}

void Client::send (const RequestURL& requestToSend, ResponseCallback callback)
{
    auto cancellation = std::make_shared<Cancellation>();
    int generation = 0;
    {
        // The generation is read and the request listed under one lock. Otherwise a cancelAll in
        // between could miss the request, which would then run to its end only to have its reply
        // dropped.
        const juce::ScopedLock sl (shared->lock);
        generation = shared->generation.load();
        shared->running.push_back (cancellation);
    }

    std::weak_ptr<Shared> owner = shared;
    auto run = [requestToSend, callback = std::move (callback), cancellation, owner, generation] {
        // A worker pool shutting down asks its workers to end: that cancels the request too.
        auto* worker = juce::Thread::getCurrentThread();

        if (worker != nullptr)
        {
            worker->addListener (cancellation.get());

            if (worker->threadShouldExit()) // asked before it listened
                cancellation->cancel();
        }

        auto response = perform (requestToSend, cancellation.get());

        // The thread holds a plain pointer to the cancellation, so it must be removed before this
        // job, and perhaps the last reference, goes away.
        if (worker != nullptr)
            worker->removeListener (cancellation.get());

        if (auto s = owner.lock())
            s->remove (cancellation.get());

        // A cancelled request delivers nothing, not even a failure.
        if (cancellation->isCancelled())
            return;

        juce::MessageManager::callAsync ([response = std::move (response), callback, owner, generation] {
            // Checked again on the message thread, because the client can be cancelled or
            // destroyed while the reply waits in the queue. An empty callback is dropped only
            // here, after the request was made.
            const auto s = owner.lock();

            if (s == nullptr || s->generation.load() != generation || ! callback)
                return;

            callback (response);
        });

        if (auto s = owner.lock())
            s->repliesQueued.fetch_add (1);
    };

    Threads::callOnThreadPool (CallbackFunc { std::move (run) });
}

int Client::getNumRepliesQueued() const noexcept
{
    return shared->repliesQueued.load();
}

void Client::send (const RequestURL& requestToSend, JsonCallback callback)
{
    // With nobody to receive the document, the request is not sent at all.
    if (! callback)
        return;

    auto parseThenCall = [callback = std::move (callback)] (const URLResponse& response) {
        // Failures are silent here: a caller that must react to them needs the ResponseCallback
        // form.
        if (! response.isOK())
            return;

        // The body as UTF-8 text up to its first zero byte; anything but a strict JSON document
        // (which parses as null, as does a body of just "null") calls nothing.
        const std::string text (static_cast<const char*> (response.body.getData()), response.body.getSize());
        const auto document = Json::parse (text.c_str());

        if (! document.is_null())
            callback (document);
    };

    send (requestToSend, ResponseCallback { std::move (parseThenCall) });
}

void Client::cancelAll()
{
    std::vector<std::shared_ptr<Cancellation>> toCancel;
    {
        const juce::ScopedLock sl (shared->lock);
        // Finished requests have left `running`, so only the generation can stop their queued
        // replies. A reply sent at generation 0 finds 1 on arrival and is dropped; later requests
        // take 1 and work normally.
        ++shared->generation;
        toCancel.swap (shared->running);
    }

    // Done outside the shared lock, so workers can still remove themselves while streams are being
    // stopped. The local list keeps each cancellation alive meanwhile.
    for (auto& c : toCancel)
        c->cancel();
}

// These requests share one client, so a cancelAll on it stops them all.
void asyncRequest (const RequestURL& requestToSend, ResponseCallback callback)
{
    Singleton::get<Client>().send (requestToSend, std::move (callback));
}

void asyncRequest (const RequestURL& requestToSend, JsonCallback callback)
{
    Singleton::get<Client>().send (requestToSend, std::move (callback));
}
} // namespace Kelvra::HTTP
