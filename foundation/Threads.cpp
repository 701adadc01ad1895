#include "foundation/Threads.h"

#include "foundation/Broadcaster.h"
#include "foundation/Singleton.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Kelvra::Threads
{
namespace
{
    /** Jobs posted to any worker pool that have not finished (or been dropped) yet. */
    std::atomic<int> unfinishedPoolJobs { 0 };
}

int getNumUnfinishedPoolJobs() noexcept
{
    return unfinishedPoolJobs.load (std::memory_order_acquire);
}

bool isMessageThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

CallbackFunc getAsyncCallback (const CallbackFunc& callback)
{
    return CallbackFunc { [callback] { juce::MessageManager::callAsync (callback.toFunction()); } };
}

void callOnMessageThread (const CallbackFunc& callback)
{
    if (isMessageThread())
        callback();
    else
        juce::MessageManager::callAsync (callback.toFunction());
}

void callOnMessageThreadAndBlock (const CallbackFunc& callback)
{
    if (isMessageThread())
    {
        callback();
        return;
    }

    // The waiting state is shared, so the message thread may finish signalling after we return.
    struct Wait
    {
        std::atomic<bool> waiting { true };
        juce::WaitableEvent done;
    };

    auto wait = std::make_shared<Wait>();
    callOnMessageThread (CallbackFunc { [&callback, wait] {
        callback();
        wait->waiting.store (false);
        wait->done.signal();
    } });

    while (wait->waiting.load())
        wait->done.wait (100);
}

struct MessageThreadHold::Lock
{
    juce::MessageManager::Lock lock;
};

MessageThreadHold::MessageThreadHold (int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
        return;

    lock = std::make_unique<Lock>();

    // The lock waits until the message thread takes up its request; a watcher gives up for it.
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread watcher ([&] {
        std::unique_lock<std::mutex> l (m);

        if (! cv.wait_for (l, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [&] { return finished; }))
            lock->lock.abort();
    });

    held = lock->lock.tryEnter();

    {
        const std::lock_guard<std::mutex> l (m);
        finished = true;
    }

    cv.notify_all();
    watcher.join();
}

MessageThreadHold::~MessageThreadHold()
{
    if (held)
        lock->lock.exit();
}

void callOnThreadPool (const CallbackFunc& callback)
{
    Singleton::get<WorkerPool>().addJob (callback.toFunction());
}

//==============================================================================
struct WorkerPool::Worker : public juce::Thread
{
    explicit Worker (WorkerPool& owner) : juce::Thread ("Pool"), pool (owner) {}

    void run() override
    {
        while (auto job = pool.takeNextJob())
        {
            job();
            job = nullptr; // what the job holds goes before it counts as finished
            unfinishedPoolJobs.fetch_sub (1, std::memory_order_acq_rel);
        }
    }

    WorkerPool& pool;
};

WorkerPool::WorkerPool() : WorkerPool (juce::SystemStats::getNumCpus())
{
}

WorkerPool::WorkerPool (int numThreads)
{
    for (int i = 0; i < juce::jmax (1, numThreads); ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->startThread();
    }
}

WorkerPool::~WorkerPool()
{
    std::deque<std::function<void()>> notStarted;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        notStarted.swap (jobs);
    }

    for (size_t i = 0; i < workers.size(); ++i)
        available.signal();

    unfinishedPoolJobs.fetch_sub ((int) notStarted.size(), std::memory_order_acq_rel);
    notStarted.clear(); // outside the lock: what a job holds may post more work as it goes

    for (auto& worker : workers)
        worker->signalThreadShouldExit();

    for (auto& worker : workers)
        worker->waitForThreadToExit (-1);
}

void WorkerPool::addJob (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (stopping)
            return; // the job goes when this returns, outside the lock

        jobs.push_back (std::move (job));
        unfinishedPoolJobs.fetch_add (1, std::memory_order_acq_rel);
    }

    available.signal();

    // What the job brings (a conversion to publish, a reply) wants fast ticks.
    Events::SharedTimer::wakeFromAnyThread();
}

std::function<void()> WorkerPool::takeNextJob()
{
    available.wait();
    const std::lock_guard<std::mutex> guard (lock);

    if (stopping)
        return {};

    auto job = std::move (jobs.front());
    jobs.pop_front();
    return job;
}
} // namespace Kelvra::Threads
