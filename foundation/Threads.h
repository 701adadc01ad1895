#pragma once

#include "foundation/Callbacks.h"
#include "foundation/Semaphore.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Kelvra::Threads
{
/** A callback that, each time it is called from any thread, posts one run of `callback` to the
    message thread and returns at once. */
CallbackFunc getAsyncCallback (const CallbackFunc& callback);

/** Any thread: runs `callback` at once when called on the message thread, otherwise posts it to
    the message thread and returns. Without a message manager a posted callback never runs. */
void callOnMessageThread (const CallbackFunc& callback);

/** Any thread but one that the message thread waits for: runs `callback` on the message thread
    and returns only after it has finished. Needs a running message loop. */
void callOnMessageThreadAndBlock (const CallbackFunc& callback);

/** Any thread: runs `callback` once on the process-wide worker pool (`Singleton::get<WorkerPool>()`). */
void callOnThreadPool (const CallbackFunc& callback);

/** Threads (named "Pool") that run the jobs posted to them, in the order posted.

    Destroying the pool (the process-wide one at shutdown) drops the jobs not started, sends every
    worker its exit signal (`juce::Thread::currentThreadShouldExit()` turns true and the worker
    thread's listeners hear `exitSignalSent`, so a job that waits on something can give up) and
    then waits for the running jobs to end, however long they take: a worker is never killed in
    the middle of a job, as a fixed time-out would have to. A job must therefore end on its own:
    it never waits for the message thread (which may be the one destroying the pool). */
class WorkerPool
{
public:
    /** One worker per core. */
    WorkerPool();
    explicit WorkerPool (int numThreads);
    ~WorkerPool();

    /** Any thread: runs `job` once on a worker; one posted while the pool is being destroyed is
        dropped. */
    void addJob (std::function<void()> job);

    int getNumThreads() const noexcept { return (int) workers.size(); }

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

private:
    struct Worker;

    /** Worker thread: the next job, waiting for one; empty once the pool is being destroyed. */
    std::function<void()> takeNextJob();

    std::mutex lock; // held only to add or take a job
    // One signal per job added, and one per worker when stopping. Posting a job never waits for
    // a worker (a condition variable's notify may, until woken workers have been scheduled).
    Semaphore available;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::vector<std::unique_ptr<Worker>> workers;
};

/** Any thread: the jobs posted to worker pools that have neither finished nor been dropped. */
int getNumUnfinishedPoolJobs() noexcept;

/** True when a message manager exists and the caller is its thread. */
bool isMessageThread();

/** While it exists, the message thread dispatches nothing (no timer, no posted call): a thread
    that is not the message thread can build or tear down what the message thread's timers and
    callbacks reach without racing them. It waits at most `timeoutMs` for the message thread to
    stop (one that is itself waiting for the caller never would) and then holds nothing; it holds
    nothing either on the message thread or without a message manager. */
class MessageThreadHold
{
public:
    explicit MessageThreadHold (int timeoutMs = 5000);
    ~MessageThreadHold();

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

    /** True while the message thread is held still by this object. */
    bool isHeld() const noexcept { return held; }

private:
    struct Lock;
    std::unique_ptr<Lock> lock;
    bool held = false;
};
} // namespace Kelvra::Threads
