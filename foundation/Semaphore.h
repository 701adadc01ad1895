#pragma once

#include <atomic>
#include <memory>

namespace Kelvra::Threads
{
/** A counting semaphore whose `signal` never takes a lock or blocks, so the audio thread can wake
    a worker with it. `wait` blocks the calling worker until a signal is available. */
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();

    /** Any thread, the audio thread included: adds one signal and wakes one waiter if there is
        one. Lock-free; a system call happens only when a thread is actually waiting. */
    void signal() noexcept;

    /** Any thread but the audio thread: takes one signal, blocking until one is available. */
    void wait() noexcept;

    Semaphore (const Semaphore&) = delete;
    Semaphore& operator= (const Semaphore&) = delete;

private:
    // Signals available (positive) or threads waiting (negative); the system semaphore is used
    // only while someone waits.
    std::atomic<int> count { 0 };

    struct Native;
    std::unique_ptr<Native> native;
};
} // namespace Kelvra::Threads
